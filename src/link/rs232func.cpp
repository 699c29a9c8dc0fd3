#include "link/rs232func.h"

#include "app/appstate.h"
#include "link/cmdfunc.h"
#include "link/commport.h"
#include "link/linkindicator.h"
#include "link/visafunc.h"
#include "platform/clock.h"
#include "platform/exchange.h"
#include "platform/pump.h"
#include "platform/replysizes.h"
#include "platform/unaskedbytes.h"
#include "values/numbertext.h"
#include "values/replycheck.h"
#include "values/replynames.h"
#include "values/rounding.h"

#include <QCoreApplication>
#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>

#include <climits>
#include <functional>
#include <optional>
#include <utility>

namespace {

QPointer<CommPort> gControl;
QMetaObject::Connection gReceive;
QMetaObject::Connection gLost;
// The loss of the device has been reported; cleared by the next open.
bool gLossReported = false;

// The device of the port went away: a wait for its reply is over.
bool portGone()
{
    const CommPort *c = commControl();
    return c && c->deviceLost();
}

// Adds n to a byte count without passing INT_MAX.
int addCount(int count, qsizetype n)
{
    const qint64 sum = qint64(count) + qint64(n);
    return sum > INT_MAX ? INT_MAX : int(sum);
}

// Appends one received byte to the reply as text, within the buffer's size.
void appendText(LinkState &l, quint8 b)
{
    if (l.RxText.size() < RxBufferSize)
        l.RxText.append(QChar(ushort(b)));
}

// Stores one payload byte; bytes beyond the buffer are dropped.
void storeByte(LinkState &l, quint8 b)
{
    if (l.RxWritePos >= 0 && l.RxWritePos < RxBufferSize)
        l.RxBuffer[size_t(l.RxWritePos++)] = b;
}

// The account of the reply owed on this link (platform/exchange.h, "The
// reply owed"): told from the line written (what it asks for, by the table
// of reply sizes), it takes the bytes of that reply as they come, a text line
// to its LF, a block to the count of its length prefix (an LF inside is
// data). A line that did not go out is owed nothing.
OwedReply gOwed;
// The wait of the reply owed was given up before it was whole: it may still
// be on its way (one the user stopped, or one past its time-out or its
// bound). Its bytes are then taken and dropped,
// silently, and it is finished before the next query is written, so that they
// are never read as that query's reply: until it is whole, or until the
// overall bound of its wait (replyBoundMs, from the start of that wait), the
// same bound whether or not any of it had come. One of which bytes had come
// is over sooner once its time-out passes after its last byte; of one of
// which nothing had come the whole may still be on its way, up to the bound.
bool gGivenUp = false;
int gGivenUpTickLimit = 0;
qint64 gGivenUpDeadlineMs = 0;
// No tick limit: only the reply's end or its deadline ends the wait.
constexpr int NoTickLimit = INT_MAX;
// While set, the text reply awaited must be of this form: a line that is not
// is dropped and the wait goes on (the identity, whose wait may meet a late
// reply to an earlier query).
std::function<bool(QStringView)> gReplyForm;
// The text reply that came last was longer than the longest text reply: its
// end came within its bound, and it is handed on as its first bytes.
bool gReplyCameLong = false;
// The last query line that went out (without its LF): what a block that
// comes of another size than asked is named by.
QString gOwedQuery;
// What the bytes found on the line follow (bytes nobody asked for,
// platform/unaskedbytes.h): the reply taken last, since the last write.
LineLeftovers gTaken;
// Bytes that came while no reply was awaited or owed, since the last write:
// nobody's, dropped as they came; the next write judges what they followed.
qint64 gFound = 0;

// The form of the block the link reads next: the one its last query asked
// for, else the longest waveform block.
ReplyShape awaitedBlock()
{
    if (gOwed.form().kind == ReplyShape::PrefixedBlock)
        return gOwed.form();
    return *replyAskedBy(":WAVEFORM:DATA?", LinkRoad::SerialControl);
}

// The query of the last line written went out and no wait for its reply has
// begun (or ended) since.
bool replyUnawaited()
{
    return gOwed.owed() && !gGivenUp;
}

// The text line received is longer than the longest text reply: as many
// bytes before its LF (in all, while it has none) as that reply holds with
// its LF. Such a line is an invalid reply once its LF has come.
bool textLineTooLong()
{
    const LinkState &l = app().link;
    if (!l.RxStarted)
        return false;
    const int n = std::clamp(l.RxWritePos, 0, RxBufferSize);
    const auto first = l.RxBuffer.begin();
    const auto lf = std::find(first, first + n, quint8('\n'));
    return qint64(lf - first) >= LongestTextReply;
}

// A text line longer than the longest text reply as it is handed on: its
// first bytes, as many as that reply holds, without its line end (the reply
// judge refuses it whatever they say).
QString longLineText()
{
    const LinkState &l = app().link;
    const int n = std::clamp<int>(l.RxWritePos, 0, int(LongestTextReply));
    return QString::fromLatin1(reinterpret_cast<const char *>(l.RxBuffer.data()), n);
}

// The block in progress has its length prefix in, and its count cannot come
// within its bound: what is still to come of it takes longer on the line, at
// the link's baud rate, than is left until the bound. Judged once, when the
// prefix has come (*judged).
bool blockBeyondBound(qint64 bound, bool *judged)
{
    const LinkState &l = app().link;
    if (*judged || !l.RxWaiting || !l.BinaryReply || l.RxHeaderBytes < 4)
        return false;
    *judged = true;
    const double left = std::clamp(l.RxCount + 4.0 - double(l.RxReceived), 0.0, 4.0e15);
    return waitClockMs() + lineTimeMs(qint64(left), ReadNumber(l.BaudRateText)) > bound;
}

bool replyPending(int tickLimit, qint64 giveUpAt)
{
    const LinkState &l = app().link;
    return l.RxWaiting && ComRxTicks() < tickLimit && !portGone() && waitClockMs() < giveUpAt;
}

void waitTurn(int tickLimit, qint64 giveUpAt)
{
    const qint64 left = giveUpAt - waitClockMs();
    waitEvents(int(std::clamp<qint64>(std::min<qint64>(ComWaitLeftMs(tickLimit), left), 1, INT_MAX)));
}

enum class WaitEnd { Came, TimedOut, Stopped, DeviceGone };

// Waits for the reply in progress, of that shape, whose wait began at
// startMs, until it is complete, tickLimit ticks pass without a byte, its
// overall bound passes (replyBoundMs: the time-out and twice its longest
// size's line time), the device goes or the exchange is abandoned. A text
// line longer than the longest text reply is awaited to its LF all the same,
// within the same time-out and bound: it came (gReplyCameLong), an invalid
// reply. So is a block whose length prefix says another count than the one
// asked, to the end its prefix says: it came, and its size is judged by its
// reader (ComWaitBlock). One whose prefix says a count that cannot come
// within the bound is given up at once, as one whose bound passed.
WaitEnd waitForReply(int tickLimit, qint64 startMs, const ReplyShape &shape)
{
    const LinkWaitScope waiting;
    const LinkState &l = app().link;
    const qint64 timeoutMs = qint64(std::max(tickLimit, 1)) * 100;
    const qint64 bound = startMs + replyBoundMs(shape, timeoutMs, ReadNumber(l.BaudRateText));
    gReplyCameLong = false;
    bool prefixJudged = false;
    while (replyPending(tickLimit, bound) && !exchangeAbandoned() && !blockBeyondBound(bound, &prefixJudged))
        waitTurn(tickLimit, bound);
    // A reply that came whole is taken, however long ago its last byte came
    // (the wait may have been held beneath a dialog meanwhile).
    if (!l.RxWaiting) {
        gOwed.forget();
        gReplyCameLong = !l.BinaryReply && textLineTooLong();
        if (shape.kind == ReplyShape::Line)
            gTaken.tookLine();
        else
            gTaken.tookBlock(ReplyName(gOwedQuery));
        return WaitEnd::Came;
    }
    gTaken.forget();
    if (portGone()) {
        gOwed.forget(); // no link is left to finish it on
        return WaitEnd::DeviceGone;
    }
    const bool stopped = exchangeAbandoned();
    if (l.RxWaiting && gOwed.owed()) {
        // Finished within the bound of this wait, whether or not any of it
        // has come: nothing after it is taken for this reply. Of one that
        // began, silence for its time-out after its last byte ends it sooner;
        // of one of which nothing has come (within its time-out or before
        // the Stop), the whole may still be on its way.
        gGivenUp = true;
        gGivenUpTickLimit = l.RxStarted ? tickLimit : NoTickLimit;
        gGivenUpDeadlineMs = bound;
    }
    if (stopped)
        return WaitEnd::Stopped;
    return WaitEnd::TimedOut;
}

// Waits for the reply (waitForReply). A reply that did not come fails the
// exchange; one that did not come in time (or whose end did not come within
// its bound) while the link was connected is a failed exchange with the
// instrument: the link is lost, and the user told.
bool awaitReply(int tickLimit, qint64 startMs, const ReplyShape &shape)
{
    const WaitEnd end = waitForReply(tickLimit, startMs, shape);
    if (end == WaitEnd::Came)
        return true;
    noteReplyMissing();
    if (end == WaitEnd::TimedOut && app().link.LinkConnected) {
        // The lamp turns first, so that it tells while the user reads.
        ComLinkLost();
        showLinkMessage(Msg::MsgReadFailed, Msg::MsgDeviceReadTitle);
    }
    return false;
}

// The reply of a query that went out before a Stop, whose wait never began,
// is given up as a wait stopped at its first moment is: it is finished before
// the next query is written, and never taken for that query's reply.
void giveUpUnawaited(int tickLimit, const ReplyShape &shape)
{
    LinkState &l = app().link;
    l.RxWaiting = -1;
    l.BinaryReply = shape.kind == ReplyShape::Line ? 0 : -1;
    ComResetTicks();
    waitForReply(tickLimit, waitClockMs(), shape);
}

// Takes bytes the port received. While a reply given up is finished they are
// its own and dropped, and so is whatever came after its end. With no reply
// awaited or owed they are nobody's: counted, and dropped (gFound). Otherwise
// they go to the reply owed and to the reply being assembled, as text or as a
// block; a text line that is not of the form awaited is dropped, and the
// reply is awaited on with the bytes after it.
void takeReceived(const QByteArray &data)
{
    LinkState &l = app().link;
    if (gGivenUp) {
        if (gOwed.owed() && gOwed.take(data) > 0)
            ComResetTicks(); // its silence counts from its last byte
        return;
    }
    if (!l.RxWaiting && !gOwed.owed()) {
        gFound += data.size();
        return;
    }
    if (l.BinaryReply || !gReplyForm) {
        gOwed.take(data);
        if (l.BinaryReply)
            ComReceiveBinary(data);
        else
            ComReceiveText(data);
        return;
    }
    QByteArrayView rest(data);
    while (!rest.isEmpty()) {
        const qsizetype lf = rest.indexOf('\n');
        const QByteArrayView piece = lf < 0 ? rest : rest.first(lf + 1);
        rest = lf < 0 ? QByteArrayView() : rest.sliced(lf + 1);
        gOwed.take(piece);
        ComReceiveText(piece.toByteArray());
        // (A line longer than the longest text reply is of no form.)
        if (l.RxWaiting || (!textLineTooLong() && gReplyForm(l.RxText)))
            return; // what follows the reply is no reply's
        // Not the reply awaited (a late reply to an earlier query): dropped,
        // and the reply is still owed and awaited.
        l.RxText.clear();
        l.RxStarted = 0;
        l.RxWaiting = -1;
        gOwed.asked(ReplyShape::line());
    }
}

// Reads the line dry (bytes nobody asked for, platform/unaskedbytes.h): what
// the port and the system hold and no reply has taken (bytes after a reply's
// end, a late reply whose wait was over) is dropped, so that the reply of the
// next line is only what comes after it; bytes of a reply still being
// finished are taken for it. Bytes found after a block the running exchange
// read make that block longer than asked: it is refused by its name (the
// exchange fails), and false is returned. Either way, what was taken before
// is judged by nothing that comes later.
bool readLineDry()
{
    qint64 found = std::exchange(gFound, 0);
    CommPort *c = commControl();
    if (c && c->portOpen()) {
        const QByteArray data = c->inputDry();
        found += data.size();
        if (!data.isEmpty() && gGivenUp)
            takeReceived(data);
    }
    return JudgeLineLeftovers(gTaken, found);
}

// Finishes the wait of the reply given up. Before a query it runs to the
// reply's end or for as long as the reply would be awaited; before a line that
// gets no reply (Disconnect's) for FinishBeforeLineMs at the most: its late
// bytes are then still finished before the next query. A Stop ends it at once.
// False when the user stopped meanwhile: the line is not to go out.
bool finishGivenUpReply(bool query)
{
    const LinkWaitScope waiting;
    const qint64 until = finishOwedReplyUntil(gGivenUpDeadlineMs, query, waitClockMs());
    const auto pending = [](qint64 limit) {
        return gOwed.owed() && ComRxTicks() < gGivenUpTickLimit && !portGone() && waitClockMs() < limit;
    };
    // The user sees why nothing happens meanwhile (a Connect at once after a
    // failure waits up to the rest of that reply's deadline).
    if (pending(until) && !exchangeAbandoned())
        showLateReplyAwaited(true);
    while (pending(until) && !exchangeAbandoned())
        waitTurn(gGivenUpTickLimit, until);
    if (!pending(gGivenUpDeadlineMs) || (query && !exchangeAbandoned())) {
        gGivenUp = false;
        gOwed.forget();
    }
    if (!gGivenUp || exchangeAbandoned())
        showLateReplyAwaited(false);
    return !exchangeAbandoned();
}

} // namespace

void setCommControl(CommPort *control)
{
    if (gReceive)
        QObject::disconnect(gReceive);
    if (gLost)
        QObject::disconnect(gLost);
    gControl = control;
    gLossReported = false;
    gOwed.forget();
    gGivenUp = false;
    gTaken.forget();
    gFound = 0;
    if (control) {
        gReceive = QObject::connect(control, &CommPort::OnComm, control, [](int ev) { ComOnComm(ev); });
        gLost = QObject::connect(control, &CommPort::DeviceLost, control, [] { ComDeviceLost(); });
    }
}

CommPort *commControl()
{
    return gControl.data();
}

void OpenComPort()
{
    LinkState &l = app().link;
    CommPort *c = commControl();
    bool ok = c != nullptr;
    gLossReported = false;
    // A VISA session left from an earlier connect is closed: on a serial
    // resource it would keep this port busy, or take the replies meant for it.
    if (l.VisaSession != VI_NULL)
        CloseVisaDevice();
    if (c) {
        if (c->portOpen() && !c->setPortOpen(false))
            ok = false;
        if (!c->setSettings(l.BaudRateText.trimmed() + QStringLiteral(",n,8,1")))
            ok = false;
        if (!c->setCommPort(l.ComPortNumber))
            ok = false;
        c->setInputLen(0);
        if (!c->setPortOpen(true))
            ok = false;
    }
    // The port opened anew holds nothing: nothing taken before is judged by
    // what comes now.
    gTaken.forget();
    gFound = 0;
    if (!ok) {
        showLinkMessage(Msg::MsgBadPortNumber, Msg::MsgRs232InitTitle);
        l.LinkOpened = 0;
    }
}

int ComPacingMs(const QString &baudText, int len)
{
    const double baud = ReadNumber(baudText);
    double perChar = baud > 0 ? 30000.0 / baud : 3.0;
    if (perChar < 3)
        perChar = 3;
    const double ms = RoundHalfEven(perChar * (double(len) + 1.0));
    return ms > double(INT_MAX) ? INT_MAX : int(ms);
}

bool ComWriteLine(const QString &cmd, bool textReply)
{
    if (!linkGateOpen())
        return false;
    LinkState &l = app().link;
    const QByteArray line = cmd.toUtf8() + '\n';
    const std::optional<ReplyShape> asked = replyAskedBy(line, LinkRoad::SerialControl);
    if (gGivenUp) {
        const ExchangeScope exchange;
        if (!finishGivenUpReply(asked.has_value()))
            return false;
    }
    // Whatever came and no reply took is no reply to this line; after a
    // block, it made the block longer than asked, and the line does not go
    // out (the exchange has failed).
    if (!readLineDry())
        return false;
    l.RxText.clear();
    l.RxStarted = 0;
    l.RxOverrun = 0;
    // The text reply of a query is awaited from the moment it goes out.
    if (textReply) {
        l.BinaryReply = 0;
        l.RxWaiting = -1;
    }
    // A reply still being finished stays owed; any other is over.
    if (!gGivenUp)
        gOwed = OwedReply();
    CommPort *c = commControl();
    if (!c || !c->setOutput(line)) {
        noteLinkFault();
        const bool lost = c && c->deviceLost();
        // The lamp turns first, so that it tells while the user reads.
        if (l.LinkConnected)
            ComLinkLost();
        if (!(lost && gLossReported))
            showLinkMessage(c ? c->errorString() : QCoreApplication::translate("Kelvoscope", "No serial port control"), Msg::MsgRs232SendTitle);
        if (lost)
            gLossReported = true;
        return false;
    }
    // The line went out: its reply is owed.
    if (asked) {
        gOwed.asked(*asked);
        gOwedQuery = cmd;
    }
    appClock().pause(ComPacingMs(l.BaudRateText, int(cmd.size())));
    return true;
}

int ComRxTicks()
{
    const qint64 t = waitClockMs() / 100 - app().link.RxTickMark;
    return t > INT_MAX ? INT_MAX : int(t);
}

void ComResetTicks()
{
    app().link.RxTickMark = waitClockMs() / 100;
}

int ComWaitLeftMs(int tickLimit)
{
    const qint64 left = (app().link.RxTickMark + tickLimit) * 100 - waitClockMs();
    return int(std::clamp<qint64>(left, 1, INT_MAX));
}

bool ComReadReply(QString *reply, const std::function<bool(QStringView)> &form)
{
    reply->clear();
    if (!linkGateOpen() || exchangeAbandoned()) {
        if (replyUnawaited() && linkGateOpen() && !exchangeFailed())
            giveUpUnawaited(TextReplyTicks, ReplyShape::line());
        noteReplyMissing();
        return false;
    }
    const ExchangeScope exchange;
    LinkState &l = app().link;
    ComResetTicks();
    gReplyForm = form;
    const auto formDone = qScopeGuard([] { gReplyForm = {}; });
    if (!awaitReply(TextReplyTicks, waitClockMs(), ReplyShape::line()))
        return false;
    *reply = gReplyCameLong ? longLineText() : l.RxText;
    return true;
}

bool ComWaitBlock(int tickLimit)
{
    const LinkExchange exchange;
    const ReplyShape shape = awaitedBlock();
    // A reply read as a block that its query did not ask for as one is owed
    // as the block it is read as, as long as nothing of it has come.
    if (replyUnawaited() && gOwed.form().kind != ReplyShape::PrefixedBlock && gOwed.taken() == 0)
        gOwed.asked(shape);
    // An abandoned or failed exchange wrote no query, nor does a closed link:
    // there is nothing to wait for; a query written before a Stop has its
    // block given up.
    if (!linkGateOpen() || exchangeAbandoned() || exchangeFailed()) {
        if (replyUnawaited() && linkGateOpen() && !exchangeFailed())
            giveUpUnawaited(tickLimit, shape);
        noteReplyMissing();
        return false;
    }
    LinkState &l = app().link;
    l.RxWaiting = -1;
    l.BinaryReply = -1;
    ComResetTicks();
    if (!awaitReply(tickLimit, waitClockMs(), shape))
        return false;
    // The block came whole, to the end its prefix said: one of another
    // count than its query asked is no reply to it, nor is one followed by
    // more bytes in the read that ended it (longer than asked). Nothing of it
    // is left for the next reply; the link stays, and the reader tells which
    // block.
    if (l.RxOverrun > 0 || !BlockSizeValid(shape, qint64(l.RxCount))) {
        noteBlockInvalid(ReplyName(gOwedQuery));
        return false;
    }
    return true;
}

void ComReceiveText(const QByteArray &data)
{
    LinkState &l = app().link;
    if (!l.RxStarted) {
        l.RxCount = 0;
        l.RxReceived = 0;
        l.RxWritePos = 0;
        l.RxHeaderBytes = 0;
        l.RxStarted = -1;
    }
    for (char ch : data) {
        const quint8 b = quint8(ch);
        storeByte(l, b);
        appendText(l, b);
    }
    l.RxReceived = addCount(l.RxReceived, data.size());
    ComResetTicks();
    const qsizetype lf = l.RxText.indexOf(QLatin1Char('\n'));
    if (lf >= 0) {
        l.RxWaiting = 0;
        l.RxText.truncate(lf);
        l.RxReceived -= 1;
    } else if (data.contains('\n')) {
        // The line feed came after the text filled its room: the reply ends
        // there all the same, kept at its bounded length.
        l.RxWaiting = 0;
        l.RxReceived -= 1;
    }
    // The line is complete at its LF, but its text ends at the first CR or
    // LF: an instrument (or adapter) that ends lines with CR LF leaves no CR
    // in the reply, so an empty reply stays empty.
    if (!l.RxWaiting) {
        const qsizetype cr = l.RxText.indexOf(QLatin1Char('\r'));
        if (cr >= 0)
            l.RxText.truncate(cr);
    }
}

void ComReceiveBinary(const QByteArray &data)
{
    LinkState &l = app().link;
    if (!l.RxStarted) {
        l.RxReceived = 0;
        l.RxWritePos = 0;
        l.RxHeaderBytes = 0;
        l.RxCount = 0;
        l.RxOverrun = 0;
        l.RxStarted = -1;
    }
    qsizetype i = 0;
    if (l.RxHeaderBytes < 4) {
        while (l.RxHeaderBytes < 4 && i < data.size())
            l.RxHeader[size_t(l.RxHeaderBytes++)] = quint8(data[i++]);
        if (l.RxHeaderBytes == 4)
            l.RxCount = double(l.RxHeader[0]) + double(l.RxHeader[1]) * 256.0 + double(l.RxHeader[2]) * 65536.0
                        + double(l.RxHeader[3]) * 16777216.0;
    }
    // The block ends at the count its prefix says: the bytes after its end
    // are none of it (a block longer than asked, refused by its reader).
    qsizetype end = data.size();
    if (l.RxHeaderBytes == 4) {
        const double left = l.RxCount + 4.0 - double(l.RxReceived) - double(i);
        if (left < double(end - i))
            end = i + qsizetype(std::max(left, 0.0));
    }
    for (; i < end; ++i) {
        const quint8 b = quint8(data[i]);
        storeByte(l, b);
        appendText(l, b);
    }
    ComResetTicks();
    l.RxReceived = addCount(l.RxReceived, end);
    l.RxOverrun = addCount(l.RxOverrun, data.size() - end);
    // Whole at the count its prefix says, whatever the buffer holds of it
    // (bytes beyond the buffer are dropped; its size is judged by its reader).
    if (l.RxHeaderBytes == 4 && l.RxCount + 4.0 == double(l.RxReceived))
        l.RxWaiting = 0;
}

void ComOnComm(int commEvent)
{
    if (commEvent != CommPort::ReceiveEvent)
        return;
    CommPort *c = commControl();
    if (!c)
        return;
    const QByteArray data = c->input();
    if (data.isEmpty())
        return;
    takeReceived(data);
}

bool ComLineDry()
{
    if (!linkGateOpen())
        return true;
    return readLineDry();
}

void ComLinkLost()
{
    setLinkLamps(false);
    app().link.LinkConnected = 0;
}

void ComDeviceLost()
{
    LinkState &l = app().link;
    CommPort *c = commControl();
    if (c)
        noteLinkFault();
    if (!c || gLossReported || (!l.LinkConnected && !l.LinkConnecting))
        return; // a port nobody talks to, or reported already
    gLossReported = true;
    // The link is lost before the message shows, so that the lamp tells it
    // while the user reads.
    if (l.LinkConnected)
        ComLinkLost();
    showLinkMessage(c->errorString(), Msg::MsgRs232SendTitle);
}
