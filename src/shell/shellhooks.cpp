/*
 * Builds the hooks that ShellState starts with. Most of them forward to the program's link, VISA,
 * control-file and data-sheet functions. The control-file commands go through the command object
 * only while one exists, and findResources gathers VISA resource texts into a list. The state
 * readers look at app() on each call, not when the hooks are built, so they follow every later
 * change of the link and the control file.
 */
#include "shell/shellhooks.h"

#include "app/appstate.h"
#include "controller/ctrlfile.h"
#include "controller/ctrlfilecommands.h"
#include "controller/frmctrllist.h"
#include "datasheet/frmdatasheettree.h"
#include "datasheet/sheetcommands.h"
#include "link/link.h"
#include "platform/visa/visa.h"

#include <algorithm>

namespace {

// The VISA resources matching expr, in search order, at most the link's
// resource table can hold.
QStringList findResources(const QString &expr)
{
    QStringList found;
    ViChar desc[VI_FIND_BUFLEN + 1] = {};
    ViFindList list = VI_NULL;
    ViUInt32 count = 0;
    const QByteArray e = expr.toLatin1();
    // A failing search returns the empty list, and VISA reports a search that matched nothing as
    // an error too.
    if (viFindRsrc(app().link.DefaultRM, e.constData(), &list, &count, desc) < VI_SUCCESS)
        return found;
    // At most ResourceListSize texts are taken. With 5 matches and a table of 4, for example, the
    // fifth is never fetched.
    const ViUInt32 n = std::min<ViUInt32>(count, ResourceListSize);
    for (ViUInt32 i = 0; i < n; ++i) {
        // viFindRsrc has already written the first match into desc, and each later one comes from
        // viFindNext. desc is emptied first, so a failed call adds an empty text rather than
        // repeating the previous one.
        if (i > 0) {
            desc[0] = 0;
            viFindNext(list, desc);
        }
        // The extra byte keeps the text terminated even when a description fills the whole buffer.
        desc[VI_FIND_BUFLEN] = 0;
        found << QString::fromLatin1(desc);
    }
    if (list != VI_NULL)
        viClose(list);
    return found;
}

} // namespace

ShellHooks defaultShellHooks()
{
    ShellHooks h;
    h.OpenVisaRM = [] { OpenVisaRM(); };
    h.ConnectInstrument = [] { ConnectInstrument(); };
    h.DisconnectInstrument = [] { DisconnectInstrument(); };
    h.CloseVisaDevice = [] { CloseVisaDevice(); };
    h.CloseVisaAll = [] { CloseVisaAll(); };
    h.SendCommand = [](const QString &line) { SendCommand(line); };
    h.LinkConnected = [] { return app().link.LinkConnected != 0; };
    h.ResetLinkStartValues = [] {
        LinkState &l = app().link;
        l.LinkConnected = 0;
        l.LinkConnecting = 0;
        l.LaPresent = -1;
        l.ScreenTop = 25;
    };
    h.FindResources = findResources;
    // The link takes the received bytes from the serial-port control itself.
    h.ComReceive = [](const QByteArray &) {};

    // The controller pane and its control-file commands (none while no pane
    // exists: then a save reports Failed, never Saved).
    h.MakeControllerPane = [](QWidget *parent) -> QWidget * { return new frmCtrlList(parent); };
    // Without a controller pane there is no command object, and the menu commands then do nothing.
    h.mnuNewCtrl_Click = [] {
        if (CtrlFileCommands *c = ctrlFileCommands())
            c->mnuNewCtrl_Click();
    };
    h.mnuOpenCtrl_Click = [] {
        if (CtrlFileCommands *c = ctrlFileCommands())
            c->mnuOpenCtrl_Click();
    };
    h.OpenCtrl = [](const QString &path) {
        if (CtrlFileCommands *c = ctrlFileCommands())
            c->OpenCtrl(path);
    };
    // Failed rather than Saved when no command object exists, so a close never takes an unsaved
    // control file for saved.
    h.mnuSaveCtrl_Click = [] {
        CtrlFileCommands *c = ctrlFileCommands();
        if (!c)
            return SaveOutcome::Failed;
        return c->mnuSaveCtrl_Click();
    };
    // Read at each call from app().ctrl, so a file opened or saved after the hooks were built is
    // reported as it is now.
    h.CtrlFileModified = [] { return app().ctrl.CtrlFileModified; };
    h.CtrlFilePath = [] { return app().ctrl.CtrlFilePath; };
    h.CtrlFileContents = [] { return ControlFileBytes(app().Settings); };

    // The Data Browser pane and the data sheet commands.
    h.MakeDataSheetPane = [](QWidget *parent) -> QWidget * { return new frmDataSheetTree(parent); };
    // The data sheet's commands are plain functions with no pane check: they forward whether or
    // not the Data Browser pane exists.
    h.mnuNewDataSheet_Click = [] { NewDataSheet(); };
    h.mnuOpenDataSheet_Click = [] { OpenDataSheetWithDialog(); };
    h.OpenDataSheet = [](const QString &path) { OpenDataSheet(path); };
    h.mnuSaveDataSheet_Click = [] { return SaveDataSheet(); };
    h.DataSheetContents = [] { return DataSheetContents(); };
    h.AddNewWaveform = [] { AddNewWaveform(); };
    h.AddNewMeasure = [] { AddNewMeasure(); };
    h.AddNewData = [] { AddNewData(); };
    h.AddNewRecord = [] { AddNewRecord(); };
    h.AddNewMemoryWave = [] { AddNewMemoryWave(); };
    return h;
}
