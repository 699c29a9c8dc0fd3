#include "platform/ui/modalclose.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// The enter event goes out a turn of the event loop after the one that shows
// what the answer changed: its questions to the window system follow the
// pictures instead of standing before them. One at a time.
void enterAfterTheNextTurn()
{
    static bool pending = false;
    if (pending)
        return;
    pending = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        QTimer::singleShot(0, QCoreApplication::instance(), [] {
            pending = false;
            enterWindowUnderPointer();
        });
    });
}

} // namespace

QuickModalClose::QuickModalClose(QWidget *dialog, bool takeOver) : dialog_(dialog)
{
    if (QCoreApplication *app = QCoreApplication::instance(); app && takeOver)
        app->installEventFilter(this);
}

bool QuickModalClose::hidingModalWindowsWaits()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

QuickModalClose::~QuickModalClose()
{
    // A hiding that never finished leaves nothing behind.
    if (hiding_ && dialog_ && dialog_->windowHandle())
        dialog_->windowHandle()->setModality(dialog_->windowModality());
}

bool QuickModalClose::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::WindowUnblocked && type != QEvent::Hide)
        return false;
    QWidget *dialog = dialog_.data();
    QWindow *own = dialog ? dialog->windowHandle() : nullptr;
    if (!own)
        return false;
    if (type == QEvent::WindowUnblocked) {
        // Each window the dialog held is told it is free once the program no
        // longer counts the dialog as modal, before the window system hides
        // it. A window opened over the dialog and closed frees the dialog
        // itself, which is still shown and stays modal.
        if (!hiding_ && watched != own && own->isModal() && !own->isVisible()
            && QGuiApplication::modalWindow() != own) {
            hiding_ = true;
            own->setModality(Qt::NonModal);
        }
    } else if (watched == dialog && hiding_) {
        // Hidden: modal again for its next showing, and the window under the
        // pointer gets its enter event after what follows the answer.
        hiding_ = false;
        own->setModality(dialog->windowModality());
        ++quickCloses_;
        enterAfterTheNextTurn();
    }
    return false;
}

void enterWindowUnderPointer()
{
    const QPoint global = QCursor::pos();
    QWindow *window = QGuiApplication::topLevelAt(global);
    if (!window || !window->isVisible())
        return;
    // A modal window still open (the one a file dialog was opened from)
    // gets it; the windows it holds do not.
    if (QWindow *modal = QGuiApplication::modalWindow(); modal && modal != window)
        return;
    const QPointF local = window->mapFromGlobal(QPointF(global));
    QEnterEvent enter(local, local, QPointF(global));
    QCoreApplication::sendEvent(window, &enter);
}
