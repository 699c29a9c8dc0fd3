#pragma once
// A button for press-and-hold stepping: pressed() when any mouse button goes
// down on it and released() when that button comes up again, wherever the
// pointer is by then (moving off the button while holding does not end the
// hold, and moving back does not start another). A window opened over its
// window during the hold ends the hold as a release would, and so does the
// mouse button found up with no input waiting (its release was lost).
// Keyboard and click() work as on any tool button.

#include "platform/clock.h"
#include "platform/pump.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>

#include <functional>
#include <memory>

// Ends a hold that the window of a held button can no longer finish: a
// window opened over it (a message box from the step the hold started) takes
// the mouse, and the release never comes to the button; or the window lost
// the pointer and its release. Watching from the press until the hold ends,
// it calls end when the button's window is blocked, or when the mouse button
// of a press that came from the window system is up and no input waits for
// an exchange (a release held there ends the hold itself when handed on).
class HoldWatch : public QObject {
public:
    // How often a hold looks at the mouse button (ms).
    static constexpr int CheckMs = 100;

    HoldWatch(QWidget *button, std::function<void()> end)
        : QObject(button), button_(button), end_(std::move(end)), check_(appClock().makeTimer())
    {
        check_->onTimeout = [this] {
            if (!stillHeld() && !inputHeld()) {
                stop();
                end_();
            }
        };
    }
    // mouse: the mouse button of the press (none for a hold by other means).
    void start(Qt::MouseButton mouse = Qt::NoButton)
    {
        stop();
        window_ = button_->window();
        window_->installEventFilter(this);
        // A press handed on after its button came up (its release follows
        // it) and a press no window system gave are not watched this way.
        mouse_ = (QGuiApplication::mouseButtons() & mouse) ? mouse : Qt::NoButton;
        if (mouse_ != Qt::NoButton)
            check_->start(CheckMs);
    }
    void stop()
    {
        check_->stop();
        mouse_ = Qt::NoButton;
        if (window_)
            window_->removeEventFilter(this);
        window_ = nullptr;
    }
    // False once the mouse button of the watched press is up.
    bool stillHeld() const { return mouse_ == Qt::NoButton || (QGuiApplication::mouseButtons() & mouse_); }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched == window_ && e->type() == QEvent::WindowBlocked) {
            stop();
            end_();
        }
        return false;
    }

private:
    QWidget *button_;
    QPointer<QWidget> window_;
    std::function<void()> end_;
    std::unique_ptr<ClockTimer> check_;
    Qt::MouseButton mouse_ = Qt::NoButton;
};

class HoldButton : public QToolButton {
public:
    explicit HoldButton(QWidget *parent = nullptr) : QToolButton(parent) {}

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        e->accept();
        if (held_ != Qt::NoButton)
            return; // a second button during a hold
        held_ = e->button();
        setDown(true);
        watch_.start(held_);
        emit pressed();
    }
    void mouseMoveEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        e->accept();
        if (e->button() != held_)
            return;
        endHold();
    }

private:
    void endHold()
    {
        watch_.stop();
        if (held_ == Qt::NoButton)
            return;
        held_ = Qt::NoButton;
        setDown(false);
        emit released();
    }

    Qt::MouseButton held_ = Qt::NoButton;
    HoldWatch watch_{this, [this] { endHold(); }};
};
