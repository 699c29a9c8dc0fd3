#pragma once
// Closing a modal window without waiting on the window system.
//
// Under X, Qt hides a modal window and then, before the hiding returns, asks
// the server where the pointer is and which window lies under it, so that it
// can send that window the enter event the modality held back. A window
// manager that holds the server while it lets go of the closed window
// (openbox does, for about 2 ms) keeps those questions waiting: that time
// stood between the answer to a file dialog and the first step of what the
// answer asked for, with nothing for the program to do meanwhile.
//
// While a QuickModalClose lives, the window of its dialog stops counting as
// modal for the moment the window system hides it: only once the program has
// let the other windows go (they are told so before the window is hidden),
// and it is modal again as soon as it is hidden. The enter event is then
// given by enterWindowUnderPointer, after the work that follows the answer
// (the questions come back at once by then). Anything else about the dialog
// stays as it is: it blocks the other windows until it closes, a window
// opened over it is modal over it, and closing that window leaves the dialog
// modal.

#include <QObject>
#include <QPointer>

class QWidget;

class QuickModalClose final : public QObject {
public:
    // Only where hiding a modal window waits on the window system (under X),
    // unless told otherwise.
    explicit QuickModalClose(QWidget *dialog, bool takeOver = hidingModalWindowsWaits());
    ~QuickModalClose() override;
    QuickModalClose(const QuickModalClose &) = delete;
    QuickModalClose &operator=(const QuickModalClose &) = delete;

    // How many times the dialog has been hidden this way.
    int quickCloses() const { return quickCloses_; }

    // Whether the toolkit, hiding a modal window, waits on the window system
    // for the pointer (under X).
    static bool hidingModalWindowsWaits();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> dialog_;
    bool hiding_ = false;
    int quickCloses_ = 0;
};

// Sends the top-level window under the pointer an enter event, as a modal
// window that closes gives it, unless a modal window still open holds that
// window (then nothing goes). The event reaches the widget under the pointer.
void enterWindowUnderPointer();
