#pragma once
// The program's event loop and its end.
//
// The program ends when its main window's end has been carried out
// (frmMain::requestEnd(), which every road to the end goes through), and only
// then: whatever was running when the close was asked, and whether or not the
// window was still in view (a close given during an exchange takes the window
// from view at once and is carried out once the exchange has unwound). The
// toolkit's own rule, that the loop ends when the last visible window closes,
// is not used: a main window closed while out of view, or a message box
// answered while the main window waits out of view, would end it wrongly or
// not at all.
//
// The desktop's session: at a logout the session manager first asks the
// program to commit its data (the save questions of the close, when it lets
// the program ask; Cancel cancels the logout, and so does a data request
// that comes while the close's own questions are open), then tells it to end
// (the session's end: frmMain::closeForSessionEnd(), which asks nothing again
// that was answered). Any other request of the system to end the program (a
// quit event; SIGTERM, SIGHUP or SIGINT, platform/endsignals.h) takes the
// session's end's road, whenever it comes: one that comes before the loop
// runs is carried out as the loop starts.

#include <functional>
#include <memory>

class EndSignalCatch;
class QObject;
class frmMain;

// What asks the program to end from outside its windows, taken to
// systemAsksToEnd() while this lives: a quit event (the session manager's end
// of the session), SIGTERM, SIGHUP and SIGINT (platform/endsignals.h). Made
// as soon as the application object is, so that a request that comes while
// the program starts is carried out once its loop runs.
class SystemEndRequests {
public:
    SystemEndRequests();
    ~SystemEndRequests();
    SystemEndRequests(const SystemEndRequests &) = delete;
    SystemEndRequests &operator=(const SystemEndRequests &) = delete;

private:
    std::unique_ptr<QObject> quit_;
    std::unique_ptr<EndSignalCatch> signals_;
};

// Runs the event loop for the program whose main window is main until the
// program ends (endProgram()); returns the loop's exit code. Meanwhile the
// session's requests and the system's quit reach main as said above.
int runProgramLoop(frmMain &main);

// The program ends: the loop that runProgramLoop() runs returns with code 0
// once the handler calling this has returned, and once every loop nested in
// it has returned (a message box open then is answered first; where nobody
// answers, dialogsUnattended(), every loop ends at once). Nothing happens
// when no such loop runs.
void endProgram();

// The system asks the program to end (a quit event, a signal): the session's
// end of the main window whose loop runs, in a turn of its own; before the
// loop runs, as it starts; nothing once the program ends.
void systemAsksToEnd();
