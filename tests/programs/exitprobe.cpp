// The program as it runs, ended by exit() from inside its event loop, as a
// library does when its connection breaks (the session manager's ICE
// library, the toolkit when the X connection is lost), after the steps the
// arguments name:
//   --connect        Tools > Connect to the simulated instrument (USB);
//   --dialog=open    exit() while File > Open's file dialog is open;
//   --dialog=escaped File > Open's file dialog opened and escaped first;
//   --code=N         the status exit() is given (default 7).
// The process must end with that status, and no signal.
#include "app/appstate.h"
#include "platform/ui/ui.h"
#include "shell/frmmain.h"
#include "shell/mainmodule.h"
#include "sim/demoinstrument.h"

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string gDialog = "none";
bool gConnect = false;
int gCode = 7;

void probe()
{
    auto *main = qobject_cast<frmMain *>(app().shell.MainForm.data());
    if (gConnect && main)
        main->mnuToolsConnect_Click();
    if (gDialog == "none")
        std::exit(gCode);
    // The dialog's own loop runs what follows: escape it, or end there.
    QTimer::singleShot(0, [] {
        if (gDialog == "open")
            std::exit(gCode);
        if (QWidget *dialog = QApplication::activeModalWidget())
            dialog->close();
    });
    FileDialogRequest request;
    request.title = QStringLiteral("Open");
    request.filter = QStringLiteral("All Files (*)");
    (void)ui().openFile(request);
    std::exit(gCode);
}

// Runs probe() once the program's loop runs with the main window in view.
void probeOnceRunning()
{
    const QWidget *main = app().shell.MainForm.data();
    if (!main || !main->isVisible() || QThread::currentThread()->loopLevel() < 1) {
        QTimer::singleShot(10, probeOnceRunning);
        return;
    }
    QTimer::singleShot(0, probe);
}

} // namespace

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--connect") == 0)
            gConnect = true;
        else if (std::strncmp(argv[i], "--dialog=", 9) == 0)
            gDialog = argv[i] + 9;
        else if (std::strncmp(argv[i], "--code=", 7) == 0)
            gCode = std::atoi(argv[i] + 7);
    }
    return RunProgram(argc, argv, [] {
        installDemoInstrument();
        QTimer::singleShot(0, probeOnceRunning);
    });
}
