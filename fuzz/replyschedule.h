#pragma once
// The fuzzed schedule of an instrument's replies that the link targets share
// (fuzz_seriallink, fuzz_latereplies): each reply with the way it comes (in
// pieces, after a delay, pieces apart) and when the user presses Stop.
//
// Each reply of an input is
//   byte a: bits 0-2 the piece size (whole, 1, 2, 3, 5, 16, 256 or 4096
//           bytes), bits 3-5 what befalls the serial control on the query's
//           line (Fault; the serial control only), bit 6 (serial control
//           blocks) the 4-byte length put before the bytes, bit 7 a block
//           query;
//   byte b: bits 0-2 the delay of the first piece (0, 50 ms, 0.9, 3.5, 4.5,
//           9.5, 10.5 or 13 s), bits 3-4 the time between pieces (0, 100 ms,
//           3 or 4.5 s), bits 5-6 when the user presses Stop (never, or 0.5,
//           2 or 5 s after the line), bit 7 (a block, where the target asks
//           it so) its query one that names a block of the table of reply
//           sizes, whose count is fixed;
//   2 bytes of little-endian length: bits 0-14 the count of the reply's
//   bytes; bit 15 set, byte c comes before them:
//   byte c: bits 0-1 a dialog that opens in the reply's wait once its first
//           piece is due and holds the wait (none, 0.5, 3 or 12 s; the
//           serial control only), bit 2 (the serial control on a
//           pseudo-terminal) the reply's first piece read by a read of the
//           port's own before its read notification comes, bit 3 (a block)
//           its exchange ends at a commit point, where the line is read dry,
//           bit 4 (a text reply) the bytes after its first line feed sent
//           after it: bytes nobody asked for, bit 5 (fuzz_seriallink's link
//           alone, a text reply without a comma) when the link fails in its
//           exchange, the reply comes late, ahead of the identity the
//           connect that follows asks, the two in the reply's piece size,
//           bit 6 (the serial control on a
//           pseudo-terminal) the program's pauses after the query's line
//           turn its event loop, as they do on the real clock: what comes
//           meanwhile reaches the port, which holds its receive events until
//           the pause ends, bit 7 (fuzz_seriallink's link alone, a text
//           reply) a line that asks nothing goes out before its query;
//   then the reply's bytes.
// A text reply ends at its first line feed: the instrument sends nothing after
// it (bytes after it are left out) unless byte c says so.

#include "scriptedlink.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <algorithm>

namespace fuzzlink {

inline constexpr int Chunks[8] = {0, 1, 2, 3, 5, 16, 256, 4096};
inline constexpr int FirstMs[8] = {0, 50, 900, 3500, 4500, 9500, 10500, 13000};
inline constexpr int GapMs[4] = {0, 100, 3000, 4500};
inline constexpr int StopMs[4] = {-1, 500, 2000, 5000};
inline constexpr int HoldMs[4] = {0, 500, 3000, 12000};

struct Exchange {
    bool block = false;
    bool lengthPrefix = false; // bit 6: the serial control's block carries its length first
    QByteArray reply;
    Delivery delivery;
    int stopMs = -1; // the user presses Stop this long after the line (-1: never)
    Fault fault = Fault::None;
    bool named = false; // bit 7 of b: a block asked by a query that names its count
    bool commitPoint = false; // bit 3 of c: a block's exchange ends where the line is read dry
    // Bytes nobody asked for sent after the reply (bit 4 of c: a text reply's
    // bytes after its line feed).
    QByteArray unasked;
    bool lateAtConnect = false; // bit 5 of c: the text reply comes late, at the connect after a failure
    bool commandFirst = false;  // bit 7 of c: a line that asks nothing goes out before the text query
    // What the instrument sends: the reply and what follows it.
    QByteArray sent() const { return reply + unasked; }
};

// The replies of a schedule. With prefixLength, a block whose bit 6 is set
// has its 4-byte little-endian length put before its bytes.
inline QList<Exchange> parseSchedule(QByteArrayView body, bool prefixLength)
{
    QList<Exchange> out;
    while (body.size() >= 4) {
        const uint8_t a = uint8_t(body[0]), b = uint8_t(body[1]);
        const int length = quint8(body[2]) | quint8(body[3]) << 8;
        const qsizetype n = length & 0x7FFF;
        body = body.sliced(4);
        uint8_t c = 0;
        if ((length & 0x8000) && !body.isEmpty()) {
            c = uint8_t(body[0]);
            body = body.sliced(1);
        }
        Exchange e;
        e.block = a & 0x80;
        e.lengthPrefix = e.block && (a & 0x40);
        e.reply = body.first(std::min(n, body.size())).toByteArray();
        body = body.sliced(std::min(n, body.size()));
        if (e.lengthPrefix && prefixLength) {
            const quint32 len = quint32(e.reply.size());
            e.reply.prepend(QByteArray(reinterpret_cast<const char *>(&len), 4));
        } else if (!e.block) {
            const qsizetype lf = e.reply.indexOf('\n');
            if (lf >= 0) {
                if (c & 0x10)
                    e.unasked = e.reply.mid(lf + 1);
                e.reply.truncate(lf + 1); // the line end ends the reply
            }
        }
        e.delivery = {Chunks[a & 7], FirstMs[b & 7], GapMs[(b >> 3) & 3], HoldMs[c & 3], bool(c & 0x04), bool(c & 0x40)};
        e.stopMs = StopMs[(b >> 5) & 3];
        e.fault = Fault((a >> 3) & 7);
        e.named = e.block && (b & 0x80);
        e.commitPoint = e.block && (c & 0x08);
        e.lateAtConnect = !e.block && (c & 0x20);
        e.commandFirst = !e.block && (c & 0x80);
        out << e;
    }
    return out;
}

// How many pieces a reply and what follows it come in.
inline qsizetype piecesOf(const Exchange &e)
{
    const Delivery &d = e.delivery;
    const qsizetype size = e.sent().size();
    const qsizetype chunk = d.chunk > 0 ? d.chunk : std::max<qsizetype>(size, 1);
    return std::max<qsizetype>((size + chunk - 1) / chunk, 1);
}

// When the last piece of a reply (and of what follows it) comes, after its line.
inline double lastPieceMs(const Exchange &e)
{
    return e.delivery.firstMs + double(piecesOf(e) - 1) * e.delivery.gapMs;
}

} // namespace fuzzlink
