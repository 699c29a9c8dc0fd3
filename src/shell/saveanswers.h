#pragma once
// The answers the save questions of a close were given, and what they still
// cover.
//
// An answer No covers a document as it was when the questions were
// answered: what it held then (as its save would write it) is kept with the
// answers, and a document that holds anything else by the time they are
// looked at again (a change made since, by the user or by an exchange that
// unwound meanwhile) is asked about again. A document saved then, or with
// nothing to save then, is asked about once it holds changes again.
//
// Two closes keep answers for later:
// - a close decided during an exchange, for the moment the exchange has
//   unwound and the window unloads;
// - a logout's data request (frmMain::commitSessionData()), for the close at
//   the session's end. Those answers stop counting once the user works in the
//   program again (a key or a button pressed, the wheel turned, in any of its
//   windows): the logout did not come (another program cancelled it), and
//   the next close asks all that is due. The session manager does not tell
//   the program of a logout cancelled elsewhere: an end of the session that
//   comes with nothing changed and nothing pressed since the answers is taken
//   for that logout's end.

#include <QByteArray>
#include <QObject>

#include <functional>
#include <optional>

class SaveAnswers final : public QObject {
public:
    // What a document holds now, as its save would write it.
    using Contents = std::function<QByteArray()>;
    // sheet, ctrl: what the data sheet and the control file hold.
    // untilTheUserWorks: the answers stop counting at the user's next key,
    // button or wheel in the program.
    SaveAnswers(Contents sheet, Contents ctrl, bool untilTheUserWorks);
    ~SaveAnswers() override;
    SaveAnswers(const SaveAnswers &) = delete;
    SaveAnswers &operator=(const SaveAnswers &) = delete;

    // The questions due were answered, none cancelled (or none was due):
    // sheetKept and ctrlKept tell whether that document still holds changes
    // (answered No); what it holds now is noted. Replaces what was answered
    // before.
    void answered(bool sheetKept, bool ctrlKept);
    // Nothing answered counts any more.
    void forget();
    // Whether the answers spare the close the question about the data sheet,
    // and about the control file: answered No, and the document holds what it
    // held then.
    bool sparesSheet() const;
    bool sparesCtrl() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The fingerprint of what a document holds now.
    static QByteArray fingerprint(const Contents &contents);
    void watchTheUser(bool on);

    Contents sheet_;
    Contents ctrl_;
    bool untilTheUserWorks_;
    bool watching_ = false;
    // Of each document answered No: the fingerprint of what it held then.
    std::optional<QByteArray> sheetThen_;
    std::optional<QByteArray> ctrlThen_;
};
