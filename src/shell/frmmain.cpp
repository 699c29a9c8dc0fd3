#include "shell/frmmain.h"

#include "platform/pump.h"

#include "controller/ctrltreenodes.h"
#include "datasheet/datasheetstate.h"
#include "datasheet/sheetcommands.h"
#include "editors/prasectrllist.h"
#include "transfer/frmprgress.h"
#include "transfer/uploaddownload.h"

#include "app/appstate.h"
#include "link/commport.h"
#include "link/connectfunc.h"
#include "link/linkindicator.h"
#include "link/rs232func.h"
#include "panel/panelopen.h"
#include "platform/clock.h"
#include "platform/print/printpicture.h"
#include "platform/settingsstore.h"
#include "platform/ui/ui.h"
#include "texts/busytexts.h"
#include "texts/toolkitlanguage.h"
#include "workspace/captionapply.h"
#include "workspace/itemarrangement.h"
#include "workspace/itemrefresh.h"
#include "shell/frmabout.h"
#include "shell/frmnewdoc.h"
#include "shell/frmopendoc.h"
#include "shell/frmoptions.h"
#include "shell/itemkinds.h"
#include "workspace/pictures.h"
#include "workspace/modalrunner.h"
#include "workspace/mousecontrol.h"
#include "workspace/panetree.h"
#include "shell/panewidths.h"
#include "shell/programicon.h"
#include "shell/programloop.h"
#include "workspace/recentfiles.h"
#include "texts/loadlanguage.h"
#include "texts/messagetable.h"

#include <QApplication>
#include <QWindow>
#include <QCloseEvent>
#include <QDate>
#include <QDesktopServices>
#include <QAbstractButton>
#include <QDockWidget>
#include <QTreeView>
#include <QtEndian>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTime>
#include <QToolBar>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

// The main toolbar on the window's own ground: the style's bevel for a main
// window's toolbar, a gradient across the whole width, is drawn in strips on
// helper threads, the costliest paint of the first picture.
class MainToolBar final : public QToolBar {
public:
    using QToolBar::QToolBar;

protected:
    void paintEvent(QPaintEvent *) override {}
};

const QString AppTitle = QStringLiteral("Kelvoscope");
const QString PaneDataSheet = QStringLiteral("DataSheet");
const QString PaneController = QStringLiteral("Controller");
constexpr int PaneLayoutVersion = 1;

// Walks a stored pane layout (the window's saved state: two ints, then the
// dock section, floating tab groups and the toolbar section, every number a
// big-endian 32-bit int) the way the window reads it, before the window is
// given it. The window's own reader trusts the counts and dock area numbers
// it finds: a count larger than the bytes left has it read the missing
// entries one by one (billions of them: the start hangs for minutes), and a
// dock area number beyond the four has it index past its areas (the start
// crashes). A layout whose every count is met by its bytes, whose dock areas
// are the four and whose nesting is shallow is one the window can take.
class PaneLayoutWalk {
public:
    explicit PaneLayoutWalk(const QByteArray &b) : b_(b) {}

    bool whole()
    {
        if (!skip(8))
            return false;
        while (at_ < b_.size()) {
            quint8 marker = 0;
            if (!byte(&marker))
                return false;
            switch (marker) {
            case 0xfd: // docks
                if (!docks())
                    return false;
                break;
            case 0xf9: // a floating tab group: its rectangle, then its areas
                if (!skip(16) || !area(0))
                    return false;
                break;
            case 0xfe: // toolbars
            case 0xfc: // toolbars with their geometry
                if (!toolBars(marker == 0xfc))
                    return false;
                break;
            default:
                return false;
            }
        }
        return true;
    }

private:
    static constexpr int MaxDepth = 16;
    const QByteArray &b_;
    qsizetype at_ = 0;

    bool skip(qsizetype n)
    {
        if (n < 0 || n > b_.size() - at_)
            return false;
        at_ += n;
        return true;
    }
    bool byte(quint8 *v)
    {
        if (at_ >= b_.size())
            return false;
        *v = quint8(b_[at_++]);
        return true;
    }
    bool int32(qint32 *v)
    {
        if (b_.size() - at_ < 4)
            return false;
        *v = qFromBigEndian<qint32>(b_.constData() + at_);
        at_ += 4;
        return true;
    }
    bool text()
    {
        qint32 n = 0;
        if (!int32(&n))
            return false;
        return n == -1 || skip(qsizetype(quint32(n)));
    }
    // Each entry of a count takes at least one byte, so a walk over a count
    // ends at the bytes' end.
    bool docks()
    {
        qint32 n = 0;
        if (!int32(&n))
            return false;
        for (qint32 i = 0; i < n; ++i) {
            qint32 pos = 0;
            if (!int32(&pos) || pos < 0 || pos > 3 || !skip(8) || !area(0))
                return false;
        }
        return skip(8 + 16); // the central area's size, the four corners
    }
    bool area(int depth)
    {
        quint8 marker = 0;
        if (depth > MaxDepth || !byte(&marker) || (marker != 0xfc && marker != 0xfa))
            return false;
        qint32 n = 0;
        if ((marker == 0xfa && !skip(4)) || !skip(1) || !int32(&n))
            return false;
        for (qint32 i = 0; i < n; ++i) {
            quint8 item = 0;
            if (!byte(&item))
                return false;
            if (item == 0xfb) { // a pane: its name, flags and four numbers
                if (!text() || !skip(1 + 16))
                    return false;
            } else if (item == 0xfc) { // a nested area
                if (!skip(16) || !area(depth + 1))
                    return false;
            } else {
                return false;
            }
        }
        return true;
    }
    bool toolBars(bool geometry)
    {
        qint32 lines = 0;
        if (!int32(&lines))
            return false;
        for (qint32 j = 0; j < lines; ++j) {
            qint32 pos = 0, n = 0;
            if (!int32(&pos) || pos < 0 || pos > 3 || !int32(&n))
                return false;
            for (qint32 k = 0; k < n; ++k)
                if (!text() || !skip(1 + 8 + (geometry ? 8 : 0)))
                    return false;
        }
        return true;
    }
};

std::function<bool(const QString &)> &helpOpener()
{
    static std::function<bool(const QString &)> fn;
    return fn;
}

QPixmap lampPixmap(const QColor &c)
{
    QPixmap pix(16, 16);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(c);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    return pix;
}

ShellHooks &hooks()
{
    return app().shell.hooks;
}

void call(const std::function<void()> &fn)
{
    if (fn)
        fn();
}

QByteArray sheetContents()
{
    const ShellHooks &h = hooks();
    return h.DataSheetContents ? h.DataSheetContents() : QByteArray();
}

QByteArray ctrlFileContents()
{
    const ShellHooks &h = hooks();
    return h.CtrlFileContents ? h.CtrlFileContents() : QByteArray();
}

SaveOutcome callSave(const std::function<SaveOutcome()> &fn)
{
    return fn ? fn() : SaveOutcome::Failed;
}

bool transferBusy()
{
    return app().transfer.TransferBusy;
}

bool ctrlFileModified()
{
    const ShellHooks &h = hooks();
    return h.CtrlFileModified && h.CtrlFileModified();
}

// A transfer marked busy refuses the command as a running exchange does:
// with the busy text.
bool refusedForTransfer()
{
    if (!transferBusy())
        return false;
    refuseWhileBusy();
    return true;
}

// A pane's dock. Qt names the buttons of a dock's title bar (for the
// screen readers) once, when the dock is made; on a language switch the dock
// takes the names again from a dock made under the new translations.
class PaneDock final : public QDockWidget {
public:
    using QDockWidget::QDockWidget;

protected:
    void changeEvent(QEvent *event) override
    {
        QDockWidget::changeEvent(event);
        if (event->type() == QEvent::LanguageChange)
            renameTitleButtons();
    }

private:
    void renameTitleButtons()
    {
        QDockWidget fresh;
        fresh.setFeatures(features());
        for (QAbstractButton *mine : findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly)) {
            if (mine->objectName().isEmpty())
                continue;
            if (auto *now = fresh.findChild<QAbstractButton *>(mine->objectName(), Qt::FindDirectChildrenOnly)) {
                mine->setAccessibleName(now->accessibleName());
                mine->setAccessibleDescription(now->accessibleDescription());
                mine->setToolTip(now->toolTip());
            }
        }
    }
};

} // namespace

void setHelpOpener(std::function<bool(const QString &path)> opener)
{
    helpOpener() = std::move(opener);
}

frmMain::frmMain(QWidget *parent)
    : QMainWindow(parent),
      decision_(sheetContents, ctrlFileContents, false),
      session_(sheetContents, ctrlFileContents, true),
      startStepWaitsForScreen_(QGuiApplication::platformName() != QLatin1String("offscreen")
                               && QGuiApplication::platformName() != QLatin1String("minimal"))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(AppTitle);
    // The program's icon, for this window and every window it opens (item
    // windows, dialogs and message boxes without an icon of their own).
    // Given to the application only where the start has not already done so:
    // given again, it would be sent again to every window on screen, the
    // splash among them.
    const QIcon icon = programIcon();
    if (QApplication::windowIcon().cacheKey() != icon.cacheKey())
        QApplication::setWindowIcon(icon);
    setWindowIcon(icon);
    resize(1024, 720);

    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("mdiArea"));
    // Item windows moved or left beyond the area stay within reach.
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
    arrangement_ = std::make_unique<ItemArrangement>(mdi_);

    buildMenus();
    buildToolBar();
    buildStatusBar();
    buildTimers();

    // Where a print went (or that it failed) shows as the status text, until
    // the next print or serial-port event.
    setPrintNotice([self = QPointer<frmMain>(this)](const QString &text) {
        if (self)
            self->setStatusText(text);
    });

    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setContext(Qt::ApplicationShortcut);
    connect(f1, &QShortcut::activated, this, [this] { openHelp(); });
}

frmMain::~frmMain()
{
    setBusyNotice({});
    // Whoever comes after this window (a test's next one) starts with the
    // dialogs answered by the user.
    setDialogsUnattended(false);
    // The loaders and menu hooks point at this window: take them out.
    TextState &t = app().texts;
    for (LanguageLoader id : {LanguageLoader::LoadMainMenuTexts, LanguageLoader::LoadTreeMenuTexts,
                              LanguageLoader::LoadMainToolbarTexts, LanguageLoader::LoadDataSheetTreeTexts,
                              LanguageLoader::LoadControllerTexts})
        setLanguageLoader(id, {});
    t.LanguageMenuTick = {};
    setRecentMenusChanged({});
    if (ownComm_ && commControl() == ownComm_)
        setCommControl(nullptr);
    if (app().shell.MainForm == this)
        app().shell.MainForm = nullptr;
}

QAction *frmMain::addAction(QMenu *m, const char *name, const QString &text, void (frmMain::*slot)())
{
    auto *a = new QAction(text, m);
    a->setObjectName(QLatin1String(name));
    m->addAction(a);
    if (slot)
        connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
    return a;
}

void frmMain::buildMenus()
{
    QMenuBar *bar = menuBar();
    auto menuNamed = [this, bar](const char *name, const QString &title, QMenu *parentMenu = nullptr) {
        auto *m = new QMenu(title, parentMenu ? static_cast<QWidget *>(parentMenu) : static_cast<QWidget *>(this));
        m->setObjectName(QLatin1String(name));
        if (parentMenu)
            parentMenu->addMenu(m);
        else
            bar->addMenu(m);
        return m;
    };

    QMenu *file = menuNamed("mnuFile", QStringLiteral("&File"));
    addAction(file, "mnuFileNew", QStringLiteral("&New"), &frmMain::mnuFileNew_Click)->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    addAction(file, "mnuFileOpen", QStringLiteral("&Open..."), &frmMain::mnuFileOpen_Click)->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    file->addSeparator();
    addAction(file, "mnuFileSaveDataSheet", QStringLiteral("&Save Data Sheet"), &frmMain::mnuFileSaveDataSheet_Click);
    addAction(file, "mnuFileSaveCtrlFile", QStringLiteral("Save C&ontroller"), &frmMain::mnuFileSaveCtrlFile_Click);
    addAction(file, "mnuFileSaveAll", QStringLiteral("Save A&ll"), &frmMain::mnuFileSaveAll_Click);
    file->addSeparator();
    addAction(file, "mnuFilePageSetup", QStringLiteral("Page Set&up..."), &frmMain::mnuFilePageSetup_Click);
    file->addSeparator();
    QMenu *recentCtrl = menuNamed("mnuRecentCtrlRoot", QStringLiteral("&Recent Control File"), file);
    QMenu *recentSheet = menuNamed("mnuRecentSheetRoot", QStringLiteral("Recen&t Data Sheet File"), file);
    for (int i = 0; i < RecentEntryCount; ++i) {
        QAction *c = addAction(recentCtrl, "", QString(), nullptr);
        c->setObjectName(QStringLiteral("mnuFileRecentCtrl_%1").arg(i));
        connect(c, &QAction::triggered, this, [this, i] { mnuFileRecentCtrl_Click(i); });
        QAction *s = addAction(recentSheet, "", QString(), nullptr);
        s->setObjectName(QStringLiteral("mnuFileRecentSheet_%1").arg(i));
        connect(s, &QAction::triggered, this, [this, i] { mnuFileRecentSheet_Click(i); });
    }
    file->addSeparator();
    // Exit and Disconnect act at once, even while the instrument is being
    // talked to (they abandon the exchange).
    addAction(file, "mnuFileExit", QStringLiteral("E&xit"), &frmMain::mnuFileExit_Click);

    QMenu *view = menuNamed("mnuView", QStringLiteral("&View"));
    // Qt flips a checkable entry's tick before the command runs; the commands
    // invert the tick themselves (the toolbar calls them too), so the menu
    // first puts the tick back.
    const auto viewEntry = [this, view](const char *name, const QString &text, void (frmMain::*cmd)(), bool ticked) {
        QAction *a = addAction(view, name, text, nullptr);
        a->setCheckable(true);
        a->setChecked(ticked);
        connect(a, &QAction::triggered, this, [this, a, cmd] {
            a->setChecked(!a->isChecked());
            (this->*cmd)();
        });
    };
    viewEntry("mnuViewToolbar", QStringLiteral("&Toolbar"), &frmMain::mnuViewToolbar_Click, true);
    viewEntry("mnuViewStatusBar", QStringLiteral("Status &Bar"), &frmMain::mnuViewStatusBar_Click, true);
    view->addSeparator();
    viewEntry("mnuViewController", QStringLiteral("Show &Controller"), &frmMain::mnuViewController_Click, false);
    viewEntry("mnuViewDataBrowser", QStringLiteral("Show &Data Browser"), &frmMain::mnuViewDataBrowser_Click, false);

    QMenu *tools = menuNamed("mnuTools", QStringLiteral("&Tools"));
    addAction(tools, "mnuToolsConnect", QStringLiteral("&Connect to Oscilloscope"), &frmMain::mnuToolsConnect_Click);
    addAction(tools, "mnuToolsDisconnect", QStringLiteral("&Disconnect"), &frmMain::mnuToolsDisconnect_Click);
    tools->addSeparator();
    addAction(tools, "mnuToolsOptions", QStringLiteral("&Options..."), &frmMain::mnuToolsOptions_Click);

    windowMenu_ = menuNamed("mnuWindow", QStringLiteral("&Window"));
    addAction(windowMenu_, "mnuWindowCascade", QStringLiteral("&Cascade"), &frmMain::mnuWindowCascade_Click);
    addAction(windowMenu_, "mnuWindowTileHorizontal", QStringLiteral("Tile &Horizontal"), &frmMain::mnuWindowTileHorizontal_Click);
    addAction(windowMenu_, "mnuWindowTileVertical", QStringLiteral("Tile &Vertical"), &frmMain::mnuWindowTileVertical_Click);
    addAction(windowMenu_, "mnuWindowArrangeIcons", QStringLiteral("&Arrange Icons"), &frmMain::mnuWindowArrangeIcons_Click);
    connect(windowMenu_, &QMenu::aboutToShow, this, [this] { rebuildWindowMenu(); });

    QMenu *help = menuNamed("mnuHelp", QStringLiteral("&Help"));
    addAction(help, "mnuHelpContents", QStringLiteral("Contents..."), &frmMain::mnuHelpContents_Click);
    help->addSeparator();
    addAction(help, "mnuHelpAbout", QStringLiteral("&About"), &frmMain::mnuHelpAbout_Click);
    help->addSeparator();
    QMenu *language = menuNamed("mnuHelpLanguage", QStringLiteral("Language"), help);
    QAction *zh = addAction(language, "mnuLanguageChinese", QStringLiteral("中文"), nullptr);
    QAction *en = addAction(language, "mnuLanguageEnglish", QStringLiteral("English"), nullptr);
    zh->setCheckable(true);
    en->setCheckable(true);
    en->setChecked(true);
    connect(zh, &QAction::triggered, this, [this] { mnuLanguage_Click(LanguageChinese); });
    connect(en, &QAction::triggered, this, [this] { mnuLanguage_Click(LanguageEnglish); });
}

void frmMain::buildToolBar()
{
    tbToolBar_ = new MainToolBar(QStringLiteral("Toolbar"), this);
    tbToolBar_->setObjectName(QStringLiteral("tbToolBar"));
    tbToolBar_->setMovable(false);
    addToolBar(Qt::TopToolBarArea, tbToolBar_);
    struct Button {
        const char *key;
        const char *tip;
        const char *picture;
    };
    // Positions 1 to 18; a null key is a separator. The pictures are built in
    // (no icon theme is looked up at start-up).
    static const Button buttons[] = {
        {"New", "New", "tb-new"},
        {"Open", "Open", "tb-open"},
        {"Save", "Save", "tb-save"},
        {nullptr, nullptr, nullptr},
        {"Connect", "Connect to Oscilloscope", "tb-connect"},
        {"Disconnect", "Disconnect", "tb-disconnect"},
        {nullptr, nullptr, nullptr},
        {"Controller", "DSO Controller", "tb-controller"},
        {"DataBrowser", "Data Browser", "tb-databrowser"},
        {nullptr, nullptr, nullptr},
        {"AddNewWaveform", "Add new Waveform", "tb-wave"},
        {"AddNewMeasure", "Add new Measure", "tb-measure"},
        {"AddNewData", "Add new Data", "tb-data"},
        {nullptr, nullptr, nullptr},
        {"AddNewRecord", "Add New Record", "tb-record"},
        {"AddNewMemoryWaveform", "Add New Memory Waveform", "tb-memorywave"},
        {nullptr, nullptr, nullptr},
        {"Options", "Options", "tb-options"},
    };
    for (const Button &b : buttons) {
        if (!b.key) {
            tbToolBar_->addSeparator();
            continue;
        }
        const QString key = QLatin1String(b.key);
        QAction *a = tbToolBar_->addAction(pictureIcon(b.picture), QString());
        a->setObjectName(QStringLiteral("tbButton_") + key);
        a->setData(key);
        a->setToolTip(QLatin1String(b.tip));
        connect(a, &QAction::triggered, this, [this, key] { tbToolBar_ButtonClick(key); });
    }
    // Moving the mouse over the toolbar gives the main window the focus.
    tbToolBar_->installEventFilter(this);
    setAddItemButtonsEnabled(false);
}

void frmMain::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("sbrStatus"));
    status_ = new QLabel(bar);
    status_->setObjectName(QStringLiteral("sbrStatus_Status"));
    setStatusText(QStringLiteral("Status"));
    date_ = new QLabel(bar);
    date_->setObjectName(QStringLiteral("sbrStatus_Date"));
    time_ = new QLabel(bar);
    time_->setObjectName(QStringLiteral("sbrStatus_Time"));
    // The lamps sit at the right end of the status bar, where the layout
    // always keeps them in view, whatever the window's width.
    picLED_OFF_ = new QLabel(bar);
    picLED_OFF_->setObjectName(QStringLiteral("picLED_OFF"));
    picLED_OFF_->setPixmap(lampPixmap(QColor(170, 0, 0)));
    picLED_OFF_->setFixedSize(16, 16);
    picLED_OFF_->setToolTip(QStringLiteral("Connection Status-[Disconnected]"));
    picLED_ON_ = new QLabel(bar);
    picLED_ON_->setObjectName(QStringLiteral("picLED_ON"));
    picLED_ON_->setPixmap(lampPixmap(QColor(0, 210, 0)));
    picLED_ON_->setFixedSize(16, 16);
    picLED_ON_->setToolTip(QStringLiteral("Connection Status-[Connected]"));
    bar->addWidget(status_, 1);
    bar->addPermanentWidget(date_);
    bar->addPermanentWidget(time_);
    bar->addPermanentWidget(picLED_OFF_);
    bar->addPermanentWidget(picLED_ON_);
    picLED_ON_->hide();
    const auto tick = [this] {
        const QDateTime now = QDateTime::currentDateTime();
        date_->setText(QLocale::system().toString(now.date(), QLocale::ShortFormat));
        time_->setText(QLocale::system().toString(now.time(), QLocale::ShortFormat));
    };
    tick();
    clockPanelTimer_ = appClock().makeTimer();
    clockPanelTimer_->onTimeout = tick;
    clockPanelTimer_->start(1000);
}

void frmMain::buildPanes()
{
    if (dataSheetDock_)
        return; // made once
    ShellHooks &h = hooks();
    frmDataSheetTree_ = h.MakeDataSheetPane ? h.MakeDataSheetPane(this) : nullptr;
    if (!frmDataSheetTree_) {
        frmDataSheetTree_ = new QWidget(this); // empty until the data sheet pane exists
        frmDataSheetTree_->setObjectName(QStringLiteral("frmDataSheetTree"));
    }
    frmCtrlList_ = h.MakeControllerPane ? h.MakeControllerPane(this) : nullptr;
    if (!frmCtrlList_) {
        frmCtrlList_ = new QWidget(this); // stands in for the controller pane
        frmCtrlList_->setObjectName(QStringLiteral("frmCtrlList"));
    }
    auto dock = [this](const QString &key, QWidget *w) {
        auto *d = new PaneDock(w->windowTitle(), this);
        d->setObjectName(key);
        d->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
        d->setWidget(w);
        // The pane's title is the dock's title.
        connect(w, &QWidget::windowTitleChanged, d, &QDockWidget::setWindowTitle);
        d->hide();
        return d;
    };
    dataSheetDock_ = dock(PaneDataSheet, frmDataSheetTree_);
    controllerDock_ = dock(PaneController, frmCtrlList_);
    // Every row of the panes' trees whole, scrolled across where it is wide;
    // the panes keep their widths through a window made small.
    for (QWidget *w : {frmDataSheetTree_, frmCtrlList_})
        for (QTreeView *tree : w->findChildren<QTreeView *>())
            ShowWholeRows(tree);
    paneWidths_ = new PaneWidths(this, {dataSheetDock_, controllerDock_});
}

void frmMain::bindControllerHooks()
{
    // The controller reaches the link and the recent list through these; a
    // hook already set (by a test) is kept.
    CtrlHooks &c = app().ctrl.hooks;
    if (!c.linkConnected)
        c.linkConnected = [] { return app().link.LinkConnected != 0; };
    if (!c.laPresent)
        c.laPresent = [] { return app().link.LaPresent != 0; };
    if (!c.connectInstrument)
        c.connectInstrument = [] { ConnectInstrument(); };
    if (!c.disconnectInstrument)
        c.disconnectInstrument = [] { DisconnectInstrument(); };
    if (!c.addRecentCtrlFile)
        c.addRecentCtrlFile = [](const QString &path) { AddRecentCtrlFile(path); };
    // Upload and Download run in the transfer dialog.
    if (!c.showTransfer)
        c.showTransfer = [](const QString &caption) { ShowTransferDialog(caption); };
    if (!app().xfer.SettingsTransfer)
        InstallSettingsTransfer();
    // A waveform request in X-Y turns both channels on in the tree too.
    if (!app().xfer.SetCtrlTreeNodeText)
        app().xfer.SetCtrlTreeNodeText = [](int group, int item, const QString &text) {
            SetCtrlNodeText(group, item, text);
        };
    // A double-clicked node goes to the setting editors' dispatcher, which
    // also opens the virtual panel (or keyboard).
    if (!c.editSetting)
        InstallSettingEditors();
}

void frmMain::buildTimers()
{
    Clock &c = appClock();
    CommTimer = c.makeTimer();
    CommTimer->setSingleShot(true);
    CommTimer->onTimeout = [this] { CommTimer_Timer(); };
    TimerInit = c.makeTimer();
    TimerInit->setSingleShot(true);
    TimerInit->onTimeout = [this] { TimerInit_Timer(); };
    // The serial waits' 100 ms tick and the link's 200 ms busy tick are made
    // but never started: the waits count their ticks on the clock itself
    // (ComRxTicks) and sleep until bytes come or their time is up, and the
    // busy tick has nothing to do. An idle program wakes for nothing but the
    // status bar's clock and its links' notifiers.
    TimeOutTimer = c.makeTimer();
    noticeTimer_ = c.makeTimer();
    noticeTimer_->setSingleShot(true);
    noticeTimer_->onTimeout = [this] {
        if (noticeShown())
            endNotice();
    };
    CommBusyTimer = c.makeTimer();
}

void frmMain::installLanguageLoaders()
{
    setLanguageLoader(LanguageLoader::LoadMainMenuTexts, [this](int lang) {
        applyCaptions(this, mainMenuCaptions(), lang);
        showStatusText(lang);
        showNoticeIn(lang);
    });
    setLanguageLoader(LanguageLoader::LoadTreeMenuTexts, [this](int lang) {
        if (!dataSheetDock_) {
            buildPanes();
            // The controller pane installs a caption loader of its own; the
            // shell's tables stay the ones in force.
            setLanguageLoader(LanguageLoader::LoadControllerTexts,
                              [this](int l) { applyCaptions(frmCtrlList_, controllerCaptions(), l); });
        }
        applyCaptions(frmDataSheetTree_, dataSheetTreeMenuCaptions(), lang);
        applyCaptions(frmCtrlList_, ctrlListMenuCaptions(), lang);
    });
    setLanguageLoader(LanguageLoader::LoadMainToolbarTexts, [this](int lang) { applyCaptions(this, mainToolbarCaptions(), lang); });
    setLanguageLoader(LanguageLoader::LoadDataSheetTreeTexts, [this](int lang) {
        applyCaptions(frmDataSheetTree_, dataSheetTreeCaptions(), lang);
        RetranslateUntitledSheet();
    });
    setLanguageLoader(LanguageLoader::LoadControllerTexts,
                      [this](int lang) { applyCaptions(frmCtrlList_, controllerCaptions(), lang); });
    setLanguageMenuTick([this](bool chinese) {
        action(QStringLiteral("mnuLanguageChinese"))->setChecked(chinese);
        action(QStringLiteral("mnuLanguageEnglish"))->setChecked(!chinese);
    });
}

void frmMain::MDIForm_Load()
{
    ShellState &s = app().shell;
    // No transfer runs; the recent menus.
    app().transfer.TransferBusy = false;
    setRecentMenusChanged([this] { refreshRecentMenus(); });
    UpdateRecentSheetMenu();
    UpdateRecentCtrlMenu();
    // Link start values, lamps, timers (colours and banners are constants).
    CommTimer->stop();
    call(s.hooks.ResetLinkStartValues);
    app().Sheet.Modified = false;
    s.MainForm = this;
    s.PicConnected = picLED_ON_;
    s.PicDisconnected = picLED_OFF_;
    // The signs of an exchange with the instrument in the status bar.
    setBusyNotice([this](BusyNotice n, bool on) { showBusyNotice(n, on); });
    // The serial-port control: the program's own unless one is installed.
    if (!commControl()) {
        ownComm_ = new SerialCommPort(this);
        setCommControl(ownComm_);
    }
    connect(commControl(), &CommPort::OnComm, this, [this](int event) { MSComm1_OnComm(event); });
    connect(&linkIndicator(), &LinkIndicator::lampsChanged, this, [this] { updateConnectionLamps(); });
    // Options and the window's rectangle.
    TwipsRect rect = pixelsToTwips(QRect(pos(), size()), twipsPerPixel());
    LoadSoftwareSetting(&rect);
    if (HasStoredWindowRect()) {
        applyWindowRect(rect);
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // Never stored: a usable size for the screen rather than the small
        // default rectangle.
        const QRect r = firstStartWindowRect(screen->availableGeometry());
        move(r.topLeft());
        resize(r.size());
    } else {
        applyWindowRect(rect);
    }
    // VISA resource manager; one-time flags of the panes; the language.
    call(s.hooks.OpenVisaRM);
    app().ctrl.CtrlInitialised = false;
    s.DataBrowserLoaded = false;
    // The panes load when the language is first applied to them (after the
    // word tables of the language are filled), so that the controller's
    // first load sets its defaults in that language.
    bindControllerHooks();
    bindItemWindows();
    installLanguageLoaders();
    ApplyLanguage(languageIndex());
    buildPanes(); // whatever language was applied
    // Connect only when the option asks for it.
    if (s.StartupCheckHardware)
        beginExchange(ExchangeCommand::Connect, [&s] { call(s.hooks.ConnectInstrument); });
    updateConnectionLamps();
    // The deferred start-up step.
    TimerInit->start(1);
    // The flags of every item slot; tool windows not loaded.
    DataSheet &sheet = app().Sheet;
    for (int i = 0; i < DataSheet::WaveSlots; ++i) {
        WaveDoc &w = sheet.WaveDocs[size_t(i)];
        w.Refreshing = false;
        w.ShowCH1 = w.ShowCH2 = w.ShowMath = w.ShowLA = false;
        w.DrawCH1 = w.DrawCH2 = w.DrawMath = w.DrawLA = false;
    }
    for (int i = 0; i < DataSheet::DataSlots; ++i) {
        sheet.DataDocs[size_t(i)].Refreshing = false;
        sheet.DataDocs[size_t(i)].Channel.clear();
    }
    for (int i = 0; i < DataSheet::MeasSlots; ++i)
        sheet.MeasDocs[size_t(i)].Refreshing = false;
    s.KeyboardLoaded = false;
    s.PanelLoaded = false;
    // Both panes docked the same way, hidden until the start-up step.
    addDockWidget(Qt::LeftDockWidgetArea, dataSheetDock_);
    addDockWidget(Qt::LeftDockWidgetArea, controllerDock_);
    dataSheetDock_->hide();
    controllerDock_->hide();
}

bool frmMain::startStepWaitsForTheScreen()
{
    // Under a window system the window reaches the screen some milliseconds
    // after show(): opening the files the options name before that only
    // keeps it from the screen. The step runs once the window is on screen (just
    // after its first painting), or after a while when it never gets there
    // (minimised, on another desktop).
    QWindow *window = windowHandle();
    if (!startStepWaitsForScreen_ || waitedForScreen_ || !isVisible() || !window || window->isExposed())
        return false;
    waitedForScreen_ = true;
    window->installEventFilter(this);
    TimerInit->start(StartStepScreenWaitMs);
    return true;
}

void frmMain::TimerInit_Timer()
{
    if (startStepWaitsForTheScreen())
        return;
    if (QWindow *window = windowHandle())
        window->removeEventFilter(this);
    TimerInit->stop();
    showPanes();
    ShellState &s = app().shell;
    if (s.StartupLoadCtrl && !s.RecentCtrl.Captions[0].isEmpty() && s.hooks.OpenCtrl)
        s.hooks.OpenCtrl(s.RecentCtrl.Captions[0]);
    if (s.StartupLoadSheet && !s.RecentSheet.Captions[0].isEmpty() && s.hooks.OpenDataSheet)
        s.hooks.OpenDataSheet(s.RecentSheet.Captions[0]);
    MDIForm_Resize();
}

void frmMain::showPanes()
{
    if (panesShown_)
        return;
    panesShown_ = true;
    ShowPane(PaneDataSheet);
    ShowPane(PaneController);
    action(QStringLiteral("mnuViewController"))->setChecked(true);
    action(QStringLiteral("mnuViewDataBrowser"))->setChecked(true);
    restorePaneLayout();
}

bool frmMain::panesInPlace() const
{
    for (QDockWidget *d : {dataSheetDock_, controllerDock_})
        if (d->isFloating() || dockWidgetArea(d) == Qt::NoDockWidgetArea)
            return false;
    return toolBarArea(tbToolBar_) == Qt::TopToolBarArea;
}

void frmMain::restorePaneLayout()
{
    const QString stored = GetSetting(QLatin1String(StoreKeys::WindowSettings), QLatin1String(StoreKeys::MainLayout));
    const QByteArray state = QByteArray::fromBase64(stored.toLatin1());
    const bool restored = !state.isEmpty() && PaneLayoutWalk(state).whole() && restoreState(state, PaneLayoutVersion);
    // Both panes are shown at every start, wherever the user put them; the
    // toolbar follows its menu entry.
    const auto showPanes = [this] {
        dataSheetDock_->show();
        controllerDock_->show();
        tbToolBar_->setVisible(action(QStringLiteral("mnuViewToolbar"))->isChecked());
    };
    if (restored && panesInPlace()) {
        showPanes();
        return;
    }
    if (restored) {
        // A layout the window can take but that leaves a pane out of the dock
        // areas (or floating), or the toolbar out of its place, as a store
        // cut short does: it counts as none. Everything goes back where the
        // start put it.
        addToolBar(Qt::TopToolBarArea, tbToolBar_);
        for (QDockWidget *d : {dataSheetDock_, controllerDock_}) {
            d->setFloating(false);
            addDockWidget(Qt::LeftDockWidgetArea, d);
        }
        showPanes();
    }
    // The first split: the panes as wide as their trees' rows, between a
    // fifth and a third of the window; the Data Browser's few rows above,
    // most of the height for the settings tree.
    const int h = qMax(200, height());
    resizeDocks({dataSheetDock_, controllerDock_}, {h * 3 / 10, h * 7 / 10}, Qt::Vertical);
    int rows = 0;
    for (QDockWidget *d : {dataSheetDock_, controllerDock_})
        for (const QTreeView *tree : d->findChildren<QTreeView *>())
            rows = qMax(rows, WholeRowsWidth(tree) + d->width() - tree->width());
    const int wide = std::clamp(rows, width() / 5, qMax(width() / 5, width() / 3));
    resizeDocks({dataSheetDock_}, {qMax(dataSheetDock_->minimumSizeHint().width(), wide)}, Qt::Horizontal);
}

void frmMain::applyWindowRect(const TwipsRect &tw)
{
    QRect r = twipsToPixels(tw, twipsPerPixel());
    QList<QRect> screens;
    if (const QScreen *p = QGuiApplication::primaryScreen())
        screens << p->availableGeometry();
    for (const QScreen *sc : QGuiApplication::screens())
        if (sc != QGuiApplication::primaryScreen())
            screens << sc->availableGeometry();
    r = placeOnScreens(r, screens);
    move(r.topLeft());
    resize(r.size());
}

// ---- close ----

// The program's end has one owner, requestEnd(): every road to it (File >
// Exit, the window manager's close, the session's end, a decided close that
// waited for an exchange to unwind) goes there, and one that comes while the
// end asks or unwinds joins it, leaving the decision to the user's answer.
//
// Nothing is asked from inside a close event. The toolkit lets the window
// manager's close past an open modal dialog while a close the program started
// (QWidget::close()) is being delivered, and takes a close that arrives while
// the window is already closing as accepted, without asking the window: it
// destroys the window-system window at once. A question asked inside the
// close event would leave a window that is not there once it was cancelled.
// So the close event only hands the request on, in a turn of its own, and is
// accepted only once the end has been carried out.
void frmMain::closeEvent(QCloseEvent *e)
{
    if (ending_ == Ending::Done) {
        e->accept();
        return;
    }
    e->ignore();
    if (ending_ != Ending::No || endRequestQueued_)
        return; // joins the end under way, or the request already handed on
    endRequestQueued_ = true;
    QMetaObject::invokeMethod(
        this, [self = QPointer<frmMain>(this)] {
            if (!self)
                return;
            self->endRequestQueued_ = false;
            self->requestEnd();
        },
        Qt::QueuedConnection);
}

void frmMain::requestEnd()
{
    if (ending_ != Ending::No)
        return; // its questions are open, it waits for an exchange, or it unloads
    const bool decided = closeDecided_;
    // The questions come first, whatever runs: an exchange running now (or a
    // transfer still being set up, which starts only once they are answered)
    // is held beneath them as beneath any dialog, with the window in view,
    // and Cancel leaves it running as though nothing had been asked. Answers
    // given before spare their questions while the documents hold what they
    // held then: those of this close, decided during an exchange (what the
    // exchange's unwinding changed is asked about now), and at the session's
    // end those of its data request. A decided close asks nothing more once
    // nobody is there to answer (the session's end, or a signal, decided it)
    // or once a logout was told to go on while it waited.
    const bool asksNothing = decided && (sessionEnding_ || logoutToldToGoOn_);
    bool goOn = true;
    if (!asksNothing) {
        const bool sheetSpared = (decided && decision_.sparesSheet()) || (sessionEnding_ && session_.sparesSheet());
        const bool ctrlSpared = (decided && decision_.sparesCtrl()) || (sessionEnding_ && session_.sparesCtrl());
        ending_ = Ending::Asking;
        sessionEndJoined_ = false;
        goOn = QueryUnload(!sheetSpared, !ctrlSpared);
        ending_ = Ending::No;
        // The session's end (or a signal) that came while they were open
        // joined this close: decided, it is the session's end.
        if (std::exchange(sessionEndJoined_, false) && goOn)
            sessionEnding_ = true;
    }
    if (!goOn) {
        closeDecided_ = false;
        decision_.forget();
        sessionEnding_ = false;
        logoutToldToGoOn_ = false;
        session_.forget();
        // Cancelled once the exchange it abandoned had unwound: what the
        // decision took from view comes back.
        bringBackWhatWasHidden();
        return;
    }
    closeDecided_ = true;
    decision_.answered(app().Sheet.Modified, ctrlFileModified());
    // The session's end decided: nobody waits for a box any more (the
    // session manager ends the session a few seconds on, whatever the
    // program shows); what the end cuts short goes to the log.
    if (sessionEnding_)
        setDialogsUnattended(true);
    // Out of view at once, with every window of the program's own.
    takeEverythingFromView();
    if (exchangeRunning()) {
        // Decided while the instrument is being talked to: the exchange's
        // home abandons the exchange, drops what was queued for the
        // instrument and comes back here once it has unwound (once, however
        // often it was asked meanwhile). What the abandon cut short says so
        // then, alone on screen. The end then asks only about what changed
        // since, and ends the program out of view as in it.
        ending_ = Ending::AwaitingUnwind;
        beginExchange(ExchangeCommand::CloseProgram, [self = QPointer<frmMain>(this)] {
            if (!self || self->ending_ != Ending::AwaitingUnwind)
                return;
            self->ending_ = Ending::No;
            self->requestEnd();
        });
        return;
    }
    // The unload may still talk to the instrument (the keys' unlock), and
    // nothing may be started meanwhile.
    ending_ = Ending::Unloading;
    Unload();
    ending_ = Ending::Done;
    // The program ends once every handler and loop on the stack has
    // returned; the window is freed only after the program's loop (its
    // owner's), never under a caller.
    endProgram();
}

void frmMain::takeEverythingFromView()
{
    // (A floating pane taken from view is stored as hidden; every start
    // shows both panes, docked, all the same.)
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == this || !w->isVisible() || w->isModal())
            continue;
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop)
            continue;
        hiddenAtDecision_ << w;
        w->hide();
    }
    hide();
}

void frmMain::bringBackWhatWasHidden()
{
    if (!isVisible())
        show();
    for (const QPointer<QWidget> &w : std::exchange(hiddenAtDecision_, {}))
        if (w)
            w->show();
}

bool frmMain::commitSessionData(const std::function<bool()> &mayAsk)
{
    session_.forget();
    if (ending_ == Ending::Unloading || ending_ == Ending::Done)
        return true;
    if (ending_ == Ending::Asking) {
        // The close's questions, or a dialog they opened (the file dialog of
        // a Yes), await the user: the logout is cancelled, and the session
        // manager says which program stopped it. The user's own answer
        // decides, never the logout going on past it. (A logout while some
        // other dialog or message box of the program is open asks the
        // questions above it as at any time: that box's answer decides
        // nothing about the documents.) The session manager takes a cancel
        // only from a program that asked to interact.
        if (mayAsk)
            (void)mayAsk();
        return false;
    }
    // A close decided waits for its exchange to unwind: its answers stand,
    // and the logout is told to go on. That is final: the end that follows
    // asks nothing more (not even about what the unwinding changed), so that
    // no question can come after the session manager was told it may go on.
    if (ending_ == Ending::AwaitingUnwind) {
        logoutToldToGoOn_ = true;
        return true;
    }
    // Where the program may not ask, the close at the session's end does.
    if (!(app().Sheet.Modified || ctrlFileModified()) || !mayAsk || !mayAsk())
        return true;
    ending_ = Ending::Asking;
    sessionEndJoined_ = false;
    const bool goOn = QueryUnload();
    ending_ = Ending::No;
    if (goOn)
        session_.answered(app().Sheet.Modified, ctrlFileModified());
    // The session's end came while the questions were open (a session
    // manager that would not wait for the answer): it joined them. Answered,
    // the program ends now, asking nothing again; cancelled, it runs on.
    if (std::exchange(sessionEndJoined_, false) && goOn)
        closeForSessionEndLater();
    return goOn;
}

void frmMain::closeForSessionEnd()
{
    if (ending_ == Ending::Unloading || ending_ == Ending::Done)
        return; // the unload runs: the session's end joins it
    if (ending_ == Ending::Asking) {
        // Questions are open (the close's or the logout's): the session's
        // end joins them, and their answer decides. No or Yes ends the
        // program; Cancel keeps it.
        sessionEndJoined_ = true;
        return;
    }
    // A dialog the user left open is closed first, as by its frame (Cancel);
    // the close follows once its loop has returned (and with it the handler
    // that opened it, or the exchange it held beneath it).
    bool closedADialog = false;
    for (int i = 0; i < 16; ++i) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == this || !modal->close())
            break;
        closedADialog = true;
    }
    if (ending_ == Ending::AwaitingUnwind) {
        // A decided close waits for its exchange to unwind: it is the
        // session's end now, and nobody waits for what it still shows.
        sessionEnding_ = true;
        setDialogsUnattended(true);
        return;
    }
    if (closedADialog) {
        closeForSessionEndLater();
        return;
    }
    sessionEnding_ = true;
    requestEnd();
    if (ending_ == Ending::No)
        sessionEnding_ = false; // cancelled
}

void frmMain::closeForSessionEndLater()
{
    QMetaObject::invokeMethod(
        this, [self = QPointer<frmMain>(this)] {
            if (self)
                self->closeForSessionEnd();
        },
        Qt::QueuedConnection);
}

bool frmMain::QueryUnload(bool askSheet, bool askCtrl)
{
    bool cancel = false;
    const auto prompt = [&cancel](const QString &text, const std::function<SaveOutcome()> &save) {
        // A continuous refresh below waits while the question is open, and
        // shows that it does.
        const RefreshPause pause;
        const MsgAnswer a = ui().message(MsgIcon::None, AppTitle, text, MsgButtons::YesNoCancel);
        if (a == MsgAnswer::Yes) {
            // An abandoned or failed save keeps the program running, as Cancel.
            if (callSave(save) != SaveOutcome::Saved)
                cancel = true;
        } else if (a == MsgAnswer::Cancel) {
            cancel = true;
        }
    };
    ShellHooks &h = hooks();
    const DataSheet &sheet = app().Sheet;
    if (askSheet && sheet.Modified)
        prompt(message(Msg::MsgSaveSheetPrompt) + sheet.Path, h.mnuSaveDataSheet_Click);
    if (askCtrl && ctrlFileModified())
        prompt(message(Msg::MsgSaveCtrlPrompt) + (h.CtrlFilePath ? h.CtrlFilePath() : QString()), h.mnuSaveCtrl_Click);
    return !cancel;
}

void frmMain::Unload()
{
    ShellHooks &h = hooks();
    {
        // Every setting the end stores, in one write of the settings file.
        SettingsWriteBatch once;
        if (isMinimized()) {
            SaveSoftwareSetting(nullptr);
        } else {
            const TwipsRect rect = pixelsToTwips(QRect(pos(), size()), twipsPerPixel());
            SaveSoftwareSetting(&rect);
        }
        // The panes' split and places, once the start-up step has laid them
        // out.
        if (!TimerInit->isActive())
            SaveSetting(QLatin1String(StoreKeys::WindowSettings), QLatin1String(StoreKeys::MainLayout),
                        QString::fromLatin1(saveState(PaneLayoutVersion).toBase64()));
        if (!once.commit())
            qWarning("The settings could not be stored");
    }
    if (h.LinkConnected && h.LinkConnected() && h.SendCommand)
        h.SendCommand(QStringLiteral(":KEY:LOCK DISABLE"));
    call(h.CloseVisaAll);
    for (auto *t : {CommTimer.get(), TimerInit.get(), TimeOutTimer.get(), CommBusyTimer.get(), clockPanelTimer_.get()})
        t->stop();
    mdi_->closeAllSubWindows();
}

// ---- File ----

void frmMain::mnuFileNew_Click()
{
    // A new document replaces what a running exchange may read or fill:
    // refused while one runs, and the status bar says so.
    beginExchange(ExchangeCommand::Document, [self = QPointer<frmMain>(this)] {
        if (self)
            self->newDocument();
    });
}

void frmMain::newDocument()
{
    if (refusedForTransfer())
        return;
    ShellState &s = app().shell;
    s.DialogOK = false;
    {
        frmNewDoc dlg(this);
        runModal(dlg);
    }
    if (!s.DialogOK)
        return;
    ShellHooks &h = s.hooks;
    switch (s.DocType) {
    case 1: call(h.mnuNewDataSheet_Click); break;
    case 2: call(h.mnuNewCtrl_Click); break;
    case 3: call(h.AddNewWaveform); break;
    case 4: call(h.AddNewMeasure); break;
    case 5: call(h.AddNewData); break;
    case 6: call(h.AddNewRecord); break;
    case 7: call(h.AddNewMemoryWave); break;
    default: break;
    }
}

void frmMain::mnuFileOpen_Click()
{
    beginExchange(ExchangeCommand::Document, [self = QPointer<frmMain>(this)] {
        if (self)
            self->openDocument();
    });
}

void frmMain::openDocument()
{
    if (refusedForTransfer())
        return;
    ShellState &s = app().shell;
    s.DialogOK = false;
    {
        frmOpenDoc dlg(this);
        runModal(dlg);
    }
    if (!s.DialogOK)
        return;
    if (s.DocType == 1)
        call(s.hooks.mnuOpenDataSheet_Click);
    else if (s.DocType == 2)
        call(s.hooks.mnuOpenCtrl_Click);
}

void frmMain::mnuFileSaveDataSheet_Click()
{
    callSave(hooks().mnuSaveDataSheet_Click);
}

void frmMain::mnuFileSaveCtrlFile_Click()
{
    callSave(hooks().mnuSaveCtrl_Click);
}

void frmMain::mnuFileSaveAll_Click()
{
    callSave(hooks().mnuSaveCtrl_Click);
    callSave(hooks().mnuSaveDataSheet_Click);
}

void frmMain::mnuFilePageSetup_Click()
{
    // The page of the printer prints go to: what is chosen here is the page
    // of every later print and preview there. A cancel is no error.
    const RefreshPause pause;
    PageSetupForPrints();
}

void frmMain::mnuFileRecentCtrl_Click(int index)
{
    if (index < 0 || index >= RecentEntryCount)
        return;
    const QString path = app().shell.RecentCtrl.Captions[size_t(index)];
    beginExchange(ExchangeCommand::Document, [path] {
        if (!refusedForTransfer() && !path.isEmpty() && hooks().OpenCtrl)
            hooks().OpenCtrl(path);
    });
}

void frmMain::mnuFileRecentSheet_Click(int index)
{
    if (index < 0 || index >= RecentEntryCount)
        return;
    const QString path = app().shell.RecentSheet.Captions[size_t(index)];
    beginExchange(ExchangeCommand::Document, [path] {
        if (!refusedForTransfer() && !path.isEmpty() && hooks().OpenDataSheet)
            hooks().OpenDataSheet(path);
    });
}

void frmMain::mnuFileExit_Click()
{
    requestEnd();
}

void frmMain::refreshRecentMenus()
{
    const ShellState &s = app().shell;
    const auto apply = [this](const RecentMenuState &m, const QString &root, const QString &entry) {
        menu(root)->menuAction()->setEnabled(m.RootEnabled);
        for (int i = 0; i < RecentEntryCount; ++i) {
            QAction *a = action(entry + QString::number(i));
            // The path exactly as stored: no access key, no number.
            QString text = m.Captions[size_t(i)];
            a->setText(text.replace(QLatin1Char('&'), QStringLiteral("&&")));
            a->setVisible(m.Visible[size_t(i)]);
        }
    };
    apply(s.RecentCtrl, QStringLiteral("mnuRecentCtrlRoot"), QStringLiteral("mnuFileRecentCtrl_"));
    apply(s.RecentSheet, QStringLiteral("mnuRecentSheetRoot"), QStringLiteral("mnuFileRecentSheet_"));
}

// ---- View ----

void frmMain::mnuViewToolbar_Click()
{
    QAction *a = action(QStringLiteral("mnuViewToolbar"));
    a->setChecked(!a->isChecked());
    tbToolBar_->setVisible(a->isChecked());
}

void frmMain::mnuViewStatusBar_Click()
{
    QAction *a = action(QStringLiteral("mnuViewStatusBar"));
    a->setChecked(!a->isChecked());
    statusBar()->setVisible(a->isChecked());
}

void frmMain::mnuViewController_Click()
{
    QAction *a = action(QStringLiteral("mnuViewController"));
    a->setChecked(!a->isChecked());
    a->isChecked() ? ShowPane(PaneController) : HidePane(PaneController);
}

void frmMain::mnuViewDataBrowser_Click()
{
    QAction *a = action(QStringLiteral("mnuViewDataBrowser"));
    a->setChecked(!a->isChecked());
    a->isChecked() ? ShowPane(PaneDataSheet) : HidePane(PaneDataSheet);
}

void frmMain::ShowPane(const QString &key)
{
    if (QDockWidget *d = pane(key))
        d->show();
}

void frmMain::HidePane(const QString &key)
{
    if (QDockWidget *d = pane(key))
        d->hide();
}

// ---- Tools ----

void frmMain::mnuToolsConnect_Click()
{
    beginExchange(ExchangeCommand::Connect, [] {
        if (!refusedForTransfer())
            call(hooks().ConnectInstrument);
    });
    updateConnectionLamps();
}

void frmMain::mnuToolsDisconnect_Click()
{
    // During an exchange the lamp tells at once that the link goes, before
    // any message of what that cut short; the exchange's home abandons the
    // exchange, drops what was queued for the instrument and closes the link
    // once it has unwound (once, however often Disconnect was pressed
    // meanwhile).
    if (exchangeRunning())
        setLinkLamps(false);
    beginExchange(ExchangeCommand::Disconnect, [self = QPointer<frmMain>(this)] {
        if (!self || refusedForTransfer())
            return;
        call(hooks().DisconnectInstrument);
        call(hooks().CloseVisaDevice);
        self->updateConnectionLamps();
    });
}

void frmMain::mnuToolsOptions_Click()
{
    // The options change the link and what the loads read: their dialog does
    // not open while the instrument is being talked to (its OK would be
    // refused, and the exchange below could not go on while it is open).
    beginExchange(ExchangeCommand::Options, [this] {
        app().shell.DialogOK = false;
        {
            frmOptions dlg(this);
            runModal(dlg);
        }
        updateConnectionLamps();
    });
}

void frmMain::updateConnectionLamps()
{
    picLED_ON_->setVisible(app().link.LampOnVisible);
    picLED_OFF_->setVisible(app().link.LampOffVisible);
}

void frmMain::setAddItemButtonsEnabled(bool enabled)
{
    for (const char *key : {"AddNewWaveform", "AddNewMeasure", "AddNewData"})
        action(QStringLiteral("tbButton_") + QLatin1String(key))->setEnabled(enabled);
}

// ---- Window ----

void frmMain::rebuildWindowMenu()
{
    for (QAction *a : windowListActions_) {
        windowMenu_->removeAction(a);
        a->deleteLater();
    }
    windowListActions_.clear();
    QAction *first = windowMenu_->actions().value(0);
    const auto windows = mdi_->subWindowList();
    for (QMdiSubWindow *w : windows) {
        auto *a = new QAction(w->windowTitle(), windowMenu_);
        a->setCheckable(true);
        a->setChecked(w == mdi_->activeSubWindow());
        connect(a, &QAction::triggered, mdi_, [this, w] { mdi_->setActiveSubWindow(w); });
        windowMenu_->insertAction(first, a);
        windowListActions_ << a;
    }
    if (!windows.isEmpty())
        windowListActions_ << windowMenu_->insertSeparator(first);
}

void frmMain::mnuWindowCascade_Click()
{
    arrangement_->arrange(ItemArrangement::Kind::Cascade);
}

void frmMain::mnuWindowTileHorizontal_Click()
{
    arrangement_->arrange(ItemArrangement::Kind::TileHorizontal);
}

void frmMain::mnuWindowTileVertical_Click()
{
    arrangement_->arrange(ItemArrangement::Kind::TileVertical);
}

void frmMain::mnuWindowArrangeIcons_Click()
{
    arrangement_->arrangeIcons();
}

// ---- Help ----

void frmMain::mnuHelpContents_Click()
{
    openHelp();
}

void frmMain::openHelp()
{
    const QString path = app().texts.HelpFile.isEmpty() ? helpFileFor(languageIndex()) : app().texts.HelpFile;
    const bool chinese = languageIndex() == LanguageChinese;
    if (!QFile::exists(path)) {
        // A plain box with the description and OK.
        ui().message(MsgIcon::None, AppTitle,
                     (chinese ? QStringLiteral("找不到帮助文件：") : QStringLiteral("The help file is missing: ")) + path,
                     MsgButtons::Ok);
        return;
    }
    const bool opened = helpOpener() ? helpOpener()(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (!opened)
        ui().message(MsgIcon::None, AppTitle,
                     (chinese ? QStringLiteral("无法打开帮助文件：") : QStringLiteral("The help file cannot be opened: ")) + path,
                     MsgButtons::Ok);
}

void frmMain::mnuHelpAbout_Click()
{
    frmAbout dlg(this);
    runModal(dlg);
}

void frmMain::mnuLanguage_Click(int lang)
{
    // The words the loads compare and show change with the language: not
    // while the instrument is being talked to (the menu keeps its tick).
    const bool chinese = languageIndex() == LanguageChinese;
    action(QStringLiteral("mnuLanguageChinese"))->setChecked(chinese);
    action(QStringLiteral("mnuLanguageEnglish"))->setChecked(!chinese);
    beginExchange(ExchangeCommand::Language, [this, lang] {
        // The menu bar and the tool bar take the height of the new language's
        // texts, and the item area what they leave: windows arranged from the
        // Window menu, and left so, are arranged again in the area as it is now.
        arrangement_->keepThrough([lang] { SwitchLanguage(lang); });
    });
}

// ---- Toolbar ----

void frmMain::tbToolBar_ButtonClick(const QString &key)
{
    static const QHash<QString, void (frmMain::*)()> commands = {
        {QStringLiteral("New"), &frmMain::mnuFileNew_Click},
        {QStringLiteral("Open"), &frmMain::mnuFileOpen_Click},
        {QStringLiteral("Save"), &frmMain::mnuFileSaveAll_Click},
        {QStringLiteral("Connect"), &frmMain::mnuToolsConnect_Click},
        {QStringLiteral("Disconnect"), &frmMain::mnuToolsDisconnect_Click},
        {QStringLiteral("Options"), &frmMain::mnuToolsOptions_Click},
        {QStringLiteral("Controller"), &frmMain::mnuViewController_Click},
        {QStringLiteral("DataBrowser"), &frmMain::mnuViewDataBrowser_Click},
    };
    if (const auto it = commands.find(key); it != commands.end()) {
        (this->*it.value())();
        return;
    }
    ShellHooks &h = hooks();
    if (key == QLatin1String("AddNewWaveform"))
        call(h.AddNewWaveform);
    else if (key == QLatin1String("AddNewMeasure"))
        call(h.AddNewMeasure);
    else if (key == QLatin1String("AddNewData"))
        call(h.AddNewData);
    else if (key == QLatin1String("AddNewRecord"))
        call(h.AddNewRecord);
    else if (key == QLatin1String("AddNewMemoryWaveform"))
        call(h.AddNewMemoryWave);
}

// ---- Serial-port events and timers ----

void frmMain::MSComm1_OnComm(int event, const QByteArray &input)
{
    ShellState &s = app().shell;
    switch (event) {
    case 2:
        CommInput = input;
        if (s.hooks.ComReceive)
            s.hooks.ComReceive(CommInput);
        break;
    case 1: break;
    case 3: s.CommEventText = QStringLiteral("Change in CTS Detected"); break;
    case 4: s.CommEventText = QStringLiteral("Change in DSR Detected"); break;
    case 5: s.CommEventText = QStringLiteral("Change in CD Detected"); break;
    case 6: s.CommEventText = QStringLiteral("The Phone is Ringing"); break;
    case 7: s.CommEventText = QStringLiteral("End of File Detected"); break;
    case 1001: s.CommErrorText = QStringLiteral("Break Received"); break;
    case 1002: s.CommErrorText = QStringLiteral("CTS Timeout"); break;
    case 1003: s.CommErrorText = QStringLiteral("DSR Timeout"); break;
    case 1004: s.CommErrorText = QStringLiteral("Framing Error"); break;
    case 1006: s.CommErrorText = QStringLiteral("Overrun Error"); break;
    case 1007: s.CommErrorText = QStringLiteral("Carrier Detect Timeout"); break;
    case 1008: s.CommErrorText = QStringLiteral("Receive Buffer Overflow"); break;
    case 1009: s.CommErrorText = QStringLiteral("Parity Error"); break;
    case 1010: s.CommErrorText = QStringLiteral("Transmit Buffer Full"); break;
    case 1011: s.CommErrorText = QStringLiteral("Error retrieving DCB"); break;
    default: s.CommErrorText = QStringLiteral("Unknown error or event"); break;
    }
    const QString &shown = !s.CommEventText.isEmpty() ? s.CommEventText : s.CommErrorText;
    if (!shown.isEmpty()) {
        setStatusText(QStringLiteral("Status: ") + shown);
        CommTimer->start(2000);
    }
}

void frmMain::CommTimer_Timer()
{
    setStatusText(QStringLiteral("Status: "));
    CommTimer->stop();
}

namespace {

BusyText busyTextOf(BusyNotice n)
{
    switch (n) {
    case BusyNotice::Stopping: return BusyText::Stopping;
    case BusyNotice::Refused: return BusyText::Refused;
    case BusyNotice::RefreshPaused: return BusyText::RefreshPaused;
    case BusyNotice::LateReply: return BusyText::LateReply;
    case BusyNotice::Connecting: return BusyText::Connecting;
    }
    return BusyText::Refused;
}

} // namespace

void frmMain::showBusyNotice(BusyNotice n, bool on)
{
    static constexpr int RefusedShownMs = 3000;
    if (n == BusyNotice::Connecting)
        connecting_ = on;
    if (on)
        showNotice(n, n == BusyNotice::Refused ? RefusedShownMs : 0);
    else if (notice_ == n && noticeShown())
        endNotice();
    // Shown now, even inside a wait that paints only when it handles events.
    statusBar()->repaint();
}

void frmMain::showNotice(BusyNotice n, int forMs)
{
    noticeTimer_->stop();
    notice_ = n;
    noticeText_ = busyText(busyTextOf(n), languageIndex());
    statusBar()->showMessage(noticeText_);
    if (forMs > 0)
        noticeTimer_->start(forMs);
}

bool frmMain::noticeShown() const
{
    return !noticeText_.isEmpty() && statusBar()->currentMessage() == noticeText_;
}

void frmMain::endNotice()
{
    noticeTimer_->stop();
    // A connection still being made says so again.
    if (connecting_ && notice_ != BusyNotice::Connecting) {
        showNotice(BusyNotice::Connecting, 0);
        return;
    }
    noticeText_.clear();
    statusBar()->clearMessage();
}

void frmMain::showNoticeIn(int lang)
{
    // The notice goes on in the new language, for the rest of its time.
    if (!noticeShown())
        return;
    noticeText_ = busyText(busyTextOf(notice_), lang);
    statusBar()->showMessage(noticeText_);
}

void frmMain::setStatusText(const QString &text)
{
    statusKept_ = text;
    showStatusText(languageIndex());
}

void frmMain::showStatusText(int lang)
{
    // The panel's text is kept as it was given and shown in the language in
    // force, so that a language switch shows it again in the new language.
    status_->setText(ownTextIn(statusKept_, lang));
}

QString frmMain::statusText() const
{
    return status_->text();
}

// ---- Resize and lookups ----

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    // The main window on screen while the start-up step waits for it: the
    // step runs at the next turn, after this first painting.
    if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed()) {
        watched->removeEventFilter(this);
        if (TimerInit->isActive())
            TimerInit->start(1);
    }
    if (watched == tbToolBar_ && event->type() == QEvent::Enter && isVisible()) {
        activateWindow();
        setFocus(Qt::MouseFocusReason);
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    MDIForm_Resize();
}

void frmMain::MDIForm_Resize()
{
    // The status bar lays the lamps out at its right end; keep that bar's
    // layout current so they are never left beyond the window's edge.
    if (statusBar()->isVisible())
        statusBar()->updateGeometry();
}

QAction *frmMain::action(const QString &name) const
{
    return findChild<QAction *>(name);
}

QMenu *frmMain::menu(const QString &name) const
{
    return findChild<QMenu *>(name);
}

QDockWidget *frmMain::pane(const QString &key) const
{
    if (key == PaneDataSheet)
        return dataSheetDock_;
    if (key == PaneController)
        return controllerDock_;
    return nullptr;
}
