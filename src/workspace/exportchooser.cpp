/*
 * Asks the user, through the save dialog, for the file an export is written to, with the title and
 * the Excel label in the language in force.
 */
#include "workspace/exportchooser.h"

#include "app/appstate.h"
#include "platform/ui/savepath.h"
#include "platform/ui/ui.h"

QString ChooseExportPath()
{
    const int lang = app().texts.LanguageIndex;
    FileDialogRequest req;
    QString label;
    // Any index other than 0 or 1 leaves the title empty and the filter without its Excel label.
    if (lang == 0) {
        req.title = QStringLiteral("导出文件");
        label = QStringLiteral("微软Excel表格文件 ");
    } else if (lang == 1) {
        req.title = QStringLiteral("Export File");
        label = QStringLiteral("Microsoft Excel Files ");
    }
    req.filter = label + QStringLiteral("(*.xls);;Text Files (*.txt);;All Files (*.*)");
    const FileDialogResult chosen = ui().saveFile(req);
    if (!chosen.accepted || chosen.path.isEmpty())
        return QString();
    // A name typed without a suffix gets the chosen type's suffix.
    return ChosenSavePath(chosen);
}
