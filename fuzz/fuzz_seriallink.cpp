// The serial-port link end to end on arbitrary instrument bytes: the program
// talks through its serial-port control (IoType 2), here a scripted port that
// answers every line holding a "?" with the next reply of the input, handed
// over as receive events in the pieces and at the times the input says, on
// the virtual clock; or, with bit 7 of byte 0, the program's own control
// (SerialPortControl, over QSerialPort) on a pseudo-terminal whose other end
// the scripted instrument holds (scriptedlink.h): there the port reads the
// line when the program turns its events, bytes may wait in the system unread
// by the port until the line is read dry, a read notification may find its
// bytes taken already, and a device gone hangs the line up. The link's reply
// waits (ComReadReply, ComWaitBlock), its receive handler (ComOnComm) and the
// assembly behind it run as they do with an instrument.
//
// Input: byte 0 picks the reader (bits 0-6, their value modulo 3):
//   0  the link alone: one exchange per reply, a text query (QueryString) or
//      a block query and its wait (SendCommand, ComWaitBlock), then one more
//      text query that gets no reply; a block query is one the table of reply
//      sizes does not name (its block may hold up to the longest waveform
//      block), or with bit 7 of the reply's byte b one that names a block of
//      a fixed count (":WAVEFORM:DATA? CHANNEL1", 601 bytes; ":SYSTEM:DATA?",
//      116; ":WAVEFORM:DATA? DIGITAL", 1201; by the exchange's number);
//   1  the settings download;
//   2  the measurement request of CH1 or CH2 (bit 2 of byte 0);
// then the replies, in the schedule of replyschedule.h (a block with bit 6
// set gets its 4-byte length put before its bytes), each with what befalls
// the serial control on its query's line (its fault): the output refused,
// the device gone under the write, once the line is out, or in the reply's
// wait (before, amid or after its pieces), or the user's Stop once the line
// is out, before its wait begins; and with byte c, a dialog that holds the
// reply's wait, the port's own read before its read notification, a block
// exchange (reader 0) that ends at a commit point, where the line is read
// dry as a transfer's is after its last block, a text reply's bytes after
// its line feed: bytes nobody asked for, on the pseudo-terminal the
// program's pauses after the query's line turning its event loop (what comes
// meanwhile waits in the port until the pause ends), and (reader 0) a text
// reply that comes late, in the identity's wait of the connect after its
// exchange failed, and a line that asks nothing before a text query (it
// finishes a reply given up before for a moment at most, and reads the line
// dry).
//
// Seeds: run with KELVO_FUZZ_SEEDS=<folder> to write the replies the
// simulator gives to readers 1 and 2, whole and at once (on either port),
// the same with a fault on one query, and the link alone with each fault,
// with lines nobody asked for, on the pseudo-terminal, with replies that
// come in a pause, late at a connect or after a line that asks nothing, and
// stop.
//
// Invariants: a text query returns its own reply (the text before the line
// feed, cut at a CR; for a line longer than the longest text reply, LF
// included, its first bytes, as many as that reply holds, uncut: an invalid
// reply) or nothing, never another's; a block wait that reports its block
// holds exactly that reply's payload and its announced length, the count its
// query asked (at most the longest waveform block, which a block its query
// does not name may be). A reply that comes whole and in time (within its
// overall bound: its time-out and twice its longest size's line time at
// 9600 baud) is read, silently, whenever the replies before it did too, an
// over-long text line among them; a block of another size than asked that
// comes whole and in time (its bytes to the end its prefix says), or one
// whose last read brings more bytes after that end (finished at its count,
// longer than asked), or, in an exchange that ends at a commit point, one
// after whose end more bytes reached the program before that point (in a
// receive event while a dialog held its wait, or in the line read dry), is
// never reported: it is refused by the name of its query, silently, the link
// kept, and nothing of it is taken for a later reply. One that does not come
// (a block whose announced end does not come within its bound among them,
// and one whose prefix announces a count that cannot come within that bound
// at the line's rate, given up at once) fails the exchange: the link is lost
// and the user told once ("Can't Read data from Device!"), and nothing more
// goes out or comes in. A reply the
// user stopped shows nothing and keeps the link, and its late bytes belong to
// no later query, as long as they come while the link would still await them
// (settles()): within the overall bound of its wait, whether or not any of it
// had come, and, for a reply that had begun, each within its time-out of the
// one before. (A block's bytes
// beyond its announced length, or a text reply's after its line feed, in a
// later piece, and bytes later than that are no reply's the link can tell:
// later replies are then not checked, until every piece has come.) A dialog
// that holds a wait holds its exchange: what comes meanwhile is taken as it
// would be by the wait, and the time held counts for no time-out.
// A link that fails (its output refused, its device gone) ends its exchange
// at once: the link is lost, the user told once in the control's words
// (title "RS232 Send Message"), no reply taken for a line that never went out
// nor one that never ended; the user then connects again, silently, and the
// exchanges after it are held to the same rules, afresh: no byte of a reply
// from before comes on the port opened again, but for a late reply in the
// wait for the identity, which the connect passes over. A Stop once the line
// is out ends the exchange at once, silently, with the link kept; its reply,
// when it comes, is no later query's.
// Readers 1 and 2: no setting, measurement or info text holds a line break,
// or "inf" or "nan" unless a reply did; a transfer whose link failed before
// a reply it asked for came, or that was stopped, is not committed, a failed
// link is lost and said so once, and once connected again a query gets its
// own reply; one given only replies their forms allow (replyforms.h), each
// whole and in time, goes in, whatever nobody asked for after a reply's line
// feed in the read of its last bytes.

#include "maxlen.h"
#include "replyforms.h"
#include "replyschedule.h"
#include "scriptedlink.h"

#include "common/ctrlsettings.h"
#include "link/cmdfunc.h"
#include "platform/replysizes.h"
#include "texts/messagetable.h"
#include "transfer/transferrunner.h"
#include "transfer/uploaddownload.h"
#include "values/replynames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

VirtualClock *gClock = nullptr;
ScriptedUi *gUi = nullptr;

using fuzzlink::Exchange;

void check(bool bad, const char *what)
{
    if (bad) {
        std::fprintf(stderr, "invariant: %s\n", what);
        std::abort();
    }
}

QList<Exchange> parse(QByteArrayView body)
{
    return fuzzlink::parseSchedule(body, true);
}

// The blocks of a fixed count that a named block query asks, by the
// exchange's number, with their counts after the length prefix (the
// instrument's documents, written here).
struct NamedBlock {
    const char *query;
    qint64 count;
};
constexpr NamedBlock NamedBlocks[] = {
    {":WAVEFORM:DATA? CHANNEL1", 601},
    {":SYSTEM:DATA?", 116},
    {":WAVEFORM:DATA? DIGITAL", 1201},
};
const NamedBlock *namedBlockOf(const Exchange &e, qsizetype i)
{
    return e.named ? &NamedBlocks[size_t(i) % std::size(NamedBlocks)] : nullptr;
}

// The shape the link gives a reply: a text line, the block a named query
// asks, or the block a query the table of reply sizes does not name may be
// (up to the longest waveform block).
ReplyShape shapeOf(const Exchange &e, qsizetype i)
{
    if (!e.block)
        return ReplyShape::line();
    if (const NamedBlock *b = namedBlockOf(e, i))
        return ReplyShape::prefixedBlock(b->count);
    return *replyAskedBy(":WAVEFORM:DATA?", LinkRoad::SerialControl);
}

// A reply's time-out, and its overall bound at 9600 baud, from its wait's start.
int timeoutOf(const Exchange &e)
{
    return (e.block ? BlockReplyTicks : TextReplyTicks) * 100;
}
qint64 boundOf(const Exchange &e, qsizetype i)
{
    return replyBoundMs(shapeOf(e, i), timeoutOf(e), 9600);
}

// Every byte of the reply comes within the waits' bounds: the first within the
// time-out, each next one within it of the one before, the last well before
// the overall bound.
bool inTime(const Exchange &e, qsizetype i)
{
    const fuzzlink::Delivery &d = e.delivery;
    const qsizetype chunk = d.chunk > 0 ? d.chunk : std::max<qsizetype>(e.reply.size(), 1);
    const qsizetype pieces = (e.reply.size() + chunk - 1) / chunk;
    return d.firstMs <= 3000 && d.gapMs <= 3000
        && d.firstMs + double(std::max<qsizetype>(pieces - 1, 0)) * d.gapMs + 500 < double(boundOf(e, i));
}

// The text a text reply gives: up to its line feed, cut at a CR; none
// without a line feed. A line longer than the longest text reply gives its
// first bytes, as many as that reply holds, uncut (no reply judge takes it).
bool textOf(const QByteArray &reply, QString *text)
{
    const qsizetype lf = reply.indexOf('\n');
    if (lf < 0)
        return false;
    if (lf + 1 > LongestTextReply) {
        *text = QString::fromLatin1(reply.left(LongestTextReply));
        return true;
    }
    QByteArray t = reply.left(lf);
    const qsizetype cr = t.indexOf('\r');
    if (cr >= 0)
        t.truncate(cr);
    *text = QString::fromLatin1(t);
    return true;
}

// When the user presses Stop (the clock's time; -1: not in this exchange).
qint64 gStopAt = -1;

// The 4-byte length a block reply announces, and whether it is the count
// the link awaits: a named query's own count, or for a query the table does
// not name at most the longest waveform block (1200 levels and LF).
quint32 announced(const QByteArray &r, const NamedBlock *named, bool *sized)
{
    const quint32 n = r.size() >= 4
        ? quint32(quint8(r[0]) | quint8(r[1]) << 8 | quint8(r[2]) << 16 | quint32(quint8(r[3])) << 24)
        : 0;
    *sized = r.size() >= 4 && (named ? qint64(n) == named->count : qint64(n) <= 1201);
    return n;
}

// Whether every byte of a reply comes while the link still awaits it, or
// finishes the wait of it given up (stopped, or not in time) before the next
// query goes out: each within its time-out of the one before (the wait of a
// reply that had begun), the last within the reply's overall bound, whether
// or not any of it came in its wait, and, for a block, none in a piece after
// the one that completes it. Bytes later than that no link can tell from the
// next reply's.
bool settles(const Exchange &e, qsizetype i)
{
    const fuzzlink::Delivery &d = e.delivery;
    const int timeoutMs = timeoutOf(e);
    constexpr int marginMs = 200; // the waits count whole ticks
    // (The bound counts from the wait's start, after the line: reckoned from
    // the line it is the earlier.)
    const double deadlineMs = double(boundOf(e, i));
    const qsizetype size = e.sent().size();
    const qsizetype chunk = d.chunk > 0 ? d.chunk : std::max<qsizetype>(size, 1);
    const qsizetype pieces = std::max<qsizetype>((size + chunk - 1) / chunk, 1);
    if (pieces > 1 && d.gapMs + marginMs >= timeoutMs)
        return false;
    if (d.firstMs + double(pieces - 1) * d.gapMs + marginMs >= deadlineMs)
        return false;
    // The reply's end: a block's at the count its prefix says, a text
    // reply's at its line feed (bytes nobody asked for may follow).
    qsizetype end = e.reply.size();
    if (e.block && e.reply.size() >= 4) {
        bool sized = false;
        end = qsizetype(announced(e.reply, namedBlockOf(e, i), &sized)) + 4;
    }
    if (end < size && (end + chunk - 1) / chunk < pieces)
        return false;
    return true;
}

// A block whose length prefix, when it has come, announces more than can come
// within the block's bound at 9600 baud (ten bits a byte): the link gives it
// up at once. Reckoned from the start of its wait (the block query's pacing
// and the command's pause after its line), with room to spare either way:
// such a block is not held to coming in time.
bool mayBeGivenUpAtOnce(const Exchange &e, qsizetype i, const QString &query)
{
    if (!e.block || e.reply.size() < 4)
        return false;
    bool sized = false;
    const qint64 end = qint64(announced(e.reply, namedBlockOf(e, i), &sized)) + 4;
    const fuzzlink::Delivery &d = e.delivery;
    const qsizetype chunk = d.chunk > 0 ? d.chunk : e.reply.size();
    const qsizetype prefixPiece = 3 / chunk;
    const qint64 received = std::min<qint64>(qint64(prefixPiece + 1) * chunk, e.reply.size());
    const double lead = ComPacingMs(QStringLiteral("9600"), int(query.size())) + SerialCommandPauseMs;
    const double at = std::max(0.0, d.firstMs + double(prefixPiece) * d.gapMs - lead);
    constexpr int marginMs = 300;
    return at + double(lineTimeMs(std::max<qint64>(end - received, 0), 9600)) + marginMs > double(boundOf(e, i));
}

// How long an exchange may go on once its link failed (its write refused, its
// device gone) or the user's Stop came after its line: the line's pacing and
// the pause after a command line, with room to spare; no wait for a reply.
// A dialog that held the wait meanwhile holds the exchange until it closes.
constexpr qint64 EndAfterFailureMs = 500;
bool wentOnAfter(const fuzzlink::ScriptedPort &port)
{
    return appClock().nowMs() - std::max(port.lastFailureMs(), port.heldUntilMs()) > EndAfterFailureMs;
}

// The link's failure told as it must be, once: the single message since
// `messages`, the serial control's words under the serial link's title.
bool failureToldOnce(qsizetype messages, const QString &words)
{
    const QList<RecordedMessage> &all = gUi->messages();
    return all.size() == messages + 1 && all.last().title == message(Msg::MsgRs232SendTitle)
        && all.last().text == words;
}

// Connects again after the link failed, as the user would: the connect
// succeeds, silently, whatever late reply of before comes in the wait for
// its identity, ahead of it (late: none when empty), the two in pieces of
// chunk bytes (0: at once).
void reconnect(fuzzlink::Script &script, const QByteArray &late = {}, int chunk = 0)
{
    script.replies = {"OFF\n"};
    script.deliveries.clear();
    script.faults.clear();
    const QByteArray identity = script.identity;
    if (!late.isEmpty()) {
        script.identity = late + identity;
        script.identityDelivery.chunk = chunk;
    }
    const qsizetype messages = gUi->messages().size();
    ConnectInstrument();
    script.identity = identity;
    script.identityDelivery = {};
    check(!app().link.LinkConnected, "no connect again after the link failed");
    check(gUi->messages().size() != messages, "the connect again spoke");
}

// The reply of an exchange whose link failed that comes late, at the connect
// that follows (bit 5 of its byte c), in the exchange's pieces: a text reply,
// whole to its line feed, that holds no comma (no identity does without
// one); else none.
QByteArray lateReply(const Exchange &e)
{
    if (!e.lateAtConnect || !e.reply.endsWith('\n') || e.reply.contains(','))
        return {};
    return e.reply;
}

void runLink(const QList<Exchange> &exchanges, fuzzlink::Script &script, const fuzzlink::ScriptedPort &port)
{
    bool trust = true; // every reply so far came in time and none was stopped
    bool settled = true; // no bytes of a reply given up can still come
    for (qsizetype i = 0; i <= exchanges.size(); ++i) {
        // The last query gets no reply at all.
        const Exchange e = i < exchanges.size() ? exchanges[i] : Exchange{};
        // A line that asks nothing first: a reply given up before is
        // finished for a moment at most, and the line read dry.
        if (e.commandFirst)
            SendCommand(QStringLiteral(":FUZZ:SET %1").arg(i));
        script.replies = {e.sent()};
        script.deliveries = {e.delivery};
        script.faults = {e.fault};
        const bool connected = app().link.LinkConnected != 0;
        const qsizetype written = script.written.size();
        const qsizetype messages = gUi->messages().size();
        const int refusals = port.refusals(), losses = port.losses(), stops = port.stops();
        const qsizetype askedBefore = script.asked.size();
        gStopAt = e.stopMs >= 0 ? appClock().nowMs() + e.stopMs : -1;
        bool heard = false;    // a text came back, or a block was reported
        bool own = false;      // what came back is this exchange's reply, whole
        bool complete = false; // the reply ends as its kind must
        bool sized = true;     // a block: of the count its query asked
        bool runsOn = false;   // a block: more bytes in the piece that ends it
        bool followed = false; // a block: more bytes before its commit point
        bool refusedBlock = false; // a block refused for its size
        QString refusedName;   // and what it was called
        const NamedBlock *named = namedBlockOf(e, i);
        const QString blockQuery =
            named ? QString::fromLatin1(named->query) : QStringLiteral(":FUZZ:DATA? %1").arg(i);
        if (!e.block) {
            const QString got = QueryString(QStringLiteral(":FUZZ%1?").arg(i));
            QString text;
            complete = textOf(e.reply, &text);
            heard = !got.isEmpty();
            own = complete && got == text;
            check(settled && heard && !own, "a text query got another reply");
        } else {
            {
                // The block query and its wait are one exchange, as in a
                // transfer: a Stop during the one ends the other too.
                const LinkExchange exchange;
                SendCommand(blockQuery);
                heard = ComWaitBlock();
                // An exchange that ends at a commit point reads the line dry
                // first, as a transfer does after its last block.
                if (heard && e.commitPoint)
                    heard = LineDryBeforeCommit();
                refusedBlock = !heard && exchangeInvalidBlock();
                refusedName = exchangeInvalidReply();
            }
            const LinkState &l = app().link;
            const quint32 n = announced(e.reply, named, &sized);
            // Whole once its announced bytes are there, whatever count it
            // announced: what follows in a later piece is no part of it; more
            // in the piece that brings its last bytes makes it longer than
            // asked.
            const qsizetype end = qsizetype(n) + 4;
            const int chunk = e.delivery.chunk;
            complete = e.reply.size() >= 4 && end <= e.reply.size();
            runsOn = complete && end < e.reply.size() && !(chunk > 0 && end % chunk == 0);
            // Bytes after its end reached the program before an exchange
            // that ends at a commit point ended: they make it longer.
            const auto came = script.heard.find(askedBefore);
            followed = e.commitPoint && complete && script.asked.size() > askedBefore && came != script.heard.end()
                && came->second.size() > end;
            if (heard && settled) {
                check(!complete, "a block that never ended was reported");
                check(runsOn, "a block whose last read brought more than its count was reported");
                check(followed, "a block followed by bytes before its commit point was reported");
                check(!sized, "a block of another size than asked was reported");
                check(l.RxCount != double(n), "the block's length is not its announced one");
                check(std::memcmp(l.RxBuffer.data(), e.reply.constData() + 4, n) != 0,
                      "the block's bytes are not its reply's");
            }
            own = heard;
        }
        // What befell the serial control meanwhile: its output refused, its
        // device gone (this exchange's fault, or an earlier one's that came
        // due in this exchange's waits), the user's Stop once the line was out.
        const bool refused = port.refusals() != refusals;
        const bool gone = port.losses() != losses;
        const bool stoppedAfterLine = port.stops() != stops;
        // The Stop came during the exchange.
        const bool stopped = stoppedAfterLine || (e.stopMs >= 0 && gStopAt < 0);
        gStopAt = -1;
        if (!connected) {
            // A lost link sends nothing and hears nothing.
            check(script.written.size() != written, "a line went out on a lost link");
            check(heard, "a reply on a lost link");
            continue;
        }
        const bool lost = !app().link.LinkConnected;
        const qsizetype shown = gUi->messages().size() - messages;
        trust = trust && inTime(e, i) && !mayBeGivenUpAtOnce(e, i, blockQuery) && !stopped && !refused && !gone;
        const bool wasSettled = settled;
        // A line refused asks nothing; a device gone takes with it what was
        // on its way.
        if (!refused && !gone)
            settled = settled && settles(e, i);
        // Once every piece has come, nothing of a reply before can come.
        settled = settled || port.idle();
        if (refused || gone) {
            // The link failed: the exchange ends at once, the link is lost
            // and the user told once, in the control's words.
            check(!lost, "the link was kept after its write failed or its device went");
            check(!failureToldOnce(messages, gone ? port.lossText() : port.errorString()),
                  "the link's failure was not told once");
            check(refused && heard, "a reply to a line that never went out");
            check(gone && heard && wasSettled && !complete, "a reply that never ended was taken");
            check(wentOnAfter(port), "the exchange went on after its link failed");
        } else if (stopped) {
            // A reply the user stopped: no message, the link kept; a Stop
            // once the line was out gives the wait up at once.
            check(lost || shown != 0, "a Stop lost the link or spoke");
            check(stoppedAfterLine && wentOnAfter(port), "the exchange went on after its Stop");
        } else if (lost) {
            // The reply did not come: the exchange failed, and said so once.
            // A block that came whole and in time, of whatever size, keeps
            // the link.
            check(wasSettled && trust && complete, "a reply that came in time was lost");
            check(heard, "the link was lost after its reply came");
            check(shown != 1 || gUi->messages().last().text != message(Msg::MsgReadFailed),
                  "a lost reply was not told once");
        } else if (refusedBlock) {
            // A block refused for its size: it came whole, of another count
            // than asked or running on past its count in its last read;
            // refused by its query's name, silently (its reader tells), the
            // link kept.
            check(wasSettled && (!complete || (sized && !runsOn && !followed)),
                  "a block was refused that never ended or was of its size");
            check(shown != 0, "the link spoke of a block refused for its size");
            check(refusedName != ReplyName(blockQuery), "a block refused for its size was not named by its query");
        } else {
            // The reply came: the whole of it, read as its own, silently.
            check(wasSettled && !complete, "a reply that never ended was taken");
            check(wasSettled && !own, "a reply that came was not read as its own");
            check(shown != 0, "a message without a failure");
        }
        if (lost && (refused || gone || e.fault != fuzzlink::Fault::None)) {
            // The user connects again: no byte of a reply given up before can
            // come on the port opened again, but for the reply of this
            // exchange when it comes late, in the wait for the identity.
            reconnect(script, lateReply(e), e.delivery.chunk);
            trust = true;
            settled = true;
        }
    }
}

void checkText(const QString &t, bool infNan)
{
    check(fuzzlink::badText(t, infNan), "a text holds a line break, inf or nan");
}

} // namespace

namespace {

void runTransfer(int kind)
{
    InstallSettingsTransfer();
    app().transfer.RequestKind = kind;
    TransferRunner runner;
    runner.load();
    runner.dispatch();
}

void writeSeed(const QString &folder, const char *name, const QByteArray &bytes)
{
    QFile f(folder + QLatin1Char('/') + QLatin1String(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(bytes);
}

// The link alone (reader 0) where its control fails or the user stops once a
// line is out; each followed by replies that must then be read as their own.
void writeLinkSeeds(const QString &folder)
{
    struct Reply {
        uint8_t a, b;
        QByteArray bytes;
        int c = -1; // byte c, when the reply has one
    };
    const QByteArray block = QByteArray(200, 'B').append('\n').append(QByteArray(55, 'b'));
    const QByteArray next = "NEXT\n";
    // Bytes after a length prefix that says n, whatever they hold.
    const auto prefixedBy = [](quint32 n, const QByteArray &bytes) {
        QByteArray out(4, '\0');
        for (int k = 0; k < 4; ++k)
            out[k] = char((n >> (8 * k)) & 0xFF);
        return out + bytes;
    };
    // Levels as the instrument sends them, LF bytes among them, and a last LF.
    const auto levels = [](int n) {
        QByteArray b;
        for (int i = 0; i < n; ++i)
            b.append(char(i % 23 == 5 ? 0x0A : 25 + (i * 37) % 200));
        b.back() = '\n';
        return b;
    };
    struct LinkSeed {
        const char *name;
        QList<Reply> replies;
        uint8_t b0 = 0; // bit 7: the program's own control on a pseudo-terminal
    };
    constexpr uint8_t Pty = 0x80;
    // Byte c: a dialog holding the wait 0.5 s, the port read before its read
    // notification, the block's exchange ending at a commit point, a text
    // reply's bytes after its line feed sent, the reply late at the connect
    // after a failure, the pauses after the line turning the event loop, a
    // line that asks nothing before the query.
    constexpr int Held = 1, ReadFirst = 4, CommitPoint = 8, Tail = 16, LateAtConnect = 32, PausesTurn = 64,
                  CommandFirst = 128;
    const QByteArray ch1ThenOn = prefixedBy(601, levels(601) + "ON\n");
    const LinkSeed seeds[] = {
        // a: bits 0-2 piece size, 3-5 fault, 6 length first, 7 block; b: bits
        // 0-2 first delay, 3-4 gap (see replyschedule.h).
        {"link_text_stopped_after_its_line", {{1 << 3 | 1, 2, "STOPPED\n"}, {0, 0, next}}},
        {"link_block_stopped_after_its_line", {{0xC0 | 1 << 3 | 5, 1, block}, {0, 0, next}}},
        {"link_text_write_refused", {{2 << 3, 0, "NEVER SENT\n"}, {0, 0, next}}},
        {"link_block_write_refused", {{0xC0 | 2 << 3, 0, block}, {0, 0, next}}},
        {"link_text_lost_under_its_write", {{3 << 3, 0, "NEVER SENT\n"}, {0, 0, next}}},
        {"link_text_lost_after_its_line", {{4 << 3, 1, "GONE\n"}, {0, 0, next}}},
        {"link_block_lost_after_its_line", {{0xC0 | 4 << 3, 1, block}, {0, 0, next}}},
        {"link_text_lost_before_its_reply", {{5 << 3, 2, "GONE\n"}, {0, 0, next}}},
        {"link_text_lost_mid_reply", {{6 << 3 | 1, 1 << 3, "HALF AND HALF\n"}, {0, 0, next}}},
        {"link_block_lost_mid_reply", {{0xC0 | 6 << 3 | 5, 1 << 3, block}, {0, 0, next}}},
        {"link_text_lost_after_its_reply", {{7 << 3, 0, "WHOLE\n"}, {0, 0, next}, {0, 0, "AFTER\n"}}},
        // Blocks of a query that names its count (b bit 7; the first
        // exchange's is CH1's 601 bytes, the second's the setup block's 116),
        // whole, their length prefix saying their size: longer or shorter
        // than asked (refused by name, the link kept), or of their size.
        {"link_named_block_too_long", {{0xC0, 0x80, levels(611)}, {0, 0, next}}},
        {"link_named_block_too_short", {{0xC0, 0x80, levels(500)}, {0, 0, next}}},
        {"link_named_block_whole", {{0xC0, 0x80, levels(601)}, {0, 0, next}}},
        {"link_named_setup_too_long_in_pieces", {{0xC0, 0x80, levels(601)}, {0xC0 | 5, 0x80, levels(120)}, {0, 0, next}}},
        {"link_named_block_too_long_trickling", {{0xC0 | 6, 0x80 | 1 << 3, levels(2000)}, {0, 0, next}}},
        // A block of a query the table does not name, longer than any block:
        // whole, refused by name.
        {"link_block_beyond_the_longest_whole", {{0xC0, 0, levels(1300)}, {0, 0, next}}},
        // CH1's block, its prefix saying its 601 bytes, and a line nobody
        // asked for after them: in the read of its last bytes (finished at
        // its count and refused as longer, the link kept), or in a piece of
        // its own (no part of it).
        {"link_named_block_runs_on_in_its_last_read", {{0x80, 0x80, prefixedBy(601, levels(601) + "ON\n")}, {0, 0, next}}},
        {"link_named_block_runs_on_in_pieces", {{0x80 | 5, 0x80, prefixedBy(601, levels(601) + "ON\n")}, {0, 0, next}}},
        {"link_named_block_then_a_line_of_its_own", {{0x80 | 4, 0x80, prefixedBy(601, levels(601) + "ON\n")}, {0, 0, next}}},
        // A prefix announcing more than can come within the block's bound:
        // given up at once, the link lost.
        {"link_named_block_prefix_beyond_its_bound", {{0x80 | 6, 0x80, prefixedBy(60000, levels(700))}, {0, 0, next}}},
        // CH1's block and a line of its own after it (5-byte pieces, all at
        // once): found when the line is read dry at the exchange's commit
        // point (refused by name); coming in a receive event while a dialog
        // holds the block's wait (the block stands once its exchange is over;
        // before a commit point, refused by name).
        {"link_named_block_then_a_line_before_its_commit_point", {{0x80 | 4, 0x80, ch1ThenOn, CommitPoint}, {0, 0, next}}},
        {"link_named_block_then_a_line_held_by_a_dialog", {{0x80 | 4, 0x80, ch1ThenOn, Held}, {0, 0, next}}},
        {"link_named_block_then_a_line_held_before_its_commit_point",
         {{0x80 | 4, 0x80, ch1ThenOn, Held | CommitPoint}, {0, 0, next}}},
        // Text replies and lines nobody asked for after them: in the same
        // piece, in pieces of their own, while a dialog holds the wait.
        {"link_text_then_a_line_in_its_last_read", {{0, 0, "ONE\nLATE\n", Tail}, {0, 0, next}}},
        {"link_text_then_a_line_in_pieces", {{2, 0, "ONE\nLATE\n", Tail}, {0, 0, next}}},
        {"link_text_then_a_line_held_by_a_dialog", {{2, 1, "ONE\nLATE\n", Held | Tail}, {0, 0, next}}},
        // The program's own control on a pseudo-terminal: the same lines
        // nobody asked for (left in the system, unread by the port, until the
        // line is read dry; or held by a dialog), a read notification that
        // finds its bytes taken, and the device gone (the line hung up).
        {"link_pty_named_block_then_a_line_before_its_commit_point", {{0x80 | 4, 0x80, ch1ThenOn, CommitPoint}, {0, 0, next}}, Pty},
        {"link_pty_named_block_then_a_line_held_before_its_commit_point",
         {{0x80 | 4, 0x80, ch1ThenOn, Held | CommitPoint}, {0, 0, next}}, Pty},
        {"link_pty_named_block_whole", {{0xC0, 0x80, levels(601)}, {0, 0, next}}, Pty},
        {"link_pty_text_then_a_line_in_pieces", {{2, 0, "ONE\nLATE\n", Tail}, {0, 0, next}}, Pty},
        {"link_pty_read_before_its_notification",
         {{0, 0, "READ FIRST\n", ReadFirst}, {0xC0 | 5, 0x80, levels(601), ReadFirst}, {0, 0, next}}, Pty},
        {"link_pty_text_write_refused", {{2 << 3, 0, "NEVER SENT\n"}, {0, 0, next}}, Pty},
        {"link_pty_text_stopped_after_its_line", {{1 << 3 | 1, 2, "STOPPED\n"}, {0, 0, next}}, Pty},
        {"link_pty_text_lost_under_its_write", {{3 << 3, 0, "NEVER SENT\n"}, {0, 0, next}}, Pty},
        {"link_pty_text_lost_after_its_line", {{4 << 3, 1, "GONE\n"}, {0, 0, next}}, Pty},
        {"link_pty_text_lost_before_its_reply", {{5 << 3, 2, "GONE\n"}, {0, 0, next}}, Pty},
        {"link_pty_block_lost_mid_reply", {{0xC0 | 6 << 3 | 5, 1 << 3, block}, {0, 0, next}}, Pty},
        {"link_pty_text_lost_after_its_reply", {{7 << 3, 0, "WHOLE\n"}, {0, 0, next}, {0, 0, "AFTER\n"}}, Pty},
        // Replies that come at once, while the program pauses after the
        // query's line, its event loop turning: the port holds their receive
        // events until the pause ends (a text reply; CH1's block in 16-byte
        // pieces).
        {"link_pty_text_in_its_pause", {{0, 0, "IN THE PAUSE\n", PausesTurn}, {0, 0, next}}, Pty},
        {"link_pty_named_block_in_its_pause", {{0xC0 | 5, 0x80, levels(601), PausesTurn}, {0, 0, next}}, Pty},
        // The device gone once a query's line is out, or its output refused,
        // and the query's reply late, ahead of the identity the connect
        // after it asks: passed over, whether it comes with the identity or
        // the two come a byte at a time.
        {"link_text_lost_after_its_line_late_at_the_connect", {{4 << 3, 1, "GONE\n", LateAtConnect}, {0, 0, next}}},
        {"link_text_lost_after_its_line_late_at_the_connect_in_bytes",
         {{4 << 3 | 1, 1, "GONE\n", LateAtConnect}, {0, 0, next}}},
        {"link_pty_text_write_refused_late_at_the_connect", {{2 << 3, 0, "NEVER SENT\n", LateAtConnect}, {0, 0, next}},
         Pty},
        // A text reply stopped before it came, whose bytes keep coming (a
        // byte a piece, 0.9 s after its line, 0.1 s apart), and a line that asks
        // nothing before the next query: it finishes the reply for 0.5 s,
        // and reads the line dry while the reply's bytes still come.
        {"link_text_stopped_then_a_line_that_asks_nothing",
         {{1, 2 | 1 << 3 | 1 << 5, "STOPPED AND STILL COMING\n"}, {0, 0, next, CommandFirst}}},
        {"link_pty_text_stopped_then_a_line_that_asks_nothing",
         {{1, 2 | 1 << 3 | 1 << 5, "STOPPED AND STILL COMING\n"}, {0, 0, next, CommandFirst}}, Pty},
    };
    for (const LinkSeed &seed : seeds) {
        QByteArray file(1, char(seed.b0));
        for (const Reply &r : seed.replies) {
            file.append(char(r.a)).append(char(r.b));
            const int length = int(r.bytes.size()) | (r.c >= 0 ? 0x8000 : 0);
            file.append(char(length & 0xFF)).append(char(length >> 8));
            if (r.c >= 0)
                file.append(char(r.c));
            file.append(r.bytes);
        }
        writeSeed(folder, seed.name, file);
    }
}

void writeSeeds(const QString &folder)
{
    struct Seed {
        const char *name;
        uint8_t b0;
        QList<QByteArray> setup; // lines the simulator takes first
    };
    const Seed seeds[] = {
        {"download", 1, {}},
        {"download_alternation", 1, {":TRIGGER:MODE ALTERNATION"}},
        {"measure_ch1", 2, {}},
        {"measure_ch2", 2 | 4, {":CHANNEL2:DISPLAY ON"}},
    };
    // Transfers whose link fails on one of its queries (the reply's byte a:
    // its fault in bits 3-5, its piece size in bits 0-2).
    struct FaultSeed {
        const char *name;
        uint8_t b0;
        int reply; // the reply whose query the fault befalls
        uint8_t a;
    };
    const FaultSeed faultSeeds[] = {
        {"download_stopped_after_a_line", 1, 5, 1 << 3},
        {"download_write_refused", 1, 5, 2 << 3},
        {"download_lost_mid_reply", 1, 5, 6 << 3 | 1},
        {"measure_ch1_lost_after_a_line", 2, 3, 4 << 3},
        {"measure_ch1_lost_under_a_write", 2, 3, 3 << 3},
    };
    QDir().mkpath(folder);
    for (const Seed &seed : seeds) {
        Qm4100Sim sim;
        for (const QByteArray &line : seed.setup)
            sim.handleLine(line, Qm4100Sim::Framing::LengthPrefix);
        fuzzlink::Script script;
        script.sim = &sim;
        fuzzlink::ScriptedPort port(&script);
        fuzzlink::connectSerial(&script, &port, gClock, gUi);
        script.recorded.clear();
        runTransfer(seed.b0 % 3 == 1 ? 23 : ((seed.b0 & 4) ? 2 : 1));
        fuzzlink::disconnect();
        QByteArray file(1, char(seed.b0));
        for (const QByteArray &r : script.recorded) {
            const qsizetype n = std::min<qsizetype>(r.size(), 0x7FFF);
            file.append(char(0)).append(char(0)).append(char(n & 0xFF)).append(char(n >> 8)).append(r.left(n));
        }
        writeSeed(folder, seed.name, file);
        // The same over the program's own control on a pseudo-terminal.
        if (seed.setup.isEmpty()) {
            QByteArray pty = file;
            pty[0] = char(seed.b0 | 0x80);
            writeSeed(folder, (QByteArray(seed.name) + "_pty").constData(), pty);
        }
        for (const FaultSeed &fs : faultSeeds) {
            if (fs.b0 != seed.b0 || seed.setup.size() > 0)
                continue;
            // The reply's byte a (fs.reply: at 1 + 4 bytes and the bytes of
            // each reply before it).
            qsizetype at = 1;
            for (int r = 0; r < fs.reply && r < script.recorded.size(); ++r)
                at += 4 + std::min<qsizetype>(script.recorded[r].size(), 0x7FFF);
            QByteArray faulty = file;
            if (at < faulty.size())
                faulty[at] = char(fs.a);
            writeSeed(folder, fs.name, faulty);
        }
    }
    writeLinkSeeds(folder);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    defaultMaxLen(argc, argv, 8 * 1024); // a few blocks of the largest waveform kind and their texts
    static QCoreApplication qapp(*argc, *argv);
    gClock = new VirtualClock;
    gUi = new ScriptedUi;
    if (!fuzzlink::seedFolder().isEmpty()) {
        writeSeeds(fuzzlink::seedFolder());
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int reader = (data[0] & 0x7F) % 3;
    const auto line = (data[0] & 0x80) ? fuzzlink::ScriptedPort::Line::PseudoTerminal
                                       : fuzzlink::ScriptedPort::Line::InProcess;
    const QByteArrayView body(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const bool infNan = fuzzlink::mentionsInfNan(body.toByteArray());
    const QList<Exchange> exchanges = parse(body);

    fuzzlink::Script script;
    fuzzlink::ScriptedPort port(&script, line);
    fuzzlink::connectSerial(&script, &port, gClock, gUi);
    check(!app().link.LinkConnected, "no connect");
    // The user's Stop comes in a turn of the pump, as a click would.
    setPump([&port] {
        if (gStopAt >= 0 && gClock->nowMs() >= gStopAt) {
            gStopAt = -1;
            abandonExchange();
        }
        port.pumpOnce(*gClock);
    });
    gUi->clear();
    if (reader == 0) {
        runLink(exchanges, script, port);
    } else {
        bool faults = false;
        for (const Exchange &e : exchanges) {
            script.replies.push_back(e.sent());
            script.deliveries.push_back(e.delivery);
            script.faults.push_back(e.fault);
            faults = faults || e.fault != fuzzlink::Fault::None;
        }
        const qsizetype base = script.asked.size();
        runTransfer(reader == 1 ? 23 : ((data[0] & 4) ? 2 : 1));
        // A transfer whose link failed before a reply it asked for came, or
        // that the user stopped, takes nothing in (a device gone once its
        // last reply came leaves it whole); a link that failed says so once
        // and is lost, a Stop says nothing.
        const bool failed = port.refusals() > 0 || port.losses() > 0;
        check((port.refusals() > 0 || port.costlyLosses() > 0 || port.stops() > 0) && app().xfer.Committed,
              "a transfer that failed or was stopped was committed");
        check(!failed && port.stops() > 0 && !gUi->messages().isEmpty(),
              "a transfer stopped once its line was out spoke");
        if (failed) {
            check(app().link.LinkConnected, "the link was kept after its write failed or its device went");
            check(!failureToldOnce(0, port.losses() > 0 ? port.lossText() : port.errorString()),
                  "the link's failure was not told once");
        }
        // A transfer given only replies their forms allow, each whole and in
        // time, goes in, whatever the judge decided on the way.
        bool timely = !faults && port.stops() == 0;
        QList<replyforms::Asked> asked = script.asked;
        for (qsizetype i = 0; timely && i < asked.size() && i < exchanges.size(); ++i) {
            // Every query of these transfers asks a text line: each reply is
            // awaited as one, within a text reply's time-out and bound,
            // whatever the schedule calls it. Bytes nobody asked for after
            // its line feed are no part of it: the link drops them.
            Exchange asText = exchanges[i];
            asText.block = false;
            asText.named = false;
            if (asText.unasked.isEmpty() && asText.reply.contains('\n')) {
                const qsizetype lf = asText.reply.indexOf('\n');
                asText.unasked = asText.reply.mid(lf + 1);
                asText.reply.truncate(lf + 1);
            }
            const qsizetype k = base + i; // the connect asked before the transfer
            if (k < asked.size() && asked[k].second == QString::fromLatin1(exchanges[i].sent()))
                asked[k].second = QString::fromLatin1(asText.reply);
            timely = inTime(asText, i) && settles(asText, i);
        }
        if (timely)
            replyforms::checkValidGoesIn(asked, app().xfer.Committed, replyforms::Lines::EndInLf);
        if (faults && !app().link.LinkConnected) {
            // Connected again, the link reads its next reply as its own.
            reconnect(script);
            script.replies = {"AGAIN\n"};
            check(QueryString(QStringLiteral(":FUZZ:AGAIN?")) != QLatin1String("AGAIN"),
                  "a query after connecting again did not get its reply");
        }
        if (reader == 1) {
            for (const CtrlSettingsField &f : ctrlSettingsFields()) {
                if (f.text)
                    checkText(app().Settings.*(f.text), infNan);
                else
                    for (const QString &t : app().Settings.*(f.array))
                        checkText(t, infNan);
            }
        } else {
            for (const MeasItem &m : app().xfer.MeasSlot)
                checkText(m.Value, infNan);
            checkText(app().xfer.MeasInfo, infNan);
        }
    }
    fuzzlink::disconnect();
    return 0;
}
