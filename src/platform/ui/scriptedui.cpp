/*
 * Answers each dialog request from queues of answers set beforehand instead of showing a dialog,
 * and records every request with the answer it got. While a request is "open", OpenCount counts it
 * as open, StandIn can show a focus-taking window as a real dialog would, the onMessage or
 * onDialog callback runs, and holdOpen keeps it open for a scripted time while events are handled.
 * clear() empties the queues and the records.
 */
#include "platform/ui/scriptedui.h"

#include "platform/clock.h"
#include "platform/pump.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QPrinter>
#include <QTimer>
#include <QWidget>

#include <memory>

#include <algorithm>

namespace {
// The answer when no answer is queued and no fallback is set: the first button of the set, so
// YesNoCancel gives Yes.
MsgAnswer firstButton(MsgButtons b)
{
    switch (b) {
    case MsgButtons::Ok:
    case MsgButtons::OkCancel: return MsgAnswer::Ok;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel: return MsgAnswer::Yes;
    case MsgButtons::RetryCancel: return MsgAnswer::Retry;
    }
    return MsgAnswer::Ok;
}

// One pass over the events pending now, in a loop of its own on top of the
// caller, as a dialog's own loop would make it.
void turnOnTop()
{
    // The timer only fires once loop.exec() runs, so the pending events are handled one loop level
    // deeper than the caller's.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&loop] {
        handlePendingEvents();
        loop.quit();
    });
    loop.exec();
}
} // namespace

class ScriptedUi::StandIn {
public:
    explicit StandIn(bool on)
    {
        // Without a QApplication no window can be shown; window_ stays empty and the destructor
        // does nothing.
        if (!on || !qobject_cast<QApplication *>(QCoreApplication::instance()))
            return;
        // Remembered so that the destructor can give activation back; the QPointer turns null if
        // that window is destroyed meanwhile.
        before_ = QApplication::activeWindow();
        window_ = std::make_unique<QWidget>();
        window_->setObjectName(QStringLiteral("ScriptedUiStandIn"));
        window_->setWindowTitle(QStringLiteral("Kelvoscope"));
        window_->setFocusPolicy(Qt::StrongFocus);
        window_->resize(240, 90);
        window_->show();
        window_->activateWindow();
        window_->setFocus(Qt::ActiveWindowFocusReason);
        // Lets the show and activation be handled before the callback runs.
        turnOnTop();
    }
    ~StandIn()
    {
        if (!window_)
            return;
        window_->hide();
        window_.reset();
        if (before_ && before_->isVisible())
            before_->activateWindow();
        turnOnTop();
    }
    StandIn(const StandIn &) = delete;
    StandIn &operator=(const StandIn &) = delete;

private:
    QPointer<QWidget> before_;
    std::unique_ptr<QWidget> window_;
};

class ScriptedUi::OpenCount {
public:
    // mostOpen_ keeps the deepest nesting: a message asked for from inside onMessage makes open_
    // 2, and mostOpen_ stays 2 after both close.
    explicit OpenCount(ScriptedUi &ui) : ui_(ui) { ui_.mostOpen_ = std::max(ui_.mostOpen_, ++ui_.open_); }
    ~OpenCount() { --ui_.open_; }
    OpenCount(const OpenCount &) = delete;
    OpenCount &operator=(const OpenCount &) = delete;

private:
    ScriptedUi &ui_;
};

void ScriptedUi::holdOpen()
{
    // Durations queued in holds_ are used one per call, in order; once the queue is empty,
    // holdEvery_ applies to every call. Zero or less returns at once.
    int ms = holdEvery_;
    if (!holds_.empty()) {
        ms = holds_.front();
        holds_.pop_front();
    }
    if (ms <= 0)
        return;
    const qint64 end = appClock().nowMs() + ms;
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&loop, end] {
        while (appClock().nowMs() < end) {
            const qint64 before = appClock().nowMs();
            if (const std::function<void()> pump = replacementPump())
                pump();
            else
                handlePendingEvents();
            // A pass that took no time means the clock only moves when told; a VirtualClock is
            // advanced by at most 10 ms and never past end (25 ms left gives 10, 10, 5), or the
            // loop would never end.
            if (appClock().nowMs() == before)
                if (auto *v = dynamic_cast<VirtualClock *>(&appClock()))
                    v->advance(std::min<qint64>(10, end - before));
        }
        loop.quit();
    });
    loop.exec();
}

MsgAnswer ScriptedUi::message(MsgIcon icon, const QString &title, const QString &text,
                              MsgButtons buttons)
{
    // A queued answer comes first, then the fallback, then the first button; it is recorded before
    // the callback, so onMessage sees it.
    MsgAnswer a = hasFallback_ ? fallback_ : firstButton(buttons);
    if (!msgAnswers_.empty()) {
        a = msgAnswers_.front();
        msgAnswers_.pop_front();
    }
    messages_.append({icon, title, text, buttons, a});
    const qsizetype index = messages_.size() - 1;
    const OpenCount open(*this);
    const StandIn window(takesFocus_);
    if (onMessage)
        onMessage(messages_[index]);
    holdOpen();
    return a;
}

FileDialogResult ScriptedUi::nextFile(bool save, const FileDialogRequest &req)
{
    files_.append({save, req});
    const OpenCount open(*this);
    const StandIn window(takesFocus_);
    if (onDialog)
        onDialog();
    holdOpen();
    FileDialogResult r; // nothing scripted: cancelled
    if (!fileAnswers_.empty()) {
        const FileAnswer a = fileAnswers_.front();
        fileAnswers_.pop_front();
        r = a.result;
        // filterIndex picks one of the request's ";;"-separated filters: "A (*.a);;B (*.b)" with
        // index 1 gives "B (*.b)". A cancelled answer or an index out of range keeps the scripted
        // result's filter.
        const QStringList filters = req.filter.split(QStringLiteral(";;"));
        if (r.accepted && a.filterIndex >= 0 && a.filterIndex < filters.size())
            r.selectedFilter = filters[a.filterIndex];
    }
    return r;
}

FileDialogResult ScriptedUi::openFile(const FileDialogRequest &req)
{
    return nextFile(false, req);
}

FileDialogResult ScriptedUi::saveFile(const FileDialogRequest &req)
{
    return nextFile(true, req);
}

InputResult ScriptedUi::input(const QString &title, const QString &prompt, const QString &initial)
{
    inputs_.append({title, prompt, initial});
    const OpenCount open(*this);
    const StandIn window(takesFocus_);
    if (onDialog)
        onDialog();
    holdOpen();
    InputResult r;
    // With no queued answer, a default-constructed result is returned.
    if (!inputAnswers_.empty()) {
        r = inputAnswers_.front();
        inputAnswers_.pop_front();
    }
    return r;
}

bool ScriptedUi::pageSetup(QPrinter &printer)
{
    // The layout the printer had before any answer is applied.
    RecordedPageSetup r{printer.pageLayout(), false};
    const OpenCount open(*this);
    const StandIn window(takesFocus_);
    if (onDialog)
        onDialog();
    holdOpen();
    if (!pageAnswers_.empty()) {
        const QPageLayout page = pageAnswers_.front();
        pageAnswers_.pop_front();
        // As the dialog's OK does: the chosen page is set on the printer.
        if (page.isValid()) {
            printer.setPageLayout(page);
            printer.setPageOrientation(page.orientation());
            r.accepted = true;
        }
    }
    pageSetups_.append(r);
    return r.accepted;
}

// The open count, the callbacks and takesFocus_ are left as they are.
void ScriptedUi::clear()
{
    msgAnswers_.clear();
    fileAnswers_.clear();
    inputAnswers_.clear();
    pageAnswers_.clear();
    holds_.clear();
    holdEvery_ = 0;
    mostOpen_ = 0;
    messages_.clear();
    files_.clear();
    inputs_.clear();
    pageSetups_.clear();
    hasFallback_ = false;
}
