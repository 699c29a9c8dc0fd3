#pragma once
// The instrument's replies: how long each may be, and how long a link waits
// for one. One table for every link: the longest text reply the instrument
// gives, and the byte count of each block, by the query line that asks for
// it. A link tells from the line it wrote what it is owed (platform/
// exchange.h, "The reply owed") and bounds its wait by it:
// - silence ends a reply: its time-out counts from the start of its wait and
//   again from each chunk that comes;
// - bytes that keep coming end it at its overall bound: its time-out plus
//   twice its longest size's time on the line at the link's baud rate (ten
//   bits a byte), counted from the start of its wait;
// - a reply longer than its longest size is invalid: a text line whose end
//   (its LF; over USB-TMC the end of its message) comes within that bound is
//   read to it, dropped and refused by the reply judge, the link kept; one
//   whose end does not come within it fails the exchange with the link;
// - a block is valid only of the count its line asks (BlockSizeValid,
//   values/replycheck.h): one that comes whole within that bound holding
//   another count, shorter or longer, is read to its end (nothing of it is
//   left for the next reply) and refused by name, the link kept; one with no
//   end within the bound fails the exchange with the link. A block's end:
//   on the serial control the count its length prefix says, over USB-TMC the
//   end of its message, on a VISA serial resource (no prefix, no message)
//   silence for blockEndSilenceMs() after its count, or short of its count
//   its time-out of silence after an LF;
// - a reply given up is finished within the same bound, whether or not any
//   of it had come;
// - what comes that no reply asked for is nobody's reply (bytes nobody asked
//   for, platform/unaskedbytes.h).
// The serial-port control and a VISA serial resource read the same bound
// here. A USB-TMC reply is one message, bounded by its read's time-out.

#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

// The roads to the instrument, which frame some blocks differently.
enum class LinkRoad { SerialControl, VisaSerial, VisaUsb };

// The form of a reply: a text line, a block of count bytes, or a block after
// a 4-byte little-endian length prefix (the serial control's), whose own
// count the prefix says. count is the block's size asked (atMost: the most it
// may hold, for a block asked by a line the table of sizes does not name);
// a block that comes whole holding another count is no valid reply
// (BlockSizeValid, values/replycheck.h).
struct ReplyShape {
    enum Kind { Line, Block, PrefixedBlock };
    Kind kind = Line;
    qint64 count = 0;
    bool atMost = false;
    static ReplyShape line() { return ReplyShape{}; }
    static ReplyShape block(qint64 count, bool atMost = false)
    {
        return ReplyShape{Block, qMax<qint64>(count, 0), atMost};
    }
    static ReplyShape prefixedBlock(qint64 count, bool atMost = false)
    {
        return ReplyShape{PrefixedBlock, qMax<qint64>(count, 0), atMost};
    }
    friend bool operator==(const ReplyShape &, const ReplyShape &) = default;
};

// The longest text reply, its LF included: the VISA read of a text reply
// holds 256 bytes, and a reply must fit it.
inline constexpr qint64 LongestTextReply = 256;
// The serial control's length prefix before every block.
inline constexpr qint64 BlockPrefixBytes = 4;

// The reply a line asks for on a road, or none for a line that asks nothing
// (one without "?"). A text line; a block of the table's count (the 113-byte
// setup form on a VISA serial resource), on the serial control after its
// length prefix. A ":WAVEFORM:DATA?" of a source the table does not name may
// be the longest waveform block (ReplyShape::atMost). The line may end in its
// LF; headers match in any case.
std::optional<ReplyShape> replyAskedBy(QByteArrayView line, LinkRoad road);

// The most bytes a reply of that shape puts on the line (a text line: the
// longest text reply; a prefixed block: its prefix and its longest count).
qint64 longestReplyBytes(const ReplyShape &shape);

// The time n bytes take on the line at baud (ten bits a byte), in whole ms,
// rounded up; 0 when the baud rate is not a positive number.
qint64 lineTimeMs(qint64 bytes, double baud);

// The overall bound of the wait of a reply of that shape, from its start: its
// time-out plus twice its longest size's time on the line at baud.
qint64 replyBoundMs(const ReplyShape &shape, qint64 timeoutMs, double baud);

// The silence that ends a block on a road that frames it by neither a prefix
// nor a message (a VISA serial resource, read to its count) once its count is
// in: no byte for this long says the block ends there (bytes that come make
// it longer, read on to the same silence). Eight bytes' time at baud, and
// never less than 50 ms (the chunks of a serial adapter). (Short of its
// count, only its time-out of silence after an LF ends it: a pause after an
// LF inside the block is no end.)
qint64 blockEndSilenceMs(double baud);
