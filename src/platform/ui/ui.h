#pragma once
// Message boxes and the file, input and page setup dialogs, behind one
// interface. The program runs on QtUi; the tests, the fuzz targets and the
// benchmarks install ScriptedUi (tests/support/scriptedui.h, not part of the
// program), which records every message and dialog and answers from a script,
// so none of them waits for a person. A handler that runs in the middle of a
// widget's own operation (a commit, an editing-finished, a choice, a double
// click) shows nothing there itself: it hands the showing to showWhenDone()
// (platform/ui/showwhendone.h).

#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

enum class MsgIcon { None, Information, Exclamation, Critical, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No, Retry };

// The answer of a message box closed by its frame or Escape.
constexpr MsgAnswer escapeAnswer(MsgButtons b)
{
    switch (b) {
    case MsgButtons::Ok: return MsgAnswer::Ok;
    case MsgButtons::YesNo: return MsgAnswer::No;
    default: return MsgAnswer::Cancel;
    }
}

struct FileDialogRequest {
    QString title;
    QString filter;       // "Data Sheet (*.kvd);;All Files (*.*)"
    QString directory;    // initial folder
    QString fileName;     // proposed name
    QString defaultSuffix; // added to a typed name without one, e.g. "kvd"
};

struct FileDialogResult {
    bool accepted = false; // false: cancelled or closed by its frame
    QString path;
    QString selectedFilter;
};

struct InputResult {
    bool accepted = false;
    QString text;
};

class Ui {
public:
    virtual ~Ui() = default;
    virtual MsgAnswer message(MsgIcon icon, const QString &title, const QString &text,
                              MsgButtons buttons = MsgButtons::Ok) = 0;
    virtual FileDialogResult openFile(const FileDialogRequest &req) = 0;
    virtual FileDialogResult saveFile(const FileDialogRequest &req) = 0;
    virtual InputResult input(const QString &title, const QString &prompt,
                              const QString &initial) = 0;
    // The page setup dialog of printer, showing its page: true when the user
    // chose with OK, the choice then set on printer; false (printer as it
    // was) on Cancel. A seam that shows no such dialog answers Cancel.
    virtual bool pageSetup(QPrinter &printer)
    {
        (void)printer;
        return false;
    }
    // The window dialogs are centred on; may be null.
    void setParentWindow(QWidget *w) { parent_ = w; }
    QWidget *parentWindow() const { return parent_; }

protected:
    QWidget *parent_ = nullptr;
};

// The dialogs in force: QtUi unless a test installs another.
Ui &ui();
// Not owned; nullptr restores QtUi. Drops the shows still waiting for the
// end of a widget's operation (platform/ui/showwhendone.h).
void setUi(Ui *u);

// Nobody is there to answer: the session has ended under the program, which
// is on its way out. From now on every dialog asked for through ui() shows
// nothing and is answered at once as by its frame (a message box its Escape
// answer, a file or input dialog cancelled, a page setup cancelled); a
// message's text goes to the program's log instead. Off at start.
void setDialogsUnattended(bool on);
bool dialogsUnattended();
