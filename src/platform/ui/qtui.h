#pragma once
#include "platform/ui/ui.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class QFileDialog;
class QMessageBox;
class QPageSetupDialog;

class QtUi final : public Ui {
public:
    ~QtUi() override;
    MsgAnswer message(MsgIcon icon, const QString &title, const QString &text,
                      MsgButtons buttons) override;
    FileDialogResult openFile(const FileDialogRequest &req) override;
    FileDialogResult saveFile(const FileDialogRequest &req) override;
    InputResult input(const QString &title, const QString &prompt, const QString &initial) override;
    bool pageSetup(QPrinter &printer) override;

    // The boxes and dialogs these show, made but not shown (tests look at
    // their texts without opening a modal window).
    static std::unique_ptr<QMessageBox> makeMessageBox(QWidget *parent, MsgIcon icon, const QString &title,
                                                       const QString &text, MsgButtons buttons);
    // The width a window needs for its whole title in a window manager's
    // title bar.
    static int titleBarWidth(const QString &title);
    static std::unique_ptr<QFileDialog> makeFileDialog(QWidget *parent, const FileDialogRequest &req, bool save);
    // Sets dlg up for req as a new dialog would be: title, filters, open or
    // save, default suffix, folder (the one it is in when req names none) and
    // proposed name (none when req names none: nothing chosen in an earlier
    // use carries over).
    static void prepareFileDialog(QFileDialog &dlg, const FileDialogRequest &req, bool save);
    // The file dialog of one open or save, set up for req (not shown): one
    // dialog serves every request, made at the first and kept until the
    // application quits (destroying a dialog writes Qt's dialog settings to
    // disk, and making one costs more than its showing). Nothing of an
    // earlier request carries over but the folder it was left in, used when
    // req names none; its side pane speaks the language in force. A request
    // made while that dialog waits for its answer gets a dialog of its own,
    // let go after its answer.
    QFileDialog &fileDialog(const FileDialogRequest &req, bool save);
    // What follows the answer of dlg (given by fileDialog()): it stops
    // watching every folder it listed, so that no file made or removed there
    // wakes the program, and every folder it listed is read again (and
    // watched while it is open) when a later request shows it. A dialog of
    // its own is let go once the event loop has painted what its answer
    // asked for.
    void answered(QFileDialog &dlg);
    // The folder the last dialog answered was left in ("" before the first).
    QString rememberedFolder() const { return folder_; }
    // What a dialog that has been answered leaves open goes with it: the list
    // of names its name box offered.
    static void closeFileDialogPopups(QFileDialog &dlg);
    // The page setup dialog of printer, showing the printer's page (Qt's own
    // dialog starts a system printer on its default paper instead).
    static std::unique_ptr<QPageSetupDialog> makePageSetupDialog(QWidget *parent, QPrinter *printer);

private:
    FileDialogResult runFileDialog(const FileDialogRequest &req, bool save);
    QPointer<QFileDialog> kept_;
    QList<QPointer<QFileDialog>> ownDialogs_; // made for a request while kept_ was open
    QString folder_;
};
