/*
 * Keeps, for each document answered No, a SHA-256 fingerprint of what it held then, and spares a
 * later question only while the document's current contents hash the same. With untilTheUserWorks,
 * an application-wide event filter is installed only while some answer is kept, and it drops every
 * answer at the user's first key, button, wheel, touch or tablet press.
 */
#include "shell/saveanswers.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEvent>

SaveAnswers::SaveAnswers(Contents sheet, Contents ctrl, bool untilTheUserWorks)
    : sheet_(std::move(sheet)), ctrl_(std::move(ctrl)), untilTheUserWorks_(untilTheUserWorks)
{
}

SaveAnswers::~SaveAnswers()
{
    watchTheUser(false);
}

void SaveAnswers::answered(bool sheetKept, bool ctrlKept)
{
    // Both fingerprints are cleared first, so a document answered Yes or with nothing kept no
    // longer keeps an older No.
    forget();
    if (sheetKept)
        sheetThen_ = fingerprint(sheet_);
    if (ctrlKept)
        ctrlThen_ = fingerprint(ctrl_);
    watchTheUser(untilTheUserWorks_ && (sheetThen_ || ctrlThen_));
}

void SaveAnswers::forget()
{
    sheetThen_.reset();
    ctrlThen_.reset();
    watchTheUser(false);
}

bool SaveAnswers::sparesSheet() const
{
    return sheetThen_ && *sheetThen_ == fingerprint(sheet_);
}

bool SaveAnswers::sparesCtrl() const
{
    return ctrlThen_ && *ctrlThen_ == fingerprint(ctrl_);
}

QByteArray SaveAnswers::fingerprint(const Contents &contents)
{
    return QCryptographicHash::hash(contents ? contents() : QByteArray(), QCryptographicHash::Sha256);
}

void SaveAnswers::watchTheUser(bool on)
{
    QCoreApplication *app = QCoreApplication::instance();
    // Repeated installs and removals are skipped, and without an application object there is
    // nothing to filter.
    if (on == watching_ || !app)
        return;
    watching_ = on;
    if (on)
        app->installEventFilter(this);
    else
        app->removeEventFilter(this);
}

bool SaveAnswers::eventFilter(QObject *, QEvent *event)
{
    // Only the user's own input (the window system's) counts. The filter
    // only looks: every event goes on to its receiver.
    if (!event->spontaneous())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        forget();
        break;
    default:
        break;
    }
    return false;
}
