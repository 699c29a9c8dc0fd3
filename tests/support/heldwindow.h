#pragma once
// A real modal window in a test, and the window system's minimise and restore
// of a window.
//
// A window is minimised and restored as the window system does it: its
// platform window's state changes (QWindow::setWindowStates, which the
// offscreen platform hands back through the window system interface, as a
// desktop's platform plug-in does when the window manager iconifies a window),
// and the events Qt makes of it are delivered at once: a spontaneous
// WindowStateChange and Hide on minimising, a spontaneous Show and
// WindowStateChange on restoring. The widget stays visible meanwhile.
//
// HeldWindow opens a dialog as a handler of the program opens one: shown
// application-modal, it runs a loop of its own (a QEventLoop) on top of the
// code that opened it until it closes. Each turn of that loop runs atTurn
// (where a test minimises, restores or closes the window, or runs a wait
// inside the window's loop), then the pump in force (a test's replacement
// pump: it delivers what the instrument sends and moves the virtual clock on;
// a turn that leaves the clock where it stood moves it on by 10 ms). The loop
// ends once the window has closed (hidden by the program, or destroyed).

#include "platform/clock.h"
#include "platform/pump.h"

#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

namespace heldwindow {

inline bool minimise(QWidget *w)
{
    if (!w || !w->windowHandle())
        return false;
    w->windowHandle()->setWindowStates(Qt::WindowMinimized);
    handlePendingEvents();
    return w->isMinimized() && w->isVisible();
}

inline bool restore(QWidget *w)
{
    if (!w || !w->windowHandle())
        return false;
    w->windowHandle()->setWindowStates(Qt::WindowNoState);
    handlePendingEvents();
    return !w->isMinimized() && w->isVisible();
}

} // namespace heldwindow

struct HeldWindow {
    std::unique_ptr<QDialog> dialog = std::make_unique<QDialog>();
    std::function<void()> atTurn;
    qint64 openedAt = -1;
    qint64 closedAt = -1;

    // Opens the window and runs its loop until it has closed; at most
    // limitMs of the clock in force (then it is closed).
    void run(qint64 limitMs = 600000)
    {
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->resize(240, 120);
        dialog->show();
        handlePendingEvents();
        openedAt = appClock().nowMs();
        const QPointer<QDialog> d(dialog.get());
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            while (d && d->isVisible() && appClock().nowMs() - openedAt < limitMs) {
                const qint64 before = appClock().nowMs();
                if (atTurn)
                    atTurn();
                if (!d || !d->isVisible())
                    break;
                if (const std::function<void()> pump = replacementPump())
                    pump();
                else
                    handlePendingEvents();
                if (appClock().nowMs() == before)
                    if (auto *v = dynamic_cast<VirtualClock *>(&appClock()))
                        v->advance(10);
            }
            if (d)
                d->hide();
            closedAt = appClock().nowMs();
            loop.quit();
        });
        loop.exec();
    }
    // The moment of the clock in force since the window opened.
    qint64 sinceOpened() const { return appClock().nowMs() - openedAt; }
};
