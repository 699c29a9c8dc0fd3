#pragma once
// The test stand-in for the dialogs, which the tests, the fuzz targets and the
// benchmarks install (setUi(), platform/ui/ui.h): records every message box and
// dialog it is asked for and answers from a script, first in, first out. When
// the script for a kind runs dry it gives that kind's fallback answer.

#include "platform/ui/ui.h"

#include <QList>
#include <QPageLayout>
#include <deque>
#include <functional>

struct RecordedMessage {
    MsgIcon icon = MsgIcon::None;
    QString title;
    QString text;
    MsgButtons buttons = MsgButtons::Ok;
    MsgAnswer answer = MsgAnswer::Ok;
};

struct RecordedFileDialog {
    bool save = false;
    FileDialogRequest request;
};

struct RecordedPageSetup {
    QPageLayout shown; // the printer's page when the dialog was asked for
    bool accepted = false;
};

struct RecordedInput {
    QString title;
    QString prompt;
    QString initial;
};

class ScriptedUi final : public Ui {
public:
    // Scripts: the answers, in order, of the next dialogs of each kind.
    void answerMessage(MsgAnswer a) { msgAnswers_.push_back(a); }
    // A file dialog answered with path, with the filter at filterIndex of the
    // request's list chosen (a dialog starts on the first).
    void answerFile(const QString &path, int filterIndex = 0) { fileAnswers_.push_back({{true, path, {}}, filterIndex}); }
    void cancelFile() { fileAnswers_.push_back({}); }
    void answerInput(const QString &text) { inputAnswers_.push_back({true, text}); }
    void cancelInput() { inputAnswers_.push_back({}); }
    // A page setup answered with OK, page chosen; or cancelled. Nothing
    // scripted: cancelled.
    void answerPageSetup(const QPageLayout &page) { pageAnswers_.push_back(page); }
    void cancelPageSetup() { pageAnswers_.push_back(QPageLayout()); }

    // Fallback for a message with no scripted answer: the first button's answer
    // (Ok or Yes or Retry) unless set here.
    void setFallbackAnswer(MsgAnswer a) { fallback_ = a; hasFallback_ = true; }
    // Runs for every message as it is asked (the state the program shows
    // while the box would be open), before it is answered.
    std::function<void(const RecordedMessage &)> onMessage;
    // Runs for every file, input and page setup dialog as it is asked, before
    // it is answered.
    std::function<void()> onDialog;
    // The next dialog asked for (of any kind) stays open ms of the clock in
    // force before it is answered, as a user who leaves it open: meanwhile a
    // loop of its own (a QEventLoop) runs on top of its caller, as a real
    // dialog's does, each of its turns running the pump in force (a test's:
    // it delivers what the instrument sends and moves the clock on; a turn
    // that leaves a virtual clock where it stood moves it on by 10 ms).
    // Queued holds go to the dialogs in order.
    void holdNextDialog(int ms) { holds_.push_back(ms); }
    // Every dialog asked for once the queued holds have run out stays open
    // ms so (0: answered at once).
    void holdEveryDialog(int ms) { holdEvery_ = ms; }
    // The most dialogs that were open at once (one asked for while another
    // was still open, from a loop of its own), since the last clear().
    int mostOpenAtOnce() const { return mostOpen_; }
    // Every dialog asked for (of any kind) takes the keyboard as a real one
    // does: a window of its own is shown and made the active window, so that
    // the control that had the keyboard gets its focus-out; the events
    // pending then are handled in a loop of its own on top of its caller, as
    // a real dialog's loop handles them; the answer closes that window and
    // gives the keyboard back to the window that had it, and the events that
    // brings are handled before the answer returns. Off at start.
    void setTakesFocus(bool on) { takesFocus_ = on; }
    // Every dialog asked for stands open as a window shown application-modal,
    // as a real dialog is: while it is open the window system's closes of
    // the program's other windows are held back (dropped), and their input
    // blocked. Closed by the program (as by its frame: a session's end closes
    // the dialogs left open), it stops holding and answers as its frame does
    // (a message box its Escape answer, a dialog cancelled). Implies a window
    // that takes the keyboard (setTakesFocus()). Off at start.
    void setModal(bool on) { modal_ = on; }

    MsgAnswer message(MsgIcon icon, const QString &title, const QString &text,
                      MsgButtons buttons) override;
    FileDialogResult openFile(const FileDialogRequest &req) override;
    FileDialogResult saveFile(const FileDialogRequest &req) override;
    InputResult input(const QString &title, const QString &prompt, const QString &initial) override;
    bool pageSetup(QPrinter &printer) override;

    const QList<RecordedMessage> &messages() const { return messages_; }
    const QList<RecordedFileDialog> &fileDialogs() const { return files_; }
    const QList<RecordedInput> &inputs() const { return inputs_; }
    const QList<RecordedPageSetup> &pageSetups() const { return pageSetups_; }
    // Unused scripted answers (a test can check that every answer was asked for).
    int pendingAnswers() const
    {
        return int(msgAnswers_.size() + fileAnswers_.size() + inputAnswers_.size() + pageAnswers_.size());
    }
    void clear();

private:
    FileDialogResult nextFile(bool save, const FileDialogRequest &req);
    // One dialog asked for, of any kind, once recorded: it counts as open,
    // stands in a window (setTakesFocus(), setModal()), runs asked (the hook
    // of its kind) and is held open (holdNextDialog()). Then it no longer
    // counts as open, and answer runs, told whether the program closed it
    // meanwhile, before its window goes and the events of its going are
    // handled.
    void ask(const std::function<void()> &asked, const std::function<void(bool closed)> &answer);
    // The dialog's stand-in window while it is asked (setTakesFocus(),
    // setModal()).
    class StandIn;
    // Keeps the dialog being asked for open as holdNextDialog() says, or
    // until its window has been closed by the program; true when it was.
    bool holdOpen(const StandIn &window);
    // Counts a dialog open for as long as it lives.
    class OpenCount;

    bool takesFocus_ = false;
    bool modal_ = false;

    std::deque<int> holds_;
    int holdEvery_ = 0;
    int open_ = 0;
    int mostOpen_ = 0;
    std::deque<MsgAnswer> msgAnswers_;
    struct FileAnswer {
        FileDialogResult result;
        int filterIndex = 0;
    };
    std::deque<FileAnswer> fileAnswers_;
    std::deque<InputResult> inputAnswers_;
    std::deque<QPageLayout> pageAnswers_; // invalid: cancel
    MsgAnswer fallback_ = MsgAnswer::Ok;
    bool hasFallback_ = false;
    QList<RecordedMessage> messages_;
    QList<RecordedFileDialog> files_;
    QList<RecordedInput> inputs_;
    QList<RecordedPageSetup> pageSetups_;
};
