#include "controller/ctrlcommands.h"

#include "app/appstate.h"
#include "controller/ctrlfile.h"
#include "controller/ctrltreenodefunc.h"
#include "controller/ctrltreenodes.h"
#include "link/cmdfunc.h"
#include "platform/pump.h"
#include "platform/settingsnotice.h"
#include "platform/ui/ui.h"
#include "workspace/doccommands.h"
#include "texts/busytexts.h"
#include "texts/loadlanguage.h"
#include "texts/messagetable.h"
#include "texts/retranslate.h"
#include "texts/stringres.h"
#include "transfer/transferrunner.h"
#include "transfer/uploaddownload.h"
#include "values/tokenpairs.h"

#include <QCoreApplication>

namespace {

CtrlState &C()
{
    return app().ctrl;
}

QString appTitle()
{
    return QCoreApplication::applicationName();
}

bool transferBusy()
{
    return app().transfer.TransferBusy;
}

bool linkConnected()
{
    const auto &hook = C().hooks.linkConnected;
    return hook && hook();
}

void addRecent(const QString &path)
{
    if (C().hooks.addRecentCtrlFile)
        C().hooks.addRecentCtrlFile(path);
}

// After New and Open: open Running Control and take the root as clicked.
void showFreshTree()
{
    BuildCtrlTree();
    SetCtrlNodeExpanded(1, 0, true);
    C().CtrlSelectedPath = CtrlTreeRootText();
    noteSettingsChanged(); // the item windows follow the settings taken
}

void newFile()
{
    ResetCtrlSettings();
    showFreshTree();
    C().CtrlFileModified = false;
}

const DocumentFile &ctrlDocument();

void openPath(const QString &path)
{
    CtrlSettings read = app().Settings;
    QString error;
    switch (ReadControlFile(path, read, &error)) {
    case ControlFileRead::OpenFailed:
        ui().message(MsgIcon::Critical, appTitle(), error);
        return;
    case ControlFileRead::BadHeader:
        ui().message(MsgIcon::Critical, appTitle(), message(Msg::MsgBadCtrlFile));
        return;
    case ControlFileRead::Ok:
        break;
    }
    // A file keeps the words of the language it was saved in, but the tree,
    // the editors and the upload know only the words of the language in
    // force: the words come in translated, their meaning unchanged.
    TranslateSettingWords(read, languageIndex());
    app().Settings = read;
    DocumentIsFile(ctrlDocument(), path);
    showFreshTree();
}

void setInvertsOff()
{
    CtrlSettings &s = app().Settings;
    const QString &off = word(Word::WordOff);
    s.CH1Invert = off;
    s.CH2Invert = off;
    s.Spare1 = off;
    // (Before an upload this runs outside its exchange.)
    noteSettingsChanged();
}

// Runs the transfer; false when there was none to wait for. commit: what the
// pane takes at the transfer's commit point (see RunTransferRequest).
bool runTransfer(int kind, bool upload, std::function<void()> commit = {})
{
    TransferRequest &t = app().transfer;
    t.RequestKind = kind;
    t.TransferDone = false;
    app().xfer.RequestComplete = false; // until the commit point says otherwise
    const auto show = C().hooks.showTransfer;
    if (!show) {
        t.TransferDone = true; // no transfer dialog: nothing to wait for
        return false;
    }
    app().xfer.RequesterCommit = std::move(commit);
    show(CtrlTransferCaption(upload, languageIndex()));
    const LinkExchange exchange;
    // The dispatcher reaches the commit point before it sets TransferDone:
    // nothing after it undoes what was committed.
    while (!app().transfer.TransferDone)
        waitEvents(TransferWaitMs);
    return true;
}

// The control file as a document of the shared file commands.
const DocumentFile &ctrlDocument()
{
    static const DocumentFile doc{
        .savePrompt = Msg::MsgSaveCtrlPrompt,
        .path = &C().CtrlFilePath,
        .modified = &C().CtrlFileModified,
        .filterChinese = "控制器文件 ",
        .filterEnglish = "Control Files ",
        .suffix = "rmt",
        .saveAsFilters = ";;Text Files (*.txt);;All Files (*.*)",
        .saveable = {},
        .write = [](const QString &path, QString *error) { return WriteControlFile(path, app().Settings, error); },
        .addRecent = addRecent,
        .clear = newFile,
        .read = openPath,
    };
    return doc;
}

} // namespace

void ResetCtrlSettings()
{
    app().Settings.reset();
    C().CtrlFilePath.clear();
    noteSettingsChanged();
}

void CtrlNewFile()
{
    DocumentNew(ctrlDocument());
}

void CtrlOpenWithDialog()
{
    DocumentOpenWithDialog(ctrlDocument());
}

void CtrlOpenFile(const QString &path)
{
    DocumentOpen(ctrlDocument(), path);
}

CtrlSaveResult CtrlSave()
{
    return DocumentSave(ctrlDocument());
}

CtrlSaveResult CtrlSaveAs()
{
    return DocumentSaveAs(ctrlDocument());
}

QString CtrlTransferCaption(bool upload, int lang)
{
    if (lang == LanguageChinese)
        return upload ? QStringLiteral("数据上传中...") : QStringLiteral("数据下载中...");
    if (lang == LanguageEnglish)
        return upload ? QStringLiteral("Data Uploading...") : QStringLiteral("Data Downloading...");
    return {};
}

void UploadToDSO()
{
    SettingsTransferState &u = app().updown;
    // Nothing of this upload has gone out yet (the last one's verdict must not
    // speak for a failure before its first line).
    u.UploadWhole = false;
    u.UploadLinesOut = 0;
    u.UploadInvalidSetting.clear();
    // A link that fails during the upload says in its own message that the
    // instrument now holds only part of the settings: one message tells it
    // all. (Nothing is added once the last line went out.)
    const LinkMessageNote note([&u] { return u.UploadWhole ? QString() : uploadCutText(languageIndex()); });
    if (!runTransfer(22, true))
        return;
    // Whatever ended it, the lines that went out are all the instrument took;
    // an upload whose every line went out holds nothing back, whatever came
    // after its last line (Disconnect or closing in its closing pause).
    if (u.UploadWhole || note.shown())
        return;
    QString text = uploadCutText(languageIndex());
    if (!u.UploadInvalidSetting.isEmpty()) {
        text = uploadInvalidReplyText(languageIndex(), u.UploadInvalidSetting, u.UploadHeldLine) + QLatin1Char('\n') + text;
    } else if (!exchangeInvalidReply().isEmpty() && u.UploadLinesOut == 0) {
        // The run state that opens every transfer was not valid: not one
        // line of the upload went out.
        text = uploadInvalidReplyText(languageIndex(), exchangeInvalidReply(), RunStopCommand(app().Settings.RunStop));
    }
    ui().message(MsgIcon::Exclamation, appTitle(), text);
}

void DownloadfromDSO()
{
    // At the commit point, with the downloaded settings and the tree: the
    // inverts go off and the control file holds changes to save.
    runTransfer(23, false, [] {
        setInvertsOff();
        C().CtrlFileModified = true;
    });
}

void CtrlDownloadSettings()
{
    if (!linkConnected()) {
        ui().message(MsgIcon::Exclamation, appTitle(), message(Msg::MsgConnectFirst));
        return;
    }
    if (transferBusy())
        return;
    app().updown.RefusedSetting.clear();
    DownloadfromDSO();
    // A complete download has changed the settings, the tree, the inverts
    // and the file's state together at its commit point (after its last line
    // and its closing pause). Any other has left them all as they were:
    if (app().xfer.RequestComplete)
        return;
    // one that met a reply that was not valid (the link is as it was, the
    // instrument answered) names the setting;
    const QString refused
        = app().updown.RefusedSetting.isEmpty() ? exchangeInvalidReply() : app().updown.RefusedSetting;
    if (!refused.isEmpty()) {
        ui().message(MsgIcon::Exclamation, appTitle(), downloadRefusedText(languageIndex(), refused));
        return;
    }
    // one stopped or cut short by a reply that did not come says so, unless
    // the user stopped it.
    reportMissingBlock();
}

void CtrlUploadCommand()
{
    beginExchange(ExchangeCommand::Transfer, [] {
        if (!linkConnected()) {
            ui().message(MsgIcon::Exclamation, appTitle(), message(Msg::MsgConnectFirst));
            return;
        }
        if (transferBusy())
            return;
        setInvertsOff();
        UploadToDSO();
    });
}

void CtrlDownloadCommand()
{
    beginExchange(ExchangeCommand::Transfer, [] { CtrlDownloadSettings(); });
}

void CtrlConnectCommand()
{
    if (!C().hooks.connectInstrument)
        return;
    beginExchange(ExchangeCommand::Connect, [] {
        if (transferBusy())
            refuseWhileBusy();
        else
            C().hooks.connectInstrument();
    });
}

void CtrlDisconnectCommand()
{
    // Given while the instrument is being talked to, it abandons that
    // exchange and closes the link once it has ended (a second one then finds
    // the link closed).
    beginExchange(ExchangeCommand::Disconnect, [] {
        if (transferBusy())
            return;
        if (C().hooks.disconnectInstrument)
            C().hooks.disconnectInstrument();
    });
}

void CtrlExpandAll()
{
    for (const CtrlNodeId &id : CtrlTreeExpandAllNodes()) {
        if (id.valid())
            SetCtrlNodeExpanded(id.group, id.item, true);
        else
            SetCtrlTreeRootExpanded(true);
    }
}

void CtrlEditSelected()
{
    if (!linkConnected()) {
        ui().message(MsgIcon::Exclamation, appTitle(), message(Msg::MsgConnectFirst));
        return;
    }
    // A setting's editor or action talks to the instrument: not inside
    // another exchange.
    beginExchange(ExchangeCommand::Edit, [] { PraseCtrlList(C().CtrlSelectedPath); });
}

void PraseCtrlList(const QString &path)
{
    // The setting editors' dispatcher (the main window installs it; without
    // one, as in a bare controller pane, a double-clicked setting opens nothing).
    const auto edit = C().hooks.editSetting;
    if (edit)
        edit(path);
}

void CtrlPaneLoaded()
{
    if (!C().CtrlInitialised) {
        newFile();
        C().CtrlInitialised = true;
        return;
    }
    BuildCtrlTree();
    SetCtrlNodeExpanded(1, 0, true);
}
