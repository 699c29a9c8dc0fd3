// The session manager's death is no end of the program. The program's
// connection to the session manager is made here as the toolkit makes it
// under a desktop session (the SM library's client, its descriptor watched
// in the event loop, each message handed to the ICE library), to a session
// manager of the tests' own (a process). The manager then vanishes, as one
// killed or crashed does: the ICE library meets the broken connection, and
// the program's handler (keepRunningWithoutSessionManager()) shuts it off.
// The program runs on: with nothing open, in view, and File > Exit then ends
// it as usual; with File > Exit's question open, the question stays open
// and its answer decides. The broken connection wakes nothing afterwards.
#include "shell/programrun.h"

#include "platform/modalwindows.h"
#include "platform/sessionloss.h"
#include "platform/settingsstore.h"
#include "texts/messagetable.h"

#include <QProcess>
#include <QSocketNotifier>

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The session manager of the tests, as a process.
struct SessionManager {
    QProcess process;

    bool start()
    {
        process.start(QStringLiteral(KELVO_SESSIONMANAGER_BINARY), {});
        if (!process.waitForStarted())
            return false;
        while (!process.canReadLine())
            if (!process.waitForReadyRead(30000))
                return false;
        const QByteArray line = process.readLine().trimmed();
        if (!line.startsWith("listening "))
            return false;
        qputenv("SESSION_MANAGER", line.mid(10));
        return true;
    }
    // The manager killed: it ends at once, dropping the connection, and has
    // ended when this returns.
    bool vanish()
    {
        process.write("vanish\n");
        return process.waitForFinished(30000);
    }
    ~SessionManager()
    {
        qunsetenv("SESSION_MANAGER");
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
};

// The program's side of the session, as the toolkit keeps it.
struct SessionClient {
    SmcConn connection = nullptr;
    QSocketNotifier *watch = nullptr;
    int wakes = 0; // the times the connection's descriptor woke the event loop
    int wakesAtTheLoss = -1; // those until the library met the broken connection
    bool modalOpenAtTheLoss = false;

    static void saveYourself(SmcConn c, SmPointer, int, Bool, int, Bool) { SmcSaveYourselfDone(c, True); }
    static void ignore(SmcConn, SmPointer) {}

    bool open()
    {
        SmcCallbacks cb{};
        cb.save_yourself.callback = saveYourself;
        cb.die.callback = ignore;
        cb.save_complete.callback = ignore;
        cb.shutdown_cancelled.callback = ignore;
        char error[256] = "";
        char *id = nullptr;
        connection = SmcOpenConnection(nullptr, nullptr, SmProtoMajor, SmProtoMinor,
                                       SmcSaveYourselfProcMask | SmcDieProcMask | SmcSaveCompleteProcMask
                                           | SmcShutdownCancelledProcMask,
                                       &cb, nullptr, &id, sizeof error, error);
        free(id);
        if (!connection) {
            qWarning("SmcOpenConnection: %s", error);
            return false;
        }
        IceConn ice = SmcGetIceConnection(connection);
        watch = new QSocketNotifier(IceConnectionNumber(ice), QSocketNotifier::Read);
        QObject::connect(watch, &QSocketNotifier::activated, watch, [this, ice] {
            ++wakes;
            if (IceProcessMessages(ice, nullptr, nullptr) == IceProcessMessagesIOError && wakesAtTheLoss < 0) {
                wakesAtTheLoss = wakes;
                modalOpenAtTheLoss = modalWindowOpen();
            }
        });
        return true;
    }
    ~SessionClient()
    {
        delete watch;
        if (connection)
            SmcCloseConnection(connection, 0, nullptr);
    }
};

const char *const LostWarning
    = "The connection to the session manager broke: the program runs on without a session manager.";


} // namespace

class TestSessionLoss : public QObject {
    Q_OBJECT
private slots:
    void theProgramRunsOnWithoutItsSessionManager_data()
    {
        QTest::addColumn<bool>("question");
        QTest::newRow("nothing open") << false;
        QTest::newRow("File > Exit's question open") << true;
    }
    void theProgramRunsOnWithoutItsSessionManager()
    {
        QFETCH(bool, question);
        ExchangeFixture f;
        SessionManager manager;
        QVERIFY(manager.start());
        SessionClient client;
        QVERIFY(client.open());
        // The ICE library is loaded (by the SM library, as by the toolkit's
        // session code): the program's handler goes into it.
        QVERIFY(keepRunningWithoutSessionManager());
        app().Sheet.Modified = question;
        app().ctrl.CtrlFileModified = false;
        f.sim.clearLog();
        f.fakeUi.clear();
        f.fakeUi.setModal(true);
        f.fakeUi.holdEveryDialog(11000);
        f.fakeUi.answerMessage(MsgAnswer::Cancel);
        QTest::ignoreMessage(QtWarningMsg, LostWarning);
        bool vanished = false;
        f.fakeUi.onMessage = [&](const RecordedMessage &) {
            if (!vanished)
                vanished = manager.vanish();
        };
        const int end = runProgram(f, [&] {
            if (question)
                f.main->action(QStringLiteral("mnuFileExit"))->trigger();
            else
                vanished = manager.vanish();
        });
        f.fakeUi.onMessage = {};
        QVERIFY2(vanished, "the session manager did not end");
        QVERIFY2(client.wakesAtTheLoss > 0, "the broken connection was never met");
        // The question was still open as the loss was met (and stayed open
        // until its answer, Cancel).
        QCOMPARE(client.modalOpenAtTheLoss, question);
        // Nothing woke the program again on the connection's account.
        QCOMPARE(client.wakes, client.wakesAtTheLoss);
        QCOMPARE(end, StayedInView);
        QVERIFY(inView(f));
        QVERIFY(!f.main->unloaded());
        QCOMPARE(f.fakeUi.messages().size(), question ? 1 : 0);
        // File > Exit then ends the program as usual.
        f.fakeUi.clear();
        f.fakeUi.holdEveryDialog(0);
        f.fakeUi.setFallbackAnswer(MsgAnswer::No);
        const int again = runProgram(f, [&] { f.main->action(QStringLiteral("mnuFileExit"))->trigger(); });
        QCOMPARE(again, Ended);
        QVERIFY(f.main->unloaded());
        QCOMPARE(f.sim.count(":KEY:LOCK DISABLE"), 1);
        QCOMPARE(f.sim.lines().last(), QByteArray(":KEY:LOCK DISABLE"));
        QCOMPARE(client.wakes, client.wakesAtTheLoss);
    }

    // The broken connection's descriptor is put out of the way as the handler
    // does it: still open under its number, never readable again, however
    // much the other end closed.
    void aSilencedDescriptorNeverWakesAgain()
    {
        int pair[2];
        QCOMPARE(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        ::close(pair[1]); // the other end gone: at its end of file, always readable
        pollfd before{pair[0], POLLIN, 0};
        QCOMPARE(poll(&before, 1, 0), 1);
        QVERIFY(silenceDescriptor(pair[0]));
        pollfd after{pair[0], POLLIN, 0};
        QCOMPARE(poll(&after, 1, 0), 0);
        QVERIFY(fcntl(pair[0], F_GETFD) >= 0);
        QVERIFY(!silenceDescriptor(-1));
        ::close(pair[0]);
    }
};

QTEST_MAIN(TestSessionLoss)
#include "tst_sessionloss.moc"
