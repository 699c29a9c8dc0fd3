#pragma once
// The input and output of one USB-TMC session, done by a thread of its own
// while the user-interface thread waits in the event loop.
//
// A read on the kernel driver sends the instrument its request and blocks
// until the reply comes or the driver's time-out passes; nothing ends it
// sooner (the driver holds the device for the whole read, and even closing
// the descriptor waits for it). So a session hands its operations (write,
// read, clear, close), in order, to its thread, and the caller waits for the
// one whose result it needs in the event loop, within its exchange: the
// windows repaint and take the user's input, and Stop, Disconnect and closing
// act at once.
//
// - A wait ends when the operation is done, when the exchange is abandoned
//   (Abandoned: the operation is given up), or at its deadline on the wait
//   clock (TimedOut). On the kernel device the driver's own time-out, set to
//   the time left, ends the operation at the deadline; the wait gives it a
//   moment more to say so. The driver counts real time: a read it ended
//   while the wait was held beneath a dialog (time the wait clock does not
//   count) took nothing, and a read of the time left awaits the reply on.
// The rule of the reply owed (platform/exchange.h) holds here with the
// session's operations as its account: a reply is one message, and the read
// given up takes it whole.
// - An operation given up goes on in the thread to its end: a read given up
//   still takes its reply when it comes, so its late bytes are never the next
//   reply; what it brings is dropped. The operations after it wait for it.
// - A read that its time-out ended took nothing of its reply, which the driver
//   leaves with the instrument should it come late: a read given up (of the
//   same size, awaited as long again) takes it. The next read, when nothing
//   was written since, takes that read's place, and with it the late reply.
// - A write after an operation given up waits at most FinishBeforeWriteMs for
//   it (an abandon ends that wait and the write sends nothing); if it still
//   runs, the write is queued behind it and counts as taken, and so does a
//   clear: a Disconnect never waits out a given-up read. A read waits for
//   everything before it, within its own deadline. An abandon drops the
//   writes and reads still queued: a second Stop sends nothing. A read not
//   yet started with no write queued before it (its query has gone out) is
//   given up, not dropped: it still takes the reply. A reply is owed only to
//   a line that asks (by the table of reply sizes, platform/replysizes.h)
//   and went out or is queued to: after a write that an abandon kept from
//   going out, or one that asks nothing, a read is dropped, and one asked
//   once the exchange is abandoned returns at once without being queued.
//   From such a write until the operations given up have ended (or the
//   exchange has), the status bar says that a late reply is awaited
//   (showLateReplyAwaited, platform/pump.h).
// - Sessions one after the other: a session closed goes on sending what it
//   had queued (a Disconnect's key unlock behind a read given up) until its
//   thread has ended. A new session on the same device (a quick reconnect)
//   sends, reads and clears nothing until then, so that the old session's
//   lines never come after its own; it waits in the event loop (the LateReply
//   notice shows), at most until the old session's bound: the latest
//   deadline of what it had queued or given up, plus DriverGraceMs, by which
//   the driver's time-out has ended its read. An abandon ends that wait, and
//   nothing goes out. At the program's end, finishClosed() waits in the same
//   way, up to the same bound.
// - The stand-in device (one end of a SOCK_SEQPACKET socket pair, one packet
//   for one transfer, see UsbtmcBackend) is read in the same way; as it has no
//   driver, the session ends its operation at the deadline, which is where
//   the kernel's time-out would end it, given up or not.
//
// Waits are measured on waitClockMs() (platform/pump.h). Under a virtual clock each turn of a
// wait pumps the events, then waits in real time, the clock standing still,
// until the stand-in's thread has ended an operation or waits for what only
// the clock or the events bring (its socket, the next operation), and only
// then moves the clock on, by up to kFdVirtualStepMs: however late a loaded
// machine runs the thread, no time passes while it has work in hand. A kernel
// device's thread is given a moment of real time (kFdRealSliceMs) instead.

#include "platform/exchange.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class UsbtmcSession {
public:
    // What one operation brought: err is an errno value (0 when it went
    // through; ETIMEDOUT when the driver's time-out ended it).
    struct Result {
        int err = 0;
        QByteArray data;  // a read: the bytes of the transfer
        bool end = false; // a read: the transfer ended the message
        qint64 written = 0;
    };
    enum class Outcome { Done, Abandoned, TimedOut };

    // Takes fd (the kernel node, or a socket of the stand-in) over; the
    // thread closes it when the session ends. device: the device's path; a
    // session closed on it before still sending its queued lines goes first.
    explicit UsbtmcSession(int fd, const QString &device = QString());
    // Hands the close to the thread and returns at once, whatever still runs.
    ~UsbtmcSession();
    UsbtmcSession(const UsbtmcSession &) = delete;
    UsbtmcSession &operator=(const UsbtmcSession &) = delete;

    bool isSocket() const;

    // deadline: on the wait clock (waitClockMs(), platform/pump.h), negative for none.
    Outcome write(const QByteArray &bytes, qint64 deadline, Result *out);
    // One transfer of at most max bytes (a stand-in packet comes whole).
    Outcome read(quint32 max, qint64 deadline, Result *out);
    // Device clear.
    Outcome clear(Result *out);

    // The longest a write waits for an operation given up before it.
    static constexpr int FinishBeforeWriteMs = FinishBeforeLineMs;
    // How long after its deadline a wait still gives the driver to end the
    // operation with its own time-out.
    static constexpr int DriverGraceMs = 1000;

    // For tests: while held, no session's thread starts a read; the reads
    // wait in the queue, as behind a busy device.
    static void holdReadsForTest(bool hold);
    // For tests: every session's thread sleeps this long in real time before
    // and after each operation, as on a loaded machine that runs it late
    // (0: not at all).
    static void delayOperationsForTest(int realMs);

    // Waits (without handling events: the program is ending) until every
    // session closed has sent what it had queued and let go of its device,
    // at most until its bound (see "Sessions one after the other"), and its
    // thread has destroyed the session's state and ended (joined). True when
    // none is left; false when some session's lines were still held at its
    // bound: they are lost with the process.
    static bool finishClosed();

    // For tests: how many sessions' states exist (a session's own, or one
    // its thread still holds).
    static int statesForTest();
    // For tests: hook runs on a session's thread as that thread begins to
    // destroy the session's state (empty: none).
    static void setStateEndHookForTest(std::function<void()> hook);
    // For tests: true while finishClosed() waits for a session's thread to
    // have destroyed the state and ended.
    static bool awaitingThreadEndForTest();

    // The session's inner parts (shared with its thread).
    struct Shared;
    struct Op;

private:
    std::shared_ptr<Op> submit(int kind, const QByteArray &bytes, quint32 max, qint64 deadline);
    Outcome await(const std::shared_ptr<Op> &op, qint64 deadline, Result *out);
    // Waits until the operations given up have ended, until limit (on
    // appClock()) or an abandon. True when none is left.
    bool finishGivenUp(qint64 limit);
    bool givenUpPending();
    // Waits until the session closed before this one on its device has
    // ended, until its bound or an abandon (false: nothing is to go out).
    bool awaitPredecessor();
    // Ends the stand-in's operations whose deadline has passed.
    void endOverdue();
    void turn(qint64 until, bool pastDeadline);

    std::shared_ptr<Shared> shared_;
    std::weak_ptr<Shared> predecessor_;
    struct Notifier;
    std::unique_ptr<Notifier> notifier_;
};
