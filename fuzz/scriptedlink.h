#pragma once
// A VISA USB resource for the fuzz targets that answers every query with the
// next reply of a script: an instrument that says whatever the input says.
// Every line written is kept, so that a target can check what the program
// sent; a line the script refuses fails its write. The identification query
// gets a proper identity unless the script answers it itself. An empty
// reply, and every query after the last reply, is a time-out. The same
// script answers over the serial-port control (ScriptedPort: in process, or
// the program's own control on a pseudo-terminal) and over a VISA serial
// resource of the asrl backend on a pseudo-terminal (PtyResource).

#include "app/appstate.h"
#include "link/commport.h"
#include "link/link.h"
#include "link/rs232func.h"
#include "platform/clock.h"
#include "platform/exchange.h"
#include "platform/modalwindows.h"
#include "platform/pump.h"
#include "platform/serialport/serialdevices.h"
#include "platform/serialport/serialportcontrol.h"
#include "platform/visa/visa.h"
#include "platform/visa/visabackend.h"
#include "support/scriptedui.h"
#include "texts/loadlanguage.h"

#include "sim/qm4100sim.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace fuzzlink {

inline constexpr const char *Resource = "USB0::0xFFFF::0x4100::SN000001::INSTR";
// The 26th character tells a colour screen ('C') from a monochrome one.
inline const QByteArray MonoIdentity = "Karvo Technologies,QM4100D,SN000001,V1.02.003\n";
inline const QByteArray ColourIdentity = "Karvo Technologies,QM4102CD,SN000001,V1.02.003\n";

// Opens a pseudo-terminal for the instrument's end (master) and returns the
// path of the program's end, which is held open raw (keep): nothing is
// echoed to the instrument, the master never reads as hung up while the
// program's port or session is closed, and what the system holds for the
// program's end can be counted.
inline QString openRawPty(int &master, int &keep)
{
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    char name[128] = {};
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0
        || ::ptsname_r(master, name, sizeof name) != 0)
        std::abort();
    keep = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    termios t{};
    if (keep < 0 || ::tcgetattr(keep, &t) != 0)
        std::abort();
    ::cfmakeraw(&t);
    ::tcsetattr(keep, TCSANOW, &t);
    return QString::fromLocal8Bit(name);
}

// The bytes a pseudo-terminal passes on reach the other end a moment later,
// in real time: the system hands them over on a thread of its own, and a
// loaded machine makes that moment as long as it likes. The stand-ins never
// let the program's clock stand for that moment. What they put on the line
// they await at the program's end before the program's turn, and what the
// program wrote they await at theirs before they answer, however long either
// takes: a reply then comes when the schedule says, on the program's clock,
// and a stop is always the program's own.

// What the program's end of a pseudo-terminal holds at most unread (its line
// discipline's buffer, less one byte); what more is written waits in the
// terminal until the program reads.
inline constexpr int TerminalHolds = 4095;

// The bytes waiting unread at the program's end (keep: a descriptor of it).
inline int inputQueued(int keep)
{
    int n = 0;
    return ::ioctl(keep, FIONREAD, &n) == 0 ? n : -1;
}

// Waits until the program's end (keep) holds at least want bytes unread, or
// all it can hold: what was written at the other end has crossed.
inline void awaitInput(int keep, qint64 want)
{
    const int target = int(std::clamp<qint64>(want, 0, TerminalHolds));
    for (int n = inputQueued(keep); n >= 0 && n < target; n = inputQueued(keep))
        ::usleep(20);
}

// Writes bytes to the pseudo-terminal's master fd and returns how many the
// terminal took: all of them, unless it is full, the program's end (keep)
// holding all it can, so that only the program's reads make room. A write
// that finds the terminal still passing earlier bytes on waits until it has.
inline qsizetype writeAll(int master, int keep, QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master, bytes.data() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            break; // the line is gone
        const int queued = inputQueued(keep);
        if (queued < 0 || queued >= TerminalHolds)
            break;
        ::usleep(20);
    }
    return done;
}

// How the serial-port control hands over a reply: in pieces of chunk bytes
// (0: whole), the first firstMs after the line, each further one gapMs after
// the one before; and what the program meets meanwhile.
struct Delivery {
    int chunk = 0;
    int firstMs = 0;
    int gapMs = 0;
    // A dialog opens in the reply's wait once its first piece is due and
    // holds the wait this long (0: none).
    int holdMs = 0;
    // Over a pseudo-terminal: the first piece is read by a read of the
    // port's own before its read notification comes (the pieces after it
    // come by the port's notifications).
    bool readFirst = false;
    // Over a pseudo-terminal: the program's pauses after the query's line
    // turn its event loop (the clock's pauses turn the pump), so that the
    // port reads what comes meanwhile, its receive events held until the
    // pause ends.
    bool pausesTurn = false;
};

// What befalls the serial-port control on a query's line (byte a, bits 3-5).
enum class Fault {
    None,
    StopAfterLine,   // the user presses Stop once the line is out, before its wait begins
    WriteRefused,    // the control refuses the output: nothing goes out
    LostUnderWrite,  // the device goes away under the write: the output fails
    LostAfterLine,   // the device goes away once the line is out, before its wait begins
    LostBeforeReply, // the device goes away in the wait, when the reply's first piece is due
    LostMidReply,    // the device goes away in the wait, halfway through the reply's pieces
    LostAfterReply,  // the device goes away once the reply's last piece has come
};

struct Script {
    QString resource = QString::fromLatin1(Resource); // a USB or a serial (ASRL) resource
    std::deque<QByteArray> replies;
    std::deque<Delivery> deliveries; // the serial control's, reply by reply (default: whole, at once)
    std::deque<Fault> faults;        // the serial control's, reply by reply (default: none)
    // The user's Stop of Fault::StopAfterLine (empty: abandonExchange()).
    std::function<void()> stop;
    bool ownIdentity = false;
    QByteArray identity = MonoIdentity;
    // How the serial control hands the identity over (default: whole, at once).
    Delivery identityDelivery;
    QList<QByteArray> written; // every line the program wrote
    // Every query line the program wrote (its line end left off) and the
    // reply it was given (nothing: none came).
    QList<std::pair<QString, QString>> asked;
    // The serial control's: the bytes that reached the program while the
    // query of asked[i] was the last line written, by i. A late tail of an
    // earlier reply that comes after the line went out goes before its own
    // reply: the program reads them as one. (Cleared with asked.)
    std::map<qsizetype, QByteArray> heard;
    // Answers a query before the script does (true: *reply is the answer).
    std::function<bool(const QByteArray &line, QByteArray *reply)> answer;
    // The VISA instrument refuses the write of a line (true: it takes none
    // of it, and the write fails).
    std::function<bool(const QByteArray &line)> refuse;
    // Making seeds: a simulator answers every line, and its replies are kept.
    Qm4100Sim *sim = nullptr;
    QList<QByteArray> recorded;
};

class ScriptedInstrument final : public VisaInstrument {
public:
    explicit ScriptedInstrument(Script *s) : script_(s) {}
    ViStatus write(ViConstBuf buf, ViUInt32 count, ViUInt32 *retCount, ViUInt32) override
    {
        const QByteArray line(reinterpret_cast<const char *>(buf), qsizetype(count));
        if (script_->refuse && script_->refuse(line)) {
            *retCount = 0;
            return VI_ERROR_IO;
        }
        *retCount = count;
        script_->written << line;
        pending_.clear();
        if (script_->sim) {
            // Making seeds: the simulator answers, and its replies are kept.
            QByteArray text = line;
            while (text.endsWith('\n'))
                text.chop(1);
            const bool usb = script_->resource.startsWith(QLatin1String("USB"));
            const QByteArray reply =
                script_->sim->handleLine(text, usb ? Qm4100Sim::Framing::VisaUsb : Qm4100Sim::Framing::VisaSerial);
            if (line.contains('?')) {
                pending_ = reply;
                script_->recorded.push_back(reply);
                keep(line);
            }
            return VI_SUCCESS;
        }
        if (!line.contains('?'))
            return VI_SUCCESS;
        if (script_->answer && script_->answer(line, &pending_)) {
            keep(line);
            return VI_SUCCESS;
        }
        if (!script_->ownIdentity && line.startsWith("*IDN?")) {
            pending_ = script_->identity;
        } else if (!script_->replies.empty()) {
            pending_ = script_->replies.front();
            script_->replies.pop_front();
        }
        keep(line);
        return VI_SUCCESS;
    }
    ViStatus read(ViBuf buf, ViUInt32 count, ViUInt32 *retCount, ViUInt32) override
    {
        const qsizetype n = std::min<qsizetype>(pending_.size(), qsizetype(count));
        if (n > 0)
            std::memcpy(buf, pending_.constData(), size_t(n));
        *retCount = ViUInt32(n);
        if (n == 0)
            return VI_ERROR_TMO;
        const bool whole = n == pending_.size();
        pending_.remove(0, n);
        return whole ? VI_SUCCESS : VI_SUCCESS_MAX_CNT;
    }
    ViStatus clear() override
    {
        pending_.clear();
        return VI_SUCCESS;
    }
    ViStatus setAttribute(ViAttr, ViAttrState) override { return VI_SUCCESS; }

private:
    // The query and the reply it is given.
    void keep(QByteArray line)
    {
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        script_->asked.append({QString::fromLatin1(line), QString::fromLatin1(pending_)});
    }

    Script *script_;
    QByteArray pending_;
};

class ScriptedBackend final : public VisaBackend {
public:
    explicit ScriptedBackend(Script *s) : script_(s) {}
    QString name() const override { return QStringLiteral("sim"); }
    QStringList resources() override { return {script_->resource}; }
    ViStatus open(const QString &resource, std::unique_ptr<VisaInstrument> *out) override
    {
        if (resource != script_->resource)
            return VI_ERROR_RSRC_NFOUND;
        *out = std::make_unique<ScriptedInstrument>(script_);
        return VI_SUCCESS;
    }

private:
    Script *script_;
};

// The serial-port control of the link (IoType 2) as the scripted instrument:
// every line written that holds a "?" gets the next reply of the script, a
// line without one gets none; the reply arrives in the pieces and at the
// times of its delivery. Nothing arrives by itself: the pump (pumpOnce) hands
// over the next piece that is due, or else moves the clock on towards it; the
// line read dry (inputDry) takes every piece due. The reply's fault befalls
// the control on its line: the output refused, the device gone (the port
// closed, deviceLost() true and DeviceLost raised once, as the program's
// control does) under the write, after it or at a moment of the reply's wait,
// or the user's Stop once the line is out. A reply whose delivery holds its
// wait has a dialog open in the first turn of a wait of the link once its
// first piece is due (a modal window, its own loop turning the pump), for as
// long as the delivery says.
//
// The line is one of two:
// - InProcess: each piece comes as a receive event of its own turn, and the
//   pieces due that no event has brought are held as a system holds what the
//   port object has not read;
// - PseudoTerminal: the program's own control (SerialCommPort, over
//   QSerialPort) on the slave side of a pseudo-terminal, the instrument on
//   its master side. A turn is first the program's (its event loop turns: the
//   port reads what the line brought and raises its receive events), then
//   the instrument's (the next piece due goes on the line, or the line hangs
//   up as the device goes). Bytes put on the line in the turn that ends a
//   wait stay in the system, unread by the port object, until the program
//   reads the line dry or turns its events again. A device gone hangs the
//   line up (its master end closed): the control finds out for itself, and
//   the port opened again gets a new line. A reply's first piece, when its
//   delivery says so, is read in the turn after it came by a read of the
//   port's own that runs before the port's read notification: the
//   notification then finds nothing to read. When its delivery says so, the
//   program's pauses after a query's line turn the pump (its event loop, as
//   on the real clock): the port reads what comes meanwhile and holds its
//   receive events until the pause ends. Every byte put on the line has
//   crossed the terminal before the program's turn, however long the system
//   takes to pass it on (see awaitInput()). The output refused is the
//   stand-in's own refusal; the rest of what the control says is its own.
class ScriptedPort final : public CommPort {
public:
    enum class Line { InProcess, PseudoTerminal };

    explicit ScriptedPort(Script *s, Line line = Line::InProcess) : script_(s)
    {
        if (line != Line::PseudoTerminal)
            return;
        openLine();
        control_ = std::make_unique<SerialCommPort>();
        QObject::connect(control_.get(), &CommPort::OnComm, this, &CommPort::OnComm);
        QObject::connect(control_.get(), &CommPort::DeviceLost, this, [this] {
            lossText_ = control_->errorString();
            emit DeviceLost();
        });
        // The machine's own ports are none of this: COM1 is the line.
        setSystemSerialPorts([this] { return QList<SerialDevice>{SerialDevice{slavePath_, QString()}}; });
    }
    ~ScriptedPort() override
    {
        turnPauses(false);
        if (!control_)
            return;
        control_->disconnect(this);
        control_->setPortOpen(false);
        control_.reset();
        setSystemSerialPorts({});
        closeLine();
    }
    ScriptedPort(const ScriptedPort &) = delete;
    ScriptedPort &operator=(const ScriptedPort &) = delete;

    bool setSettings(const QString &settings) override { return control_ ? control_->setSettings(settings) : true; }
    bool setCommPort(int port) override { return control_ ? control_->setCommPort(port) : port >= 1; }
    bool setPortOpen(bool open) override
    {
        open_ = open;
        lost_ = false;
        ownError_ = false;
        current_ = -1;
        pieces_.clear();
        input_.clear();
        partial_.clear();
        holdAt_ = -1;
        readFirst_ = false;
        if (!control_)
            return true;
        // A line hung up is gone: the port opened again gets a new one.
        if (open && master_ < 0) {
            closeLine();
            openLine();
        }
        drainMaster();
        const bool ok = control_->setPortOpen(open);
        outstanding_ = 0; // an open port starts empty, a closed one holds nothing
        unsent_.clear();
        return ok;
    }
    bool portOpen() const override { return control_ ? control_->portOpen() : open_; }
    void setInputLen(int n) override
    {
        if (control_)
            control_->setInputLen(n);
    }
    bool setOutput(const QByteArray &bytes) override
    {
        ownError_ = false;
        if (control_ && (master_ < 0 || control_->deviceLost() || !control_->portOpen()))
            return control_->setOutput(bytes); // the control says why
        if (!control_ && lost_) {
            error_ = lossText();
            return false;
        }
        if (!control_ && !open_) {
            error_ = QStringLiteral("Operation valid only when the port is open");
            return false;
        }
        partial_.append(bytes);
        qsizetype lf;
        while ((lf = partial_.indexOf('\n')) >= 0) {
            const QByteArray line = partial_.left(lf);
            partial_.remove(0, lf + 1);
            Answer a = answerTo(line);
            turnPauses(control_ && a.query && a.delivery.pausesTurn);
            if (a.fault == Fault::WriteRefused) {
                partial_.clear();
                ++refusals_;
                lastFailureMs_ = appClock().nowMs();
                error_ = QStringLiteral("Write failed: the device did not take the data");
                ownError_ = true;
                return false;
            }
            if (a.fault == Fault::LostUnderWrite) {
                lose(true);
                // The control's write meets the line hung up.
                if (control_)
                    control_->setOutput(line + '\n');
                return false;
            }
            if (control_ && !control_->setOutput(line + '\n'))
                return false;
            script_->written << line;
            if (a.query)
                script_->asked.append({QString::fromLatin1(line), QString::fromLatin1(a.reply)});
            // What arrives from now on comes after this line; after a line
            // that asks nothing it is dropped before the next line goes out.
            current_ = a.query ? script_->asked.size() - 1 : -1;
            queue(a);
            if (a.fault == Fault::StopAfterLine) {
                ++stops_;
                lastFailureMs_ = appClock().nowMs();
                if (script_->stop)
                    script_->stop();
                else
                    abandonExchange();
            } else if (a.fault == Fault::LostAfterLine) {
                lose(true);
            }
        }
        return true;
    }
    QByteArray input() override
    {
        if (control_)
            return taken(control_->input());
        QByteArray all;
        all.swap(input_);
        return all;
    }
    // What the line holds: what was handed over and every piece due by now
    // that no receive event has brought yet (held as a system holds what the
    // port object has not read), up to a loss of the device.
    QByteArray inputDry() override
    {
        const qint64 now = appClock().nowMs();
        while (lineUp() && !pieces_.empty() && !pieces_.front().loss && pieces_.front().dueMs <= now) {
            const Piece p = pieces_.front();
            pieces_.pop_front();
            hand(p, false);
        }
        if (!control_)
            return input();
        // Over the terminal: all that was put on the line, the rest of what
        // the system had not passed on yet when the port looked included.
        QByteArray all;
        for (int round = 0; round < 16; ++round) {
            awaitCrossing();
            const QByteArray got = taken(control_->inputDry());
            all += got;
            if (got.isEmpty() || (outstanding_ <= 0 && unsent_.isEmpty()))
                break;
        }
        return all;
    }
    QString errorString() const override { return control_ && !ownError_ ? control_->errorString() : error_; }
    bool deviceLost() const override { return control_ ? control_->deviceLost() : lost_; }

    // One turn of the pump: the program's turn (over a pseudo-terminal), then
    // the next due piece (in process: as a receive event), or the device gone
    // when its loss is due, or else the clock moved on (at most 100 ms, to
    // the next piece or loss when it is due sooner). A turn in which a dialog
    // opens holds the wait for as long as the dialog is open.
    void pumpOnce(VirtualClock &clock)
    {
        if (!holding_ && holdAt_ >= 0 && clock.nowMs() >= holdAt_ && linkWaitRunning()) {
            holdWait(clock);
            return;
        }
        const bool took = control_ && programTurn();
        const qint64 now = clock.nowMs();
        if (lineUp() && !pieces_.empty() && pieces_.front().dueMs <= now) {
            const Piece p = pieces_.front();
            pieces_.pop_front();
            if (p.loss) {
                lose(app().link.RxWaiting != 0);
                if (control_)
                    programTurn(); // the control finds the line hung up now
                return;
            }
            hand(p, true);
            return;
        }
        // What the system had not passed on to the port yet comes in the
        // next turn, at this moment.
        if (took && (outstanding_ > 0 || !unsent_.isEmpty()))
            return;
        qint64 step = 100;
        if (!pieces_.empty())
            step = std::clamp<qint64>(pieces_.front().dueMs - now, 1, 100);
        clock.advance(step);
    }
    bool idle() const { return pieces_.empty(); }

    // What befell the control so far: outputs refused, devices gone, Stops
    // after a line.
    int refusals() const { return refusals_; }
    int losses() const { return losses_; }
    // Devices gone with a query's line or while its reply was awaited.
    int costlyLosses() const { return costlyLosses_; }
    int stops() const { return stops_; }
    // When the last of them befell it (the clock's time).
    qint64 lastFailureMs() const { return lastFailureMs_; }
    // When the last dialog that held a wait closed (-1: none did).
    qint64 heldUntilMs() const { return heldUntil_; }
    // Dialogs that held a wait so far.
    int holds() const { return holds_; }
    // The description a lost device gives (errorString() meanwhile).
    QString lossText() const
    {
        return control_ ? lossText_ : QStringLiteral("The device /dev/ttyFUZZ0 was removed or hung up.");
    }

private:
    struct Piece {
        QByteArray bytes;
        qint64 dueMs;
        bool loss = false; // not bytes: the device goes away
        bool readFirst = false;
    };
    struct Answer {
        bool query = false;
        QByteArray reply;
        Delivery delivery;
        Fault fault = Fault::None;
    };
    // The reply a line gets, and what befalls the control on it.
    Answer answerTo(const QByteArray &line)
    {
        Answer a;
        if (!line.contains('?'))
            return a;
        a.query = true;
        if (script_->sim) {
            a.reply = script_->sim->handleLine(line, Qm4100Sim::Framing::LengthPrefix);
            script_->recorded.push_back(a.reply);
        } else if (script_->answer && script_->answer(line, &a.reply)) {
        } else if (!script_->ownIdentity && line.startsWith("*IDN?")) {
            a.reply = script_->identity;
            a.delivery = script_->identityDelivery;
        } else if (!script_->replies.empty()) {
            a.reply = script_->replies.front();
            script_->replies.pop_front();
            if (!script_->deliveries.empty()) {
                a.delivery = script_->deliveries.front();
                script_->deliveries.pop_front();
            }
            if (!script_->faults.empty()) {
                a.fault = script_->faults.front();
                script_->faults.pop_front();
            }
        }
        return a;
    }
    void queue(const Answer &a)
    {
        if (!a.query)
            return;
        const Delivery &d = a.delivery;
        // Pieces follow the ones still on their way.
        qint64 due = appClock().nowMs() + d.firstMs;
        if (!pieces_.empty())
            due = std::max(due, pieces_.back().dueMs);
        if (d.holdMs > 0) {
            holdAt_ = due;
            holdMs_ = d.holdMs;
        }
        const qsizetype chunk = d.chunk > 0 ? d.chunk : std::max<qsizetype>(a.reply.size(), 1);
        const qsizetype count = (a.reply.size() + chunk - 1) / chunk;
        // The loss comes before the piece it goes with (after the last one
        // for LostAfterReply), at that piece's time.
        qsizetype lossBefore = -1;
        if (a.fault == Fault::LostBeforeReply)
            lossBefore = 0;
        else if (a.fault == Fault::LostMidReply)
            lossBefore = count / 2;
        else if (a.fault == Fault::LostAfterReply)
            lossBefore = count;
        qsizetype i = 0;
        for (qsizetype at = 0; at < a.reply.size(); at += chunk, ++i) {
            if (i == lossBefore)
                pieces_.push_back({QByteArray(), due, true});
            pieces_.push_back({a.reply.mid(at, chunk), due, false, d.readFirst && i == 0});
            due += d.gapMs;
        }
        if (i == lossBefore)
            pieces_.push_back({QByteArray(), i > 0 ? due - d.gapMs : due, true});
    }
    // Whether a piece can reach the program: the port is open on a line
    // that is up.
    bool lineUp() const { return control_ ? master_ >= 0 && control_->portOpen() : open_; }
    // A piece reaches the program: in process as a receive event (when
    // raised: the line read dry takes it without one), over the terminal put
    // on the line.
    void hand(const Piece &p, bool raise)
    {
        if (current_ >= 0 && current_ < script_->asked.size())
            script_->heard[current_] += p.bytes;
        if (control_) {
            put(p.bytes);
            readFirst_ = p.readFirst;
            return;
        }
        input_.append(p.bytes);
        if (raise)
            emit OnComm(ReceiveEvent);
    }
    // The device goes away: the port closes, with what was on its way (over
    // the terminal the line hangs up, and the control finds out). It costs a
    // reply (costly) when it goes with a query's line or while a reply is
    // awaited.
    void lose(bool costly)
    {
        if (costly)
            ++costlyLosses_;
        pieces_.clear();
        input_.clear();
        partial_.clear();
        holdAt_ = -1;
        ++losses_;
        lastFailureMs_ = appClock().nowMs();
        if (control_) {
            if (master_ >= 0)
                ::close(master_);
            master_ = -1;
            outstanding_ = 0;
            unsent_.clear();
            return;
        }
        open_ = false;
        lost_ = true;
        error_ = lossText();
        emit DeviceLost();
    }
    // From a line on, the clock's pauses turn the pump, or (as before the
    // first line that asked so) they do not.
    void turnPauses(bool on)
    {
        if (on && !turned_) {
            turned_ = dynamic_cast<VirtualClock *>(&appClock());
            if (turned_)
                turned_->setPauseTurnsPump(true);
        } else if (!on && turned_) {
            turned_->setPauseTurnsPump(false);
            turned_ = nullptr;
        }
    }
    // A dialog opened in the wait: its own loop turns the pump until the
    // clock has moved on by the time it stays open.
    void holdWait(VirtualClock &clock)
    {
        const qint64 end = clock.nowMs() + holdMs_;
        holdAt_ = -1;
        holding_ = true;
        ++holds_;
        {
            const ModalWindowScope open;
            while (clock.nowMs() < end) {
                if (const std::function<void()> pump = replacementPump())
                    pump();
                else
                    pumpOnce(clock);
            }
        }
        holding_ = false;
        heldUntil_ = clock.nowMs();
    }

    // The pseudo-terminal.
    void openLine()
    {
        slavePath_ = openRawPty(master_, keep_);
        outstanding_ = 0;
    }
    void closeLine()
    {
        if (master_ >= 0)
            ::close(master_);
        if (keep_ >= 0)
            ::close(keep_);
        master_ = keep_ = -1;
        outstanding_ = 0;
        unsent_.clear();
    }
    // The instrument hears what the program writes (the script has it
    // already, from the control's output): dropped.
    void drainMaster()
    {
        char buf[4096];
        while (master_ >= 0 && ::read(master_, buf, sizeof buf) > 0) {
        }
    }
    // Bytes go on the line: as many as the terminal takes now, the rest as
    // the port makes room.
    void put(const QByteArray &bytes)
    {
        unsent_ += bytes;
        pushUnsent();
    }
    void pushUnsent()
    {
        if (master_ < 0 || unsent_.isEmpty())
            return;
        const qsizetype done = writeAll(master_, keep_, unsent_);
        unsent_.remove(0, done);
        outstanding_ += done;
    }
    // The bytes on the line reach the port's side (as much as it holds): the
    // terminal passes them on a moment later in real time, which is awaited
    // however long it is.
    void awaitCrossing()
    {
        pushUnsent();
        awaitInput(keep_, outstanding_ - (control_->portOpen() ? control_->control().inBufferCount() : 0));
    }
    QByteArray taken(const QByteArray &bytes)
    {
        outstanding_ = std::max<qint64>(outstanding_ - bytes.size(), 0);
        return bytes;
    }
    // The program's turn of its event loop: the port reads what the line
    // brought (first, for a piece so delivered, by a read of its own posted
    // before the read notification is handled). True when bytes were taken.
    bool programTurn()
    {
        drainMaster();
        awaitCrossing();
        if (readFirst_ && control_->portOpen()) {
            readFirst_ = false;
            SerialPortControl *c = &control_->control();
            QMetaObject::invokeMethod(c, [c] { c->waitForInput(0); }, Qt::QueuedConnection);
        }
        const qint64 before = outstanding_;
        QCoreApplication::processEvents();
        return outstanding_ != before;
    }

    Script *script_;
    bool open_ = false;
    bool lost_ = false;
    int refusals_ = 0;
    int losses_ = 0;
    int costlyLosses_ = 0;
    int stops_ = 0;
    qint64 lastFailureMs_ = 0;
    QString error_;
    bool ownError_ = false; // the last output was refused by the stand-in itself
    QByteArray partial_;
    QByteArray input_;
    std::deque<Piece> pieces_;
    qsizetype current_ = -1; // the query of asked whose reply is on its way
    // A dialog due to hold the wait (-1: none), for holdMs_.
    qint64 holdAt_ = -1;
    int holdMs_ = 0;
    bool holding_ = false;
    qint64 heldUntil_ = -1;
    int holds_ = 0;
    VirtualClock *turned_ = nullptr; // the clock whose pauses turn the pump, as a line asked
    // Over a pseudo-terminal.
    std::unique_ptr<SerialCommPort> control_;
    int master_ = -1;
    int keep_ = -1;
    QString slavePath_;
    QString lossText_;
    qint64 outstanding_ = 0; // bytes put on the line that the port has not handed over
    QByteArray unsent_;      // bytes handed over that the full terminal has not taken yet
    bool readFirst_ = false;
};

// The replies of an input: its bytes split at each NUL byte.
inline void takeReplies(const QByteArray &body, Script *script)
{
    script->replies.clear();
    if (body.isEmpty())
        return;
    for (const QByteArray &r : body.split('\0'))
        script->replies.push_back(r);
}

// The replies of an input given as a 2-byte little-endian length and that
// many bytes each (a length of 0: no reply), for replies that hold NUL bytes.
inline void takeSizedReplies(QByteArrayView body, Script *script)
{
    script->replies.clear();
    while (body.size() >= 2) {
        const qsizetype n = qsizetype(quint8(body[0]) | quint8(body[1]) << 8);
        body = body.sliced(2);
        const qsizetype take = std::min(n, body.size());
        script->replies.push_back(body.first(take).toByteArray());
        body = body.sliced(take);
    }
}

inline QByteArray sizedReplies(const QList<QByteArray> &replies)
{
    QByteArray out;
    for (const QByteArray &r : replies) {
        const qsizetype n = std::min<qsizetype>(r.size(), 0xFFFF);
        out.append(char(n & 0xFF)).append(char(n >> 8)).append(r.left(n));
    }
    return out;
}

// The folder seeds are written to instead of fuzzing (KELVO_FUZZ_SEEDS), or empty.
inline QString seedFolder()
{
    return qEnvironmentVariable("KELVO_FUZZ_SEEDS");
}

// A seed's set-up lines, given to the simulator before its replies are
// recorded: a line it refuses stops the seed writer, so that no seed is named
// for a state it does not hold.
inline void setUpSimulator(Qm4100Sim &sim, const char *seed, const QList<QByteArray> &lines)
{
    for (const QByteArray &line : lines) {
        sim.handleLine(line, Qm4100Sim::Framing::VisaUsb);
        if (sim.log().isEmpty() || sim.log().last().refused) {
            std::fprintf(stderr, "seed %s: the simulator refused its set-up line \"%s\"\n", seed, line.constData());
            std::abort();
        }
    }
}

// A VISA serial resource of the asrl backend, ASRL1::INSTR, on a
// pseudo-terminal, and the scripted instrument on its master side: every line
// the program writes that holds a "?" is answered with the next reply of the
// script (the identity for "*IDN?" unless the script answers it), put on the
// line whole as soon as the line is heard (serve(), a turn of the pump). With
// lateFrom, the part of a reply from lateFrom(query) bytes on (-1: none) waits
// until the program is between its waits, its read of the reply over; the
// next line heard drops what is still waiting. Bytes on the line wait in the
// system until the program reads them.
//
// The backend's sessions are counted (sessions()): every byte the program
// wrote is heard in the turn after its write, however late the terminal
// passes it on, and every byte put on the line has reached the program's end
// when the turn ends.
class PtyResource {
public:
    explicit PtyResource(Script *s) : script_(s)
    {
        path_ = openRawPty(master_, keep_);
        setSystemSerialPorts([this] { return QList<SerialDevice>{SerialDevice{path_, QString()}}; });
    }
    ~PtyResource()
    {
        setSystemSerialPorts({});
        ::close(master_);
        ::close(keep_);
    }
    PtyResource(const PtyResource &) = delete;
    PtyResource &operator=(const PtyResource &) = delete;

    std::function<qsizetype(const QByteArray &query)> lateFrom;

    // The asrl backend of the table in force, its sessions' writes and
    // clears told to this line.
    std::shared_ptr<VisaBackend> sessions(std::shared_ptr<VisaBackend> asrl)
    {
        return std::make_shared<CountedBackend>(std::move(asrl), this);
    }

    // One turn: the lines the program wrote are heard and answered, and the
    // late part of a reply goes on the line once no wait of the link runs.
    void serve()
    {
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n > 0) {
                partial_.append(buf, n);
                heard_ += n;
                continue;
            }
            if (heard_ >= written_)
                break;
            // What the program wrote reaches this end a moment later.
            pollfd p{master_, POLLIN, 0};
            ::poll(&p, 1, 100);
        }
        for (qsizetype lf; (lf = partial_.indexOf('\n')) >= 0;) {
            const QByteArray line = partial_.left(lf);
            partial_.remove(0, lf + 1);
            hear(line);
        }
        pushUnsent();
        if (!late_.isEmpty() && !linkWaitRunning()) {
            put(late_);
            late_.clear();
        }
    }

private:
    // A session of the asrl backend whose writes and clears the line is told.
    class CountedInstrument final : public VisaInstrument {
    public:
        CountedInstrument(std::unique_ptr<VisaInstrument> inner, PtyResource *line)
            : inner_(std::move(inner)), line_(line)
        {
        }
        ViStatus write(ViConstBuf buf, ViUInt32 count, ViUInt32 *retCount, ViUInt32 timeoutMs) override
        {
            const ViStatus st = inner_->write(buf, count, retCount, timeoutMs);
            line_->written_ += *retCount;
            return st;
        }
        ViStatus read(ViBuf buf, ViUInt32 count, ViUInt32 *retCount, ViUInt32 timeoutMs) override
        {
            return inner_->read(buf, count, retCount, timeoutMs);
        }
        // A device clear flushes the terminal both ways: what the program
        // wrote and this end has not heard is gone.
        ViStatus clear() override
        {
            const ViStatus st = inner_->clear();
            line_->written_ = line_->heard_;
            return st;
        }
        ViStatus setAttribute(ViAttr attr, ViAttrState value) override { return inner_->setAttribute(attr, value); }
        ViStatus getAttribute(ViAttr attr, ViAttrState *value) override { return inner_->getAttribute(attr, value); }

    private:
        std::unique_ptr<VisaInstrument> inner_;
        PtyResource *line_;
    };
    class CountedBackend final : public VisaBackend {
    public:
        CountedBackend(std::shared_ptr<VisaBackend> inner, PtyResource *line) : inner_(std::move(inner)), line_(line) {}
        QString name() const override { return inner_->name(); }
        QStringList resources() override { return inner_->resources(); }
        ViStatus open(const QString &resource, std::unique_ptr<VisaInstrument> *out) override
        {
            std::unique_ptr<VisaInstrument> session;
            const ViStatus st = inner_->open(resource, &session);
            if (session)
                *out = std::make_unique<CountedInstrument>(std::move(session), line_);
            return st;
        }
        QString identity(const QString &resource) override { return inner_->identity(resource); }

    private:
        std::shared_ptr<VisaBackend> inner_;
        PtyResource *line_;
    };

    void hear(QByteArray line)
    {
        late_.clear();
        while (line.endsWith('\r'))
            line.chop(1);
        script_->written << line;
        if (!line.contains('?'))
            return;
        QByteArray reply;
        if (script_->sim) {
            reply = script_->sim->handleLine(line, Qm4100Sim::Framing::VisaSerial);
            script_->recorded.push_back(reply);
        } else if (script_->answer && script_->answer(line, &reply)) {
        } else if (!script_->ownIdentity && line.startsWith("*IDN?")) {
            reply = script_->identity;
        } else if (!script_->replies.empty()) {
            reply = script_->replies.front();
            script_->replies.pop_front();
        }
        script_->asked.append({QString::fromLatin1(line), QString::fromLatin1(reply)});
        const qsizetype late = lateFrom ? lateFrom(line) : -1;
        if (late >= 0 && late < reply.size()) {
            late_ = reply.mid(late);
            reply.truncate(late);
        }
        put(reply);
    }
    // Bytes go on the line, and reach the program's end (as much as it
    // holds; the rest as the program makes room) before the turn ends.
    void put(const QByteArray &bytes)
    {
        unsent_ += bytes;
        pushUnsent();
    }
    void pushUnsent()
    {
        if (unsent_.isEmpty())
            return;
        const int before = std::max(inputQueued(keep_), 0);
        const qsizetype done = writeAll(master_, keep_, unsent_);
        unsent_.remove(0, done);
        awaitInput(keep_, qint64(before) + done);
    }

    Script *script_;
    int master_ = -1;
    int keep_ = -1;
    QString path_;
    QByteArray partial_;
    QByteArray late_;
    QByteArray unsent_;
    qint64 written_ = 0; // bytes the program wrote
    qint64 heard_ = 0;   // bytes this end read of them
};

// A fresh program state for a connect to the scripted instrument: the
// connect's MATH display query gets "OFF" when the script holds no reply.
inline void freshProgram(Script *script, VirtualClock *clock, ScriptedUi *ui, int language)
{
    if (script->replies.empty())
        script->replies.push_back("OFF\n");
    resetApp();
    setAppClock(clock);
    ui->clear();
    setUi(ui);
    ApplyLanguage(language);
    app().Settings.reset();
}

// A fresh program state on a VISA link to the scripted instrument, connected
// (as far as the script lets the connect go: the connect's MATH display query
// gets "OFF" when the script holds no reply); pumping moves the clock on.
inline void connect(Script *script, VirtualClock *clock, ScriptedUi *ui, int language = 1)
{
    freshProgram(script, clock, ui, language);
    setPump([clock] { clock->advance(10); });
    resetVisa();
    unregisterVisaBackend(QStringLiteral("usbtmc"));
    unregisterVisaBackend(QStringLiteral("asrl"));
    registerVisaBackend(std::make_shared<ScriptedBackend>(script));
    app().link.IoType = 0;
    OpenVisaRM();
    ConnectInstrument();
}

// The same over the VISA serial resource on a pseudo-terminal: the asrl
// backend alone (the USB devices are left out), the pump serving the line.
inline void connectPty(Script *script, PtyResource *line, VirtualClock *clock, ScriptedUi *ui, int language = 1)
{
    freshProgram(script, clock, ui, language);
    setPump([line, clock] {
        line->serve();
        clock->advance(10);
    });
    resetVisa();
    unregisterVisaBackend(QStringLiteral("usbtmc"));
    registerVisaBackend(line->sessions(visaBackend(QStringLiteral("asrl"))));
    app().link.IoType = 0;
    OpenVisaRM();
    ConnectInstrument();
}

// The same over the serial-port control: the link's IoType 2 on port, the
// pump handing over its pieces.
inline void connectSerial(Script *script, ScriptedPort *port, VirtualClock *clock, ScriptedUi *ui, int language = 1)
{
    freshProgram(script, clock, ui, language);
    resetVisa();
    setCommControl(port);
    setPump([port, clock] { port->pumpOnce(*clock); });
    app().link.IoType = IoTypeSerial;
    ConnectInstrument();
}

inline void disconnect()
{
    setCommControl(nullptr);
    setPump({});
    resetVisa();
    setUi(nullptr);
    setAppClock(nullptr);
}

// A text that must not hold a line break, nor "inf" or "nan" unless the
// instrument sent such words.
inline bool badText(const QString &t, bool infNanAllowed)
{
    if (t.contains(QLatin1Char('\n')) || t.contains(QLatin1Char('\r')))
        return true;
    return !infNanAllowed
        && (t.contains(QLatin1String("inf"), Qt::CaseInsensitive)
            || t.contains(QLatin1String("nan"), Qt::CaseInsensitive));
}

inline bool mentionsInfNan(const QByteArray &body)
{
    const QByteArray lower = body.toLower();
    return lower.contains("inf") || lower.contains("nan");
}

} // namespace fuzzlink
