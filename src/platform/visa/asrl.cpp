#include "platform/visa/asrl.h"

#include "platform/clock.h"
#include "platform/exchange.h"
#include "platform/pump.h"
#include "platform/replysizes.h"
#include "platform/serialport/serialdevices.h"
#include "platform/visa/fdwait.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct BaudEntry {
    ViUInt32 rate;
    speed_t code;
};

constexpr BaudEntry kBauds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000},
};

bool speedOf(ViAttrState rate, speed_t *code)
{
    for (const BaudEntry &e : kBauds) {
        if (e.rate == rate) {
            *code = e.code;
            return true;
        }
    }
    return false;
}

ViStatus statusFromErrno(int err)
{
    switch (err) {
    case EIO:
    case ENODEV:
    case ENXIO:
        return VI_ERROR_CONN_LOST; // the device went away (or a pty lost its master)
    default:
        return VI_ERROR_IO;
    }
}

// A reply given up (its read timed out, or its exchange was abandoned) before
// it was whole: what is left of it, and until when (waitClockMs()) it is
// awaited before the next line that asks.
struct GivenUpReply {
    OwedReply reply;
    qint64 until = 0;
};

// The replies given up, by device. Kept per device, not per session: a
// session opened again on the device (a connect after the failure) still
// finishes it.
QHash<QString, GivenUpReply> &givenUpReplies()
{
    static QHash<QString, GivenUpReply> h;
    return h;
}

class AsrlInstrument final : public VisaInstrument {
public:
    AsrlInstrument(int fd, QString path) : fd_(fd), path_(std::move(path)), waiter_(std::make_unique<FdWaiter>(fd)) {}
    ~AsrlInstrument() override
    {
        waiter_.reset();
        // The port is free again for whoever opens it next.
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
    }

    bool configure(ViUInt32 baud)
    {
        termios t{};
        if (::tcgetattr(fd_, &t) != 0)
            return false;
        speed_t code;
        if (!speedOf(baud, &code))
            return false;
        ::cfmakeraw(&t);
        t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
        t.c_cflag |= CS8 | CLOCAL | CREAD;
        t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        ::cfsetispeed(&t, code);
        ::cfsetospeed(&t, code);
        if (::tcsetattr(fd_, TCSANOW, &t) != 0)
            return false;
        baud_ = baud;
        return true;
    }

    ViStatus write(ViConstBuf buf, ViUInt32 count, ViUInt32 *retCount, ViUInt32 timeoutMs) override
    {
        *retCount = 0;
        // A reply read in part and no further (a text line longer than a
        // read holds, whose reader read no more of it) is finished as one
        // given up, within its bound.
        if (owed_.owed() && owed_.taken() > 0 && replyBound_ >= 0)
            giveUp(replyBound_);
        // A line starts a new exchange: what is left of an earlier reply is
        // never read as its reply. An abandon while that reply is finished
        // sends nothing. What the line asks for, by the table of reply sizes.
        const std::optional<ReplyShape> asked =
            replyAskedBy(QByteArrayView(reinterpret_cast<const char *>(buf), qsizetype(count)), LinkRoad::VisaSerial);
        // (A Stop that came as that reply ended still keeps the line back.)
        if (!finishGivenUpReply(asked.has_value()) || exchangeAbandoned())
            return VI_ERROR_ABORT; // nothing went out: nothing is owed
        dropUnread();
        // Whatever was owed before is dropped with it; the reply of this line,
        // when it asks, is owed once the line has gone out whole.
        owed_.forget();
        replyBound_ = -1;
        const qint64 deadline = fdDeadline(timeoutMs);
        ViUInt32 done = 0;
        while (done < count) {
            const ssize_t n = ::write(fd_, buf + done, count - done);
            if (n > 0) {
                done += static_cast<ViUInt32>(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                *retCount = done;
                return statusFromErrno(errno);
            }
            // A line once begun goes out whole: the port takes it at its baud
            // rate, a Stop or not.
            const FdWait w = waiter_->wait(POLLOUT, deadline, FdWaiter::OnAbandon::GoesOn);
            if (w != FdWait::Ready) {
                *retCount = done;
                return w == FdWait::TimedOut ? VI_ERROR_TMO : VI_ERROR_IO;
            }
        }
        *retCount = done;
        if (asked)
            owed_.asked(*asked);
        return VI_SUCCESS;
    }

    ViStatus read(ViBuf buf, ViUInt32 count, ViUInt32 *retCount, ViUInt32 timeoutMs) override
    {
        *retCount = 0;
        // Silence ends a read: its time-out counts again from each chunk,
        // within the overall bound of the reply (the table of reply sizes);
        // a read that goes on with a reply begun (the rest of a line longer
        // than the last read held) stays within that reply's bound.
        qint64 deadline = fdDeadline(timeoutMs);
        const qint64 bound = readBound(deadline, timeoutMs, count);
        if (deadline >= 0 && owed_.owed() && owed_.taken() > 0)
            deadline = std::min(deadline, bound);
        // A read the user's Stop came before: the reply owed, if any, is given
        // up, as a read stopped at its first moment gives it up; a line the
        // Stop kept back is owed nothing, and no byte is taken for it.
        if (exchangeAbandoned()) {
            if (deadline >= 0)
                giveUp(givenUpUntil(deadline, bound));
            return VI_ERROR_ABORT;
        }
        ViUInt32 out = 0;
        for (;;) {
            // Hand out held bytes up to an LF or the count.
            const ViUInt32 from = out;
            bool lineEnd = false;
            while (out < count && head_ < held_.size()) {
                const ViByte b = static_cast<ViByte>(held_.at(head_++));
                buf[out++] = b;
                if (b == '\n') {
                    lineEnd = true;
                    break;
                }
            }
            owed_.take(QByteArrayView(reinterpret_cast<const char *>(buf) + from, qsizetype(out - from)));
            compact();
            if (lineEnd) {
                *retCount = out;
                return VI_SUCCESS;
            }
            if (out == count) {
                // The reply goes on past the count (a text line longer than
                // the read holds): it stays owed, within its bound, for the
                // reads after this one, or is given up by the next line.
                *retCount = out;
                return VI_SUCCESS_MAX_CNT;
            }
            const FdWait w = waiter_->wait(POLLIN, deadline, FdWaiter::OnAbandon::Ends);
            if (w != FdWait::Ready) {
                *retCount = out;
                if (w == FdWait::TimedOut && deadline >= 0) {
                    // The reply may still come: one of which bytes came is
                    // awaited once more as long before the next line goes
                    // out, one of which nothing came up to its bound.
                    giveUp(givenUpUntil(waitClockMs() + qint64(timeoutMs), bound));
                } else if (w == FdWait::Abandoned && deadline >= 0) {
                    // Given up by the user: one of which bytes came is
                    // awaited for as long as this read would have waited,
                    // one of which nothing came up to its bound.
                    giveUp(givenUpUntil(deadline, bound));
                }
                if (w == FdWait::Abandoned)
                    return VI_ERROR_ABORT;
                return w == FdWait::TimedOut ? VI_ERROR_TMO : VI_ERROR_IO;
            }
            char chunk[4096];
            const ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n > 0) {
                held_.append(chunk, n);
                if (deadline >= 0)
                    deadline = std::min(fdDeadline(timeoutMs), bound);
            } else if (n == 0) {
                *retCount = out;
                return VI_ERROR_CONN_LOST;
            } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                *retCount = out;
                return statusFromErrno(errno);
            }
        }
    }

    ViStatus clear() override
    {
        held_.clear();
        head_ = 0;
        ::tcflush(fd_, TCIOFLUSH);
        // What the device was owed went with the flush: no later line waits
        // for a reply given up before it, nor takes bytes for one.
        givenUpReplies().remove(path_);
        owed_.forget();
        replyBound_ = -1;
        return VI_SUCCESS;
    }

    ViStatus setAttribute(ViAttr attr, ViAttrState value) override
    {
        if (attr != VI_ATTR_ASRL_BAUD)
            return VI_ERROR_NSUP_ATTR;
        speed_t code;
        if (!speedOf(value, &code))
            return VI_ERROR_NSUP_ATTR_STATE;
        return configure(static_cast<ViUInt32>(value)) ? VI_SUCCESS : VI_ERROR_NSUP_ATTR_STATE;
    }

    ViStatus getAttribute(ViAttr attr, ViAttrState *value) override
    {
        if (attr == VI_ATTR_ASRL_AVAIL_NUM) {
            // What has come and nobody has read: the session's and the
            // system's (the next write drops it).
            int pending = 0;
            if (::ioctl(fd_, FIONREAD, &pending) != 0 || pending < 0)
                pending = 0;
            *value = ViAttrState(held_.size() - head_) + ViAttrState(pending);
            return VI_SUCCESS;
        }
        if (attr != VI_ATTR_ASRL_BAUD)
            return VI_ERROR_NSUP_ATTR;
        *value = baud_;
        return VI_SUCCESS;
    }

private:
    // The latest a read whose first deadline is `deadline` may end while its
    // bytes keep coming: the overall bound of the reply owed (its time-out
    // and twice its longest size's line time at the baud rate), counted from
    // the first read of it; with nothing owed, of a reply of the read's count
    // (-1: no deadline).
    qint64 readBound(qint64 deadline, ViUInt32 timeoutMs, ViUInt32 count)
    {
        if (deadline < 0)
            return -1;
        const qint64 start = deadline - qint64(timeoutMs);
        if (!owed_.owed())
            return start + replyBoundMs(ReplyShape::block(count), timeoutMs, double(baud_));
        if (replyBound_ < 0)
            replyBound_ = start + replyBoundMs(owed_.form(), timeoutMs, double(baud_));
        return replyBound_;
    }

    // Until when the rest of the reply owed is awaited once given up: a reply
    // of which nothing came may still come whole, up to its overall bound
    // (the same bound whether or not any of it came); one of which bytes came
    // until `silentUntil` (its silence after its last byte), within that
    // bound.
    qint64 givenUpUntil(qint64 silentUntil, qint64 bound) const
    {
        if (bound < 0)
            return silentUntil;
        return owed_.taken() > 0 ? std::min(silentUntil, bound) : bound;
    }

    // The rest of the reply owed, if any, is given up: it is awaited until
    // `until`. A read whose query never went out (a Stop kept it back) gives
    // up nothing.
    void giveUp(qint64 until)
    {
        if (!owed_.owed())
            return;
        GivenUpReply &g = givenUpReplies()[path_];
        g.reply = owed_;
        g.until = until;
        owed_.forget();
    }

    // Takes the held bytes that belong to the reply given up g; true once it
    // is whole.
    bool takeHeld(GivenUpReply &g)
    {
        head_ += g.reply.take(QByteArrayView(held_).sliced(head_));
        compact();
        return !g.reply.owed();
    }

    // Reads and drops what comes until the reply given up is whole (a line to
    // its LF, a block to its last byte) or has been awaited as long as it
    // would be; before a line that asks nothing, for FinishBeforeLineMs at
    // the most (the reply is then still finished before the next line that
    // asks). The wait is in the event loop; false when the exchange was
    // abandoned meanwhile: the line is not to go out.
    bool finishGivenUpReply(bool asks)
    {
        const LinkWaitScope waiting;
        const auto it = givenUpReplies().find(path_);
        if (it == givenUpReplies().end())
            return true;
        GivenUpReply &g = it.value();
        const qint64 until = g.until;
        const qint64 limit = finishOwedReplyUntil(until, asks, waitClockMs());
        bool ended = takeHeld(g);
        // The user sees why nothing happens meanwhile, steadily for as long
        // as the reply delays the exchange.
        if (!ended && waitClockMs() < limit)
            showLateReplyAwaited(true);
        while (!ended && waitClockMs() < limit) {
            const FdWait w = waiter_->wait(POLLIN, limit, FdWaiter::OnAbandon::Ends);
            if (w == FdWait::Abandoned) {
                showLateReplyAwaited(false);
                return false;
            }
            if (w != FdWait::Ready)
                break;
            char chunk[4096];
            const ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n > 0) {
                held_.append(chunk, n);
                ended = takeHeld(g);
            } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                ended = true; // the device went away: nothing more will come
            }
        }
        if (ended || waitClockMs() >= until) {
            givenUpReplies().remove(path_);
            showLateReplyAwaited(false);
        }
        return true;
    }

    // Drops what the session holds and the device has delivered unread.
    void dropUnread()
    {
        held_.clear();
        head_ = 0;
        char chunk[4096];
        while (::read(fd_, chunk, sizeof chunk) > 0) {
        }
    }

    void compact()
    {
        if (head_ >= held_.size()) {
            held_.clear();
            head_ = 0;
        } else if (head_ > 65536 && head_ > held_.size() / 2) {
            held_.remove(0, head_);
            head_ = 0;
        }
    }

    int fd_;
    QString path_;
    std::unique_ptr<FdWaiter> waiter_;
    ViUInt32 baud_ = 9600;
    QByteArray held_; // received and not yet handed out, from head_ on
    qsizetype head_ = 0;
    // The reply of the last line that asked, from the moment it went out
    // until it has been handed out whole or given up.
    OwedReply owed_;
    // Its overall bound, from its first read (-1: not read yet).
    qint64 replyBound_ = -1;
};

} // namespace

void forgetAsrlGivenUpReplies()
{
    givenUpReplies().clear();
}

QString asrlDevicePath(const QString &resource)
{
    static const QRegularExpression form(QStringLiteral("\\AASRL(\\d+|/.+?)(?:::INSTR)?\\z"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = form.match(resource);
    if (!m.hasMatch())
        return QString();
    const QString what = m.captured(1);
    if (what.startsWith(QLatin1Char('/')))
        return what.contains(QStringLiteral("::")) ? QString() : what;
    bool ok = false;
    const int n = what.toInt(&ok);
    const QStringList ports = serialDeviceList();
    if (!ok || n < 1 || n > ports.size())
        return QString();
    return ports.at(n - 1);
}

QStringList AsrlBackend::resources()
{
    QStringList names;
    const qsizetype n = serialDeviceList().size();
    for (qsizetype i = 1; i <= n; ++i)
        names << QStringLiteral("ASRL%1::INSTR").arg(i);
    return names;
}

ViStatus AsrlBackend::open(const QString &resource, std::unique_ptr<VisaInstrument> *out)
{
    const QString path = asrlDevicePath(resource);
    if (path.isEmpty())
        return VI_ERROR_RSRC_NFOUND;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        qWarning("Cannot open %s: %s", qPrintable(path), std::strerror(err));
        if (err == ENOENT || err == ENODEV || err == ENXIO)
            return VI_ERROR_RSRC_NFOUND;
        if (err == EBUSY)
            return VI_ERROR_RSRC_BUSY;
        return VI_ERROR_SYSTEM_ERROR;
    }
    auto io = std::make_unique<AsrlInstrument>(fd, path);
    if (!io->configure(9600)) // not a terminal: not a serial port
        return VI_ERROR_RSRC_NFOUND;
    // The port is ours while the session lasts: another program (or a second
    // copy of this one, over either road) that opens it is refused as busy,
    // instead of reading the replies meant for this session. The serial-port
    // control holds its port in the same way.
    ::ioctl(fd, TIOCEXCL);
    *out = std::move(io);
    return VI_SUCCESS;
}

QString AsrlBackend::identity(const QString &resource)
{
    const QString path = asrlDevicePath(resource);
    if (path.isEmpty())
        return QString();
    for (const SerialDevice &d : serialDevices())
        if (d.path == path)
            return serialDeviceText(d);
    return path;
}
