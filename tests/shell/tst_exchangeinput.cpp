// Working while the instrument answers, through the loaded main window over
// the serial link: input is queued as the window system queues it, at the
// moment of a wait or a pause (which turn the event loop). Every click, key,
// drag and hold reaches its control at once; what needs no instrument (menus,
// panes, lists, zoom, cursors, typing, Tab, scrolling, closing) acts there and
// then; a command that would talk to the instrument is refused with the busy
// text and never runs later; Stop, Disconnect and closing act at once, and a
// Stop ends only its own window's load.
#include "shell/exchangefixture.h"

#include "controller/ctrltree.h"
#include "controller/ctrlcommands.h"
#include "controller/frmctrllist.h"
#include "datasheet/frmdatasheettree.h"
#include "link/rs232func.h"
#include "panel/panelopen.h"
#include "texts/busytexts.h"
#include "texts/messagetable.h"
#include "storedwave/frmopenwaveform.h"
#include "storedwave/wavemaker.h"
#include "wave/wavecursors.h"
#include "workspace/itemrefresh.h"
#include "workspace/itemplacement.h"

#include <QAction>
#include <QComboBox>
#include <QStyleOptionComboBox>
#include <QStyleOptionTitleBar>
#include <QDialog>
#include <QDockWidget>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>

namespace {

// The item window under test, whatever its kind.
struct Item {
    QWidget *window = nullptr;
    QToolButton *refresh = nullptr;
    QToolButton *exportButton = nullptr;
    RefreshKind kind = RefreshKind::Wave;
    bool showsStop() const
    {
        if (auto *w = qobject_cast<frmWave *>(window))
            return w->showsStopPictures();
        if (auto *w = qobject_cast<frmData *>(window))
            return w->showsStopPictures();
        if (auto *w = qobject_cast<frmMeasure *>(window))
            return w->showsStopPictures();
        return false;
    }
    bool refreshing() const
    {
        switch (kind) {
        case RefreshKind::Wave: return app().Sheet.WaveDocs[0].Refreshing;
        case RefreshKind::Data: return app().Sheet.DataDocs[0].Refreshing;
        case RefreshKind::Measure: break;
        }
        return app().Sheet.MeasDocs[0].Refreshing;
    }
};

template <typename Window>
void takeWindow(Item &it, Window *w)
{
    if (w) {
        it.window = w;
        it.refresh = w->cmdRefresh;
        it.exportButton = w->cmdExport;
    }
}

Item addItem(ExchangeFixture &f, RefreshKind kind)
{
    Item it;
    it.kind = kind;
    if (kind == RefreshKind::Wave) {
        takeWindow(it, f.addWaveWindow());
    } else {
        AddNewItem(kind == RefreshKind::Data ? SheetItemKind::Data : SheetItemKind::Measure);
        f.clock.advance(600);
        QCoreApplication::processEvents();
        if (kind == RefreshKind::Data)
            takeWindow(it, dataWindow(0));
        else
            takeWindow(it, measureWindow(0));
    }
    f.sim.clearLog();
    return it;
}

// Transfers begun: the waveform and data table transfers read the setup
// block once each, and every transfer asks the trigger state first (the
// measure transfer asks it once).
qsizetype transfers(const Qm4100Sim &sim, RefreshKind kind = RefreshKind::Wave)
{
    return kind == RefreshKind::Measure ? sim.count(":TRIGGER:STATUS?") : sim.count(":SYSTEM:DATA?");
}

bool fetching(const Qm4100Sim &sim)
{
    return app().transfer.TransferBusy && sim.count(":TRIGGER:STATUS?") > 0;
}

QString statusMessage(const ExchangeFixture &f)
{
    return f.main->statusBar()->currentMessage();
}

// Runs fn whenever target gets an event of type t.
class EventSpy : public QObject {
public:
    EventSpy(QObject *target, QEvent::Type t, std::function<void()> fn) : type_(t), fn_(std::move(fn))
    {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == type_)
            fn_();
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void()> fn_;
};

// Queues, as the user gives it, what opens a dialog over item's window: a
// click on its Export, or (a waveform window) a zoom factor out of range typed
// into the zoom box and Return, which a message box refuses.
bool queueOpening(const Item &item, const QString &opens)
{
    if (opens == QLatin1String("export"))
        return nativeinput::queueClick(item.exportButton);
    auto *wave = qobject_cast<frmWave *>(item.window);
    if (!wave || !wave->ZoomCombo->isEnabled())
        return false;
    QLineEdit *edit = wave->ZoomCombo->lineEdit();
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    for (int i = 0; i < 6; ++i)
        nativeinput::queueKey(edit, Qt::Key_9, QStringLiteral("9"));
    return nativeinput::queueKey(edit, Qt::Key_Return);
}

// The refreshing window shows that its refresh waits: the button shows
// Refresh, disabled, and the status bar says why.
bool showsPaused(const ExchangeFixture &f, const Item &item)
{
    return !item.refresh->isEnabled() && !item.showsStop() && refreshPaused()
           && f.main->statusBar()->currentMessage() == busyText(BusyText::RefreshPaused, 1);
}

void addKindRows()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("waveform") << int(RefreshKind::Wave);
    QTest::newRow("data table") << int(RefreshKind::Data);
    QTest::newRow("measure") << int(RefreshKind::Measure);
}

} // namespace

class TestExchangeInput : public QObject {
    Q_OBJECT
private slots:
    // Two presses of Stop during one fetch of a continuous refresh (a double
    // click): the first ends the refresh at once, the second does nothing;
    // no further fetch starts.
    void twoStopsDuringOneFetch_data() { addKindRows(); }
    void twoStopsDuringOneFetch()
    {
        QFETCH(int, kind);
        ExchangeFixture f;
        QVERIFY(app().link.LinkConnected);
        app().shell.RefreshType = QStringLiteral("Auto");
        app().shell.RefreshInterval = 500;
        const Item item = addItem(f, RefreshKind(kind));
        QVERIFY(item.window);
        bool queued = false;
        bool shownAtOnce = false;
        // Right after the first press, while the fetch has not ended yet, the
        // Stop shows.
        qsizetype linesAtStop = -1;
        QObject::connect(item.refresh, &QToolButton::clicked, item.window, [&] {
            if (queued && app().transfer.TransferBusy && !shownAtOnce) {
                shownAtOnce = !item.refresh->isEnabled() && statusMessage(f) == busyText(BusyText::Stopping, 1);
                linesAtStop = f.sim.lines().size();
            }
        });
        f.atTurn = [&] {
            if (!queued && fetching(f.sim)) {
                queued = true;
                QVERIFY(nativeinput::queueDoubleClick(item.refresh));
            }
            if (transfers(f.sim, RefreshKind(kind)) >= 4)
                autoRefreshOn(RefreshKind(kind)) = false; // a Stop that never came
        };
        item.refresh->click();
        f.atTurn = {};
        handlePendingEvents();
        QVERIFY(queued);
        QVERIFY(shownAtOnce);
        // The fetch stopped where it was: not a line more, no second fetch.
        QCOMPARE(f.sim.lines().size(), linesAtStop);
        QVERIFY(transfers(f.sim, RefreshKind(kind)) <= 1);
        QVERIFY(!autoRefreshOn(RefreshKind(kind)));
        QVERIFY(!item.refreshing());
        QVERIFY(item.refresh->isEnabled());
        // Nothing was started after the refresh ended either.
        const qsizetype lines = f.sim.lines().size();
        for (int i = 0; i < 10; ++i)
            waitEvents(100);
        QCOMPARE(f.sim.lines().size(), lines);
    }

    // "Single" refresh: a second click on Refresh, or F5, given while the load
    // runs, does nothing: the button is disabled while it fetches.
    void secondPressDuringASingleLoad_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("key");
        QTest::newRow("waveform, click") << int(RefreshKind::Wave) << false;
        QTest::newRow("waveform, F5") << int(RefreshKind::Wave) << true;
        QTest::newRow("data table, F5") << int(RefreshKind::Data) << true;
        QTest::newRow("measure, F5") << int(RefreshKind::Measure) << true;
    }
    void secondPressDuringASingleLoad()
    {
        QFETCH(int, kind);
        QFETCH(bool, key);
        ExchangeFixture f;
        QVERIFY(app().link.LinkConnected);
        app().shell.RefreshType = QStringLiteral("Single");
        const Item item = addItem(f, RefreshKind(kind));
        QVERIFY(item.window);
        bool queued = false;
        f.atTurn = [&] {
            if (!queued && fetching(f.sim)) {
                queued = true;
                if (key)
                    QVERIFY(nativeinput::queueKeyClick(item.refresh, Qt::Key_F5));
                else
                    QVERIFY(nativeinput::queueClick(item.refresh));
            }
        };
        item.refresh->click();
        f.atTurn = {};
        for (int i = 0; i < 10; ++i)
            waitEvents(100);
        QVERIFY(queued);
        QCOMPARE(transfers(f.sim, RefreshKind(kind)), 1);
        QVERIFY(item.refresh->isEnabled());
    }

    // The instrument stops answering in the middle of a fetch: Stop, closing
    // the item window and Disconnect each end the transfer within about a
    // second of (virtual) time, and no command goes out after them (but
    // Disconnect's own).
    void actsAtOnceWhileNoReplyComes_data()
    {
        QTest::addColumn<QString>("act");
        QTest::newRow("Stop") << QStringLiteral("stop");
        QTest::newRow("close the window") << QStringLiteral("close");
        QTest::newRow("Disconnect") << QStringLiteral("disconnect");
    }
    void actsAtOnceWhileNoReplyComes()
    {
        QFETCH(QString, act);
        ExchangeFixture f;
        QVERIFY(app().link.LinkConnected);
        app().shell.RefreshType = QStringLiteral("Auto");
        app().shell.RefreshInterval = 500;
        const Item item = addItem(f, RefreshKind::Wave);
        QVERIFY(item.window);
        Qm4100Sim::Faults silent;
        silent.silentFromQuery = 3; // the trigger state and the run state come; then nothing
        f.sim.setFaults(silent);
        auto *frame = qobject_cast<QMdiSubWindow *>(item.window->parentWidget());
        QVERIFY(frame);
        const QPointer<QMdiSubWindow> frameRef(frame);
        auto *bar = f.main->findChild<QToolBar *>();
        QWidget *disconnect = bar->widgetForAction(f.main->findChild<QAction *>(QStringLiteral("tbButton_Disconnect")));
        QVERIFY(disconnect);

        qint64 actedAt = -1;
        qsizetype linesAtAct = -1;
        bool hiddenAtOnce = false;
        f.atTurn = [&] {
            // The third query, which gets no reply, has gone out.
            if (actedAt < 0 && app().transfer.TransferBusy && f.sim.lines().size() >= 3) {
                actedAt = f.clock.nowMs();
                linesAtAct = f.sim.lines().size();
                if (act == QLatin1String("stop"))
                    QVERIFY(nativeinput::queueClick(item.refresh));
                else if (act == QLatin1String("disconnect"))
                    QVERIFY(nativeinput::queueClick(disconnect));
                else
                    QMetaObject::invokeMethod(frame, "close", Qt::QueuedConnection);
            } else if (actedAt >= 0 && act == QLatin1String("close") && !hiddenAtOnce) {
                // The turn after the close: the window is gone from view
                // before it has unloaded.
                hiddenAtOnce = frameRef && !frameRef->isVisible() && waveWindow(0);
            }
            if (actedAt >= 0 && f.clock.nowMs() - actedAt > 60000)
                autoRefreshOn(RefreshKind::Wave) = false; // it never acted
        };
        item.refresh->click();
        // The close and Disconnect run when the transfer has let go.
        qint64 endedAt = f.clock.nowMs();
        for (int i = 0; i < 20 && (waveWindow(0) || act != QLatin1String("close")); ++i) {
            waitEvents(100);
            if (act == QLatin1String("close") && !waveWindow(0))
                endedAt = f.clock.nowMs();
        }
        f.atTurn = {};
        QVERIFY(actedAt >= 0);
        QVERIFY2(endedAt - actedAt <= 1500, qPrintable(QString::number(endedAt - actedAt)));
        QVERIFY(!autoRefreshOn(RefreshKind::Wave));
        QVERIFY(!app().transfer.TransferBusy);
        QStringList after;
        for (qsizetype i = linesAtAct; i < f.sim.lines().size(); ++i)
            after << QString::fromLatin1(f.sim.lines()[i]);
        if (act == QLatin1String("disconnect")) {
            QCOMPARE(after, QStringList{QStringLiteral(":KEY:LOCK DISABLE")});
            QVERIFY(!app().link.LinkConnected);
        } else {
            QCOMPARE(after, QStringList());
            QVERIFY(app().link.LinkConnected);
        }
        if (act == QLatin1String("close")) {
            QVERIFY(hiddenAtOnce);
            QVERIFY(!waveWindow(0));
            QVERIFY(!app().Sheet.WaveDocs[0].WindowOpen);
        } else {
            QVERIFY(!item.refreshing());
            QVERIFY(item.refresh->isEnabled());
        }
        QVERIFY(f.fakeUi.messages().isEmpty());
    }

    // A Stop while a late reply is on its way: the next query gets its own
    // reply, never the late one.
    void theReplyGivenUpIsNotTheNextReply()
    {
        ExchangeFixture f;
        QVERIFY(app().link.LinkConnected);
        app().shell.RefreshType = QStringLiteral("Auto");
        app().shell.RefreshInterval = 500;
        const Item item = addItem(f, RefreshKind::Wave);
        QVERIFY(item.window);
        Qm4100Sim::Faults late;
        late.delayMs = 2000;
        f.sim.setFaults(late);
        bool queued = false;
        qsizetype linesAtStop = -1;
        f.atTurn = [&] {
            if (!queued && fetching(f.sim) && f.sim.count(":SYSTEM:DATA?") > 0) {
                queued = true;
                linesAtStop = f.sim.lines().size();
                QVERIFY(nativeinput::queueClick(item.refresh));
            }
            if (transfers(f.sim) >= 3)
                autoRefreshOn(RefreshKind::Wave) = false;
        };
        item.refresh->click();
        f.atTurn = {};
        QVERIFY(queued);
        QCOMPARE(transfers(f.sim), 1);
        // The Stop gave up the block on its way: the fetch went no further.
        QCOMPARE(f.sim.lines().size(), linesAtStop);
        f.sim.clearFaults();
        QCOMPARE(QueryString(QStringLiteral(":TRIGGER:STATUS?")), QStringLiteral("RUN"));
        QCOMPARE(QueryString(QStringLiteral(":CHANNEL1:SCALE?")), QString::fromLatin1(f.sim.setting(":CHANNEL1:SCALE")));
    }

    // During a transfer the menus open and their commands are taken at once:
    // one that needs no instrument acts there and then (a pane shown or
    // hidden), one that would change the link or the words the load compares
    // (Options, the language) is refused, and the status bar says the
    // instrument is busy; neither runs once the transfer has ended.
    void menusWorkDuringATransfer_data()
    {
        QTest::addColumn<QStringList>("path"); // menu, (submenu,) entry
        QTest::addColumn<bool>("acts");
        QTest::newRow("View > Show Data Browser") << QStringList{"mnuView", "mnuViewDataBrowser"} << true;
        QTest::newRow("Tools > Options") << QStringList{"mnuTools", "mnuToolsOptions"} << false;
        QTest::newRow("Help > Language > Chinese")
            << QStringList{"mnuHelp", "mnuHelpLanguage", "mnuLanguageChinese"} << false;
    }
    void menusWorkDuringATransfer()
    {
        QFETCH(QStringList, path);
        QFETCH(bool, acts);
        ExchangeFixture f;
        QVERIFY(app().link.LinkConnected);
        app().shell.RefreshType = QStringLiteral("Single");
        frmWave *wave = f.addWaveWindow();
        QVERIFY(wave);
        auto *browser = f.main->findChild<QDockWidget *>(QStringLiteral("DataSheet"));
        QVERIFY(browser && browser->isVisible());
        QMenuBar *bar = f.main->menuBar();
        QList<QMenu *> menus;
        menus << f.main->findChild<QMenu *>(path[0]);
        if (path.size() == 3)
            menus << f.main->findChild<QMenu *>(path[1]);
        auto *entry = f.main->findChild<QAction *>(path.last());
        QVERIFY(!menus.contains(nullptr) && entry);
        int step = 0;
        bool tookEffectDuringTransfer = false;
        QString statusDuringTransfer;
        f.atTurn = [&] {
            if (!fetching(f.sim))
                return;
            if (step == 0) {
                QVERIFY(nativeinput::queueClick(bar, bar->actionGeometry(menus[0]->menuAction()).center()));
                ++step;
            } else if (step <= menus.size() && menus[step - 1]->isVisible()) {
                QMenu *open = menus[step - 1];
                QAction *next = step < menus.size() ? menus[step]->menuAction() : entry;
                QVERIFY(nativeinput::queueClick(open, open->actionGeometry(next).center()));
                ++step;
            } else if (step == menus.size() + 1 && !menus[0]->isVisible()) {
                // The menu closed: the command was taken.
                tookEffectDuringTransfer = acts ? !browser->isVisible() : false;
                statusDuringTransfer = statusMessage(f);
                ++step;
            }
        };
        wave->cmdRefresh->click();
        f.atTurn = {};
        handlePendingEvents();
        for (int i = 0; i < 10; ++i)
            waitEvents(100);
        QVERIFY2(step == menus.size() + 2, qPrintable(QString::number(step)));
        QVERIFY(app().Sheet.WaveDocs[0].HasData); // the transfer ran whole
        QVERIFY(f.dialogsShown.isEmpty());
        QCOMPARE(languageIndex(), 1);
        if (acts) {
            QVERIFY(tookEffectDuringTransfer);
            QVERIFY(!browser->isVisible());
            QVERIFY(statusDuringTransfer.isEmpty());
        } else {
            QCOMPARE(statusDuringTransfer, busyText(BusyText::Refused, 1));
            QVERIFY(browser->isVisible());
            QVERIFY(f.main->findChild<QAction *>(QStringLiteral("mnuLanguageEnglish"))->isChecked());
            QVERIFY(!f.main->findChild<QAction *>(QStringLiteral("mnuLanguageChinese"))->isChecked());
        }
        QVERIFY2(lineInsideAnExchange(f.sim).isEmpty(), qPrintable(lineInsideAnExchange(f.sim)));
    }

    // A continuous refresh while the virtual panel is open (its own modal
    // loop runs on top of the refresh's): the refresh pauses and shows it,
    // and goes on when the panel closes.
    void refreshPausesWhileThePanelIsOpen()
    {
        ExchangeFixture f;
        QVERIFY(app().link.LinkConnected);
        app().shell.RefreshType = QStringLiteral("Auto");
        app().shell.RefreshInterval = 500;
        const Item item = addItem(f, RefreshKind::Wave);
        QVERIFY(item.window);
        bool opened = false;
        bool pausedShown = false;
        qsizetype framesWhileOpen = -1;
        f.script = [&](QDialog &d) {
            pausedShown = !item.refresh->isEnabled() && refreshPaused()
                          && statusMessage(f) == busyText(BusyText::RefreshPaused, 1);
            const qsizetype before = transfers(f.sim);
            for (int i = 0; i < 30; ++i)
                waitEvents(100);
            framesWhileOpen = transfers(f.sim) - before;
            d.close();
        };
        f.atTurn = [&] {
            if (!opened && !app().transfer.TransferBusy && transfers(f.sim) == 1 && !exchangeRunning()) {
                opened = true;
                OpenVirtualPanel();
            }
            if (transfers(f.sim) >= 3)
                autoRefreshOn(RefreshKind::Wave) = false;
        };
        item.refresh->click();
        f.atTurn = {};
        QVERIFY(opened);
        QVERIFY(pausedShown);
        QCOMPARE(framesWhileOpen, 0);
        QCOMPARE(transfers(f.sim), 3); // it went on after the panel closed
        QVERIFY(statusMessage(f) != busyText(BusyText::RefreshPaused, 1));
    }

    // Input given during a long waveform fetch, seconds before it ends or as
    // its last block is read: the tool bar's pane buttons act at once, during
    // the fetch, and nothing is said of it (in either language); nothing of
    // it acts again when the fetch ends.
    void inputDuringAFetchActsAtOnce_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<bool>("early");
        QTest::newRow("English, early") << 1 << true;
        QTest::newRow("Chinese, early") << 0 << true;
        QTest::newRow("English, in the last second") << 1 << false;
    }
    void inputDuringAFetchActsAtOnce()
    {
        QFETCH(int, lang);
        QFETCH(bool, early);
        ExchangeFixture f(lang);
        QVERIFY(app().link.LinkConnected);
        app().shell.RefreshType = QStringLiteral("Single");
        frmWave *wave = f.addWaveWindow();
        QVERIFY(wave);
        QWidget *controller = f.toolButton("Controller");
        QWidget *browser = f.toolButton("DataBrowser");
        auto *controllerPane = f.main->findChild<QDockWidget *>(QStringLiteral("Controller"));
        auto *browserPane = f.main->findChild<QDockWidget *>(QStringLiteral("DataSheet"));
        QVERIFY(controller && browser && controllerPane && browserPane);
        QVERIFY(controllerPane->isVisible() && browserPane->isVisible());
        QStringList shown;
        const QMetaObject::Connection watching = QObject::connect(
            f.main->statusBar(), &QStatusBar::messageChanged, f.main.get(), [&](const QString &m) {
                if (!m.isEmpty())
                    shown << m;
            });
        bool queued = false;
        bool hiddenDuringTheFetch = false;
        qint64 queuedAt = -1;
        f.atTurn = [&] {
            const bool now = early ? fetching(f.sim) : f.sim.count(":WAVEFORM:DATA? CHANNEL2") > 0;
            if (queued && app().transfer.TransferBusy)
                hiddenDuringTheFetch = hiddenDuringTheFetch || (!controllerPane->isVisible() && !browserPane->isVisible());
            if (!queued && app().transfer.TransferBusy && now) {
                queued = true;
                queuedAt = f.clock.nowMs();
                QVERIFY(nativeinput::queueClick(controller));
                QVERIFY(nativeinput::queueClick(browser));
            }
        };
        wave->cmdRefresh->click();
        const qint64 endedAt = f.clock.nowMs();
        f.atTurn = {};
        handlePendingEvents();
        for (int i = 0; i < 5; ++i)
            waitEvents(100);
        QObject::disconnect(watching);
        QVERIFY(queued);
        QVERIFY(app().Sheet.WaveDocs[0].HasData);
        // The set-up: early is seconds before the end, the last block within
        // the last second.
        QVERIFY2(early ? endedAt - queuedAt > 3000 : endedAt - queuedAt < 1500,
                 qPrintable(QString::number(endedAt - queuedAt)));
        QVERIFY2(hiddenDuringTheFetch, "the panes' buttons waited for the end of the fetch");
        QVERIFY(!controllerPane->isVisible());
        QVERIFY(!browserPane->isVisible());
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join(u'|')));
    }

    // The Zoom box's list opened during fetch 1 of a continuous refresh opens
    // there and then; Down moves through it and Return chooses at once: the
    // zoom applies during the fetch, and stands after that fetch (and the
    // next) has put in what it read.
    void aListOpenDuringAFetchWorks()
    {
        ExchangeFixture f;
        QVERIFY(app().link.LinkConnected);
        app().shell.RefreshType = QStringLiteral("Auto");
        app().shell.RefreshInterval = 500;
        frmWave *wave = f.addWaveWindow();
        QVERIFY(wave);
        if (wave->BestFitChk->isChecked())
            wave->BestFitChk->click();
        QComboBox *zoom = wave->ZoomCombo;
        QVERIFY(zoom->isEnabled() && zoom->isVisible());
        const int chosenAtStart = zoom->currentIndex();
        QVERIFY(chosenAtStart >= 0 && chosenAtStart + 1 < zoom->count());
        const double factorAtStart = wave->zoomFactor();
        QAbstractItemView *rows = zoom->view();
        QWidget *list = rows->window();
        QVERIFY(list && list != wave->window());
        // When the list shows: during a fetch or not.
        QList<bool> shownInAFetch;
        EventSpy shows(list, QEvent::Show, [&] { shownInAFetch << app().transfer.TransferBusy; });
        QStyleOptionComboBox opt;
        opt.initFrom(zoom);
        opt.editable = true;
        const QPoint arrow =
            zoom->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, zoom).center();

        int step = 0;
        int rowAfterDown = -1;
        bool closedAtOnce = false;
        double factorAtReturn = -1;
        f.atTurn = [&] {
            const qsizetype fetch = transfers(f.sim);
            if (fetch != 1 || !app().transfer.TransferBusy) {
                if (step == 4 && fetch >= 3)
                    autoRefreshOn(RefreshKind::Wave) = false;
                if (fetch >= 6)
                    autoRefreshOn(RefreshKind::Wave) = false; // it never got there
                return;
            }
            switch (step) {
            case 0:
                QVERIFY(nativeinput::queueClick(zoom, arrow));
                ++step;
                break;
            case 1:
                if (list->isVisible()) {
                    QVERIFY(nativeinput::queueKey(wave, Qt::Key_Down));
                    ++step;
                }
                break;
            case 2:
                rowAfterDown = rows->currentIndex().row();
                QVERIFY(nativeinput::queueKey(wave, Qt::Key_Return));
                ++step;
                break;
            case 3:
                closedAtOnce = !list->isVisible();
                factorAtReturn = wave->zoomFactor();
                ++step;
                break;
            default: break;
            }
        };
        wave->cmdRefresh->click();
        f.atTurn = {};
        handlePendingEvents();
        list->hide();
        QVERIFY2(step >= 4, qPrintable(QString::number(step)));
        QCOMPARE(shownInAFetch, QList<bool>{true});
        QCOMPARE(rowAfterDown, chosenAtStart + 1);
        QVERIFY(closedAtOnce);
        QVERIFY(factorAtReturn != factorAtStart);
        QVERIFY(transfers(f.sim) >= 3);
        QCOMPARE(zoom->currentIndex(), chosenAtStart + 1);
        QCOMPARE(wave->zoomFactor(), factorAtReturn);
    }

    // During a fetch the user clicks into the Zoom box and types, then clicks
    // the Grid check box: the typing goes into the box, and the check box
    // takes its click (and the keyboard focus, as a click gives it) there and
    // then, during the fetch; the grid stands after the fetch has put in what
    // it read.
    void typingAndAClickDuringAFetch()
    {
        ExchangeFixture f;
        QVERIFY(app().link.LinkConnected);
        app().shell.RefreshType = QStringLiteral("Single");
        frmWave *wave = f.addWaveWindow();
        QVERIFY(wave);
        if (wave->BestFitChk->isChecked())
            wave->BestFitChk->click();
        QLineEdit *zoomText = wave->ZoomCombo->lineEdit();
        QVERIFY(zoomText && wave->ZoomCombo->isEnabled());
        QCheckBox *grid = wave->GridCheck;
        QVERIFY(grid && grid->isEnabled() && (grid->focusPolicy() & Qt::ClickFocus));
        const bool gridAtStart = grid->isChecked();
        int step = 0;
        QString typedDuringTheFetch;
        bool gridDuringTheFetch = gridAtStart;
        QWidget *focusDuringTheFetch = nullptr;
        f.atTurn = [&] {
            if (!app().transfer.TransferBusy || f.sim.count(":WAVEFORM:DATA? CHANNEL1") == 0)
                return;
            if (step == 0) {
                QApplication::setActiveWindow(f.main.get()); // as the transfer dialog is shown
                QVERIFY(nativeinput::queueClick(zoomText, QPoint(zoomText->width() - 4, zoomText->height() / 2)));
                for (int i = 0; i < 4; ++i)
                    QVERIFY(nativeinput::queueKey(wave, Qt::Key_Backspace));
                QVERIFY(nativeinput::queueKey(wave, Qt::Key_3, QStringLiteral("3")));
            } else if (step == 1) {
                typedDuringTheFetch = zoomText->text();
                QVERIFY(nativeinput::queueClick(grid));
            } else if (step == 2) {
                gridDuringTheFetch = grid->isChecked();
                focusDuringTheFetch = QApplication::focusWidget();
            }
            ++step;
        };
        wave->cmdRefresh->click();
        f.atTurn = {};
        handlePendingEvents();
        QVERIFY2(step >= 3, qPrintable(QString::number(step)));
        QVERIFY(app().Sheet.WaveDocs[0].HasData);
        QCOMPARE(typedDuringTheFetch, QStringLiteral("3"));
        QCOMPARE(gridDuringTheFetch, !gridAtStart);
        QCOMPARE(focusDuringTheFetch, static_cast<QWidget *>(grid));
        QCOMPARE(grid->isChecked(), !gridAtStart);
        QCOMPARE(app().Sheet.WaveDocs[0].GridShown, !gridAtStart);
    }

    // Between two loads of a continuous refresh, a double click on Stop (its
    // second click comes a moment after the first) or F5 held down (the
    // keyboard repeating it, then its release): the first press stops the
    // refresh, the rest of the same press does not start it again.
    void onePressIsOnePress_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("key");
        QTest::newRow("waveform, double click") << int(RefreshKind::Wave) << false;
        QTest::newRow("waveform, F5 held") << int(RefreshKind::Wave) << true;
        QTest::newRow("data table, double click") << int(RefreshKind::Data) << false;
        QTest::newRow("measure, F5 held") << int(RefreshKind::Measure) << true;
    }
    void onePressIsOnePress()
    {
        QFETCH(int, kind);
        QFETCH(bool, key);
        ExchangeFixture f;
        QVERIFY(app().link.LinkConnected);
        app().shell.RefreshType = QStringLiteral("Auto");
        app().shell.RefreshInterval = 1000;
        const Item item = addItem(f, RefreshKind(kind));
        QVERIFY(item.window);
        const RefreshKind k = RefreshKind(kind);
        int step = 0;
        qsizetype transfersAtStop = -1;
        bool stoppedAtOnce = false;
        // One turn after another: the first press, then the rest of the
        // same press, each in a turn of its own.
        bool startedAgain = false;
        f.atTurn = [&] {
            if (step >= 2)
                startedAgain = startedAgain || autoRefreshOn(k) || exchangeRunning();
            if (step == 0) {
                if (exchangeRunning() || transfers(f.sim, k) != 1 || !autoRefreshOn(k))
                    return;
                transfersAtStop = transfers(f.sim, k);
                item.refresh->setFocus(Qt::OtherFocusReason);
                QVERIFY(key ? nativeinput::queueKeyEvent(item.refresh, QEvent::KeyPress, Qt::Key_F5)
                            : nativeinput::queueClick(item.refresh));
            } else if (step == 1) {
                stoppedAtOnce = !autoRefreshOn(k);
                if (key) {
                    QVERIFY(nativeinput::queueKeyEvent(item.refresh, QEvent::KeyRelease, Qt::Key_F5, true));
                    QVERIFY(nativeinput::queueKeyEvent(item.refresh, QEvent::KeyPress, Qt::Key_F5, true));
                } else {
                    QVERIFY(nativeinput::queueClick(item.refresh, QPoint(-1, -1), Qt::LeftButton, true));
                }
            } else if (step >= 2 && step < 5 && key) {
                QVERIFY(nativeinput::queueKeyEvent(item.refresh, QEvent::KeyRelease, Qt::Key_F5, true));
                QVERIFY(nativeinput::queueKeyEvent(item.refresh, QEvent::KeyPress, Qt::Key_F5, true));
            } else if (step == 5 && key) {
                QVERIFY(nativeinput::queueKeyEvent(item.refresh, QEvent::KeyRelease, Qt::Key_F5));
            }
            ++step;
            if (transfers(f.sim, k) >= 4)
                autoRefreshOn(k) = false; // a Stop that never came
        };
        item.refresh->click();
        for (int i = 0; i < 30; ++i)
            waitEvents(100);
        f.atTurn = {};
        QVERIFY(step > 6);
        QVERIFY(stoppedAtOnce);
        QVERIFY(!startedAgain);
        QCOMPARE(transfers(f.sim, k), transfersAtStop);
        QVERIFY(!autoRefreshOn(k));
        QVERIFY(!item.refreshing());
        QVERIFY(item.refresh->isEnabled());
    }

    // F5 held down on an item window, its focus on a control of the window
    // other than Refresh: the press starts the continuous refresh, and the
    // key's repeats, one of them a pair the window system came too late to
    // mark (a plain release and a plain press of one time stamp), given
    // during a load or between two loads, neither stop it nor start it again:
    // it runs on until the key is let go and after.
    void aHeldF5StartsTheRefreshOnce_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("duringALoad");
        QTest::newRow("waveform, during a load") << int(RefreshKind::Wave) << true;
        QTest::newRow("waveform, between loads") << int(RefreshKind::Wave) << false;
        QTest::newRow("data table, during a load") << int(RefreshKind::Data) << true;
        QTest::newRow("measure, between loads") << int(RefreshKind::Measure) << false;
    }
    void aHeldF5StartsTheRefreshOnce()
    {
        QFETCH(int, kind);
        QFETCH(bool, duringALoad);
        ExchangeFixture f;
        QVERIFY(app().link.LinkConnected);
        app().shell.RefreshType = QStringLiteral("Auto");
        app().shell.RefreshInterval = 1000;
        const RefreshKind k = RefreshKind(kind);
        const Item item = addItem(f, k);
        QVERIFY(item.window && item.exportButton);
        item.exportButton->setFocus(Qt::OtherFocusReason);
        QVERIFY(nativeinput::queueKeyEvent(item.window, QEvent::KeyPress, Qt::Key_F5));
        int repeatsAfter = -1; // marked repeats queued after the unmarked one
        bool unmarkedInALoad = false;
        bool letGo = false;
        bool stopped = false;
        bool ranOn = false;
        qsizetype transfersAtLetGo = -1;
        f.atTurn = [&] {
            if (transfers(f.sim, k) == 0 || ranOn)
                return;
            stopped = stopped || !autoRefreshOn(k);
            if (stopped)
                return;
            if (letGo) {
                if (transfers(f.sim, k) > transfersAtLetGo + 1) {
                    ranOn = true;
                    autoRefreshOn(k) = false; // the Stop the user gives later
                }
                return;
            }
            const bool loading = exchangeRunning();
            if (repeatsAfter < 0) {
                if (loading == duringALoad && transfers(f.sim, k) >= 1 && (loading || !app().transfer.TransferBusy)) {
                    unmarkedInALoad = loading;
                    QVERIFY(nativeinput::queueKeyRepeat(item.window, Qt::Key_F5, false));
                    repeatsAfter = 0;
                } else {
                    QVERIFY(nativeinput::queueKeyRepeat(item.window, Qt::Key_F5, true));
                }
            } else if (repeatsAfter < 3) {
                QVERIFY(nativeinput::queueKeyRepeat(item.window, Qt::Key_F5, true));
                ++repeatsAfter;
            } else {
                QVERIFY(nativeinput::queueKeyEvent(item.window, QEvent::KeyRelease, Qt::Key_F5));
                letGo = true;
                transfersAtLetGo = transfers(f.sim, k);
            }
        };
        for (int i = 0; i < 60 && !ranOn && !stopped; ++i)
            waitEvents(100);
        f.atTurn = {};
        QVERIFY(repeatsAfter >= 0);
        QCOMPARE(unmarkedInALoad, duringALoad);
        QVERIFY2(!stopped, "a repeat of F5 stopped the refresh its press started");
        QVERIFY(letGo);
        QVERIFY2(ranOn, "the refresh did not run on after F5 was let go");
        autoRefreshOn(k) = false;
        for (int i = 0; i < 10 && (exchangeRunning() || item.refreshing()); ++i)
            waitEvents(100);
    }

    // Enter held down on the Auto Set node (its press begins Auto Set; the
    // keyboard repeats it, marked, and once a pair the window system came too
    // late to mark, for 2 s), or a double click there: Auto Set runs once,
    // and the status bar says nothing throughout (no repeat is taken for
    // input the user gave, and none for a command refused).
    void autoSetHeldOrDoubleClickedSaysNothing_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("English, Enter held") << 1 << false;
        QTest::newRow("Chinese, Enter held") << 0 << false;
        QTest::newRow("English, a double click") << 1 << true;
    }
    void autoSetHeldOrDoubleClickedSaysNothing()
    {
        QFETCH(int, lang);
        QFETCH(bool, doubleClick);
        ExchangeFixture f(lang);
        QVERIFY(app().link.LinkConnected);
        CtrlTreeView *tree = f.tree();
        QVERIFY(tree);
        QTreeWidgetItem *autoSet = tree->node(1, 3);
        QVERIFY(autoSet);
        for (QTreeWidgetItem *p = autoSet->parent(); p; p = p->parent())
            p->setExpanded(true);
        tree->scrollToItem(autoSet);
        QCoreApplication::processEvents();
        const QRect row = tree->visualItemRect(autoSet);
        QVERIFY(!row.isEmpty());
        QStringList shown;
        const QMetaObject::Connection watching = QObject::connect(
            f.main->statusBar(), &QStatusBar::messageChanged, f.main.get(), [&](const QString &m) {
                if (!m.isEmpty())
                    shown << m;
            });
        qint64 heldFrom = -1;
        bool letGo = false;
        int repeats = 0;
        f.atTurn = [&] {
            if (doubleClick || letGo || !exchangeRunning())
                return;
            if (heldFrom < 0)
                heldFrom = f.clock.nowMs();
            QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : f.main.get();
            if (f.clock.nowMs() - heldFrom >= 2000) {
                QVERIFY(nativeinput::queueKeyEvent(focus, QEvent::KeyRelease, Qt::Key_Return));
                letGo = true;
            } else {
                QVERIFY(nativeinput::queueKeyRepeat(focus, Qt::Key_Return, ++repeats != 5));
            }
        };
        if (doubleClick) {
            QVERIFY(nativeinput::queueDoubleClick(tree->viewport(), QPoint(row.left() + 8, row.center().y())));
        } else {
            tree->setCurrentItem(autoSet);
            tree->setFocus(Qt::OtherFocusReason);
            QVERIFY(nativeinput::queueKeyEvent(tree, QEvent::KeyPress, Qt::Key_Return));
        }
        handlePendingEvents();
        f.atTurn = {};
        handlePendingEvents();
        for (int i = 0; i < 10; ++i)
            waitEvents(100);
        QObject::disconnect(watching);
        QVERIFY(doubleClick || (letGo && repeats > 5));
        QCOMPARE(f.simLines().count(QStringLiteral(":AUTO")), 1);
        QCOMPARE(f.simLines().count(QStringLiteral(":CHANNEL:ACTIVE?")), 1); // its download, once
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join(u'|')));
        QVERIFY(f.fakeUi.messages().isEmpty());
    }

    // A double click on the tool bar's Connect: the second click comes
    // while the connect sequence its first click began runs, and is the same
    // press again: the instrument is connected once.
    void aDoubleClickOnConnectConnectsOnce()
    {
        ExchangeFixture f;
        QVERIFY(nativeinput::queueClick(f.toolButton("Disconnect")));
        handlePendingEvents();
        QVERIFY(!app().link.LinkConnected);
        f.sim.clearLog();
        bool secondDuringTheFirst = false;
        f.atTurn = [&] { secondDuringTheFirst = secondDuringTheFirst || exchangeRunning(); };
        QWidget *connect = f.toolButton("Connect");
        QVERIFY(nativeinput::queueClick(connect));
        QVERIFY(nativeinput::queueClick(connect, QPoint(-1, -1), Qt::LeftButton, true));
        handlePendingEvents();
        for (int i = 0; i < 20; ++i)
            waitEvents(100);
        f.atTurn = {};
        QVERIFY(secondDuringTheFirst);
        QVERIFY(app().link.LinkConnected);
        QCOMPARE(f.simLines().count(QStringLiteral("*IDN?")), 1);
        QCOMPARE(f.simLines().count(QStringLiteral(":KEY:LOCK ENABLE")), 1);
        QVERIFY(f.fakeUi.messages().isEmpty());
    }

    // Enter held on a setting node: its press opens the node's dialog, and
    // the key's repeats that reach the dialog's choice list (Enter there
    // applies), marked or not, do not apply the value the list was opened
    // with; the dialog waits for the user.
    void enterHeldOnANodeOpensItsDialogOnce_data()
    {
        QTest::addColumn<bool>("marked");
        QTest::newRow("repeats marked") << true;
        QTest::newRow("repeats the window system came too late to mark") << false;
    }
    void enterHeldOnANodeOpensItsDialogOnce()
    {
        QFETCH(bool, marked);
        ExchangeFixture f;
        QVERIFY(app().link.LinkConnected);
        int shown = 0;
        bool openAfterRepeats = false;
        qsizetype setsAfterRepeats = -1;
        f.script = [&](QDialog &d) {
            ++shown;
            if (shown > 1) {
                d.close();
                return;
            }
            for (int i = 0; i < 3; ++i)
                QVERIFY(marked ? nativeinput::queueKeyEvent(&d, QEvent::KeyPress, Qt::Key_Return, true)
                               : nativeinput::queueKeyRepeat(&d, Qt::Key_Return, false));
            handlePendingEvents();
            openAfterRepeats = d.isVisible();
            setsAfterRepeats = f.simLines().filter(QStringLiteral(":TIMEBASE:SCALE ")).size();
            QVERIFY(nativeinput::queueKeyEvent(&d, QEvent::KeyRelease, Qt::Key_Return));
            handlePendingEvents();
            d.close();
        };
        QTreeWidgetItem *node = f.tree()->node(5, 15);
        QVERIFY(node);
        for (QTreeWidgetItem *p = node->parent(); p; p = p->parent())
            p->setExpanded(true);
        f.tree()->setCurrentItem(node);
        f.tree()->setFocus(Qt::OtherFocusReason);
        QVERIFY(nativeinput::queueKeyEvent(f.tree(), QEvent::KeyPress, Qt::Key_Return));
        handlePendingEvents();
        handlePendingEvents();
        QCOMPARE(shown, 1);
        QVERIFY2(openAfterRepeats, "the repeats of the Enter that opened the dialog confirmed it");
        QCOMPARE(setsAfterRepeats, 0);
        QCOMPARE(f.simLines().filter(QStringLiteral(":TIMEBASE:SCALE ")).size(), 0);
    }

    // Enter held on a setting node while no instrument is connected: its
    // press says "connect first" once; the key's repeats are the same press
    // and do not say it again.
    void enterHeldOnANodeWhileNotConnectedSaysItOnce()
    {
        ExchangeFixture f;
        QVERIFY(nativeinput::queueClick(f.toolButton("Disconnect")));
        handlePendingEvents();
        QVERIFY(!app().link.LinkConnected);
        f.fakeUi.clear();
        QTreeWidgetItem *node = f.tree()->node(1, 5);
        QVERIFY(node);
        for (QTreeWidgetItem *p = node->parent(); p; p = p->parent())
            p->setExpanded(true);
        f.tree()->setCurrentItem(node);
        f.tree()->setFocus(Qt::OtherFocusReason);
        QVERIFY(nativeinput::queueKeyEvent(f.tree(), QEvent::KeyPress, Qt::Key_Return));
        for (int i = 0; i < 3; ++i) {
            QVERIFY(nativeinput::queueKeyEvent(f.tree(), QEvent::KeyRelease, Qt::Key_Return, true));
            QVERIFY(nativeinput::queueKeyEvent(f.tree(), QEvent::KeyPress, Qt::Key_Return, true));
        }
        QVERIFY(nativeinput::queueKeyEvent(f.tree(), QEvent::KeyRelease, Qt::Key_Return));
        handlePendingEvents();
        QCOMPARE(f.fakeUi.messages().size(), 1);
        QCOMPARE(f.fakeUi.messages().first().text, message(Msg::MsgConnectFirst));
        // A fresh press says it again.
        QVERIFY(nativeinput::queueKeyClick(f.tree(), Qt::Key_Return));
        handlePendingEvents();
        QCOMPARE(f.fakeUi.messages().size(), 2);
    }

    // Refresh pressed with the space bar, in each kind of item window, for
    // one load, or for a continuous refresh and then to stop it: the button
    // is off while it works, and then has the keyboard again, so that the
    // next press of the space bar refreshes again (and does not go to
    // another control of the window, or nowhere).
    void spaceOnRefreshKeepsTheKeyboard_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("type");
        for (const QString &type : {QStringLiteral("Single"), QStringLiteral("Auto")}) {
            QTest::addRow("waveform window, %s", qPrintable(type)) << int(RefreshKind::Wave) << type;
            QTest::addRow("data table window, %s", qPrintable(type)) << int(RefreshKind::Data) << type;
            QTest::addRow("measure window, %s", qPrintable(type)) << int(RefreshKind::Measure) << type;
        }
    }
    void spaceOnRefreshKeepsTheKeyboard()
    {
        QFETCH(int, kind);
        QFETCH(QString, type);
        const bool single = type == QLatin1String("Single");
        ExchangeFixture f;
        QVERIFY(app().link.LinkConnected);
        app().shell.RefreshType = type;
        app().shell.RefreshInterval = 500;
        const Item item = addItem(f, RefreshKind(kind));
        QVERIFY(item.window && item.refresh);
        // The control that has the keyboard in the item's window (the
        // window's own once it is active again after the transfer dialog).
        QWidget *top = item.refresh->window();
        item.refresh->setFocus(Qt::TabFocusReason);
        QCOMPARE(top->focusWidget(), item.refresh);
        const auto press = [&] {
            QVERIFY(nativeinput::queueKeyEvent(item.refresh, QEvent::KeyPress, Qt::Key_Space));
            QVERIFY(nativeinput::queueKeyEvent(item.refresh, QEvent::KeyRelease, Qt::Key_Space));
        };
        const RefreshKind k = RefreshKind(kind);
        bool stopped = false;
        if (!single) {
            // Stopped with the space bar during its first load.
            f.atTurn = [&] {
                if (!stopped && transfers(f.sim, k) == 1 && exchangeRunning()) {
                    stopped = true;
                    press();
                }
            };
        }
        press();
        handlePendingEvents();
        for (int i = 0; i < 20; ++i)
            waitEvents(100);
        f.atTurn = {};
        QCOMPARE(stopped, !single);
        QCOMPARE(transfers(f.sim, k), 1);
        QVERIFY(!item.showsStop());
        QVERIFY(item.refresh->isEnabled());
        QVERIFY2(top->focusWidget() == item.refresh, "the keyboard focus left the Refresh button");
        // The next press refreshes again.
        f.atTurn = [&] {
            if (transfers(f.sim, k) > 1)
                autoRefreshOn(k) = false;
        };
        press();
        handlePendingEvents();
        for (int i = 0; i < 20; ++i)
            waitEvents(100);
        f.atTurn = {};
        QCOMPARE(transfers(f.sim, k), 2);
        QCOMPARE(top->focusWidget(), item.refresh);
    }

    // Closing the main window during a continuous refresh with unsaved
    // changes: while the save question is open the refresh waits, and shows
    // it (the button shows Refresh, disabled; the status bar says so); the
    // close cancelled, it goes on.
    void closePromptPausesTheRefresh()
    {
        ExchangeFixture f;
        QVERIFY(app().link.LinkConnected);
        app().shell.RefreshType = QStringLiteral("Auto");
        app().shell.RefreshInterval = 500;
        frmWave *wave = f.addWaveWindow();
        QVERIFY(wave);
        f.fakeUi.answerMessage(MsgAnswer::Cancel);
        bool asked = false;
        bool pausedShown = false;
        bool goneOnAfterTheQuestion = false;
        f.fakeUi.onMessage = [&](const RecordedMessage &m) {
            asked = m.buttons == MsgButtons::YesNoCancel;
            pausedShown = !wave->cmdRefresh->isEnabled() && !wave->showsStopPictures() && refreshPaused()
                          && statusMessage(f) == busyText(BusyText::RefreshPaused, 1);
        };
        bool closed = false;
        f.atTurn = [&] {
            // Once answered, the refresh shows Stop again.
            if (asked && !goneOnAfterTheQuestion)
                goneOnAfterTheQuestion = wave->cmdRefresh->isEnabled() && wave->showsStopPictures();
            if (!closed && !exchangeRunning() && transfers(f.sim) == 1 && app().Sheet.Modified) {
                closed = true;
                QMetaObject::invokeMethod(f.main.get(), "close", Qt::QueuedConnection);
            }
            if (transfers(f.sim) >= 3)
                autoRefreshOn(RefreshKind::Wave) = false;
        };
        wave->cmdRefresh->click();
        f.atTurn = {};
        f.fakeUi.onMessage = {};
        QVERIFY(closed);
        QVERIFY(asked);
        QVERIFY(pausedShown);
        QVERIFY(goneOnAfterTheQuestion);
        QVERIFY(f.main->isVisible());
        QCOMPARE(transfers(f.sim), 3); // it went on after the question
        QVERIFY(statusMessage(f) != busyText(BusyText::RefreshPaused, 1));
    }

    // A dialog opened over a continuous refresh between two loads (any
    // window's Export, a message box), through the dialog seam: while it is
    // open the refresh waits and shows it (the button shows Refresh, disabled;
    // the status bar says so); closed, the refresh goes on and shows Stop.
    void aDialogPausesTheRefreshVisibly_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("opens");
        QTest::newRow("waveform window, its Export") << int(RefreshKind::Wave) << QStringLiteral("export");
        QTest::newRow("data table window, its Export") << int(RefreshKind::Data) << QStringLiteral("export");
        QTest::newRow("measure window, its Export") << int(RefreshKind::Measure) << QStringLiteral("export");
        QTest::newRow("waveform window, a message box") << int(RefreshKind::Wave) << QStringLiteral("message");
    }
    void aDialogPausesTheRefreshVisibly()
    {
        QFETCH(int, kind);
        QFETCH(QString, opens);
        ExchangeFixture f;
        QVERIFY(app().link.LinkConnected);
        app().shell.RefreshType = QStringLiteral("Auto");
        app().shell.RefreshInterval = 500;
        const Item item = addItem(f, RefreshKind(kind));
        QVERIFY(item.window && item.exportButton);
        if (auto *wave = qobject_cast<frmWave *>(item.window); wave && wave->BestFitChk->isChecked())
            wave->BestFitChk->click(); // the zoom box takes typing
        bool opened = false;
        int asked = 0;
        bool pausedShown = false;
        bool goneOnAfterIt = false;
        const auto ask = [&] {
            ++asked;
            pausedShown = showsPaused(f, item);
        };
        f.fakeUi.onDialog = ask;
        f.fakeUi.onMessage = [&](const RecordedMessage &) { ask(); };
        f.atTurn = [&] {
            if (asked && !goneOnAfterIt)
                goneOnAfterIt = item.refresh->isEnabled() && item.showsStop();
            if (!opened && !exchangeRunning() && !app().transfer.TransferBusy
                && transfers(f.sim, RefreshKind(kind)) == 1) {
                opened = true;
                QApplication::setActiveWindow(f.main.get());
                QVERIFY(queueOpening(item, opens));
            }
            if (transfers(f.sim, RefreshKind(kind)) >= 3)
                autoRefreshOn(RefreshKind(kind)) = false;
        };
        item.refresh->click();
        f.atTurn = {};
        f.fakeUi.onDialog = {};
        f.fakeUi.onMessage = {};
        QVERIFY(opened);
        QCOMPARE(asked, 1);
        QVERIFY2(pausedShown, "the refresh showed nothing of its pause");
        QVERIFY(goneOnAfterIt);
        QCOMPARE(transfers(f.sim, RefreshKind(kind)), 3); // it went on after the dialog
        QVERIFY(statusMessage(f) != busyText(BusyText::RefreshPaused, 1));
        QVERIFY(!refreshPaused());
    }

    // The same with real modal windows (the program's own dialogs, and a
    // dialog of any kind shown modally), closed by the test as soon as they
    // are open: whatever opens a modal window over a continuous refresh, the
    // refresh shows that it waits, and goes on once the window has closed.
    void aModalWindowPausesTheRefreshVisibly_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("opens");
        QTest::newRow("the waveform window's Export file dialog") << int(RefreshKind::Wave) << QStringLiteral("export");
        QTest::newRow("the measure window's Export file dialog") << int(RefreshKind::Measure)
                                                                 << QStringLiteral("export");
        QTest::newRow("a message box") << int(RefreshKind::Wave) << QStringLiteral("message");
        QTest::newRow("a dialog of any kind") << int(RefreshKind::Data) << QStringLiteral("dialog");
    }
    void aModalWindowPausesTheRefreshVisibly()
    {
        QFETCH(int, kind);
        QFETCH(QString, opens);
        ExchangeFixture f;
        QVERIFY(app().link.LinkConnected);
        app().shell.RefreshType = QStringLiteral("Auto");
        app().shell.RefreshInterval = 500;
        const Item item = addItem(f, RefreshKind(kind));
        QVERIFY(item.window && item.exportButton);
        if (auto *wave = qobject_cast<frmWave *>(item.window); wave && wave->BestFitChk->isChecked())
            wave->BestFitChk->click();
        // The program's own dialogs, for this test; any modal window is
        // closed at the first turn of its own loop.
        setUi(nullptr);
        struct BackToTheFake {
            ScriptedUi *fake;
            ~BackToTheFake() { setUi(fake); }
        } back{&f.fakeUi};
        QString shown;
        bool pausedShown = false;
        bool goneOnAfterIt = false;
        QTimer closer;
        closer.setInterval(0);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            if (shown.isEmpty()) {
                shown = QString::fromLatin1(modal->metaObject()->className());
                pausedShown = showsPaused(f, item);
            }
            modal->close();
        });
        closer.start();
        bool opened = false;
        f.atTurn = [&] {
            if (!shown.isEmpty() && !goneOnAfterIt)
                goneOnAfterIt = item.refresh->isEnabled() && item.showsStop();
            if (!opened && !exchangeRunning() && !app().transfer.TransferBusy
                && transfers(f.sim, RefreshKind(kind)) == 1) {
                opened = true;
                QApplication::setActiveWindow(f.main.get());
                if (opens == QLatin1String("dialog")) {
                    QMetaObject::invokeMethod(
                        f.main.get(),
                        [&f] {
                            QDialog dialog(f.main.get());
                            dialog.exec();
                        },
                        Qt::QueuedConnection);
                } else {
                    QVERIFY(queueOpening(item, opens));
                }
            }
            if (transfers(f.sim, RefreshKind(kind)) >= 3)
                autoRefreshOn(RefreshKind(kind)) = false;
        };
        item.refresh->click();
        f.atTurn = {};
        closer.stop();
        QVERIFY(opened);
        QVERIFY2(!shown.isEmpty(), "no modal window opened");
        QVERIFY2(pausedShown, qPrintable(shown + QStringLiteral(" was open, and the refresh showed nothing of its pause")));
        QVERIFY(goneOnAfterIt);
        QCOMPARE(transfers(f.sim, RefreshKind(kind)), 3);
        QVERIFY(statusMessage(f) != busyText(BusyText::RefreshPaused, 1));
        QVERIFY(!refreshPaused());
    }

    // Tab then Space during a fetch, the focus on a check box: Tab moves the
    // focus at once, and the Space (held) goes to where Tab moved it, never
    // to the box the focus left (nor is it dropped as the same press again).
    void tabThenSpaceGoesWhereTabMoved()
    {
        ExchangeFixture f;
        QVERIFY(app().link.LinkConnected);
        app().shell.RefreshType = QStringLiteral("Single");
        frmWave *wave = f.addWaveWindow();
        QVERIFY(wave);
        QCheckBox *from = wave->GridCheck;
        QVERIFY(from && from->isVisible() && from->isEnabled());
        // Where Tab goes from there.
        QWidget *to = from->nextInFocusChain();
        while (to && to != from && !(to->isVisible() && to->isEnabled() && (to->focusPolicy() & Qt::TabFocus)))
            to = to->nextInFocusChain();
        auto *next = qobject_cast<QCheckBox *>(to);
        QVERIFY2(next && next != from, to ? to->metaObject()->className() : "none");
        const bool fromAtStart = from->isChecked();
        const bool nextAtStart = next->isChecked();
        int step = 0;
        QWidget *focusDuringFetch = nullptr;
        f.atTurn = [&] {
            if (!app().transfer.TransferBusy || f.sim.count(":WAVEFORM:DATA? CHANNEL1") == 0)
                return;
            if (step == 0) {
                QApplication::setActiveWindow(f.main.get()); // as the transfer dialog is shown
                from->setFocus(Qt::OtherFocusReason);
                QVERIFY(nativeinput::queueKey(wave, Qt::Key_Tab));
                QVERIFY(nativeinput::queueKey(wave, Qt::Key_Space, QStringLiteral(" ")));
            } else if (step == 1) {
                focusDuringFetch = QApplication::focusWidget();
            }
            ++step;
        };
        wave->cmdRefresh->click();
        f.atTurn = {};
        handlePendingEvents();
        QVERIFY(step >= 2);
        QCOMPARE(focusDuringFetch, static_cast<QWidget *>(next));
        QCOMPARE(from->isChecked(), fromAtStart);
        QCOMPARE(next->isChecked(), !nextAtStart);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(next));
    }

    // The wheel over a control inside a scroll area (the waveform window's
    // column, in a window lower than it) scrolls at once during a fetch, as
    // over the scroll area itself, and not again afterwards.
    void wheelOverAScrollAreasContentScrolls()
    {
        ExchangeFixture f;
        QVERIFY(app().link.LinkConnected);
        app().shell.RefreshType = QStringLiteral("Single");
        frmWave *wave = f.addWaveWindow();
        QVERIFY(wave);
        wave->parentWidget()->resize(520, 260);
        QCoreApplication::processEvents();
        QScrollBar *column = wave->ColumnScroll->verticalScrollBar();
        QVERIFY(column->maximum() > 0);
        column->setValue(0);
        // A control inside the column, in view: under the middle of the
        // viewport.
        QWidget *viewport = wave->ColumnScroll->viewport();
        const QPoint middle(viewport->width() / 2, viewport->height() / 2);
        QWidget *over = viewport->childAt(middle);
        QVERIFY(over && over != wave->ColumnPanel && viewport->isAncestorOf(over));
        const QPoint at = over->mapFrom(viewport, middle);
        int step = 0;
        int duringFetch = -1;
        f.atTurn = [&] {
            if (!fetching(f.sim))
                return;
            if (step == 0)
                QVERIFY(nativeinput::queueWheel(over, at, -1));
            else if (step == 1)
                duringFetch = column->value();
            ++step;
        };
        wave->cmdRefresh->click();
        f.atTurn = {};
        handlePendingEvents();
        QVERIFY(step >= 2);
        QVERIFY2(duringFetch > 0, qPrintable(QString::number(duringFetch)));
        QCOMPARE(column->value(), duringFetch);
    }

    // An upload or download started from the controller pane between two
    // loads of an item window's continuous refresh, then that window's Stop
    // (its button, or F5): the transfer was not the window's own, so it runs
    // to its end (every line goes out) and the refresh ends after it; the
    // Stop shows at once. Disconnect instead cuts the upload short, and the
    // user is told that the instrument holds only part of the settings.
    void stopActsOnItsOwnRefresh_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("upload");
        QTest::addColumn<QString>("act");
        QTest::newRow("waveform, upload, Stop") << int(RefreshKind::Wave) << true << QStringLiteral("stop");
        QTest::newRow("waveform, download, Stop") << int(RefreshKind::Wave) << false << QStringLiteral("stop");
        QTest::newRow("data table, upload, F5") << int(RefreshKind::Data) << true << QStringLiteral("F5");
        QTest::newRow("measure, download, F5") << int(RefreshKind::Measure) << false << QStringLiteral("F5");
        QTest::newRow("waveform, upload, Disconnect") << int(RefreshKind::Wave) << true
                                                       << QStringLiteral("disconnect");
        QTest::newRow("waveform, upload, closing the program") << int(RefreshKind::Wave) << true
                                                                << QStringLiteral("close");
        QTest::newRow("waveform, upload, closing the window") << int(RefreshKind::Wave) << true
                                                               << QStringLiteral("close window");
    }
    void stopActsOnItsOwnRefresh()
    {
        QFETCH(int, kind);
        QFETCH(bool, upload);
        QFETCH(QString, act);
        ExchangeFixture f;
        QVERIFY(app().link.LinkConnected);
        const RefreshKind k = RefreshKind(kind);
        auto *pane = f.main->findChild<frmCtrlList *>();
        QVERIFY(pane);
        QWidget *start =
            pane->findChild<QWidget *>(upload ? QStringLiteral("cmdUpload") : QStringLiteral("cmdDownload"));
        QVERIFY(start && start->isVisible());
        app().shell.RefreshType = QStringLiteral("Auto");
        app().shell.RefreshInterval = 500;
        const Item item = addItem(f, k);
        QVERIFY(item.window);
        const QPointer<QWidget> frame(item.window->parentWidget());
        // The transfer alone: its lines.
        upload ? pane->cmdUpload_Click() : pane->cmdDownload_Click();
        const QStringList alone = f.simLines();
        QVERIFY(alone.size() > 40);
        f.sim.clearLog();
        f.fakeUi.clear();
        // The window's loads begun.
        const auto loads = [&] {
            static const QRegularExpression source(QStringLiteral("^:MEASURE:SOURCE "));
            return k == RefreshKind::Measure ? f.simLines().filter(source).size() : transfers(f.sim, k);
        };
        const int request = upload ? 22 : 23;
        const bool cuts = act == QLatin1String("disconnect") || act == QLatin1String("close");
        f.fakeUi.setFallbackAnswer(MsgAnswer::No); // closing: no save
        int step = 0;
        qsizetype linesAtStart = -1;
        qsizetype linesAtAct = -1;
        qsizetype loadsAtStart = -1;
        bool shownAtOnce = false;
        f.atTurn = [&] {
            const bool inTransfer = app().transfer.TransferBusy && app().transfer.RequestKind == request;
            if (step == 0 && !exchangeRunning() && loads() == 1 && autoRefreshOn(k)) {
                loadsAtStart = loads();
                linesAtStart = f.sim.lines().size();
                QVERIFY(nativeinput::queueClick(start));
                ++step;
            } else if (step == 1 && inTransfer && f.sim.lines().size() >= linesAtStart + 8) {
                linesAtAct = f.sim.lines().size();
                if (act == QLatin1String("stop"))
                    QVERIFY(nativeinput::queueClick(item.refresh));
                else if (act == QLatin1String("F5"))
                    QVERIFY(nativeinput::queueKeyClick(item.refresh, Qt::Key_F5));
                else if (act == QLatin1String("disconnect"))
                    QVERIFY(nativeinput::queueClick(f.toolButton("Disconnect")));
                else if (act == QLatin1String("close"))
                    QMetaObject::invokeMethod(f.main->action(QStringLiteral("mnuFileExit")), "trigger",
                                              Qt::QueuedConnection);
                else
                    QMetaObject::invokeMethod(item.window->parentWidget(), "close", Qt::QueuedConnection);
                ++step;
            } else if (step == 2) {
                if (act == QLatin1String("close window"))
                    shownAtOnce = !frame->isVisible() && app().transfer.TransferBusy; // gone from view
                else if (act == QLatin1String("close"))
                    shownAtOnce = !f.main->isVisible() && app().transfer.TransferBusy; // gone from view
                else
                    shownAtOnce = cuts || (!item.refresh->isEnabled() && app().transfer.TransferBusy);
                ++step;
            }
            if (loads() >= 4)
                autoRefreshOn(k) = false; // it never ended
        };
        item.refresh->click();
        for (int i = 0; i < 20; ++i)
            waitEvents(100);
        f.atTurn = {};
        QVERIFY2(step == 3, qPrintable(QString::number(step)));
        QVERIFY(shownAtOnce);
        const QStringList during = f.simLines().mid(linesAtStart);
        QVERIFY(!autoRefreshOn(k));
        if (act == QLatin1String("close window")) {
            // The upload was not the window's: every line went out, then
            // the window closed.
            QCOMPARE(during, alone);
            QVERIFY(!waveWindow(0));
            QVERIFY(!app().Sheet.WaveDocs[0].WindowOpen);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!frame);
            QVERIFY(f.fakeUi.messages().isEmpty());
            return;
        }
        QVERIFY(!app().transfer.TransferBusy);
        if (act != QLatin1String("close")) {
            QVERIFY(!item.refreshing());
            QVERIFY(item.refresh->isEnabled());
        }
        if (!cuts) {
            // Every line of the transfer, and no load after it.
            QCOMPARE(during, alone);
            QCOMPARE(loads(), loadsAtStart);
            QVERIFY(app().link.LinkConnected);
            QVERIFY(f.fakeUi.messages().isEmpty());
            return;
        }
        // Cut short where Disconnect (or the close) came, and said once (the
        // close's save question, answered No, came before it).
        if (act == QLatin1String("disconnect"))
            QVERIFY(!app().link.LinkConnected);
        QVERIFY2(during.size() < alone.size(), qPrintable(QString::number(during.size())));
        QVERIFY(during.size() <= linesAtAct - linesAtStart + 2);
        QCOMPARE(during.last(), QStringLiteral(":KEY:LOCK DISABLE"));
        QVERIFY(!f.fakeUi.messages().isEmpty());
        QCOMPARE(f.fakeUi.messages().size(), act == QLatin1String("close") ? 2 : 1);
        if (act == QLatin1String("close")) {
            QVERIFY(f.fakeUi.messages()[0].text.startsWith(message(Msg::MsgSaveSheetPrompt)));
            QVERIFY(!f.main->isVisible());
        }
        const RecordedMessage &cut = f.fakeUi.messages().last();
        QCOMPARE(cut.text, uploadCutText(1));
        QCOMPARE(cut.icon, MsgIcon::Exclamation);
        QVERIFY(uploadCutText(0) != uploadCutText(1) && !uploadCutText(0).isEmpty());
    }

    // The program closed during a window's load, with changes to save: the
    // save question comes at once, the window in view and the load held
    // beneath it. Cancel leaves the load to end whole (the item filled, the
    // link kept); No takes the window from view at once, abandons the load
    // and closes.
    void closingTheProgramDuringALoad_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("the question cancelled") << true;
        QTest::newRow("closed without saving") << false;
    }
    void closingTheProgramDuringALoad()
    {
        QFETCH(bool, cancel);
        ExchangeFixture f;
        QVERIFY(app().link.LinkConnected);
        app().shell.RefreshType = QStringLiteral("Single");
        frmWave *wave = f.addWaveWindow();
        QVERIFY(wave);
        // The load alone: its lines.
        app().Sheet.WaveDocs[0].HasData = false;
        wave->cmdRefresh->click();
        QVERIFY(app().Sheet.WaveDocs[0].HasData);
        const QStringList alone = f.simLines();
        f.sim.clearLog();
        app().Sheet.WaveDocs[0].HasData = false;
        app().Sheet.Modified = true;
        f.fakeUi.answerMessage(cancel ? MsgAnswer::Cancel : MsgAnswer::No);
        int asked = 0;
        int askedInView = 0;
        f.fakeUi.onMessage = [&](const RecordedMessage &m) {
            if (m.buttons != MsgButtons::YesNoCancel)
                return;
            ++asked;
            askedInView += exchangeRunning() && !exchangeAbandoned() && f.main->isVisible() ? 1 : 0;
        };
        bool closed = false;
        bool hiddenAtOnce = false;
        qsizetype linesAtClose = -1;
        f.atTurn = [&] {
            if (!closed && fetching(f.sim) && f.sim.count(":TIMEBASE:FORMAT?") > 0) {
                closed = true;
                linesAtClose = f.sim.lines().size();
                QMetaObject::invokeMethod(f.main.get(), "close", Qt::QueuedConnection);
            } else if (closed && linesAtClose >= 0 && !hiddenAtOnce && app().transfer.TransferBusy) {
                hiddenAtOnce = !f.main->isVisible();
            }
        };
        wave->cmdRefresh->click();
        f.atTurn = {};
        handlePendingEvents();
        for (int i = 0; i < 10; ++i)
            waitEvents(100);
        f.fakeUi.onMessage = {};
        QVERIFY(closed);
        QCOMPARE(asked, 1);
        QCOMPARE(askedInView, 1);
        QCOMPARE(hiddenAtOnce, !cancel);
        QCOMPARE(f.main->isVisible(), cancel);
        if (cancel) {
            // The load went on as though nothing had been asked.
            QVERIFY(app().Sheet.WaveDocs[0].HasData);
            QCOMPARE(f.simLines(), alone);
            QVERIFY(app().link.LinkConnected);
            return;
        }
        QVERIFY(!app().Sheet.WaveDocs[0].HasData); // the load was given up
        QVERIFY(f.sim.lines().size() <= linesAtClose + 2); // (the key unlock)
        QCOMPARE(f.simLines().last(), QStringLiteral(":KEY:LOCK DISABLE"));
    }

    // A double click on a setting's node during Auto Set (as its download
    // reads the settings): refused there, the status bar says the instrument
    // is busy, no dialog opens then or later, and Auto Set's lines are those
    // of Auto Set alone.
    void aDoubleClickOnANodeDuringAutoSetIsRefused()
    {
        ExchangeFixture f;
        QVERIFY(app().link.LinkConnected);
        f.pressNode(1, 3); // Auto Set alone, to learn its lines
        handlePendingEvents();
        const QStringList alone = f.simLines();
        QVERIFY(alone.size() > 100);
        f.sim.clearLog();
        CtrlTreeView *tree = f.tree();
        QTreeWidgetItem *timeDiv = tree->node(5, 15);
        QVERIFY(timeDiv);
        for (QTreeWidgetItem *p = timeDiv->parent(); p; p = p->parent())
            p->setExpanded(true);
        tree->scrollToItem(timeDiv);
        QCoreApplication::processEvents();
        const QRect row = tree->visualItemRect(timeDiv);
        QVERIFY(!row.isEmpty());
        bool queued = false;
        QString statusAfter;
        f.atTurn = [&] {
            if (!queued && app().transfer.TransferBusy && app().transfer.RequestKind == 23
                && f.sim.lines().size() >= 20) {
                queued = true;
                QVERIFY(nativeinput::queueDoubleClick(tree->viewport(), QPoint(row.left() + 8, row.center().y())));
            } else if (queued && statusAfter.isEmpty()) {
                statusAfter = statusMessage(f);
            }
        };
        f.pressNode(1, 3);
        f.atTurn = {};
        handlePendingEvents();
        for (int i = 0; i < 10; ++i)
            waitEvents(100);
        QVERIFY(queued);
        QCOMPARE(statusAfter, busyText(BusyText::Refused, 1));
        QVERIFY(f.dialogsShown.isEmpty());
        QCOMPARE(f.simLines(), alone);
    }
    // The Grid check box of a waveform window pressed during a load of a
    // continuous refresh and held (its release comes in a later load, or
    // between two): it toggles once, at its release, there and then; the
    // grid stands after the loads have put in what they read.
    void aCheckBoxHeldDuringARefreshToggles_data()
    {
        QTest::addColumn<int>("heldMs");
        QTest::newRow("held 0.2 s") << 200;
        QTest::newRow("held 2 s") << 2000;
        QTest::newRow("held 3 s") << 3000;
    }
    void aCheckBoxHeldDuringARefreshToggles()
    {
        QFETCH(int, heldMs);
        ExchangeFixture f;
        QVERIFY(app().link.LinkConnected);
        app().shell.RefreshType = QStringLiteral("Auto");
        app().shell.RefreshInterval = 500;
        frmWave *wave = f.addWaveWindow();
        QVERIFY(wave);
        QCheckBox *grid = wave->GridCheck;
        const bool atStart = grid->isChecked();
        qint64 pressedAt = -1;
        qint64 releasedAt = -1;
        bool toggledAtTheRelease = false;
        bool drawnUpAtTheRelease = false;
        bool downUntilTheRelease = false;
        int toggles = 0;
        QObject::connect(grid, &QCheckBox::toggled, wave, [&] { ++toggles; });
        f.atTurn = [&] {
            if (releasedAt >= 0) {
                if (!toggledAtTheRelease && !drawnUpAtTheRelease) {
                    toggledAtTheRelease = grid->isChecked() != atStart;
                    drawnUpAtTheRelease = !grid->isDown();
                }
                if (transfers(f.sim) >= 4)
                    autoRefreshOn(RefreshKind::Wave) = false;
                return;
            }
            if (pressedAt < 0 && fetching(f.sim) && transfers(f.sim) == 1) {
                QVERIFY(nativeinput::queueMouseButton(grid, true));
                pressedAt = f.clock.nowMs();
            } else if (pressedAt >= 0 && f.clock.nowMs() - pressedAt >= heldMs) {
                downUntilTheRelease = grid->isDown();
                QVERIFY(nativeinput::queueMouseButton(grid, false));
                releasedAt = f.clock.nowMs();
            }
            if (transfers(f.sim) >= 6)
                autoRefreshOn(RefreshKind::Wave) = false; // it never got there
        };
        wave->cmdRefresh->click();
        f.atTurn = {};
        handlePendingEvents();
        QVERIFY(releasedAt >= 0);
        QVERIFY2(downUntilTheRelease, "the box was not drawn pressed while held");
        QVERIFY2(toggledAtTheRelease, "the release did not toggle the box there and then");
        QVERIFY(drawnUpAtTheRelease);
        QCOMPARE(toggles, 1);
        QCOMPARE(grid->isChecked(), !atStart);
        QCOMPARE(app().Sheet.WaveDocs[0].GridShown, !atStart);
        QVERIFY(transfers(f.sim) >= 3);
    }

    // A cursor dragged while a continuous refresh runs, its press in a load:
    // the cursor follows every move as it comes (in the loads and between
    // them), stops at the release, and stands after the loads have put in
    // what they read. The waveform window's own cursor, and the stored
    // viewer's while a waveform window refreshes.
    void aDragDuringARefreshFollowsTheMouse_data()
    {
        QTest::addColumn<bool>("viewer");
        QTest::newRow("waveform window, X1") << false;
        QTest::newRow("stored viewer, X1") << true;
    }
    void aDragDuringARefreshFollowsTheMouse()
    {
        QFETCH(bool, viewer);
        ExchangeFixture f;
        QVERIFY(app().link.LinkConnected);
        app().shell.RefreshType = QStringLiteral("Auto");
        app().shell.RefreshInterval = 500;
        frmWave *wave = f.addWaveWindow();
        QVERIFY(wave);
        QWidget *picture = nullptr;
        std::function<double()> cursorAt; // the X1 cursor's pixel
        frmOpenWaveform *stored = nullptr;
        if (viewer) {
            AddNewItem(SheetItemKind::StoredWave);
            f.clock.advance(10);
            QCoreApplication::processEvents();
            stored = qobject_cast<frmOpenWaveform *>(app().Sheet.StoredWaveForms[0].data());
            QVERIFY(stored);
            WaveSpec s;
            s.timeDivPs = 50000000;
            s.acqTimeDivPs = 50000000;
            s.ch1 = levels(600, [](qint64 i) { return int(75 + (i / 60) * 10); });
            const QString path = f.dir.filePath(QStringLiteral("stored.wfm"));
            QVERIFY(writeWaveFile(path, waveFile(s)));
            f.fakeUi.answerFile(path);
            stored->OpenWaveformFile();
            stored->ChkCursorX->click();
            itemFrame(stored)->raise();
            picture = stored->pictureWidget();
            cursorAt = [stored] { return stored->cursorLines().x1; };
        } else {
            wave->ChkCursorX->click();
            wave->cursors.CursorX1 = CursorDivisionsOfX(60, wave->zoomFactor());
            wave->redrawPicture();
            picture = wave->WavePic;
            cursorAt = [wave] { return CursorPixelX(wave->cursors.CursorX1, wave->zoomFactor()); };
        }
        QCoreApplication::processEvents();
        const int start = int(std::lround(cursorAt()));
        const int y = picture->height() / 2;
        const auto queue = [&](QEvent::Type type, int x, Qt::MouseButtons held) {
            const QPointF at(x, y);
            QWindowSystemInterface::handleMouseEvent<nativeinput::Queued>(
                nativeinput::windowOf(picture), nativeinput::pressTime(), picture->mapTo(picture->window(), at),
                picture->mapToGlobal(at), held, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, type);
        };
        // The press in load 1, then moves 10 px on: three in load 1, one
        // between loads 1 and 2, two in load 2, and the release in load 2.
        enum Phase { InLoad, BetweenLoads };
        const QList<Phase> when{InLoad, InLoad, InLoad, BetweenLoads, InLoad, InLoad};
        bool pressed = false;
        int moved = 0; // moves queued
        bool released = false;
        QList<int> followed; // the cursor in the turn after each move
        f.atTurn = [&] {
            const bool loading = exchangeRunning() && app().transfer.TransferBusy;
            if (!pressed) {
                if (loading && transfers(f.sim) == 1) {
                    queue(QEvent::MouseMove, start, Qt::NoButton);
                    queue(QEvent::MouseButtonPress, start + 1, Qt::LeftButton);
                    pressed = true;
                }
                return;
            }
            if (followed.size() < moved)
                followed << int(std::lround(cursorAt()));
            if (moved < when.size()) {
                const bool between = !exchangeRunning() && !app().transfer.TransferBusy;
                if ((when[moved] == InLoad && loading) || (when[moved] == BetweenLoads && between)) {
                    queue(QEvent::MouseMove, start + 10 * (moved + 1), Qt::LeftButton);
                    ++moved;
                }
            } else if (!released && loading) {
                queue(QEvent::MouseButtonRelease, start + 10 * moved, Qt::NoButton);
                queue(QEvent::MouseMove, start + 10 * moved + 30, Qt::NoButton);
                released = true;
            } else if (released && transfers(f.sim) >= 3) {
                autoRefreshOn(RefreshKind::Wave) = false;
            }
            if (transfers(f.sim) >= 8)
                autoRefreshOn(RefreshKind::Wave) = false; // it never got there
        };
        wave->cmdRefresh->click();
        f.atTurn = {};
        handlePendingEvents();
        QVERIFY(pressed);
        QVERIFY2(released, qPrintable(QString::number(moved)));
        QList<int> expected;
        for (int i = 1; i <= when.size(); ++i)
            expected << start + 10 * i;
        QCOMPARE(followed, expected);
        QCOMPARE(int(std::lround(cursorAt())), start + 10 * int(when.size()));
        QVERIFY(transfers(f.sim) >= 3);
    }

    // A waveform window's close box clicked during its own load: the window
    // goes from view at once, its load ends there (no line of it after the
    // one on its way), and the window is gone once the load has unwound.
    void theCloseBoxClosesALoadingWindow()
    {
        ExchangeFixture f;
        QVERIFY(app().link.LinkConnected);
        app().shell.RefreshType = QStringLiteral("Single");
        frmWave *wave = f.addWaveWindow();
        QVERIFY(wave);
        auto *frame = qobject_cast<QMdiSubWindow *>(wave->parentWidget());
        QVERIFY(frame);
        const QPointer<QMdiSubWindow> frameRef(frame);
        QStyleOptionTitleBar title;
        title.initFrom(frame);
        title.titleBarFlags = frame->windowFlags();
        title.titleBarState = int(frame->windowState());
        title.subControls = QStyle::SC_All;
        title.rect = QRect(0, 0, frame->width(), frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, &title, frame));
        const QRect closeBox =
            frame->style()->subControlRect(QStyle::CC_TitleBar, &title, QStyle::SC_TitleBarCloseButton, frame);
        QVERIFY(!closeBox.isEmpty());
        qsizetype linesAtClick = -1;
        qint64 clickedAt = -1;
        bool goneFromViewAtOnce = false;
        f.atTurn = [&] {
            if (linesAtClick < 0 && app().transfer.TransferBusy && f.sim.count(":TIMEBASE:FORMAT?") > 0) {
                linesAtClick = f.sim.lines().size();
                clickedAt = f.clock.nowMs();
                QVERIFY(nativeinput::queueClick(frame, closeBox.center()));
            } else if (linesAtClick >= 0 && !goneFromViewAtOnce && f.clock.nowMs() - clickedAt <= 100) {
                goneFromViewAtOnce = !frameRef || !frameRef->isVisible();
            }
        };
        wave->cmdRefresh->click();
        f.atTurn = {};
        handlePendingEvents();
        for (int i = 0; i < 5; ++i)
            waitEvents(100);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(linesAtClick > 0);
        QVERIFY2(goneFromViewAtOnce, "the window stayed in view during its load");
        QVERIFY2(f.sim.lines().size() <= linesAtClick + 1, qPrintable(f.simLines().join(u'|')));
        QVERIFY(!waveWindow(0));
        QVERIFY(!frameRef);
        QVERIFY(!app().Sheet.WaveDocs[0].WindowOpen);
        QVERIFY(!app().transfer.TransferBusy);
        QVERIFY(app().link.LinkConnected);
        QVERIFY(f.fakeUi.messages().isEmpty());
    }

    // F5 pressed twice, 400 ms apart, by events that carry no time stamp (an
    // on-screen keyboard, an automation tool): each press refreshes.
    void unstampedKeysActEachTime()
    {
        ExchangeFixture f;
        QVERIFY(app().link.LinkConnected);
        app().shell.RefreshType = QStringLiteral("Single");
        frmWave *wave = f.addWaveWindow();
        QVERIFY(wave);
        wave->GridCheck->setFocus(Qt::OtherFocusReason);
        for (int press = 0; press < 2; ++press) {
            QVERIFY(nativeinput::queueKeyEventStamped(wave, QEvent::KeyPress, Qt::Key_F5, 0));
            QVERIFY(nativeinput::queueKeyEventStamped(wave, QEvent::KeyRelease, Qt::Key_F5, 0));
            handlePendingEvents();
            for (int i = 0; i < 20 && (exchangeRunning() || app().transfer.TransferBusy); ++i)
                waitEvents(100);
            f.clock.advance(400);
            QCoreApplication::processEvents();
        }
        QCOMPARE(transfers(f.sim), 2);
    }

    // Download clicked in the controller pane while an item window's load of
    // a continuous refresh runs: refused there, the status bar says the
    // instrument is busy (in the language in force), the refresh goes on, and
    // no line of a download is ever sent.
    void aDownloadDuringARefreshIsRefused_data()
    {
        QTest::addColumn<int>("lang");
        QTest::newRow("English") << 1;
        QTest::newRow("Chinese") << 0;
    }
    void aDownloadDuringARefreshIsRefused()
    {
        QFETCH(int, lang);
        ExchangeFixture f(lang);
        QVERIFY(app().link.LinkConnected);
        app().shell.RefreshType = QStringLiteral("Auto");
        app().shell.RefreshInterval = 500;
        const Item item = addItem(f, RefreshKind::Wave);
        QVERIFY(item.window);
        auto *pane = f.main->findChild<frmCtrlList *>();
        QVERIFY(pane);
        QWidget *download = pane->findChild<QWidget *>(QStringLiteral("cmdDownload"));
        QVERIFY(download && download->isVisible());
        bool clicked = false;
        QString statusAfter;
        f.atTurn = [&] {
            if (!clicked && fetching(f.sim) && transfers(f.sim) == 1) {
                clicked = true;
                QVERIFY(nativeinput::queueClick(download));
            } else if (clicked && statusAfter.isEmpty()) {
                statusAfter = statusMessage(f);
            }
            if (transfers(f.sim) >= 3)
                autoRefreshOn(RefreshKind::Wave) = false;
        };
        item.refresh->click();
        f.atTurn = {};
        handlePendingEvents();
        for (int i = 0; i < 20; ++i)
            waitEvents(100);
        QVERIFY(clicked);
        QCOMPARE(statusAfter, busyText(BusyText::Refused, lang));
        QVERIFY(busyText(BusyText::Refused, 0) != busyText(BusyText::Refused, 1));
        QCOMPARE(transfers(f.sim), 3);
        QCOMPARE(f.sim.count(":CHANNEL:ACTIVE?"), 0);
        QVERIFY(f.fakeUi.messages().isEmpty());
        QVERIFY2(lineInsideAnExchange(f.sim).isEmpty(), qPrintable(lineInsideAnExchange(f.sim)));
    }

    // Open chosen from the controller pane's menu while an upload runs: the
    // control file is not opened, then or later, the status bar says the
    // instrument is busy, and the upload sends what it began with: the lines
    // of the same upload run alone.
    void openingAControlFileDuringAnUploadIsRefused()
    {
        ExchangeFixture f;
        QVERIFY(app().link.LinkConnected);
        auto *pane = f.main->findChild<frmCtrlList *>();
        QVERIFY(pane);
        // A control file whose settings differ from those in force.
        const QString path = f.dir.filePath(QStringLiteral("other.rmt"));
        const QString voltsBefore = app().Settings.CH1VoltDiv;
        app().Settings.CH1VoltDiv = QStringLiteral("2.00V");
        f.fakeUi.answerFile(path);
        QCOMPARE(CtrlSaveAs(), CtrlSaveResult::Saved);
        app().Settings.CH1VoltDiv = voltsBefore == QLatin1String("2.00V") ? QStringLiteral("500mV") : voltsBefore;
        const QString fileBefore = app().ctrl.CtrlFilePath;
        app().ctrl.CtrlFileModified = false;
        // The upload alone: its lines, and the settings it leaves (its
        // read-backs among them).
        pane->cmdUpload_Click();
        const QStringList alone = f.simLines();
        const CtrlSettings settings = app().Settings;
        QVERIFY(alone.size() > 40);
        f.sim.clearLog();
        f.fakeUi.clear();
        f.fakeUi.answerFile(path);
        app().ctrl.CtrlFileModified = false;
        QTreeWidget *tree = f.tree();
        QMenu *menu = pane->findChild<QMenu *>(QStringLiteral("popmenu1"));
        auto *open = pane->findChild<QAction *>(QStringLiteral("mnuOpenCtrl"));
        QVERIFY(tree && menu && open);
        int step = 0;
        QString statusAfter;
        f.atTurn = [&] {
            if (!(app().transfer.TransferBusy && app().transfer.RequestKind == 22))
                return;
            if (step == 0 && f.sim.lines().size() >= 10) {
                QVERIFY(nativeinput::queueClick(tree->viewport(), QPoint(20, 10), Qt::RightButton));
                ++step;
            } else if (step == 1 && menu->isVisible()) {
                QVERIFY(nativeinput::queueClick(menu, menu->actionGeometry(open).center()));
                ++step;
            } else if (step == 2 && !menu->isVisible()) {
                statusAfter = statusMessage(f);
                ++step;
            }
        };
        pane->cmdUpload_Click();
        f.atTurn = {};
        handlePendingEvents();
        for (int i = 0; i < 10; ++i)
            waitEvents(100);
        QCOMPARE(step, 3);
        QCOMPARE(statusAfter, busyText(BusyText::Refused, 1));
        QCOMPARE(f.simLines(), alone);
        QCOMPARE(app().ctrl.CtrlFilePath, fileBefore);
        QVERIFY(app().Settings == settings);
        QVERIFY(f.fakeUi.fileDialogs().isEmpty());
    }
};

QTEST_MAIN(TestExchangeInput)
#include "tst_exchangeinput.moc"
