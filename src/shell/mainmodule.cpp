#include "shell/mainmodule.h"

#include "app/appstate.h"
#include "platform/fontwarmup.h"
#include "platform/heappolicy.h"
#include "platform/sessionloss.h"
#include "platform/visa/usbtmc.h"
#include "shell/frmmain.h"
#include "shell/frmsplash.h"
#include "shell/programloop.h"
#include "shell/programicon.h"
#include "shell/programstyle.h"
#include "texts/loadlanguage.h"

#include <QAccessible>
#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QThread>

#include <memory>

namespace {

// The face the system font stands for: its name can be an alias the font
// database does not hold as a family ("Sans Serif"), and a list that begins
// with one would draw every text, Latin too, in the CJK face.
QString systemFace(const QFont &font)
{
    return QFontInfo(font).family();
}

// The system face for every text, with "Noto Sans CJK SC" named for every
// Chinese text.
void applyProgramFont(QFont font, const QString &system)
{
    QStringList families{QStringLiteral("Noto Sans CJK SC")};
    if (!system.isEmpty() && system != families.first())
        families.prepend(system);
    font.setFamilies(families);
    QApplication::setFont(font);
}

} // namespace

void applyProgramFont()
{
    const QFont font = QApplication::font();
    applyProgramFont(font, systemFace(font));
}

void prepareApplication()
{
    QApplication::setApplicationName(QStringLiteral("Kelvoscope"));
    QApplication::setOrganizationName(QStringLiteral("Kelvoscope"));
    // The first look at a face reads the system's whole font configuration
    // and lists every font installed: several milliseconds, on a thread of
    // its own (the font database serves every thread), while this one loads
    // the style and the icon and connects to the accessibility service, which
    // waits on another process.
    const QFont font = QApplication::font();
    QString system;
    const std::unique_ptr<QThread> lookUp(QThread::create([&font, &system] {
        AwaitFontConfiguration();
        system = systemFace(font);
    }));
    lookUp->start();
    applyProgramStyle();
    // Every window without an icon of its own (item windows, dialogs, message
    // boxes) shows the program's.
    QApplication::setWindowIcon(programIcon());
    // The toolkit connects to the accessibility service at the first text
    // a window takes (the splash's); connected here, its wait overlaps the
    // look-up.
    (void)QAccessible::isActive();
    lookUp->wait();
    if (system.isEmpty()) { // the thread could not run
        AwaitFontConfiguration();
        system = systemFace(font);
    }
    applyProgramFont(font, system);
}

frmMain *StartProgram()
{
    // The language, before any window is captioned.
    LoadLanguageSetting();
    // The splash, painted at once. Showing a splash window before the event
    // loop runs processes the window system's events, and the first expose
    // has then painted it already: a second painting would only repeat it.
    auto splash = std::make_unique<frmSplash>();
    splash->show();
    if (!splash->painted())
        splash->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The main window loads while the splash stays up.
    auto *main = new frmMain;
    app().shell.MainForm = main;
    main->MDIForm_Load();
    main->showPanesBeforeTheWindow();
    // The splash goes, the main window shows.
    splash.reset();
    main->show();
    return main;
}

void BeforeApplication()
{
    KeepFreedMemoryForReuse();
    BeginLoadingFontConfiguration();
}

int RunProgram(int &argc, char **argv, const std::function<void()> &beforeStart)
{
    BeforeApplication();
    QApplication application(argc, argv);
    // The session manager's death is no end of the program; the signals that
    // ask it to end take the session's end's road, from the start on (one
    // that comes while the program starts is carried out once it runs).
    keepRunningWithoutSessionManager();
    const SystemEndRequests outside;
    prepareApplication();
    if (beforeStart)
        beforeStart();
    // The main window is freed only once the program's loop has returned:
    // never while one of its handlers, or an exchange it began, is still on
    // the stack beneath a close carried out in a nested loop.
    std::unique_ptr<frmMain> main(StartProgram());
    // The loop runs until the main window's close is accepted.
    const int status = runProgramLoop(*main);
    main.reset();
    // The lines a closed session still had queued behind a read given up
    // (the key unlock of the close) go out before the process ends, or are
    // known lost once the driver's time-out has ended that read.
    if (!finishUsbtmcSessions())
        qWarning("The instrument may not have received the last lines sent to it (its keys may stay locked)");
    return status;
}
