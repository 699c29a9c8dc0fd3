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
    // The file dialog of one open or save, set up for req (not shown): made
    // afresh for every request, in the folder the one before was left in
    // when req names none. Nothing else of a dialog carries over: a
    // dialog kept from one request to the next would go on watching every
    // folder it ever listed (waking the program at every file made or
    // removed there) and keep the language it was made in. Dialogs made
    // before and not open now (answered, or never shown) go, once the event
    // loop has painted what their answers asked for.
    QFileDialog &fileDialog(const FileDialogRequest &req, bool save);
    // The folder the last dialog let go was left in ("" before the first).
    QString rememberedFolder() const { return folder_; }
    // What a dialog that has been answered leaves open goes with it: the list
    // of names its name box offered.
    static void closeFileDialogPopups(QFileDialog &dlg);
    // The page setup dialog of printer, showing the printer's page (Qt's own
    // dialog starts a system printer on its default paper instead).
    static std::unique_ptr<QPageSetupDialog> makePageSetupDialog(QWidget *parent, QPrinter *printer);

private:
    FileDialogResult runFileDialog(const FileDialogRequest &req, bool save);
    // Lets dlg go once the event loop has painted: destroying a file dialog
    // writes Qt's dialog settings and stops its folder watcher, which is not
    // to stand between an answer and the window that shows it.
    void retire(QFileDialog *dlg);
    QList<QPointer<QFileDialog>> made_; // not yet let go
    QString folder_;
};
