#pragma once
// Modal windows. A modal window runs a loop of its own on top of the code
// that opened it, so whatever waits in the event loop below it (a continuous
// refresh between two loads) cannot go on until it has closed. Every modal
// window shown and hidden is noted here; a dialog seam that stands for such a
// window without showing one (a test's stand-in) says so with a
// ModalWindowScope for as long as its dialog would be open.

#include <QtGlobal>

#include <functional>

class ModalWindowScope {
public:
    ModalWindowScope();
    ~ModalWindowScope();
    ModalWindowScope(const ModalWindowScope &) = delete;
    ModalWindowScope &operator=(const ModalWindowScope &) = delete;

private:
    bool holds_;
};
// True while a modal window is open (or a ModalWindowScope lives).
bool modalWindowOpen();

// A modal window that opens while the link is waited on (a LinkWaitScope
// lives, platform/pump.h: a handler of one of that wait's turns opened it)
// holds that wait beneath its own loop: the wait cannot look at the link
// until the window has closed. The time so held, on the clock in force
// (appClock()), summed over every such window since that clock was put in
// force, and counting up while one is open.
qint64 timeHeldMs();
// True while a modal window holds a wait so.
bool waitHeld();
// notice is called with true when the first modal window opens and with false
// when the last one has closed.
void setModalWindowNotice(std::function<void(bool open)> notice);
