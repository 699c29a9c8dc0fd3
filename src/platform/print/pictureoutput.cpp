/*
 * Exports a window's picture as a bitmap file the user names, and prints or previews it as a panel
 * job through PrintWindowPicture. Export asks for the name through the ui() save dialog, writes
 * with SaveBitmapFile and shows a failed write in a critical message box titled with the
 * application's name.
 */
#include "platform/print/pictureoutput.h"

#include "platform/print/printpicture.h"
#include "platform/safesave.h"
#include "platform/ui/savepath.h"
#include "platform/ui/ui.h"

#include <QCoreApplication>

namespace {

// The message boxes carry the application's title.
QString appTitle()
{
    return QCoreApplication::applicationName();
}

} // namespace

bool saveBitmap(const QImage &picture, const QString &path, QString *error)
{
    // A folder the user named that does not exist is refused, as every save
    // and export refuses it.
    return SaveBitmapFile(picture, path, error);
}

bool ExportPanelPicture(const QImage &picture, int lang)
{
    FileDialogRequest req;
    QString word;
    // Only lang 0 and 1 set texts; any other value leaves the title empty and the filter as just
    // "(*.bmp)".
    if (lang == 0) {
        req.title = QStringLiteral("导出文件");
        word = QStringLiteral("位图文件 ");
    } else if (lang == 1) {
        req.title = QStringLiteral("Export File");
        word = QStringLiteral("BitMap Files ");
    }
    req.filter = word + QStringLiteral("(*.bmp)");
    const FileDialogResult r = ui().saveFile(req);
    // A cancelled dialog, or an accepted one with an empty path, returns false without any
    // message.
    if (!r.accepted || r.path.isEmpty())
        return false;
    QString error;
    if (!saveBitmap(picture, ChosenSavePath(r), &error)) {
        ui().message(MsgIcon::Critical, appTitle(), error);
        return false;
    }
    return true;
}

void PrintPanelPicture(const QImage &picture, const QString &title)
{
    PrintWindowPicture(PrintJobKind::Panel, picture, false, title);
}

void PreviewPanelPicture(const QImage &picture, const QString &title)
{
    // The only difference from printing is the preview flag passed as true.
    PrintWindowPicture(PrintJobKind::Panel, picture, true, title);
}
