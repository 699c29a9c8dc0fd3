// kelvoscope-demo: the program with a simulated instrument to connect to.
// It is the ordinary program; only before the start-up does it put the
// simulator's trial instrument into the VISA search.
//
// For trials of the program by hand, two settings of the environment:
// - KELVOSCOPE_DEMO_LOG=FILE: every line the trial instrument receives is
//   appended to FILE, one a line, after the program's clock time in ms;
// - KELVOSCOPE_DEMO_SCREEN_DELAY_MS=N: the screen image comes N ms after its
//   query (a slow instrument).

#include "shell/mainmodule.h"
#include "sim/demoinstrument.h"
#include "sim/qm4100sim.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <memory>

namespace {

void traceLines(Qm4100Sim &sim, const QString &path)
{
    auto *file = new QFile(path, QCoreApplication::instance());
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return;
    auto *poll = new QTimer(QCoreApplication::instance());
    auto seen = std::make_shared<qsizetype>(0);
    QObject::connect(poll, &QTimer::timeout, file, [&sim, file, seen] {
        const auto &log = sim.log();
        if (log.size() < *seen)
            *seen = 0; // the log was cleared at its limit
        for (; *seen < log.size(); ++*seen) {
            const auto &e = log[*seen];
            file->write(QByteArray::number(e.atMs) + ' ' + e.line + '\n');
        }
    });
    poll->start(20);
}

} // namespace

int main(int argc, char *argv[])
{
    return RunProgram(argc, argv, [] {
        Qm4100Sim &sim = installDemoInstrument();
        bool ok = false;
        const int delay = qEnvironmentVariableIntValue("KELVOSCOPE_DEMO_SCREEN_DELAY_MS", &ok);
        if (ok && delay > 0) {
            Qm4100Sim::Faults slow;
            slow.delayMs = delay;
            slow.lateReplyTo = ":LCD:DATA?";
            sim.setFaults(slow);
        }
        const QString log = qEnvironmentVariable("KELVOSCOPE_DEMO_LOG");
        if (!log.isEmpty())
            traceLines(sim, log);
    });
}
