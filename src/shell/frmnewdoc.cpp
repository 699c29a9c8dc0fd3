/*
 * A chooser of the kind of new document. The constructor builds seven radio choices through
 * BuildDocTypeChooser and loads their captions in the language in force. cmdOK_Click stores the
 * checked choice's 1-based position in app().shell.DocType, sets DialogOK and accepts.
 */
#include "shell/frmnewdoc.h"

#include "app/appstate.h"
#include "shell/doctypechooser.h"
#include "workspace/captionapply.h"
#include "texts/loadlanguage.h"

#include <QRadioButton>

frmNewDoc::frmNewDoc(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmNewDoc"));
    // The order of these entries fixes the numbers cmdOK_Click stores: Data Sheet 1, Controller 2,
    // and so on up to Memory Wave 7.
    static constexpr DocTypeChoice choices[OptionCount] = {
        {"Data Sheet", QStyle::SP_FileDialogDetailedView}, {"Controller", QStyle::SP_ComputerIcon},
        {"Waveform", QStyle::SP_MediaPlay},                {"Measure", QStyle::SP_FileDialogInfoView},
        {"Wave Data", QStyle::SP_FileDialogListView},      {"Record ", QStyle::SP_MediaSeekForward},
        {"Memory Wave", QStyle::SP_DriveHDIcon}};
    BuildDocTypeChooser(this, QStringLiteral("New Document"), choices, NewOption, [this] { cmdOK_Click(); });
    LoadNewDocTexts(this, languageIndex());
}

void frmNewDoc::cmdOK_Click()
{
    for (int i = 0; i < OptionCount; ++i) {
        if (NewOption[i]->isChecked()) {
            // The first checked option wins. For example, "Waveform" at index 2 gives DocType 3.
            // With none checked, DocType keeps its earlier value, but DialogOK is still set.
            app().shell.DocType = qint16(1 + i);
            break;
        }
    }
    app().shell.DialogOK = true;
    accept();
}
