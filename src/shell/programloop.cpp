#include "shell/programloop.h"

#include "platform/endsignals.h"
#include "platform/ui/ui.h"
#include "shell/frmmain.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QPointer>
#include <QThread>

#include <utility>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif

namespace {
bool gRunning = false;
bool gEnding = false;
QMetaObject::Connection gEndAtTop;
// The main window of the loop running.
QPointer<frmMain> gMain;
// The system asked the program to end before its loop ran.
bool gAskedBeforeTheLoop = false;

// True when no loop runs nested in the program's own (a dialog's, a message
// box's).
bool atTheTopLoop()
{
    return QThread::currentThread()->loopLevel() <= 1;
}

// The session's end for the main window, in a turn of the event loop of its
// own (never beneath whatever runs now).
void queueSessionEnd()
{
    QMetaObject::invokeMethod(
        gMain.data(), [main = gMain] {
            if (main)
                main->closeForSessionEnd();
        },
        Qt::QueuedConnection);
}

// A request of the system to end the program (the session manager's end of
// the session, or any other quit event) takes the session's end's road
// (systemAsksToEnd()) rather than ending the loop beneath whatever runs: the
// close asks what is due, abandons a running exchange and ends the program
// once it has unwound.
class QuitTakesTheSessionsEndsRoad final : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Quit || watched != QCoreApplication::instance())
            return false;
        systemAsksToEnd();
        return true;
    }
};
} // namespace

SystemEndRequests::SystemEndRequests()
    : quit_(std::make_unique<QuitTakesTheSessionsEndsRoad>()),
      signals_(std::make_unique<EndSignalCatch>([](int) { systemAsksToEnd(); }))
{
    QCoreApplication::instance()->installEventFilter(quit_.get());
}

SystemEndRequests::~SystemEndRequests()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(quit_.get());
}

void systemAsksToEnd()
{
    if (!gRunning) {
        gAskedBeforeTheLoop = true;
        return;
    }
    if (!gEnding && gMain)
        queueSessionEnd();
}

int runProgramLoop(frmMain &main)
{
    const bool quitOnLastWindow = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    gMain = &main;
    // (Where the program's start has set them up already, those hold the
    // signals, and see the quit events first.)
    const SystemEndRequests outside;
#if QT_CONFIG(sessionmanager)
    // The session manager asks for the data before a logout: the close's
    // save questions, when it lets the program ask; Cancel cancels the
    // logout.
    const QMetaObject::Connection commit = QObject::connect(
        qGuiApp, &QGuiApplication::commitDataRequest, qGuiApp,
        [m = QPointer<frmMain>(&main)](QSessionManager &manager) {
            if (m && !m->commitSessionData([&manager] { return manager.allowsInteraction(); }))
                manager.cancel();
        },
        Qt::DirectConnection);
#endif
    gRunning = true;
    gEnding = false;
    if (std::exchange(gAskedBeforeTheLoop, false))
        queueSessionEnd();
    const int code = QCoreApplication::exec();
    gRunning = false;
    gEnding = false;
    gMain = nullptr;
    QObject::disconnect(gEndAtTop);
#if QT_CONFIG(sessionmanager)
    QObject::disconnect(commit);
#endif
    QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindow);
    return code;
}

void endProgram()
{
    if (!gRunning || gEnding)
        return;
    gEnding = true;
    // Nobody is there to answer a box (the session ended under the
    // program): every loop ends now, nested ones too.
    if (atTheTopLoop() || dialogsUnattended()) {
        QCoreApplication::exit(0);
        return;
    }
    // A message box shown while the close waited (what cut short the
    // exchange says so) is answered first: the loop ends once it is back on
    // top, never beneath a box that is being read.
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) {
        QCoreApplication::exit(0);
        return;
    }
    gEndAtTop = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [] {
        if (!atTheTopLoop())
            return;
        QObject::disconnect(gEndAtTop);
        QCoreApplication::exit(0);
    });
}
