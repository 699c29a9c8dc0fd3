// Late and given-up replies on the VISA links: a VISA serial resource (asrl,
// on a pseudo-terminal) and a USB-TMC session on its stand-in device (a
// SOCK_SEQPACKET socket pair, one packet a transfer), each driven by the
// schedule of replies, delays, Stops and time-outs that fuzz_seriallink
// drives the serial control with (replyschedule.h).
//
// Input: byte 0 picks the link (bit 0: USB-TMC, else asrl); then the
// schedule. Exchange i writes ":FUZZ<i>?" and reads its reply, as the link
// does: a text line (a read of up to 1024 bytes); a block exchange writes
// ":SYSTEM:DATA?", whose reply the link owes as the setup block of the table
// of reply sizes (113 bytes on asrl, 116 over USB-TMC), and reads that block
// (asrl: again until its count is in, as the link's exact reads do); its
// reply is the schedule's bytes cut or filled with zeros to that count. The
// instrument answers each query line it receives with that exchange's reply
// (at most 512 bytes), from the moment the line came: over asrl in the
// schedule's pieces, over USB-TMC as one message at the delay of its first
// piece. The user's Stop ends the exchange
// (abandonExchange()), at its time or, for a reply whose fault is
// Fault::StopAfterLine, once the write has returned, before the read begins
// (the serial control's other faults, and what its schedule's byte c says,
// are not these links'), and a read after
// a line the Stop may have let go out is given up, as the link gives it up.
//
// When a line went out is what the link's write says: on asrl, a write that
// reports the line whole put it on the line then, and the instrument takes
// it at that moment (it answers from then on); over USB-TMC, whose write may
// be queued behind a read given up, the instrument's receipt tells.
//
// Invariants: a reply read is the exchange's own reply, never another's: a
// text line is its own reply to its line feed (USB-TMC: the message whole), a
// block its own bytes. This holds as long as every reply given up before it
// came while the link would still await it (settles()): before the read's
// time-out, or when nothing of it came before the read ended (its time-out,
// or a Stop), within the overall bound of the read (a VISA serial resource:
// the time-out and twice the reply's longest size's line time at 9600 baud,
// the table of reply sizes) or, over USB-TMC after a time-out, as long again,
// reckoned from the read's start as the link reckons it. And as long
// as every reply so far came whole, in time and was not stopped, one that
// does is read, as its own.

#include "maxlen.h"
#include "replyschedule.h"
#include "usbsysfs.h"

#include "platform/clock.h"
#include "platform/exchange.h"
#include "platform/pump.h"
#include "platform/replysizes.h"
#include "platform/visa/usbtmc.h"
#include "platform/visa/usbtmcsession.h"
#include "platform/visa/visa.h"
#include "platform/visa/visabackend.h"
#include "scratchdir.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using fuzzlink::Exchange;

constexpr const char *UsbResource = "USB0::0xFFFF::0x4100::SN000001::INSTR";
constexpr int TimeoutMs = 3000;   // the session's time-out
constexpr int MarginMs = 300;     // a wait's turn moves the clock on by up to 250 ms
constexpr qsizetype MaxReply = 512;
constexpr ViUInt32 LineCount = 1024;
constexpr qsizetype MaxExchanges = 8;

VirtualClock *gClock = nullptr;
QTemporaryDir *gSys = nullptr;

void check(bool bad, const char *what)
{
    if (bad) {
        std::fprintf(stderr, "invariant: %s\n", what);
        std::abort();
    }
}

using usbsysfs::makeSysfs;

// The instrument's end of the link: it answers each query line with its
// exchange's reply, piece by piece as they fall due on the virtual clock.
struct Instrument {
    bool usb = false;
    int fd = -1; // the pty's master, or the socket pair's far end
    int keep = -1; // the pty's slave, held open
    qint64 written = 0; // asrl: the bytes of the lines the program wrote
    qint64 heard = 0;   // and how many of them this end read
    const QList<Exchange> *exchanges = nullptr;
    QByteArray partial;
    struct Piece {
        QByteArray bytes;
        qint64 dueMs;
    };
    std::deque<Piece> pieces;
    QList<qint64> lineAt; // when each exchange's line came (-1: not yet)
    qsizetype current = -1; // the exchange whose line goes out now

    void take(const QByteArray &line)
    {
        qsizetype i = current;
        if (line != ":SYSTEM:DATA?") {
            if (!line.startsWith(":FUZZ") || !line.endsWith('?'))
                return;
            bool ok = false;
            i = line.mid(5, line.size() - 6).toLongLong(&ok);
            if (!ok)
                return;
        }
        if (i < 0 || i >= exchanges->size())
            return;
        const Exchange &e = (*exchanges)[i];
        if (lineAt[i] < 0)
            lineAt[i] = gClock->nowMs();
        if (e.reply.isEmpty())
            return;
        qint64 due = gClock->nowMs() + e.delivery.firstMs;
        if (!pieces.empty())
            due = std::max(due, pieces.back().dueMs);
        if (usb) {
            pieces.push_back({e.reply, due});
            return;
        }
        const qsizetype chunk = e.delivery.chunk > 0 ? e.delivery.chunk : e.reply.size();
        for (qsizetype at = 0; at < e.reply.size(); at += chunk) {
            pieces.push_back({e.reply.mid(at, chunk), due});
            due += e.delivery.gapMs;
        }
    }

    // The line of exchange i, which the program's write reports gone out:
    // the instrument takes it now, so that its reply is reckoned from the
    // moment the link reckons it owes it (serve() awaits its bytes).
    void takeLineOf(qsizetype i)
    {
        serve();
        check(lineAt[i] < 0, "a line the write reported gone out never reached the instrument");
    }

    // One turn: the lines the program wrote, then the pieces due. Over asrl
    // the terminal passes bytes on a moment later in real time, which the
    // instrument awaits however long it is: every byte the program wrote is
    // heard, and each piece has reached the program's end (as much as that
    // end holds: the rest goes with a later turn, once the program has read)
    // before the turn ends. Over USB-TMC a packet is there at once, and the
    // session's wait lets its thread take it before the clock moves on.
    void serve()
    {
        if (fd < 0)
            return;
        char buf[4096];
        for (;;) {
            const ssize_t n = usb ? ::recv(fd, buf, sizeof buf, MSG_DONTWAIT) : ::read(fd, buf, sizeof buf);
            if (n <= 0 && heard < written) {
                pollfd q{fd, POLLIN, 0};
                ::poll(&q, 1, 100);
                continue;
            }
            if (n <= 0)
                break;
            heard += n;
            partial.append(buf, n);
            qsizetype lf;
            while ((lf = partial.indexOf('\n')) >= 0) {
                const QByteArray line = partial.left(lf);
                partial.remove(0, lf + 1);
                take(line);
            }
        }
        while (!pieces.empty() && pieces.front().dueMs <= gClock->nowMs()) {
            Piece &p = pieces.front();
            if (usb) {
                ::send(fd, p.bytes.constData(), size_t(p.bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
            } else {
                const int before = std::max(fuzzlink::inputQueued(keep), 0);
                const qsizetype n = fuzzlink::writeAll(fd, keep, p.bytes);
                fuzzlink::awaitInput(keep, qint64(before) + n);
                if (n < p.bytes.size()) {
                    // The terminal is full: the rest goes with a later turn.
                    p.bytes.remove(0, n);
                    break;
                }
            }
            pieces.pop_front();
        }
    }
};

Instrument gInstrument;
qint64 gStopAt = -1; // when the user presses Stop (-1: not in this exchange)
qint64 gStoppedAt = -1; // when the Stop came (-1: it did not)

// Whether what is left of a reply given up comes while the link still
// awaits it, reckoned from when its read began (readAt) as the link reckons
// it: before the read's time-out (a Stop or not), or, when nothing of it came
// before the read ended, within the bound of the read (asrl: its time-out and
// twice the longest size's line time of a reply of that shape, a Stop or a
// time-out alike), or as long again after a time-out (USB-TMC). Later bytes no link can tell
// from the next reply's. The line went out at lineAt (-1: it has not); its
// reply's last byte comes the schedule's time after it. A line that may still
// go out (USB-TMC queues a write behind a read given up), or one whose reply
// no read awaited, is not known to settle.
bool settles(const Exchange &e, const ReplyShape &shape, bool usb, qint64 lineAt, qint64 readAt, qint64 stoppedAt)
{
    if (e.reply.isEmpty() || (lineAt < 0 && !usb))
        return true;
    if (lineAt < 0 || readAt < 0)
        return false;
    const double firstMs = double(lineAt) + e.delivery.firstMs;
    const double lastMs = double(lineAt) + (usb ? e.delivery.firstMs : fuzzlink::lastPieceMs(e));
    const bool gapsInTime = usb || fuzzlink::piecesOf(e) <= 1 || e.delivery.gapMs + MarginMs < TimeoutMs;
    const double timeOut = double(readAt) + TimeoutMs;
    if (gapsInTime && lastMs + MarginMs < timeOut)
        return true;
    const bool stoppedFirst = stoppedAt >= 0 && stoppedAt < timeOut;
    if (usb)
        return !stoppedFirst && firstMs > timeOut + MarginMs && lastMs + MarginMs < timeOut + TimeoutMs;
    const double ended = stoppedFirst ? double(stoppedAt) : timeOut;
    const double bound = double(readAt) + double(replyBoundMs(shape, TimeoutMs, 9600));
    return firstMs > ended + MarginMs && lastMs + MarginMs < bound;
}

// Whether the reply comes whole before the read's time-out.
bool inTime(const Exchange &e, bool usb)
{
    if (e.reply.isEmpty() || (!usb && !e.block && !e.reply.endsWith('\n')))
        return false;
    const double lastMs = usb ? e.delivery.firstMs : fuzzlink::lastPieceMs(e);
    return lastMs + MarginMs < TimeoutMs;
}

// The count of the block a block exchange asks for (":SYSTEM:DATA?"), by
// the instrument's documents, not by the link's table of sizes that this
// target checks: the 116-byte setup block over USB, its 113-byte form over a
// VISA serial resource.
qsizetype blockCount(bool usb)
{
    return usb ? 116 : 113;
}

// Reads a block of count bytes as the link does (asrl: again until all are in).
ViStatus readBlock(ViSession vi, bool usb, QByteArray *out, qsizetype count)
{
    out->fill('\0', count);
    ViByte *buf = reinterpret_cast<ViByte *>(out->data());
    if (usb) {
        ViUInt32 got = 0;
        const ViStatus st = viRead(vi, buf, ViUInt32(count), &got);
        out->truncate(qsizetype(std::min<ViUInt32>(got, ViUInt32(count))));
        return st;
    }
    qsizetype have = 0;
    for (;;) {
        ViUInt32 got = 0;
        const ViStatus st = viRead(vi, buf + have, ViUInt32(count - have), &got);
        have += qsizetype(std::min<ViUInt32>(got, ViUInt32(count - have)));
        if (have >= count)
            return VI_SUCCESS;
        if (st < 0 || got == 0) {
            out->truncate(have);
            return st < 0 ? st : VI_ERROR_IO;
        }
    }
}

void runExchanges(ViSession vi, const QList<Exchange> &exchanges, bool usb)
{
    bool trust = true;   // every reply so far came whole and in time, none stopped
    bool settled = true; // no bytes of a reply given up can still come
    for (qsizetype i = 0; i < exchanges.size(); ++i) {
        const Exchange &e = exchanges[i];
        gStopAt = e.stopMs >= 0 ? gClock->nowMs() + e.stopMs : -1;
        gStoppedAt = -1;
        qint64 readAt = -1;
        bool heard = false, own = false;
        {
            const LinkExchange exchange;
            const QByteArray line = e.block ? QByteArray(":SYSTEM:DATA?\n") : ":FUZZ" + QByteArray::number(i) + "?\n";
            gInstrument.current = i;
            ViUInt32 written = 0;
            const ViStatus ws = viWrite(vi, reinterpret_cast<ViConstBuf>(line.constData()), ViUInt32(line.size()), &written);
            if (!usb)
                gInstrument.written += qint64(std::min<ViUInt32>(written, ViUInt32(line.size())));
            // A write the user gave up may still go out (USB-TMC queues it).
            const bool queryOut = ws == VI_SUCCESS || ws == VI_ERROR_ABORT;
            // The VISA serial resource's write that reports the line whole
            // has put it on the line: it went out now, whenever the
            // instrument's end gets to reading it. (A USB-TMC write may be
            // queued behind a read given up: there the instrument's receipt
            // tells.)
            if (!usb && ws == VI_SUCCESS && written == ViUInt32(line.size()))
                gInstrument.takeLineOf(i);
            if (e.fault == fuzzlink::Fault::StopAfterLine && gStoppedAt < 0) {
                // The user's Stop once the line is out, before its read begins.
                gStopAt = -1;
                gStoppedAt = gClock->nowMs();
                abandonExchange();
            }
            const ReplyShape shape = e.block ? ReplyShape::block(blockCount(usb)) : ReplyShape::line();
            QByteArray got;
            if (!exchangeAbandoned() && ws == VI_SUCCESS) {
                readAt = gClock->nowMs();
                ViStatus st;
                if (e.block) {
                    st = readBlock(vi, usb, &got, shape.count);
                    heard = st == VI_SUCCESS || st == VI_SUCCESS_MAX_CNT;
                } else {
                    got.resize(LineCount);
                    ViUInt32 n = 0;
                    st = viRead(vi, reinterpret_cast<ViBuf>(got.data()), LineCount, &n);
                    got.truncate(qsizetype(std::min<ViUInt32>(n, LineCount)));
                    heard = st == VI_SUCCESS || st == VI_SUCCESS_MAX_CNT;
                }
                own = got == e.reply;
            } else if (queryOut && exchangeAbandoned()) {
                // The reply of a line that may have gone out is given up.
                QByteArray scratch(std::max<qsizetype>(shape.count, LineCount), '\0');
                ViUInt32 n = 0;
                readAt = gClock->nowMs();
                viRead(vi, reinterpret_cast<ViBuf>(scratch.data()), ViUInt32(scratch.size()), &n);
            }
        }
        const bool stopped = gStoppedAt >= 0;
        gStopAt = -1;
        check(settled && heard && !own, "a query took another query's reply");
        if (trust && !stopped && inTime(e, usb))
            check(!heard || !own, "a reply that came in time was not read as its own");
        trust = trust && !stopped && inTime(e, usb);
        const ReplyShape shape = e.block ? ReplyShape::block(blockCount(usb)) : ReplyShape::line();
        settled = settled && settles(e, shape, usb, gInstrument.lineAt[i], readAt, gStoppedAt);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    defaultMaxLen(argc, argv, MaxExchanges * (4 + MaxReply) + 1);
    gClock = new VirtualClock;
    gSys = newScratchDir();
    makeSysfs(gSys->path() + QStringLiteral("/sys"));
    std::atexit([] { delete gSys; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const bool usb = data[0] & 1;
    QList<Exchange> exchanges =
        fuzzlink::parseSchedule(QByteArrayView(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1)), false);
    if (exchanges.size() > MaxExchanges)
        exchanges.resize(MaxExchanges);
    for (Exchange &e : exchanges) {
        // These links are sent nothing nobody asked for here.
        e.unasked.clear();
        e.reply.truncate(MaxReply);
        // A block is the one its query asks for, of the table's count.
        if (e.block && !e.reply.isEmpty()) {
            const qsizetype n = blockCount(usb);
            e.reply = e.reply.leftJustified(n, '\0', true);
        }
    }

    setAppClock(gClock);
    resetVisa();
    gInstrument = Instrument{};
    gInstrument.usb = usb;
    gInstrument.exchanges = &exchanges;
    gInstrument.lineAt = QList<qint64>(exchanges.size(), -1);
    int slave = -1;
    QByteArray resource;
    if (!usb) {
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
            std::abort();
        gInstrument.fd = master;
        const char *name = ::ptsname(master);
        // Held open, so that the master never reads as hung up between sessions.
        slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave < 0)
            std::abort();
        gInstrument.keep = slave;
        resource = QByteArray("ASRL") + name + "::INSTR";
    } else {
        registerVisaBackend(std::make_shared<UsbtmcBackend>(
            gSys->path() + QStringLiteral("/sys"), QStringLiteral("/nonexistent"), [](const QString &) {
                int sv[2];
                if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0)
                    return -1;
                gInstrument.fd = sv[1];
                return sv[0];
            }));
        resource = UsbResource;
    }
    setPump([] {
        if (gStopAt >= 0 && gClock->nowMs() >= gStopAt) {
            gStopAt = -1;
            gStoppedAt = gClock->nowMs();
            abandonExchange();
        }
        gInstrument.serve();
    });
    ViSession rm = VI_NULL, vi = VI_NULL;
    if (viOpenDefaultRM(&rm) != VI_SUCCESS || viOpen(rm, resource.constData(), VI_NULL, VI_NULL, &vi) != VI_SUCCESS)
        std::abort();
    if (viSetAttribute(vi, VI_ATTR_TMO_VALUE, TimeoutMs) != VI_SUCCESS)
        std::abort();

    runExchanges(vi, exchanges, usb);

    viClose(rm);
    if (gInstrument.fd >= 0)
        ::close(gInstrument.fd);
    gInstrument.fd = -1;
    resetVisa();
    // The session closed has ended, and let go of its state, before the next input.
    check(!finishUsbtmcSessions(), "a closed session did not end");
    check(UsbtmcSession::statesForTest() != 0, "a closed session's state outlived its end");
    if (slave >= 0)
        ::close(slave);
    setPump({});
    setAppClock(nullptr);
    return 0;
}
