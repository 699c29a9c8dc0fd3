/*
 * A chooser between opening a Data Sheet and a Controller file. The constructor clears
 * app().shell.DialogOK, so it becomes true only through OK, then builds the two choices and loads
 * their captions. cmdOK_Click stores 1 or 2 in DocType.
 */
#include "shell/frmopendoc.h"

#include "app/appstate.h"
#include "shell/doctypechooser.h"
#include "workspace/captionapply.h"
#include "texts/loadlanguage.h"

#include <QRadioButton>

frmOpenDoc::frmOpenDoc(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmOpenDoc"));
    app().shell.DialogOK = false;
    static constexpr DocTypeChoice choices[2] = {{"Data Sheet", QStyle::SP_FileDialogDetailedView},
                                                 {"Controller", QStyle::SP_ComputerIcon}};
    BuildDocTypeChooser(this, QStringLiteral("Open Document"), choices, NewOption, [this] { cmdOK_Click(); });
    LoadOpenDocTexts(this, languageIndex());
}

void frmOpenDoc::cmdOK_Click()
{
    // With neither option checked, DocType stays as it was, while DialogOK is still set to true
    // below.
    if (NewOption[0]->isChecked())
        app().shell.DocType = 1;
    else if (NewOption[1]->isChecked())
        app().shell.DocType = 2;
    app().shell.DialogOK = true;
    accept();
}
