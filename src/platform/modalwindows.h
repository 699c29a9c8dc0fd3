#pragma once
// Modal windows. A modal window runs a loop of its own on top of the code
// that opened it, so whatever waits in the event loop below it (a continuous
// refresh between two loads) cannot go on until it has closed. Every modal
// window shown and hidden is noted here; a dialog seam that stands for such a
// window without showing one (a test's stand-in) says so with a
// ModalWindowScope for as long as its dialog would be open.
//
// A window is open from the moment the program shows it until the program
// hides (closes) it or it is destroyed: minimised, restored, hidden by the
// window manager or left on another desktop, it is still open. As it opens it
// holds the link's waits living then, until it closes (LinkWaitScope,
// platform/pump.h, tells which and what that does to a wait's time).

#include <QtGlobal>

#include <functional>

class ModalWindowScope {
public:
    ModalWindowScope();
    ~ModalWindowScope();
    ModalWindowScope(const ModalWindowScope &) = delete;
    ModalWindowScope &operator=(const ModalWindowScope &) = delete;

private:
    quint64 mark_;
    quint64 opening_;
};
// True while a modal window is open (or a ModalWindowScope lives).
bool modalWindowOpen();

// The modal windows in the order they opened: the number of the last one
// opened (0 before the first), and whether one opened after the one
// numbered opening is open now (a window opened on top of whatever took
// the number, which cannot go on until it has closed).
quint64 modalWindowsOpened();
bool modalWindowOpenSince(quint64 opening);

// notice is called with true when the first modal window opens and with false
// when the last one has closed.
void setModalWindowNotice(std::function<void(bool open)> notice);
