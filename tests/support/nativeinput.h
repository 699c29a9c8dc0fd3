#pragma once
// Input queued the way the window system queues the user's keys and clicks:
// nothing is delivered by the call itself; the next pass of the event loop
// that takes user input delivers it (a pass that excludes user input leaves
// it queued). QTest's own key and mouse calls deliver at once, and a posted
// QKeyEvent skips the window system's queue, so neither can show input held
// back during a wait.
//
// Qt's window-system entry points are not in its public headers; those used
// here are declared as Qt declares them (QtGui exports these instantiations).

#include <QEvent>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QWindow>

class QWindowSystemInterface {
public:
    struct SynchronousDelivery {};
    struct AsynchronousDelivery {};
    struct DefaultDelivery {};
    template <typename Delivery = DefaultDelivery>
    static bool handleKeyEvent(QWindow *window, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                               const QString &text = QString(), bool autorep = false, ushort count = 1);
    template <typename Delivery = DefaultDelivery>
    static bool handleKeyEvent(QWindow *window, ulong timestamp, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                               const QString &text = QString(), bool autorep = false, ushort count = 1);
    template <typename Delivery = DefaultDelivery>
    static bool handleMouseEvent(QWindow *window, ulong timestamp, const QPointF &local, const QPointF &global,
                                 Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                 Qt::KeyboardModifiers mods = Qt::NoModifier,
                                 Qt::MouseEventSource source = Qt::MouseEventNotSynthesized);
    // Queued unless the application asked for synchronous window-system
    // events (nothing here does).
    static bool handleWheelEvent(QWindow *window, const QPointF &local, const QPointF &global, QPoint pixelDelta,
                                 QPoint angleDelta, Qt::KeyboardModifiers mods = Qt::NoModifier,
                                 Qt::ScrollPhase phase = Qt::NoScrollPhase,
                                 Qt::MouseEventSource source = Qt::MouseEventNotSynthesized);
    // The window manager's close of a window (its close box).
    template <typename Delivery = DefaultDelivery>
    static bool handleCloseEvent(QWindow *window);
    // The system asks the application to end (the session manager's end of
    // the session).
    template <typename Delivery = DefaultDelivery>
    static bool handleApplicationTermination();
};

namespace nativeinput {

using Queued = QWindowSystemInterface::AsynchronousDelivery;

// The window-system window of w's top-level window (w must be shown).
inline QWindow *windowOf(const QWidget *w)
{
    return w ? w->window()->windowHandle() : nullptr;
}

// The time stamp of the next press: every queued click lies far from the one
// before (the window system makes a double click only of two presses at one
// place within its double-click interval), unless asked to follow at once.
inline ulong pressTime(bool followsAtOnce = false)
{
    static ulong t = 1000000000UL;
    t += followsAtOnce ? 50UL : 100000UL;
    return t;
}

// The time stamp of the next key event: each lies well after the one before
// (as the user's keys do), unless it comes at the same moment (the window
// system repeats a held key as a release and a press of one time stamp).
inline ulong keyTime(bool sameAsLast = false)
{
    static ulong t = 2000000000UL;
    if (!sameAsLast)
        t += 100UL;
    return t;
}

inline void queueKeyAt(QWindow *win, QEvent::Type type, Qt::Key key, const QString &text, bool repeated = false,
                       bool sameTimeAsLast = false)
{
    QWindowSystemInterface::handleKeyEvent<Queued>(win, keyTime(sameTimeAsLast), type, key, Qt::NoModifier, text,
                                                   repeated);
}

// Queues a press and release of key for the focus widget of target's window;
// target gets the focus first.
inline bool queueKeyClick(QWidget *target, Qt::Key key, const QString &text = QString())
{
    QWindow *win = windowOf(target);
    if (!win)
        return false;
    target->setFocus(Qt::OtherFocusReason);
    queueKeyAt(win, QEvent::KeyPress, key, text);
    queueKeyAt(win, QEvent::KeyRelease, key, text);
    return true;
}

// Queues a press and release of key for whatever widget of inWindow's window
// has the focus when it comes (the focus is left where it is).
inline bool queueKey(QWidget *inWindow, Qt::Key key, const QString &text = QString())
{
    QWindow *win = windowOf(inWindow);
    if (!win)
        return false;
    queueKeyAt(win, QEvent::KeyPress, key, text);
    queueKeyAt(win, QEvent::KeyRelease, key, text);
    return true;
}

// Queues one key event (a press or a release, repeated when the keyboard
// repeats a held key) for whatever widget of inWindow's window has the focus.
// sameTimeAsLast gives it the time stamp of the key event queued before it.
inline bool queueKeyEvent(QWidget *inWindow, QEvent::Type type, Qt::Key key, bool repeated = false,
                          bool sameTimeAsLast = false)
{
    QWindow *win = windowOf(inWindow);
    if (!win)
        return false;
    queueKeyAt(win, type, key, QString(), repeated, sameTimeAsLast);
    return true;
}

// Queues one key event with the time stamp given (0: none, as synthetic key
// events of on-screen keyboards and automation tools carry).
inline bool queueKeyEventStamped(QWidget *inWindow, QEvent::Type type, Qt::Key key, ulong stamp,
                                 bool repeated = false)
{
    QWindow *win = windowOf(inWindow);
    if (!win)
        return false;
    QWindowSystemInterface::handleKeyEvent<Queued>(win, stamp, type, key, Qt::NoModifier, QString(), repeated);
    return true;
}

// Queues one repeat of key held down as the window system gives it: a
// release and a press of one time stamp, marked as a repeat when the window
// system found the press already queued behind the release, unmarked (a
// plain release and press) when it was late.
inline bool queueKeyRepeat(QWidget *inWindow, Qt::Key key, bool marked)
{
    return queueKeyEvent(inWindow, QEvent::KeyRelease, key, marked)
           && queueKeyEvent(inWindow, QEvent::KeyPress, key, marked, true);
}

// Queues a click of button at pos of target (its centre by default);
// followsAtOnce makes it the second click of a double click.
inline bool queueClick(QWidget *target, QPoint pos = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton,
                       bool followsAtOnce = false)
{
    QWindow *win = windowOf(target);
    if (!win)
        return false;
    if (pos == QPoint(-1, -1))
        pos = target->rect().center();
    const QPointF local = target->mapTo(target->window(), pos);
    const QPointF global = target->mapToGlobal(pos);
    const ulong at = pressTime(followsAtOnce);
    QWindowSystemInterface::handleMouseEvent<Queued>(win, at, local, global, button, button,
                                                     QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<Queued>(win, at + 20, local, global, Qt::NoButton, button,
                                                     QEvent::MouseButtonRelease);
    return true;
}

// Queues a press (down) or a release (up) of button on the centre of target,
// for a hold: the release comes to the control that has the mouse, wherever
// the pointer is.
inline bool queueMouseButton(QWidget *target, bool down, Qt::MouseButton button = Qt::LeftButton)
{
    QWindow *win = windowOf(target);
    if (!win)
        return false;
    const QPoint pos = target->rect().center();
    const QPointF local = target->mapTo(target->window(), pos);
    const QPointF global = target->mapToGlobal(pos);
    const ulong at = pressTime();
    QWindowSystemInterface::handleMouseEvent<Queued>(win, at, local, global, down ? Qt::MouseButtons(button)
                                                                                  : Qt::MouseButtons(Qt::NoButton),
                                                     button,
                                                     down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease);
    return true;
}

// Queues a double click at pos of target (its centre by default).
inline bool queueDoubleClick(QWidget *target, QPoint pos = QPoint(-1, -1))
{
    return queueClick(target, pos) && queueClick(target, pos, Qt::LeftButton, true);
}

// Queues a turn of the wheel (one notch, away from the user: up) at pos of
// target (its centre by default).
inline bool queueWheel(QWidget *target, QPoint pos = QPoint(-1, -1), int notches = 1)
{
    QWindow *win = windowOf(target);
    if (!win)
        return false;
    if (pos == QPoint(-1, -1))
        pos = target->rect().center();
    const QPointF local = target->mapTo(target->window(), pos);
    const QPointF global = target->mapToGlobal(pos);
    QWindowSystemInterface::handleWheelEvent(win, local, global, QPoint(), QPoint(0, 120 * notches));
    return true;
}

// Queues the window manager's close of w's window, as its close box gives it.
inline bool queueCloseBox(QWidget *w)
{
    QWindow *win = windowOf(w);
    if (!win)
        return false;
    QWindowSystemInterface::handleCloseEvent<Queued>(win);
    return true;
}

// Queues the end the session manager gives the application at a logout.
inline void queueSessionEnd()
{
    QWindowSystemInterface::handleApplicationTermination<Queued>();
}

} // namespace nativeinput
