/*
 * Stands in for every dialog the program asks for: each kind of request is recorded, then goes
 * through ask(), which counts it as open (OpenCount), may show a window that takes the keyboard or
 * is application-modal (StandIn), runs the kind's hook and may hold the dialog open in a nested
 * event loop (holdOpen()). The answer comes from the front of the kind's scripted queue, and a
 * window closed by the program meanwhile turns it into the frame's answer: the Escape answer for a
 * message box, cancelled for the other dialogs.
 */
#include "support/scriptedui.h"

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
#include <utility>

namespace {
// The answer of the buttons' first choice, used for a message when neither a script nor
// setFallbackAnswer() gives one.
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
    // closed runs when the program closes the window while it is asked.
    StandIn(bool on, bool modal, std::function<void()> closed)
    {
        // Neither focus nor modality asked for, or no widget application (a core application
        // only): no window, and closed() stays false.
        if (!(on || modal) || !qobject_cast<QApplication *>(QCoreApplication::instance()))
            return;
        before_ = QApplication::activeWindow();
        window_ = std::make_unique<QWidget>();
        watch_ = std::make_unique<HideWatch>(std::move(closed));
        window_->installEventFilter(watch_.get());
        window_->setObjectName(QStringLiteral("ScriptedUiStandIn"));
        window_->setWindowTitle(QStringLiteral("Kelvoscope"));
        window_->setFocusPolicy(Qt::StrongFocus);
        window_->resize(240, 90);
        if (modal)
            window_->setWindowModality(Qt::ApplicationModal);
        window_->show();
        window_->activateWindow();
        window_->setFocus(Qt::ActiveWindowFocusReason);
        // Handles the focus-out and activation events now, before the hook runs, as a real
        // dialog's loop would.
        turnOnTop();
    }
    ~StandIn()
    {
        if (!window_)
            return;
        // The filter goes first so that the hide done here does not report a close by the program.
        window_->removeEventFilter(watch_.get());
        window_->hide();
        window_.reset();
        // before_ is a QPointer, so a window deleted meanwhile is null here and is not touched.
        if (before_ && before_->isVisible())
            before_->activateWindow();
        turnOnTop();
    }
    StandIn(const StandIn &) = delete;
    StandIn &operator=(const StandIn &) = delete;

    // The program closed the window while it was being asked.
    bool closed() const { return window_ && !window_->isVisible(); }

private:
    // Tells of the window's hiding, once it has been shown.
    class HideWatch final : public QObject {
    public:
        explicit HideWatch(std::function<void()> hidden) : hidden_(std::move(hidden)) {}

    protected:
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Hide && hidden_)
                std::exchange(hidden_, {})();
            // Always false: the hide is only watched, never swallowed.
            return false;
        }

    private:
        std::function<void()> hidden_;
    };
    QPointer<QWidget> before_;
    std::unique_ptr<HideWatch> watch_;
    std::unique_ptr<QWidget> window_;
};

class ScriptedUi::OpenCount {
public:
    // Counts this dialog and keeps the highest count seen, so nested dialogs raise mostOpen_.
    explicit OpenCount(ScriptedUi &ui) : ui_(ui) { ui_.mostOpen_ = std::max(ui_.mostOpen_, ++ui_.open_); }
    ~OpenCount() { end(); }
    // The dialog has been answered (or closed): it is no longer open while
    // the events its going brings are handled.
    void end()
    {
        // Guards against a second decrement when both the close callback and ask() end it.
        if (open_)
            --ui_.open_;
        open_ = false;
    }
    OpenCount(const OpenCount &) = delete;
    OpenCount &operator=(const OpenCount &) = delete;

private:
    ScriptedUi &ui_;
    bool open_ = true;
};

bool ScriptedUi::holdOpen(const StandIn &window)
{
    int ms = holdEvery_;
    if (!holds_.empty()) {
        // Queued holds take precedence; holdEvery_ applies only once they run out.
        ms = holds_.front();
        holds_.pop_front();
    }
    if (ms <= 0 || window.closed())
        return window.closed();
    const qint64 end = appClock().nowMs() + ms;
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&loop, &window, end] {
        while (appClock().nowMs() < end && !window.closed()) {
            const qint64 before = appClock().nowMs();
            if (const std::function<void()> pump = replacementPump())
                pump();
            else
                handlePendingEvents();
            // A turn that left a virtual clock unmoved moves it on, so the hold ends; with a hold
            // of 25 ms the steps are 10, 10 and 5.
            if (appClock().nowMs() == before)
                if (auto *v = dynamic_cast<VirtualClock *>(&appClock()))
                    v->advance(std::min<qint64>(10, end - before));
        }
        loop.quit();
    });
    loop.exec();
    return window.closed();
}

void ScriptedUi::ask(const std::function<void()> &asked, const std::function<void(bool closed)> &answer)
{
    // Declared before window so the close callback's reference to it stays valid while the window
    // lives.
    OpenCount open(*this);
    const StandIn window(takesFocus_, modal_, [&open] { open.end(); });
    if (asked)
        asked();
    const bool closed = holdOpen(window);
    // Stops counting this dialog before answer runs, and before the window's going brings its own
    // events.
    open.end();
    answer(closed);
}

MsgAnswer ScriptedUi::message(MsgIcon icon, const QString &title, const QString &text,
                              MsgButtons buttons)
{
    // The answer is chosen before asking, so onMessage sees the answer the box would give.
    MsgAnswer a = hasFallback_ ? fallback_ : firstButton(buttons);
    if (!msgAnswers_.empty()) {
        a = msgAnswers_.front();
        msgAnswers_.pop_front();
    }
    messages_.append({icon, title, text, buttons, a});
    // An index rather than a reference: a nested dialog from the hook may append and move the
    // list's storage.
    const qsizetype index = messages_.size() - 1;
    ask(
        [this, index] {
            if (onMessage)
                onMessage(messages_[index]);
        },
        [&](bool closed) {
            if (closed) {
                // The recorded answer is updated too, so messages() shows what the program got.
                a = escapeAnswer(buttons);
                messages_[index].answer = a;
            }
        });
    return a;
}

FileDialogResult ScriptedUi::nextFile(bool save, const FileDialogRequest &req)
{
    files_.append({save, req});
    FileDialogResult r; // nothing scripted: cancelled
    ask(onDialog, [&](bool closed) {
        // A scripted answer is used up even when the dialog was closed, keeping later scripts in
        // step.
        if (!fileAnswers_.empty()) {
            const FileAnswer a = fileAnswers_.front();
            fileAnswers_.pop_front();
            r = a.result;
            const QStringList filters = req.filter.split(QStringLiteral(";;"));
            // With filter "A (*.a);;B (*.b)" and index 1 the chosen filter is "B (*.b)"; an index
            // out of range leaves it as the answer gave it.
            if (r.accepted && a.filterIndex >= 0 && a.filterIndex < filters.size())
                r.selectedFilter = filters[a.filterIndex];
        }
        if (closed)
            r = FileDialogResult();
    });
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
    InputResult r;
    ask(onDialog, [&](bool closed) {
        if (!inputAnswers_.empty()) {
            r = inputAnswers_.front();
            inputAnswers_.pop_front();
        }
        if (closed)
            r = InputResult();
    });
    return r;
}

bool ScriptedUi::pageSetup(QPrinter &printer)
{
    // The page is recorded as it stood before any answer is applied.
    RecordedPageSetup r{printer.pageLayout(), false};
    ask(onDialog, [&](bool closed) {
        if (!pageAnswers_.empty()) {
            QPageLayout page = pageAnswers_.front();
            pageAnswers_.pop_front();
            if (closed)
                page = QPageLayout();
            // As the dialog's OK does: the chosen page is set on the printer.
            if (page.isValid()) {
                printer.setPageLayout(page);
                // The orientation is set as well as the layout, as the dialog's OK sets both.
                printer.setPageOrientation(page.orientation());
                r.accepted = true;
            }
        }
        // Recorded whether or not an answer was scripted.
        pageSetups_.append(r);
    });
    return r.accepted;
}

// The focus and modal settings, the hooks and the count of dialogs open now are kept; the fallback
// value stays but is no longer used.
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
