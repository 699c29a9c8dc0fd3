#include "link/visafunc.h"

#include "app/appstate.h"
#include "link/cmdfunc.h"
#include "link/commport.h"
#include "link/linkindicator.h"
#include "link/rs232func.h"
#include "link/resourcechooser.h"
#include "platform/clock.h"
#include "platform/pump.h"
#include "platform/replysizes.h"
#include "platform/unaskedbytes.h"
#include "platform/visa/visa.h"
#include "values/numbertext.h"
#include "values/replycheck.h"
#include "values/replynames.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

QString descText(const ViChar *desc)
{
    return QString::fromLatin1(desc, qsizetype(::strnlen(desc, VI_FIND_BUFLEN))).left(ResourceNameMax);
}

// A read the user gave up (VI_ERROR_ABORT) failed nothing: no message, and
// the link stays as it was.
void readFailed(ViStatus st)
{
    // Nothing came, whatever the cause: the exchange has failed.
    noteReplyMissing();
    if (st == VI_ERROR_ABORT)
        return;
    if (st != VI_ERROR_TMO)
        noteLinkFault();
    // The lamp turns first, so that it tells while the user reads.
    VisaLinkLost();
    showLinkMessage(Msg::MsgReadFailed, Msg::MsgDeviceReadTitle);
}

// The last query line written (without its LF): the name of a block of
// another size than asked is its query's.
QString gAskedLine;
// What the bytes found on a serial resource's line follow (bytes nobody
// asked for, platform/unaskedbytes.h): the reply taken last, since the last
// write.
LineLeftovers gTaken;

// The bytes a serial resource has received and nobody has read (the
// session's and the system's); 0 for a resource that reads messages.
qint64 unreadBytes(ViSession vi)
{
    ViAttrState n = 0;
    if (viGetAttribute(vi, VI_ATTR_ASRL_AVAIL_NUM, &n) != VI_SUCCESS)
        return 0;
    return qint64(n);
}

// What the line holds, judged by what it follows (the session drops it
// before its next write): after a block the running exchange read, bytes
// make that block longer than asked; it is refused by its name, and false is
// returned. Either way, what was taken before is judged by nothing that
// comes later.
bool lineDry()
{
    return JudgeLineLeftovers(gTaken, unreadBytes(app().link.VisaSession));
}

// A read may go to the instrument: the gate is open and the exchange was
// neither abandoned nor failed. Otherwise nothing can come: the exchange has
// failed. After a Stop the read still goes to the session, which gives up
// the reply it owes, if any (a query that went out before the Stop: it is
// never a later query's; a line the Stop kept back is owed nothing), and
// returns at once: the session's own account of the reply owed, told from
// the lines it wrote, says what is owed.
bool mayRead(ViUInt32 count)
{
    if (linkGateOpen() && !exchangeAbandoned() && !exchangeFailed())
        return true;
    if (linkGateOpen() && exchangeAbandoned() && !exchangeFailed()) {
        std::vector<ViByte> scratch(count);
        ViUInt32 n = 0;
        viRead(app().link.VisaSession, scratch.data(), count, &n);
    }
    noteReplyMissing();
    return false;
}

// The session's baud rate (0 for a session that has none: USB).
double sessionBaud(ViSession vi)
{
    ViAttrState baud = 0;
    if (viGetAttribute(vi, VI_ATTR_ASRL_BAUD, &baud) != VI_SUCCESS)
        baud = 0;
    return double(baud);
}

// One read of at most count bytes whose time-out is timeoutMs (the session's
// own is put back after it).
ViStatus readWithin(ViSession vi, ViBuf buf, ViUInt32 count, ViUInt32 *got, qint64 timeoutMs)
{
    viSetAttribute(vi, VI_ATTR_TMO_VALUE, ViAttrState(std::clamp<qint64>(timeoutMs, 1, VisaTimeoutMs)));
    const ViStatus st = viRead(vi, buf, count, got);
    viSetAttribute(vi, VI_ATTR_TMO_VALUE, VisaTimeoutMs);
    return st;
}

// The rest of a reply longer than a read holds (a text line longer than the
// longest text reply, a USB block longer than its count) is read and dropped
// up to its end, its LF on a serial resource or the end of its message over
// USB, within the overall bound of the reply's wait from startMs (the table
// of reply sizes, for a reply of that shape at the session's baud rate; a
// USB session has none, and its bound is the time-out). The status of the
// read that found the end (VI_SUCCESS), or of the one that ended the search
// (VI_ERROR_TMO once the bound passed without an end); dropped, when given,
// takes the bytes dropped.
ViStatus dropRestOfReply(ViSession vi, qint64 startMs, const ReplyShape &shape, qint64 *dropped = nullptr)
{
    const qint64 bound = startMs + replyBoundMs(shape, VisaTimeoutMs, sessionBaud(vi));
    for (;;) {
        const qint64 left = bound - waitClockMs();
        if (left <= 0)
            return VI_ERROR_TMO;
        ViByte scratch[4096];
        ViUInt32 n = 0;
        const ViUInt32 room = shape.kind == ReplyShape::Line ? ViUInt32(VisaLineMax) : ViUInt32(sizeof scratch);
        const ViStatus st = readWithin(vi, scratch, room, &n, left);
        if (dropped)
            *dropped += std::min<ViUInt32>(n, room);
        if (st != VI_SUCCESS_MAX_CNT)
            return st;
    }
}

// One block over USB: one read of its count, which ends at the end of its
// message. A message that goes on past the count is a block longer than
// asked: its rest is read and dropped to its end, within its bound. Returns
// the status of the read that found the end (VI_SUCCESS: the block came
// whole, *size its bytes, of which the first count are in buf), or of the
// read that failed.
ViStatus readUsbBlock(ViSession vi, ViBuf buf, int count, qint64 *size)
{
    const qint64 startMs = waitClockMs();
    ViUInt32 n = 0;
    ViStatus st = viRead(vi, buf, ViUInt32(count), &n);
    *size = std::min<ViUInt32>(n, ViUInt32(count));
    if (st == VI_SUCCESS_MAX_CNT) {
        qint64 dropped = 0;
        st = dropRestOfReply(vi, startMs, ReplyShape::block(count), &dropped);
        *size += dropped;
    }
    return st;
}

// One block on a serial resource, which frames it neither by a prefix nor by
// a message: read to its count, reading on after short reads. Its end: once
// the count is in, no byte for blockEndSilenceMs() (platform/replysizes.h);
// bytes that come after it make the block longer than asked, and are read
// and dropped to the same silence, within the block's bound (its time-out
// and twice its count's line time, from the start of the read). Short of the
// count, the read's time-out of silence after a read that ended at an LF
// ends a shorter block there (an LF inside a block is data: a pause after it
// is no end). A read that fails, or times out after bytes that did not end
// in an LF (no end), gives the block up. Returns VI_SUCCESS when the block
// came whole (*size its bytes, of which the first count are in buf), else
// the failing status.
ViStatus readSerialBlock(ViSession vi, ViBuf buf, int count, qint64 *size)
{
    const qint64 startMs = waitClockMs();
    const double baud = sessionBaud(vi);
    const qint64 bound = startMs + replyBoundMs(ReplyShape::block(count), VisaTimeoutMs, baud);
    const qint64 silence = blockEndSilenceMs(baud);
    *size = 0;
    int have = 0;
    bool atLf = false; // the last read ended at an LF: the block may end there
    while (have < count) {
        ViUInt32 got = 0;
        const ViStatus st = viRead(vi, buf + have, ViUInt32(count - have), &got);
        have += int(std::min<ViUInt32>(got, ViUInt32(count - have)));
        if (have >= count)
            break;
        if (st == VI_ERROR_TMO && atLf && got == 0) {
            // Silence for the time-out after an LF: a block shorter than
            // asked, whole.
            *size = have;
            return VI_SUCCESS;
        }
        if (st < 0)
            return st;
        if (got == 0) // a read that brings nothing and reports no failure would never end
            return VI_ERROR_IO;
        atLf = st == VI_SUCCESS;
    }
    // The count is in: the block ends with a silence, or goes on.
    qint64 more = 0;
    for (;;) {
        const qint64 left = bound - waitClockMs();
        if (left <= 0)
            return VI_ERROR_TMO; // its bytes kept coming past its bound: no end
        ViByte scratch[4096];
        ViUInt32 got = 0;
        const qint64 wait = std::min(silence, left);
        const ViStatus st = readWithin(vi, scratch, ViUInt32(sizeof scratch), &got, wait);
        more += std::min<ViUInt32>(got, ViUInt32(sizeof scratch));
        if (st == VI_ERROR_TMO) {
            if (wait < silence)
                return VI_ERROR_TMO; // the bound came before the silence
            break;
        }
        if (st < 0)
            return st;
        if (got == 0)
            return VI_ERROR_IO;
    }
    *size = count + more;
    return VI_SUCCESS;
}

// The block the last query asked for, come whole holding size bytes where
// count were asked: true when it is of its size. Otherwise it is refused by
// the name of its query (the link is kept: the block is finished), and the
// exchange has failed.
bool blockOfItsSize(qint64 size, int count)
{
    const QString name = ReplyName(gAskedLine);
    if (BlockSizeValid(ReplyShape::block(count), size)) {
        gTaken.tookBlock(name);
        return true;
    }
    noteBlockInvalid(name);
    return false;
}

} // namespace

void OpenVisaRM()
{
    viOpenDefaultRM(&app().link.DefaultRM);
}

void SetVisaInterfaceKind(const QString &resource)
{
    LinkState &l = app().link;
    if (resource.left(3).toUpper() == QLatin1String("USB"))
        l.VisaInterfaceType = 1;
    else if (resource.left(4).toUpper() == QLatin1String("ASRL"))
        l.VisaInterfaceType = 0;
    else
        l.VisaInterfaceType = 5;
}

void OpenVisaDevice()
{
    LinkState &l = app().link;

    // Search.
    ViFindList list = VI_NULL;
    ViUInt32 m = 0;
    ViChar desc[VI_FIND_BUFLEN] = {};
    viFindRsrc(l.DefaultRM, VisaSearchExpr, &list, &m, desc);
    l.ResourceList.fill(QString());
    l.ResourceList[0] = descText(desc);

    // Collect, within the list's slots.
    int k = 1;
    for (ViUInt32 i = 0; i < m && k < ResourceListSize; ++i) {
        if (viFindNext(list, desc) == VI_SUCCESS)
            l.ResourceList[size_t(k++)] = descText(desc);
    }
    if (list != VI_NULL)
        viClose(list);
    l.ResourceCount = m == 0 ? 0 : k;

    if (m > 1) {
        QStringList names;
        for (int i = 0; i < k; ++i)
            names << l.ResourceList[size_t(i)];
        showResourceChooser(names);
        if (!GetOkCancel()) {
            l.LinkOpened = 0;
            return;
        }
    } else if (m == 1) {
        // An earlier choice is kept; with none made (the options dialog
        // selects its first entry on opening, even when then cancelled, and
        // leaves the name empty) the one resource found is taken.
        if (l.ResourceIndex == 0 || l.ResourceName.isEmpty()) {
            l.ResourceIndex = 1;
            l.ResourceName = l.ResourceList[0];
        }
    } else {
        showLinkMessage(Msg::MsgCannotConnect, Msg::MsgDeviceInitTitle);
        l.LinkOpened = 0;
        return;
    }

    // Open. A session left from an earlier connect is closed first, so that
    // its handle is not lost. So is the serial port of an earlier connect over
    // the serial-port control: left open, it would keep a serial resource on
    // the same port busy, or take the replies meant for this session.
    SetVisaInterfaceKind(l.ResourceName);
    // The session opened anew holds nothing: nothing taken before is judged
    // by what comes now.
    gTaken.forget();
    if (CommPort *c = commControl(); c && c->portOpen())
        c->setPortOpen(false);
    if (l.VisaSession != VI_NULL) {
        viClose(l.VisaSession);
        l.VisaSession = VI_NULL;
    }
    const QByteArray name = l.ResourceName.toLatin1();
    const ViStatus st = viOpen(l.DefaultRM, name.constData(), VI_NULL, 0, &l.VisaSession);
    if (st != VI_SUCCESS) {
        showLinkMessage(Msg::MsgCannotConnect, Msg::MsgDeviceInitTitle);
        l.LinkOpened = 0;
    }
    const double baud = ReadNumber(l.BaudRateText);
    viSetAttribute(l.VisaSession, VI_ATTR_TMO_VALUE, VisaTimeoutMs);
    viSetAttribute(l.VisaSession, VI_ATTR_ASRL_BAUD,
                   baud > 0 && baud < 4294967295.0 ? ViAttrState(std::llround(baud)) : 0);
    viClear(l.VisaSession);
}

bool VisaWriteLine(const QString &text)
{
    if (!linkGateOpen())
        return false;
    // What the line holds is no reply to this line (the session drops it);
    // after a block, it made the block longer than asked, and the line does
    // not go out (the exchange has failed).
    if (!lineDry())
        return false;
    const QByteArray line = text.toUtf8() + '\n';
    if (text.contains(QLatin1Char('?')))
        gAskedLine = text;
    ViUInt32 written = 0;
    const ViStatus st = viWrite(app().link.VisaSession, reinterpret_cast<ViConstBuf>(line.constData()),
                                ViUInt32(line.size()), &written);
    // A write the user gave up may still go out (the driver has it); the
    // session knows whether it did, and so what is owed.
    if (st != VI_SUCCESS && st != VI_ERROR_ABORT) {
        // The line did not go out: no reply is owed to it, and the exchange
        // has failed (during a connect too, where the gate stays open). The
        // lamp turns first, so that it tells while the user reads.
        noteReplyMissing();
        noteLinkFault();
        VisaLinkLost();
        showLinkMessage(Msg::MsgCannotConnect, Msg::MsgDeviceSendTitle);
        return false;
    }
    return true;
}

bool VisaReadLine(QString *reply, const std::function<bool(QStringView)> &form)
{
    reply->clear();
    if (!mayRead(VisaLineMax))
        return false;
    const ViSession vi = app().link.VisaSession;
    const qint64 startMs = waitClockMs();
    const qint64 until = startMs + qint64(VisaTimeoutMs);
    for (bool first = true;; first = false) {
        ViByte buf[VisaLineMax];
        ViUInt32 n = 0;
        ViStatus st;
        if (first) {
            st = viRead(vi, buf, VisaLineMax, &n);
        } else {
            // A line that was not of its form was dropped: the reply is read
            // on within what is left of its time-out.
            const qint64 left = until - waitClockMs();
            if (left <= 0) {
                noteReplyMissing();
                return false;
            }
            viSetAttribute(vi, VI_ATTR_TMO_VALUE, ViAttrState(left));
            st = viRead(vi, buf, VisaLineMax, &n);
            viSetAttribute(vi, VI_ATTR_TMO_VALUE, VisaTimeoutMs);
        }
        // A line the read could not hold whole is longer than any reply: its
        // rest is dropped up to its end, and what the read held is handed
        // on, an invalid reply (the reply judge refuses it), the link kept.
        // Only a line whose end does not come within its bound loses it.
        const bool longLine = st == VI_SUCCESS_MAX_CNT;
        if (longLine)
            st = dropRestOfReply(vi, first ? startMs : waitClockMs(), ReplyShape::line());
        if (st != VI_SUCCESS) {
            // The instrument answered, with no reply of the form: a read
            // after that which ends at the reply's time-out fails the
            // exchange and says nothing; any other failure is the link's.
            if (!first && st == VI_ERROR_TMO)
                noteReplyMissing();
            else
                readFailed(st);
            return false;
        }
        const QString text =
            QString::fromLatin1(reinterpret_cast<const char *>(buf), qsizetype(std::min<ViUInt32>(n, VisaLineMax)));
        if (!form || (!longLine && form(text))) {
            *reply = text;
            gTaken.tookLine();
            return true;
        }
    }
}

QString VisaReadWaveBlock(int &n, int count)
{
    // An abandoned or failed exchange wrote no query, or has its reply given
    // up: there is nothing to read.
    count = std::clamp(count, 0, WaveWorkBytes);
    if (!mayRead(ViUInt32(count)))
        return QString();
    LinkState &l = app().link;
    std::vector<ViByte> work(WaveWorkBytes, 0);
    qint64 size = 0;
    const bool usb = l.VisaInterfaceType == 1;
    const ViStatus st = usb ? readUsbBlock(l.VisaSession, work.data(), count, &size)
                            : readSerialBlock(l.VisaSession, work.data(), count, &size);
    if (st != VI_SUCCESS) {
        readFailed(st);
        return QString();
    }
    if (!blockOfItsSize(size, count))
        return QString();
    const int got = usb ? count : count - 1;
    n = std::clamp(got, 0, WorkPtsSize - 1);
    for (int i = 1; i <= n; ++i)
        l.WorkPts[size_t(i)] = work[size_t(i - 1)];
    return QString();
}

int ParaConv(const quint8 *raw, SetupBlock &setup)
{
    // Bytes 0..111 of the form are bytes 0..111 of the block; 112..115 are zero.
    setup = SetupBlock::decode(QByteArrayView(reinterpret_cast<const char *>(raw), SetupFormBytes - 1));
    return 0;
}

QString VisaReadSystemData(bool *received)
{
    if (received)
        *received = false;
    if (!mayRead(app().link.VisaInterfaceType == 1 ? SetupBlock::Size : SetupFormBytes))
        return QString();
    LinkState &l = app().link;
    if (l.VisaInterfaceType == 1) {
        ViByte buf[SetupBlock::Size] = {};
        ViUInt32 n = 0;
        // Read to the end of its message: VI_SUCCESS_MAX_CNT says bytes past
        // the block's were read and dropped (a block longer than asked).
        const ViStatus st = viVScanf(l.VisaSession, "%t", buf, SetupBlock::Size, &n);
        if (st != VI_SUCCESS && st != VI_SUCCESS_MAX_CNT) {
            readFailed(st);
            return QString();
        }
        // A message that ended before the block's bytes were all in, or went
        // on past them, is not laid over the last block: that stays whole.
        const qint64 size = st == VI_SUCCESS_MAX_CNT ? qint64(SetupBlock::Size) + 1 : qint64(n);
        if (!blockOfItsSize(size, SetupBlock::Size))
            return QString();
        l.LastSetup.overwrite(QByteArrayView(reinterpret_cast<const char *>(buf), SetupBlock::Size));
    } else {
        ViByte raw[SetupFormBytes] = {};
        qint64 size = 0;
        const ViStatus st = readSerialBlock(l.VisaSession, raw, SetupFormBytes, &size);
        if (st != VI_SUCCESS) {
            readFailed(st);
            return QString();
        }
        if (!blockOfItsSize(size, SetupFormBytes))
            return QString();
        ParaConv(raw, l.LastSetup);
    }
    if (received)
        *received = true;
    return QString();
}

bool VisaReadScreenBlock(QByteArray &buffer, ViUInt32 *count)
{
    if (count)
        *count = 0;
    if (!mayRead(ScreenReadBytes))
        return false;
    LinkState &l = app().link;
    // The image is read into a buffer of its own: a block of another size
    // leaves the caller's as it was.
    std::vector<ViByte> work(size_t(ScreenReadBytes), 0);
    qint64 size = 0;
    const ViStatus st = l.VisaInterfaceType == 1 ? readUsbBlock(l.VisaSession, work.data(), ScreenReadBytes, &size)
                                                 : readSerialBlock(l.VisaSession, work.data(), ScreenReadBytes, &size);
    if (st != VI_SUCCESS) {
        readFailed(st);
        return false;
    }
    if (!blockOfItsSize(size, ScreenReadBytes))
        return false;
    if (buffer.size() < ScreenReadBytes)
        buffer.resize(ScreenReadBytes);
    std::memcpy(buffer.data(), work.data(), size_t(ScreenReadBytes));
    if (count)
        *count = ScreenReadBytes;
    return true;
}

bool ReadScreenImage(QByteArray &buffer, ViUInt32 *count, const void *owner)
{
    if (count)
        *count = 0;
    if (!linkGateOpen() || app().link.IoType != 0)
        return false;
    bool came = false;
    {
        // The query and its read are one exchange: an abandon in the query's
        // pause reaches the read, which then only takes the reply as given up.
        const LinkExchange exchange(owner);
        SendCommand(QStringLiteral(":LCD:DATA?"));
        came = VisaReadScreenBlock(buffer, count);
    }
    pumpEvents();
    return came;
}

void CloseVisaDevice()
{
    viClose(app().link.VisaSession);
    app().link.VisaSession = VI_NULL;
}

void CloseVisaAll()
{
    LinkState &l = app().link;
    viClear(l.VisaSession);
    viClose(l.VisaSession);
    viClose(l.DefaultRM);
    l.VisaSession = VI_NULL;
    l.DefaultRM = VI_NULL;
}

bool VisaLineDry()
{
    if (!linkGateOpen())
        return true;
    return lineDry();
}

void VisaLinkLost()
{
    setLinkLamps(false);
    app().link.LinkConnected = 0;
}
