#pragma once
// The simulator as an instrument on the master side of a pseudo-terminal,
// framed as framing says: the program opens the slave side by its path. It
// answers the lines it hears one at a time, on the virtual clock (appClock()):
// each reply (and the line nobody asked for after it, under the unasked
// fault) is due after the simulator's delay, and never before the pieces
// still on their way (a late reply holds back the replies after it). serve()
// hears what the program wrote and puts on the line what is due; a test's
// pump calls it, or answerOnTheClock() has a timer of the clock call it each
// millisecond, so that the instrument answers as time passes whether or not
// the program turns its events.
//
// The slave side is held open raw, so that nothing is echoed before the
// program opens it and the master never reads as hung up between its
// sessions.

#include "platform/clock.h"
#include "sim/qm4100sim.h"
#include "support/pty.h"

#include <QByteArray>

#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

struct PtyInstrument {
    Qm4100Sim &sim;
    const Qm4100Sim::Framing framing;
    Pty pty;
    int keep = -1;
    QByteArray partial;
    struct Piece {
        QByteArray bytes;
        qint64 dueMs;
    };
    std::deque<Piece> pieces;
    // Every line heard, with the clock's time then.
    std::vector<std::pair<QByteArray, qint64>> heardAt;
    std::unique_ptr<ClockTimer> ticker;

    explicit PtyInstrument(Qm4100Sim &s, Qm4100Sim::Framing f = Qm4100Sim::Framing::VisaSerial) : sim(s), framing(f)
    {
        keep = ::open(pty.slave.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios t{};
        if (keep >= 0 && ::tcgetattr(keep, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(keep, TCSANOW, &t);
        }
    }
    ~PtyInstrument()
    {
        if (ticker)
            ticker->stop();
        if (keep >= 0)
            ::close(keep);
    }

    void answerOnTheClock()
    {
        ticker = appClock().makeTimer();
        ticker->onTimeout = [this] { serve(); };
        ticker->start(1);
    }

    void serve()
    {
        take();
        while (!pieces.empty() && pieces.front().dueMs <= appClock().nowMs()) {
            send(pieces.front().bytes);
            pieces.pop_front();
        }
    }

    // Takes in what the program has written, giving the pseudo-terminal a
    // moment of real time to pass it on (its lines are heard, and answered
    // at the next serve()).
    void drain()
    {
        pollfd p{pty.master, POLLIN, 0};
        ::poll(&p, 1, 50);
        take();
    }

    // The lines the program wrote, heard and their replies queued in order.
    void take()
    {
        partial += pty.take();
        for (qsizetype lf; (lf = partial.indexOf('\n')) >= 0;) {
            const QByteArray line = partial.left(lf);
            partial.remove(0, lf + 1);
            heardAt.push_back({line, appClock().nowMs()});
            const Qm4100Sim::Reply r = sim.handle(line, framing);
            qint64 due = appClock().nowMs() + r.delayMs;
            if (!pieces.empty())
                due = std::max(due, pieces.back().dueMs);
            for (const QByteArray &chunk : r.chunks)
                pieces.push_back({chunk, due});
            if (!r.unasked.isEmpty())
                pieces.push_back({r.unasked, due + r.unaskedDelayMs});
            if (heard)
                heard(line, r);
        }
    }
    // Called for each line heard, with its reply.
    std::function<void(const QByteArray &line, const Qm4100Sim::Reply &reply)> heard;

    // Bytes on the slave's side not read yet.
    int unread() const
    {
        int n = 0;
        return ::ioctl(keep, FIONREAD, &n) == 0 ? n : 0;
    }

    // Puts bytes on the line, and gives the terminal a moment of real time
    // to hand them to the slave's side: they are there when the program
    // looks.
    void send(const QByteArray &bytes)
    {
        const int before = unread();
        pty.send(bytes);
        for (int i = 0; i < 200 && unread() < before + bytes.size(); ++i)
            ::usleep(500);
    }
};
