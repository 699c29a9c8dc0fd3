// The main window: start-up order, slot flags, the optional connect, the
// deferred start-up step, the close prompts and the key release at close,
// menu and toolbar dispatch, the View toggles, serial-port status texts and
// timers, refusals while a transfer runs, the lamps and help, the suffix a
// saved document gets and the Open dialog's filters.
#include "shellfixture.h"

#include "platform/ui/qtui.h"
#include "support/standinprinters.h"
#include "texts/busytexts.h"
#include "texts/stringres.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QWindow>

#include <functional>

namespace {

// Hooks that record their calls (in log) and otherwise do nothing.
void recordDocumentHooks(QStringList *log)
{
    // Each hook captures the log pointer by value, so the list must stay alive for as long as the
    // window can still fire one of these commands. The two save hooks report Saved, so a close or
    // Save All that reaches them carries on as it would after a real successful save.
    ShellHooks &h = app().shell.hooks;
    h.mnuNewDataSheet_Click = [log] { *log << "NewSheet"; };
    h.mnuNewCtrl_Click = [log] { *log << "NewCtrl"; };
    h.AddNewWaveform = [log] { *log << "AddWave"; };
    h.AddNewMeasure = [log] { *log << "AddMeasure"; };
    h.AddNewData = [log] { *log << "AddData"; };
    h.AddNewRecord = [log] { *log << "AddRecord"; };
    h.AddNewMemoryWave = [log] { *log << "AddMemoryWave"; };
    h.mnuOpenDataSheet_Click = [log] { *log << "OpenSheetDialog"; };
    h.mnuOpenCtrl_Click = [log] { *log << "OpenCtrlDialog"; };
    // The two open hooks log the path they were given, so a test can tell which of the recent
    // files a start-up step chose to reopen, not merely that one was opened.
    h.OpenCtrl = [log](const QString &p) { *log << "OpenCtrl " + p; };
    h.OpenDataSheet = [log](const QString &p) { *log << "OpenSheet " + p; };
    h.mnuSaveCtrl_Click = [log] { *log << "SaveCtrl"; return SaveOutcome::Saved; };
    h.mnuSaveDataSheet_Click = [log] { *log << "SaveSheet"; return SaveOutcome::Saved; };
}

bool paneShown(frmMain &w, const char *key)
{
    // isHidden reads the pane's own hidden flag rather than isVisible, so a pane counts as shown
    // even while the main window itself has not been shown yet. A key with no pane gives a null
    // pointer and counts as not shown.
    QDockWidget *d = w.pane(QLatin1String(key));
    return d && !d->isHidden();
}

// What the main window is made to show, in textsShownFollowALanguageSwitch.
enum class Shown {
    // Each member is passed through the data table as an int and cast back to Shown in the test's
    // switch, so the rows and the switch only need to agree on the member, not on a numeric value.
    PrintSent,
    PrintSentUnnamed,
    NoPrinter,
    PrinterFailed,
    PrinterMessage,
    SerialEvent,
    Refused,
    Connecting,
    LateReply,
    RefreshPaused,
};

} // namespace

// Registering SaveOutcome as a metatype lets QTest::addColumn and QFETCH carry it inside the data
// table's QVariant cells; without it closePrompts_data would not compile.
Q_DECLARE_METATYPE(SaveOutcome)

class TestFrmMain : public QObject {
    Q_OBJECT
private slots:
    // Checks the start-up sequence by asserting, inside the two replaced hooks, what is already
    // done and what is not yet done at each step. Together they fix the order: options and recent
    // menus, then the connect resource, then the language, then the instrument connect, then the
    // slot clearing and the docking of the panes.
    void startUpRunsInOrder()
    {
        ShellFixture f;
        // The VISA resource plus StartupCheckHardware set to True makes start-up connect. Language
        // 0 is Chinese, which the menu title checked in ConnectInstrument confirms. The recent
        // sheet file makes RecentSheet.RootEnabled true by the time the first hook runs.
        f.useVisa();
        f.store(StoreKeys::General, StoreKeys::StartupCheckHardware, QStringLiteral("True"));
        f.store(LanguageSection, LanguageKey, QStringLiteral("0"));
        AddRecentSheetFile(QStringLiteral("/data/a.kvd"));
        // Slot 17 and slot 0 hold flags an earlier run left.
        for (int slot : {0, 17}) {
            // Slots 0 and 17 are the first and last of the eighteen that are checked later, so the
            // clearing has to cover the whole range for the test to pass.
            WaveDoc &w = app().Sheet.WaveDocs[size_t(slot)];
            w.Refreshing = w.ShowCH1 = w.ShowCH2 = w.ShowMath = w.ShowLA = true;
            w.DrawCH1 = w.DrawCH2 = w.DrawMath = w.DrawLA = true;
            w.HasData = true;
            app().Sheet.DataDocs[size_t(slot)].Refreshing = true;
            app().Sheet.DataDocs[size_t(slot)].Channel = QStringLiteral("CH2");
            app().Sheet.MeasDocs[size_t(slot)].Refreshing = true;
        }
        // WindowOpen, HasData and the Modified flag are not slot display flags. The test expects
        // the first two to survive start-up and Modified to be reset.
        app().Sheet.Replays[4].WindowOpen = true;
        app().Sheet.Modified = true;

        QStringList log;
        frmMain *main = nullptr;
        ShellHooks &h = app().shell.hooks;
        // The hook checks the state at this moment and then calls the real OpenVisaRM so the
        // connect can go on. A failed QVERIFY here only leaves the lambda, so the log then lacks
        // its entry and the later comparison of the log fails the test.
        h.OpenVisaRM = [&] {
            // Options read, recent menus filled, language not yet applied; the
            // splash is up and the main window hidden.
            QVERIFY(app().shell.StartupCheckHardware);
            QVERIFY(app().shell.RecentSheet.RootEnabled);
            main = qobject_cast<frmMain *>(app().shell.MainForm.data());
            QVERIFY(main);
            // "&File" is the untranslated designer text, which proves the Chinese language has not
            // been applied yet when the resource is opened.
            QCOMPARE(main->menu(QStringLiteral("mnuFile"))->title(), QStringLiteral("&File"));
            QVERIFY(!main->isVisible());
            bool splashUp = false;
            for (QWidget *t : QApplication::topLevelWidgets())
                splashUp = splashUp || (t->objectName() == QLatin1String("frmSplash") && t->isVisible());
            QVERIFY(splashUp);
            log << "OpenVisaRM";
            OpenVisaRM();
        };
        // At the connect the title is already Chinese, slot 17 still holds its stale flag, and the
        // data sheet pane has no dock area yet. So the language is applied before the connect, and
        // the slots are cleared and the panes docked after it.
        h.ConnectInstrument = [&] {
            // Language applied; slots not yet cleared; panes not yet docked.
            QCOMPARE(main->menu(QStringLiteral("mnuFile"))->title(), QStringLiteral("文件"));
            QVERIFY(app().Sheet.WaveDocs[17].ShowCH1);
            QCOMPARE(main->dockWidgetArea(main->pane(QStringLiteral("DataSheet"))), Qt::NoDockWidgetArea);
            log << "ConnectInstrument";
            ConnectInstrument();
        };

        // StartProgram hands back the main window, and unique_ptr deletes it at the end of the
        // test. It returns only once both hooks have run, as the log comparison that follows
        // shows.
        std::unique_ptr<frmMain> owner(StartProgram());
        QCOMPARE(log, QStringList({"OpenVisaRM", "ConnectInstrument"}));
        QVERIFY(owner->isVisible());
        for (QWidget *t : QApplication::topLevelWidgets())
            QVERIFY(t->objectName() != QLatin1String("frmSplash"));
        QVERIFY(app().link.LinkConnected);
        // After the connect the lamp(true) label is the one in view and lamp(false) is hidden.
        // isVisibleTo judges this relative to the window, whatever the state of the screen.
        QVERIFY(!owner->lamp(false)->isVisibleTo(owner.get()));
        QVERIFY(owner->lamp(true)->isVisibleTo(owner.get()));

        // Slot flags cleared in all eighteen slots; other members and other kinds kept.
        for (int slot = 0; slot < 18; ++slot) {
            const WaveDoc &w = app().Sheet.WaveDocs[size_t(slot)];
            QVERIFY(!w.Refreshing && !w.ShowCH1 && !w.ShowCH2 && !w.ShowMath && !w.ShowLA);
            QVERIFY(!w.DrawCH1 && !w.DrawCH2 && !w.DrawMath && !w.DrawLA);
            QVERIFY(!app().Sheet.DataDocs[size_t(slot)].Refreshing);
            QVERIFY(app().Sheet.DataDocs[size_t(slot)].Channel.isEmpty());
            QVERIFY(!app().Sheet.MeasDocs[size_t(slot)].Refreshing);
        }
        QVERIFY(app().Sheet.WaveDocs[17].HasData);
        QVERIFY(app().Sheet.Replays[4].WindowOpen);
        QVERIFY(!app().Sheet.Modified);
        // These are the link values the connect leaves with this fixture's VISA resource. They
        // show that the connect actually talked to the instrument rather than only setting the
        // LinkConnected flag.
        QCOMPARE(app().link.ScreenTop, quint8(25));
        QVERIFY(app().link.LaPresent);

        // Each pane made once, docked, and shown with the window: its first
        // painting holds them.
        QCOMPARE(owner->findChildren<QWidget *>(QStringLiteral("frmCtrlList")).size(), 1);
        QCOMPARE(owner->findChildren<QWidget *>(QStringLiteral("frmDataSheetTree")).size(), 1);
        QCOMPARE(owner->dockWidgetArea(owner->pane(QStringLiteral("DataSheet"))), Qt::LeftDockWidgetArea);
        QCOMPARE(owner->dockWidgetArea(owner->pane(QStringLiteral("Controller"))), Qt::LeftDockWidgetArea);
        QVERIFY(paneShown(*owner, "DataSheet"));
        QVERIFY(paneShown(*owner, "Controller"));
        QVERIFY(owner->action(QStringLiteral("mnuViewController"))->isChecked());
        QVERIFY(owner->action(QStringLiteral("mnuViewDataBrowser"))->isChecked());
        // The deferred step leaves them so.
        f.clock.advance(1);
        QVERIFY(paneShown(*owner, "DataSheet"));
        QVERIFY(paneShown(*owner, "Controller"));
        // The fallback answer No covers any save prompt the close might raise, so closeMain
        // succeeds whatever the start-up left modified.
        f.fakeUi.setFallbackAnswer(MsgAnswer::No);
        QVERIFY(f.closeMain(*owner));
    }

    // Language 0 is Chinese and 1 is English, the same numbering that is stored under LanguageKey.
    void controllerDefaultsFollowTheStartLanguage_data()
    {
        QTest::addColumn<int>("lang");
        QTest::newRow("Chinese") << 0;
        QTest::newRow("English") << 1;
    }
    void controllerDefaultsFollowTheStartLanguage()
    {
        QFETCH(int, lang);
        // The fixture fills the word tables of the opposite language first. The defaults must
        // therefore come from the stored start language, not from whichever tables were filled
        // last.
        ShellFixture f(1 - lang); // tables of the other language filled before
        f.store(LanguageSection, LanguageKey, QString::number(lang));
        std::unique_ptr<frmMain> w(StartProgram());
        // wordLiteral gives the text of Word::WordOn in the given language, so this checks that
        // the controller defaults were built after the start language was chosen.
        QCOMPARE(app().Settings.CH1Display, wordLiteral(Word::WordOn, lang));
        QCOMPARE(app().Settings.RunStop, wordLiteral(Word::WordRun, lang));
    }

    // With a resource present but StartupCheckHardware unset, loading must not connect. Nothing is
    // sent to the simulated instrument, the disconnected lamp stays in view, and no message is
    // raised.
    void connectsOnlyWithTheStartupOption()
    {
        ShellFixture f;
        f.useVisa();
        auto w = f.loadMain();
        QVERIFY(!app().link.LinkConnected);
        QVERIFY(f.sim.lines().isEmpty());
        QVERIFY(w->lamp(false)->isVisibleTo(w.get()));
        QVERIFY(!w->lamp(true)->isVisibleTo(w.get()));
        QVERIFY(f.fakeUi.messages().isEmpty());
    }

    // With the start-up option on but no resource at all, the connect fails and reports it through
    // a message. Start-up still continues, and the deferred step at the first tick shows the panes
    // as usual.
    void failedStartupConnectStartsDisconnected()
    {
        ShellFixture f; // no instrument resource at all
        f.store(StoreKeys::General, StoreKeys::StartupCheckHardware, QStringLiteral("True"));
        auto w = f.loadMain();
        QVERIFY(!app().link.LinkConnected);
        QVERIFY(!f.fakeUi.messages().isEmpty()); // the link reported it
        f.clock.advance(1);
        QVERIFY(paneShown(*w, "Controller"));
    }

    // In each kind's recent list, b is added after a and so is the newest entry. Only the kinds
    // whose start-up option is True are reopened, each with its newest file, the controller before
    // the sheet. An empty recent list opens nothing.
    void deferredStepReopensTheNewestFiles_data()
    {
        QTest::addColumn<bool>("loadCtrl");
        QTest::addColumn<bool>("loadSheet");
        QTest::addColumn<bool>("haveRecent");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("both") << true << true << true << QStringList{"OpenCtrl /c/b.rmt", "OpenSheet /s/b.kvd"};
        QTest::newRow("ctrl only") << true << false << true << QStringList{"OpenCtrl /c/b.rmt"};
        QTest::newRow("options off") << false << false << true << QStringList{};
        QTest::newRow("no recent file") << true << true << false << QStringList{};
    }
    void deferredStepReopensTheNewestFiles()
    {
        QFETCH(bool, loadCtrl);
        QFETCH(bool, loadSheet);
        QFETCH(bool, haveRecent);
        QFETCH(QStringList, expected);
        ShellFixture f;
        // The options are stored as the strings True and False, which is how the window reads them
        // back.
        f.store(StoreKeys::General, StoreKeys::StartupLoadCtrl, loadCtrl ? QStringLiteral("True") : QStringLiteral("False"));
        f.store(StoreKeys::General, StoreKeys::StartupLoadSheet, loadSheet ? QStringLiteral("True") : QStringLiteral("False"));
        if (haveRecent) {
            AddRecentCtrlFile(QStringLiteral("/c/a.rmt"));
            AddRecentCtrlFile(QStringLiteral("/c/b.rmt"));
            AddRecentSheetFile(QStringLiteral("/s/a.kvd"));
            AddRecentSheetFile(QStringLiteral("/s/b.kvd"));
        }
        QStringList log;
        recordDocumentHooks(&log);
        auto w = f.loadMain();
        // Loading alone reopens nothing. The reopening belongs to the deferred step, which runs at
        // the first tick.
        QVERIFY(log.isEmpty());
        f.clock.advance(1);
        QCOMPARE(log, expected);
        // A further 1000 ms of ticks must leave the log unchanged, because the step is a one-shot
        // and does not repeat on later ticks.
        f.clock.advance(1000);
        QCOMPARE(log, expected); // it runs once
        QVERIFY(f.fakeUi.messages().isEmpty());
    }

    // Where the window system shows a window some time after show(), the
    // step (the panes, the reopenings) waits until the window is on screen,
    // or a while when it never gets there; elsewhere it runs at the first
    // tick. Offscreen the window is on screen once its expose event has been
    // handled.
    void deferredStepWaitsForTheWindowOnScreen_data()
    {
        // Both millisecond columns are counted from the first tick. For example, in "on screen
        // soon" the expose is handled at 5 ms and the step must run at 6 ms, one tick later. In
        // "never on screen" the step runs only at StartStepScreenWaitMs. In "not waiting" the loop
        // does not run at all, because the step ran on the first tick.
        QTest::addColumn<bool>("waits");
        QTest::addColumn<bool>("reachesTheScreen");
        QTest::addColumn<int>("msBeforeTheScreen"); // after the first tick
        QTest::addColumn<int>("msToTheStep");       // after the first tick
        QTest::newRow("on screen soon") << true << true << 5 << 6;
        QTest::newRow("on screen late") << true << true << frmMain::StartStepScreenWaitMs - 2 << frmMain::StartStepScreenWaitMs - 1;
        QTest::newRow("never on screen") << true << false << 0 << frmMain::StartStepScreenWaitMs;
        QTest::newRow("not waiting") << false << true << 5 << 0;
    }
    void deferredStepWaitsForTheWindowOnScreen()
    {
        QFETCH(bool, waits);
        QFETCH(bool, reachesTheScreen);
        QFETCH(int, msBeforeTheScreen);
        QFETCH(int, msToTheStep);
        ShellFixture f;
        f.store(StoreKeys::General, StoreKeys::StartupLoadCtrl, QStringLiteral("True"));
        AddRecentCtrlFile(QStringLiteral("/c/a.rmt"));
        QStringList log;
        recordDocumentHooks(&log);
        auto w = f.loadMain();
        // The wait flag is set before show and before the first tick, because that tick decides
        // whether the step runs at once or waits.
        w->setStartStepWaitsForScreen(waits);
        w->show();
        // No events have been processed since show, so the window's expose is still pending. This
        // is what keeps the step waiting.
        QVERIFY(!w->windowHandle()->isExposed()); // its expose event not handled yet
        f.clock.advance(1);
        int elapsed = 0;
        const auto stepRan = [&] { return paneShown(*w, "DataSheet") && paneShown(*w, "Controller") && log == QStringList{"OpenCtrl /c/a.rmt"}; };
        const auto stepNotRun = [&] { return !paneShown(*w, "DataSheet") && !paneShown(*w, "Controller") && log.isEmpty(); };
        // Each pass checks that the step has not run and then advances 1 ms. When reachesTheScreen
        // is set, processing events at msBeforeTheScreen delivers the expose. Trace for "on screen
        // soon": the passes run at elapsed 0 to 5, the expose comes at 5, and the tick at 6 ends
        // the loop with the step done.
        for (; elapsed < msToTheStep; ++elapsed) {
            if (reachesTheScreen && elapsed == msBeforeTheScreen) {
                QCoreApplication::processEvents(); // the expose, and the first painting
                QVERIFY(w->windowHandle()->isExposed());
            }
            QVERIFY2(stepNotRun(), qPrintable(QStringLiteral("ran at %1 ms").arg(elapsed)));
            f.clock.advance(1);
        }
        QVERIFY(stepRan());
        // Once only, and the window's expose coming after it changes nothing.
        QCoreApplication::processEvents();
        f.clock.advance(frmMain::StartStepScreenWaitMs);
        QCOMPARE(log, QStringList{"OpenCtrl /c/a.rmt"});
        QVERIFY(stepRan());
    }

    // The answers are queued in the order the prompts appear: the data sheet first, then the
    // controller. prompts counts the message boxes shown, saves lists the save hooks called, and
    // closes says whether the window unloads. A Yes followed by a Cancelled or Failed save keeps
    // the program open.
    void closePrompts_data()
    {
        QTest::addColumn<bool>("sheetModified");
        QTest::addColumn<bool>("ctrlModified");
        QTest::addColumn<QList<MsgAnswer>>("answers");
        QTest::addColumn<SaveOutcome>("saveOutcome");
        QTest::addColumn<int>("prompts");
        QTest::addColumn<QStringList>("saves");
        QTest::addColumn<bool>("closes");
        using A = MsgAnswer;
        QTest::newRow("nothing modified") << false << false << QList<A>{} << SaveOutcome::Saved << 0 << QStringList{} << true;
        QTest::newRow("sheet yes") << true << false << QList<A>{A::Yes} << SaveOutcome::Saved << 1 << QStringList{"SaveSheet"} << true;
        QTest::newRow("sheet no") << true << false << QList<A>{A::No} << SaveOutcome::Saved << 1 << QStringList{} << true;
        QTest::newRow("sheet cancel") << true << false << QList<A>{A::Cancel} << SaveOutcome::Saved << 1 << QStringList{} << false;
        QTest::newRow("sheet yes, save abandoned") << true << false << QList<A>{A::Yes} << SaveOutcome::Cancelled << 1 << QStringList{"SaveSheet"} << false;
        QTest::newRow("sheet yes, save failed") << true << false << QList<A>{A::Yes} << SaveOutcome::Failed << 1 << QStringList{"SaveSheet"} << false;
        QTest::newRow("ctrl yes") << false << true << QList<A>{A::Yes} << SaveOutcome::Saved << 1 << QStringList{"SaveCtrl"} << true;
        QTest::newRow("ctrl yes, save abandoned") << false << true << QList<A>{A::Yes} << SaveOutcome::Cancelled << 1 << QStringList{"SaveCtrl"} << false;
        QTest::newRow("ctrl cancel") << false << true << QList<A>{A::Cancel} << SaveOutcome::Saved << 1 << QStringList{} << false;
        QTest::newRow("both yes") << true << true << QList<A>{A::Yes, A::Yes} << SaveOutcome::Saved << 2 << QStringList{"SaveSheet", "SaveCtrl"} << true;
        // Both documents are modified: a Cancel on the sheet prompt still leads to the controller
        // prompt. Because of the Cancel, the program stays open even though the second answer is
        // No.
        QTest::newRow("cancel still asks the second") << true << true << QList<A>{A::Cancel, A::No} << SaveOutcome::Saved << 2 << QStringList{} << false;
        QTest::newRow("no then cancel") << true << true << QList<A>{A::No, A::Cancel} << SaveOutcome::Saved << 2 << QStringList{} << false;
    }
    void closePrompts()
    {
        QFETCH(bool, sheetModified);
        QFETCH(bool, ctrlModified);
        QFETCH(QList<MsgAnswer>, answers);
        QFETCH(SaveOutcome, saveOutcome);
        QFETCH(int, prompts);
        QFETCH(QStringList, saves);
        QFETCH(bool, closes);
        ShellFixture f;
        QStringList log;
        ShellHooks &h = app().shell.hooks;
        h.mnuSaveDataSheet_Click = [&] { log << "SaveSheet"; return saveOutcome; };
        h.mnuSaveCtrl_Click = [&] { log << "SaveCtrl"; return saveOutcome; };
        // These hooks stand in for the controller pane. Their answers decide whether the second
        // prompt appears, and the path appears in its text.
        h.CtrlFileModified = [&] { return ctrlModified; };
        h.CtrlFilePath = [] { return QStringLiteral("/home/u/scope.rmt"); };
        auto w = f.loadMain();
        w->show();
        // Modified is set only after loading, because start-up resets Sheet.Modified, as
        // startUpRunsInOrder shows.
        app().Sheet.Modified = sheetModified;
        for (MsgAnswer a : answers)
            f.fakeUi.answerMessage(a);
        const bool closed = f.closeMain(*w);
        QCOMPARE(closed, closes);
        // unloaded must agree with closeMain's result: a refused close leaves the window loaded.
        QCOMPARE(w->unloaded(), closes);
        QCOMPARE(int(f.fakeUi.messages().size()), prompts);
        QCOMPARE(log, saves);
        for (const RecordedMessage &m : f.fakeUi.messages()) {
            QCOMPARE(m.icon, MsgIcon::None);
            QCOMPARE(m.title, QStringLiteral("Kelvoscope"));
            QCOMPARE(m.buttons, MsgButtons::YesNoCancel);
        }
        // The data sheet prompt ends with Sheet.Path, which nothing here sets, so the text stops
        // after the question and its trailing space.
        if (sheetModified)
            QCOMPARE(f.fakeUi.messages().first().text, QStringLiteral("Save the changes to the Data Sheet File? "));
        if (ctrlModified)
            QCOMPARE(f.fakeUi.messages().last().text,
                     QStringLiteral("Save the changes to the Control File? /home/u/scope.rmt"));
        // Nothing was stored while the program stays open.
        QCOMPARE(HasSetting(QLatin1String(StoreKeys::General), QLatin1String(StoreKeys::StartupLoadCtrl)), closes);
    }

    // Here the real frmCtrlList handles the save after a Yes, not a hook. Each of the three rounds
    // below queues a prompt answer and a file-dialog answer before calling closeMain.
    void closePromptWithTheControllerPane()
    {
        // The real controller pane: Yes, then its save dialog cancelled, keeps
        // the program open; No then lets it close.
        ShellFixture f;
        auto w = f.loadMain();
        w->show();
        QVERIFY(w->pane(QStringLiteral("Controller"))->widget()->inherits("frmCtrlList"));
        app().ctrl.CtrlFileModified = true;
        f.fakeUi.answerMessage(MsgAnswer::Yes);
        // Cancelling the save dialog abandons the save. So after the Yes the close is refused,
        // exactly one save dialog was shown, and the controller is still marked modified.
        f.fakeUi.cancelFile();
        QVERIFY(!f.closeMain(*w));
        QCOMPARE(f.fakeUi.fileDialogs().size(), 1);
        QVERIFY(f.fakeUi.fileDialogs()[0].save);
        QVERIFY(app().ctrl.CtrlFileModified);
        QVERIFY(!w->unloaded());

        // Yes and a save that fails (no such folder): the error is shown and
        // the program stays open with the changes still unsaved.
        f.fakeUi.clear();
        f.fakeUi.answerMessage(MsgAnswer::Yes);
        // The chosen path lies in a folder that does not exist, so writing fails. The two messages
        // are the prompt and a Critical error box, no file appears, and the close is refused.
        f.fakeUi.answerFile(f.dir.filePath(QStringLiteral("missing/scope.rmt")));
        QVERIFY(!f.closeMain(*w));
        QVERIFY(!w->unloaded());
        QVERIFY(app().ctrl.CtrlFileModified);
        QCOMPARE(f.fakeUi.messages().size(), 2);
        QCOMPARE(f.fakeUi.messages().last().icon, MsgIcon::Critical);
        QVERIFY(!QFile::exists(f.dir.filePath(QStringLiteral("missing/scope.rmt"))));

        // Yes and a real save: written, then the program closes.
        const QString path = f.dir.filePath(QStringLiteral("scope.rmt"));
        f.fakeUi.answerMessage(MsgAnswer::Yes);
        f.fakeUi.answerFile(path);
        QVERIFY(f.closeMain(*w));
        QVERIFY(QFile::exists(path));
        QCOMPARE(app().shell.RecentCtrl.Captions[0], path);
    }

    // The script runs against the New dialog: it picks NewOption_1 and presses OK. This makes
    // DocType 2 and clears the controller path that was set before, as the two checks that follow
    // assert.
    void newControllerGoesToThePane()
    {
        ShellFixture f;
        auto w = f.loadMain();
        app().ctrl.CtrlFilePath = QStringLiteral("/old.rmt");
        f.script = [](QDialog &d) {
            QTest::mouseClick(d.findChild<QWidget *>(QStringLiteral("NewOption_1")), Qt::LeftButton, {}, QPoint(5, 5));
            QTest::mouseClick(d.findChild<QWidget *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        };
        w->mnuFileNew_Click();
        QCOMPARE(int(app().shell.DocType), 2);
        QVERIFY(app().ctrl.CtrlFilePath.isEmpty());
    }

    // Fixture language 0 gives the Chinese prompt, with the sheet path added directly after the
    // question and no separator in between.
    void sheetPromptCarriesThePath()
    {
        ShellFixture f(0);
        auto w = f.loadMain();
        app().Sheet.Modified = true;
        app().Sheet.Path = QStringLiteral("/home/u/测量.kvd");
        f.fakeUi.answerMessage(MsgAnswer::No);
        QVERIFY(f.closeMain(*w));
        QCOMPARE(f.fakeUi.messages().value(0).text, QStringLiteral("是否保存对数据浏览器文件的更改？/home/u/测量.kvd"));
    }

    // A close sends ":KEY:LOCK DISABLE" only while connected, as its only line. When disconnected,
    // nothing is sent.
    void closeReleasesTheFrontPanelOnce_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::newRow("connected") << true;
        QTest::newRow("disconnected") << false;
    }
    void closeReleasesTheFrontPanelOnce()
    {
        QFETCH(bool, connected);
        ShellFixture f;
        f.useVisa();
        auto w = f.loadMain();
        if (connected) {
            w->mnuToolsConnect_Click();
            QVERIFY(app().link.LinkConnected);
        }
        f.sim.clearLog();
        QVERIFY(f.closeMain(*w));
        QCOMPARE(f.sim.count(":KEY:LOCK DISABLE"), connected ? 1 : 0);
        QCOMPARE(f.sim.lines().size(), connected ? 1 : 0);
        // The link flag stays as it was; the sessions are closed.
        QCOMPARE(app().link.LinkConnected != 0, connected);
        // A second closeMain still reports success, but the window is already unloaded, so it
        // sends nothing more.
        QVERIFY(f.closeMain(*w)); // a second close does not unload again
        QCOMPARE(f.sim.count(":KEY:LOCK DISABLE"), connected ? 1 : 0);
    }

    // While TransferBusy is set, connect and disconnect from both the menu and the toolbar are
    // ignored and nothing is sent. Once the flag clears, each command works, and the disconnect
    // sends the one key release and swaps the lamps back.
    void transferBusyRefusesConnectDisconnect()
    {
        ShellFixture f;
        f.useVisa();
        auto w = f.loadMain();
        app().transfer.TransferBusy = true;
        w->mnuToolsConnect_Click();
        w->tbToolBar_ButtonClick(QStringLiteral("Connect"));
        QVERIFY(!app().link.LinkConnected);
        QVERIFY(f.sim.lines().isEmpty());
        app().transfer.TransferBusy = false;
        w->mnuToolsConnect_Click();
        QVERIFY(app().link.LinkConnected);
        f.sim.clearLog();
        app().transfer.TransferBusy = true;
        w->mnuToolsDisconnect_Click();
        QVERIFY(app().link.LinkConnected);
        QVERIFY(f.sim.lines().isEmpty());
        app().transfer.TransferBusy = false;
        w->tbToolBar_ButtonClick(QStringLiteral("Disconnect"));
        QVERIFY(!app().link.LinkConnected);
        QCOMPARE(f.sim.count(":KEY:LOCK DISABLE"), 1);
        QVERIFY(w->lamp(false)->isVisibleTo(w.get()));
        QVERIFY(!w->lamp(true)->isVisibleTo(w.get()));
        QVERIFY(f.closeMain(*w));
    }

    // The toolbar dispatches by each button's key string. Save runs the controller save and then
    // the sheet save, and an unknown key runs nothing.
    void toolbarDispatchesByKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("Save") << QStringLiteral("Save") << QStringList{"SaveCtrl", "SaveSheet"};
        QTest::newRow("AddNewWaveform") << QStringLiteral("AddNewWaveform") << QStringList{"AddWave"};
        QTest::newRow("AddNewMeasure") << QStringLiteral("AddNewMeasure") << QStringList{"AddMeasure"};
        QTest::newRow("AddNewData") << QStringLiteral("AddNewData") << QStringList{"AddData"};
        QTest::newRow("AddNewRecord") << QStringLiteral("AddNewRecord") << QStringList{"AddRecord"};
        QTest::newRow("AddNewMemoryWaveform") << QStringLiteral("AddNewMemoryWaveform") << QStringList{"AddMemoryWave"};
        QTest::newRow("unknown") << QStringLiteral("Nothing") << QStringList{};
    }
    void toolbarDispatchesByKey()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, expected);
        ShellFixture f;
        QStringList log;
        recordDocumentHooks(&log);
        auto w = f.loadMain();
        w->tbToolBar_ButtonClick(key);
        QCOMPARE(log, expected);
    }

    // An empty string marks a separator. Each button carries its key in its action's data(), which
    // is what tbToolBar_ButtonClick is matched against.
    void toolbarButtonsSitAtTheirPositions()
    {
        ShellFixture f;
        auto w = f.loadMain();
        const QStringList keys{"New", "Open", "Save", "", "Connect", "Disconnect", "", "Controller", "DataBrowser", "",
                               "AddNewWaveform", "AddNewMeasure", "AddNewData", "", "AddNewRecord",
                               "AddNewMemoryWaveform", "", "Options"};
        const auto actions = w->toolBar()->actions();
        QVERIFY(actions.size() >= 18);
        for (int i = 0; i < 18; ++i) {
            QCOMPARE(actions[i]->isSeparator(), keys[i].isEmpty());
            if (!keys[i].isEmpty())
                QCOMPARE(actions[i]->data().toString(), keys[i]);
        }
        // Each button shows a picture of its own, built into the program.
        QList<QImage> pictures;
        for (int i = 0; i < 18; ++i) {
            if (keys[i].isEmpty())
                continue;
            const QImage img = actions[i]->icon().pixmap(QSize(24, 24)).toImage();
            QVERIFY2(img.size() == QSize(24, 24), qPrintable(keys[i]));
            int inked = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    inked += qAlpha(img.pixel(x, y)) > 0;
            QVERIFY2(inked > 100, qPrintable(keys[i]));
            QVERIFY2(!pictures.contains(img), qPrintable(keys[i]));
            pictures << img;
        }
        // Triggering a button runs its command.
        QStringList log;
        recordDocumentHooks(&log);
        // Index 2 is Save, so triggering it logs both save hooks in dispatch order.
        actions[2]->trigger();
        QCOMPARE(log, QStringList({"SaveCtrl", "SaveSheet"}));
        // The add-item buttons follow the data sheet: the Data Browser's first
        // load opens an untitled sheet.
        QVERIFY(actions[10]->isEnabled() && actions[11]->isEnabled() && actions[12]->isEnabled());
        w->setAddItemButtonsEnabled(false);
        QVERIFY(!actions[10]->isEnabled() && !actions[11]->isEnabled() && !actions[12]->isEnabled());
    }

    // Save All runs the controller save before the sheet save. The page setup dialog is recorded
    // once, and the fake answers it with Cancel. Exit both unloads and hides the window.
    void fileMenuCommands()
    {
        ShellFixture f;
        QStringList log;
        recordDocumentHooks(&log);
        auto w = f.loadMain();
        w->action(QStringLiteral("mnuFileSaveDataSheet"))->trigger();
        w->action(QStringLiteral("mnuFileSaveCtrlFile"))->trigger();
        w->action(QStringLiteral("mnuFileSaveAll"))->trigger();
        QCOMPARE(log, QStringList({"SaveSheet", "SaveCtrl", "SaveCtrl", "SaveSheet"}));
        w->action(QStringLiteral("mnuFilePageSetup"))->trigger();
        QCOMPARE(f.fakeUi.pageSetups().size(), 1); // the page setup dialog, answered Cancel
        QVERIFY(f.fakeUi.messages().isEmpty()); // a cancelled page setup is no error
        w->show();
        w->action(QStringLiteral("mnuFileExit"))->trigger();
        QVERIFY(w->unloaded());
        QVERIFY(!w->isVisible());
    }

    // A document saved under a name typed without its suffix gets it, so that
    // its Open dialog lists it; the Open dialog offers all files as well.
    void documentSuffixes_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<int>("option"); // File > Open's choice: 0 data sheet, 1 controller
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("openFilter");
        const QString sheet = QStringLiteral("Data Sheet Files (*.kvd);;All Files (*)");
        const QString ctrl = QStringLiteral("Control Files (*.rmt);;All Files (*)");
        QTest::newRow("data sheet") << 1 << 0 << "plain" << "plain.kvd" << sheet;
        QTest::newRow("controller") << 1 << 1 << "plain" << "plain.rmt" << ctrl;
        QTest::newRow("controller, Chinese") << 0 << 1 << "plain" << "plain.rmt"
                                             << QStringLiteral("控制器文件 (*.rmt);;所有文件 (*)");
        QTest::newRow("data sheet, Chinese") << 0 << 0 << "plain" << "plain.kvd"
                                             << QStringLiteral("数据浏览器文件 (*.kvd);;所有文件 (*)");
        QTest::newRow("a suffix typed is kept") << 1 << 1 << "plain.txt" << "plain.txt" << ctrl;
        QTest::newRow("a dot in the folder only") << 1 << 0 << "v1.2/plain" << "v1.2/plain.kvd" << sheet;
    }
    void documentSuffixes()
    {
        QFETCH(int, lang);
        QFETCH(int, option);
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QFETCH(QString, openFilter);
        ShellFixture f(lang);
        auto w = f.loadMain();
        const QDir dir(f.dir.path());
        // v1.2 serves the folder row. The empty "dialog" folder gives the real save dialog a
        // directory where no existing file can match the typed name.
        QVERIFY(dir.mkpath(QStringLiteral("v1.2")) && dir.mkpath(QStringLiteral("dialog")));

        // Saved while untitled: the save dialog's answer as typed.
        f.fakeUi.answerFile(dir.filePath(typed));
        w->action(QLatin1String(option == 0 ? "mnuFileSaveDataSheet" : "mnuFileSaveCtrlFile"))->trigger();
        QVERIFY2(f.fakeUi.messages().isEmpty(), qPrintable(f.fakeUi.messages().value(0).text));
        QVERIFY2(QFileInfo::exists(dir.filePath(saved)), qPrintable(saved));
        // When the suffix was added, no file exists under the bare typed name, so the document was
        // written only once.
        if (saved != typed)
            QVERIFY(!QFileInfo::exists(dir.filePath(typed)));
        QCOMPARE(option == 0 ? app().Sheet.Path : app().ctrl.CtrlFilePath, dir.filePath(saved));

        // The real save dialog completes a name typed into it the same way.
        const FileDialogRequest saveRequest = f.fakeUi.fileDialogs().last().request;
        const auto saveDialog = QtUi::makeFileDialog(w.get(), saveRequest, true);
        saveDialog->setOption(QFileDialog::DontUseNativeDialog);
        saveDialog->setDirectory(dir.filePath(QStringLiteral("dialog")));
        saveDialog->show();
        auto *name = saveDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        QTest::keyClicks(name, QFileInfo(typed).fileName());
        QCOMPARE(saveDialog->selectedFiles(),
                 QStringList{QDir(dir.filePath(QStringLiteral("dialog"))).filePath(QFileInfo(saved).fileName())});
        saveDialog->close();

        // File > Open of the same kind: its own filter first, then all files.
        f.script = [option](QDialog &d) {
            QTest::mouseClick(d.findChild<QRadioButton *>(QStringLiteral("NewOption_%1").arg(option)), Qt::LeftButton,
                              {}, QPoint(5, 5));
            QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        };
        f.fakeUi.cancelFile();
        w->action(QStringLiteral("mnuFileOpen"))->trigger();
        QVERIFY(!f.fakeUi.fileDialogs().last().save);
        const FileDialogRequest openRequest = f.fakeUi.fileDialogs().last().request;
        // Splitting the filter on ";;" must give exactly the real dialog's name filters, one entry
        // per kind.
        QCOMPARE(openRequest.filter, openFilter);
        const auto openDialog = QtUi::makeFileDialog(w.get(), openRequest, false);
        QCOMPARE(openDialog->nameFilters(), openFilter.split(QStringLiteral(";;")));
    }

    // The tick runs the start-up step, so both panes start shown. Each view command flips both the
    // visibility and the tick of its menu entry, and the toolbar's Controller and DataBrowser
    // buttons keep the matching menu entries in step.
    void viewToggles()
    {
        ShellFixture f;
        auto w = f.loadMain();
        w->show();
        f.clock.advance(1);
        QAction *tb = w->action(QStringLiteral("mnuViewToolbar"));
        QAction *sb = w->action(QStringLiteral("mnuViewStatusBar"));
        QAction *ctrl = w->action(QStringLiteral("mnuViewController"));
        QAction *browser = w->action(QStringLiteral("mnuViewDataBrowser"));
        tb->trigger();
        QVERIFY(!tb->isChecked());
        QVERIFY(!w->toolBar()->isVisible());
        tb->trigger();
        QVERIFY(tb->isChecked());
        QVERIFY(w->toolBar()->isVisible());
        sb->trigger();
        QVERIFY(!sb->isChecked());
        QVERIFY(!w->statusBar()->isVisible());
        sb->trigger();
        QVERIFY(w->statusBar()->isVisible());

        // The toolbar's Controller button hides the shown pane and unticks the entry.
        w->tbToolBar_ButtonClick(QStringLiteral("Controller"));
        QVERIFY(!ctrl->isChecked());
        QVERIFY(!paneShown(*w, "Controller"));
        ctrl->trigger();
        QVERIFY(ctrl->isChecked());
        QVERIFY(paneShown(*w, "Controller"));
        browser->trigger();
        QVERIFY(!browser->isChecked());
        QVERIFY(!paneShown(*w, "DataSheet"));
        w->tbToolBar_ButtonClick(QStringLiteral("DataBrowser"));
        QVERIFY(browser->isChecked());
        QVERIFY(paneShown(*w, "DataSheet"));
    }

    // Code 1 arriving before anything else leaves the design text untouched. An error code sets a
    // text that a 2000 ms timer clears. Data at 1500 ms shows the error again and re-arms the
    // timer, so the text lasts until 3500 ms rather than 2000 ms, and then the bare prefix
    // remains.
    void serialEventStatusTexts()
    {
        ShellFixture f;
        auto w = f.loadMain();
        QCOMPARE(w->statusText(), QStringLiteral("Status"));
        w->MSComm1_OnComm(1); // send buffer low before anything else: nothing
        QCOMPARE(w->statusText(), QStringLiteral("Status"));
        w->MSComm1_OnComm(1004);
        QCOMPARE(w->statusText(), QStringLiteral("Status: Framing Error"));
        f.clock.advance(1500);
        w->MSComm1_OnComm(2, QByteArray("x")); // data: the error text again, timer re-armed
        QCOMPARE(w->statusText(), QStringLiteral("Status: Framing Error"));
        f.clock.advance(1999);
        QCOMPARE(w->statusText(), QStringLiteral("Status: Framing Error"));
        f.clock.advance(1);
        QCOMPARE(w->statusText(), QStringLiteral("Status: "));
        f.clock.advance(10000);
        QCOMPARE(w->statusText(), QStringLiteral("Status: "));
        // An event text wins over the error text, and is never cleared.
        w->MSComm1_OnComm(3);
        QCOMPARE(w->statusText(), QStringLiteral("Status: Change in CTS Detected"));
        w->MSComm1_OnComm(1009);
        QCOMPARE(w->statusText(), QStringLiteral("Status: Change in CTS Detected"));
        QCOMPARE(app().shell.CommErrorText, QStringLiteral("Parity Error"));
        w->MSComm1_OnComm(4242);
        QCOMPARE(app().shell.CommErrorText, QStringLiteral("Unknown error or event"));
        // Two seconds after the last error code, the panel shows only the bare prefix.
        f.clock.advance(2000);
        QCOMPARE(w->statusText(), QStringLiteral("Status: "));
    }

    // The status panel follows a language switch made from the menu, for the
    // design text, the bare prefix and a serial-port event alike.
    void statusTextsFollowTheLanguage()
    {
        ShellFixture f;
        auto w = f.loadMain();
        const auto to = [&w](bool chinese) {
            w->action(QString::fromLatin1(chinese ? "mnuLanguageChinese" : "mnuLanguageEnglish"))->trigger();
        };
        QCOMPARE(w->statusText(), QStringLiteral("Status"));
        to(true);
        QCOMPARE(w->statusText(), QStringLiteral("状态"));
        w->MSComm1_OnComm(1004);
        QCOMPARE(w->statusText(), QStringLiteral("状态：帧错误"));
        to(false);
        QCOMPARE(w->statusText(), QStringLiteral("Status: Framing Error"));
        f.clock.advance(2000);
        QCOMPARE(w->statusText(), QStringLiteral("Status: "));
        to(true);
        QCOMPARE(w->statusText(), QStringLiteral("状态："));
        w->MSComm1_OnComm(3);
        QCOMPARE(w->statusText(), QStringLiteral("状态：检测到 CTS 变化"));
        QCOMPARE(app().shell.CommEventText, QStringLiteral("Change in CTS Detected")); // kept in English
        to(false);
        QCOMPARE(w->statusText(), QStringLiteral("Status: Change in CTS Detected"));
    }

    // Every text the main window shows after the fact (where a print went or
    // why it did not, a serial-port event, the notices of an exchange) is
    // shown again in the other language after a switch from the Help menu,
    // either way; a text that is not ours (a printer's own message) stays as
    // it is. A notice shown for a moment still goes when its time is up.
    void textsShownFollowALanguageSwitch_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<int>("what");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        QTest::addColumn<int>("shownMs"); // a notice's time; 0: it stays
        const struct Row {
            const char *name;
            Shown what;
            const char *english;
            const char *chinese;
            int shownMs;
        } rows[] = {
            {"print sent to a printer", Shown::PrintSent, "The page was sent to the printer \"Bench Laser\".",
             "此页已发送到打印机“Bench Laser”。", 0},
            {"print sent, printer unnamed", Shown::PrintSentUnnamed, "The page was sent to the printer.",
             "此页已发送到打印机。", 0},
            {"no printer", Shown::NoPrinter, "No printer is available.", "没有可用的打印机。", 0},
            {"printer failed", Shown::PrinterFailed, "The printer \"Bench Laser\" could not print the page.",
             "打印机“Bench Laser”无法打印此页。", 0},
            {"printer's own message", Shown::PrinterMessage, "Out of paper at Bench Laser",
             "Out of paper at Bench Laser", 0},
            {"serial-port event", Shown::SerialEvent, "Status: Framing Error", "状态：帧错误", 0},
            {"press refused", Shown::Refused, "The instrument is busy: try again when it has answered.",
             "仪器正忙：请在仪器应答后重试。", 3000},
            {"connecting", Shown::Connecting, "Connecting to the oscilloscope...", "正在连接示波器……", 0},
            {"late reply", Shown::LateReply, "Waiting for the instrument to finish its last reply...",
             "正在等待仪器结束上一个未完成的应答……", 0},
            {"refresh paused", Shown::RefreshPaused, "Continuous refresh paused while the dialog is open.",
             "对话框打开期间，连续刷新已暂停。", 0},
        };
        for (int lang : {1, 0})
            for (const Row &r : rows)
                QTest::addRow("%s, from %s", r.name, lang == 1 ? "English" : "Chinese")
                    << lang << int(r.what) << QString::fromUtf8(r.english) << QString::fromUtf8(r.chinese)
                    << r.shownMs;
    }
    // The test switches to the other language and back at half the notice time, checking the text
    // each time. Trace for 3000 ms: 1500 ms pass, then the two switches, then 1499 ms with the
    // notice still shown at 2999 ms, and it is gone at 3000 ms.
    void textsShownFollowALanguageSwitch()
    {
        QFETCH(int, lang);
        QFETCH(int, what);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        QFETCH(int, shownMs);
        ShellFixture f(lang);
        auto w = f.loadMain();
        // The recording printer's destination name goes into the "sent" text. Clearing it gives
        // the unnamed text, and failWith makes it fail with that text as the printer's own
        // message.
        RecordingPrinter recording;
        recording.destination = QStringLiteral("Bench Laser");
        StandInPrinters printers;
        const QImage picture(40, 30, QImage::Format_RGB32);
        const auto print = [&] { printPicture(PrintJobKind::Wave, picture, false, QStringLiteral("Wave1"), nullptr); };
        bool inPanel = true; // the status panel, or else the status bar's notice
        switch (Shown(what)) {
        case Shown::PrintSent:
            setPicturePrinter(&recording);
            print();
            break;
        case Shown::PrintSentUnnamed:
            recording.destination.clear();
            setPicturePrinter(&recording);
            print();
            break;
        case Shown::PrinterMessage:
            recording.failWith = english;
            setPicturePrinter(&recording);
            print();
            break;
        case Shown::NoPrinter: {
            // The printer set is given no printers here, so printing finds none. The braces end
            // the UseStandInPrinters scope right after the print.
            const UseStandInPrinters use(printers);
            print();
            break;
        }
        case Shown::PrinterFailed: {
            // The only printer writes into a folder that does not exist, so the print fails under
            // that printer's name.
            printers.printers << StandInPrinters::Printer{QStringLiteral("Bench Laser"), QPageSize(QPageSize::A4),
                                                          f.dir.filePath(QStringLiteral("missing/page.pdf"))};
            printers.defaultName = QStringLiteral("Bench Laser");
            const UseStandInPrinters use(printers);
            print();
            break;
        }
        case Shown::SerialEvent: w->MSComm1_OnComm(1004); break;
        // The comma operator clears inPanel before the call, so these four cases read the status
        // bar's notice instead of the status panel.
        case Shown::Refused: inPanel = false, refuseWhileBusy(); break;
        case Shown::Connecting: inPanel = false, noteConnecting(true); break;
        case Shown::LateReply: inPanel = false, noteLateReplyAwaited(true); break;
        case Shown::RefreshPaused: inPanel = false, noteRefreshPaused(true); break;
        }
        // The recording printer is local to this test, so it is unset before anything else could
        // print to it.
        setPicturePrinter(nullptr);
        const auto shown = [&] { return inPanel ? w->statusText() : w->statusBar()->currentMessage(); };
        QCOMPARE(shown(), lang == 1 ? english : chinese);
        // Half the notice time passes before the switches. This shows that a switch does not
        // restart or cancel the notice's timer.
        f.clock.advance(shownMs / 2);
        for (int to : {1 - lang, lang}) {
            w->action(QString::fromLatin1(to == 0 ? "mnuLanguageChinese" : "mnuLanguageEnglish"))->trigger();
            QCOMPARE(shown(), to == 1 ? english : chinese);
        }
        // A notice for a moment goes at its time, switched or not.
        if (shownMs > 0) {
            f.clock.advance(shownMs - shownMs / 2 - 1);
            QCOMPARE(shown(), lang == 1 ? english : chinese);
            f.clock.advance(1);
            QCOMPARE(shown(), QString());
        }
        // The ones that stay are taken away as before.
        noteConnecting(false);
        noteLateReplyAwaited(false);
        noteRefreshPaused(false);
        if (!inPanel)
            QCOMPARE(shown(), QString());
    }

    // 1005 is the one code in this range with no text of its own, so it falls back to the unknown
    // text.
    void serialEventTable_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("3") << 3 << "Change in CTS Detected";
        QTest::newRow("4") << 4 << "Change in DSR Detected";
        QTest::newRow("5") << 5 << "Change in CD Detected";
        QTest::newRow("6") << 6 << "The Phone is Ringing";
        QTest::newRow("7") << 7 << "End of File Detected";
        QTest::newRow("1001") << 1001 << "Break Received";
        QTest::newRow("1002") << 1002 << "CTS Timeout";
        QTest::newRow("1003") << 1003 << "DSR Timeout";
        QTest::newRow("1004") << 1004 << "Framing Error";
        QTest::newRow("1006") << 1006 << "Overrun Error";
        QTest::newRow("1007") << 1007 << "Carrier Detect Timeout";
        QTest::newRow("1008") << 1008 << "Receive Buffer Overflow";
        QTest::newRow("1009") << 1009 << "Parity Error";
        QTest::newRow("1010") << 1010 << "Transmit Buffer Full";
        QTest::newRow("1011") << 1011 << "Error retrieving DCB";
        QTest::newRow("1005") << 1005 << "Unknown error or event";
    }
    void serialEventTable()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        ShellFixture f;
        auto w = f.loadMain();
        w->MSComm1_OnComm(code);
        QCOMPARE(w->statusText(), QStringLiteral("Status: ") + text);
    }

    // Emitting the serial control's OnComm signal must reach the window's handler, which shows
    // that the window is connected to that signal at load.
    void serialControlEventsReachTheStatusBar()
    {
        ShellFixture f;
        auto w = f.loadMain();
        emit commControl()->OnComm(1002);
        QCOMPARE(w->statusText(), QStringLiteral("Status: CTS Timeout"));
    }

    // The column selects the link: 0 none, 1 USB, 2 serial.
    void idleWindowRunsOnlyItsClock_data()
    {
        QTest::addColumn<int>("link"); // 0 none, 1 USB, 2 serial
        QTest::newRow("not connected") << 0;
        QTest::newRow("USB") << 1;
        QTest::newRow("serial") << 2;
    }

    void idleWindowRunsOnlyItsClock()
    {
        // Once started, an idle program wakes for nothing but the status
        // bar's clock (once a second): no timer ticks for a wait that does
        // not run, whatever the link.
        QFETCH(int, link);
        ShellFixture f;
        auto w = f.loadMain();
        if (link == 1)
            f.useVisa();
        else if (link == 2)
            f.useSerial();
        // The link is chosen after loading, so the connect comes from the test rather than from
        // start-up.
        if (link)
            QVERIFY(f.connect());
        // After the start-up tick and 5 s of idling, the only active timer is the one with a 1000
        // ms interval.
        f.clock.advance(1); // the start-up step
        f.clock.advance(5000);
        QCOMPARE(f.clock.activeIntervals(), std::vector<int>{1000});
    }

    // At each of the three widths, the disconnected lamp's rectangle, mapped into window
    // coordinates, must lie wholly inside the window.
    void lampsStayInViewWhenNarrow()
    {
        ShellFixture f;
        auto w = f.loadMain();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        for (int width : {900, 420, 260}) {
            w->resize(width, 300);
            QCoreApplication::processEvents();
            QLabel *lamp = w->lamp(false);
            QVERIFY(lamp->isVisible());
            const QRect inWindow(lamp->mapTo(w.get(), QPoint(0, 0)), lamp->size());
            QVERIFY2(w->rect().contains(inWindow), qPrintable(QStringLiteral("width %1").arg(width)));
        }
    }

    // The opener records each path and reports success. The English file beside the executable is
    // removed first, so the missing-file box (OK only, no icon, ending with the path) appears and
    // the opener is never called. After the file is created, F1 opens it. This needs the window to
    // be active to receive the key.
    void helpOpensTheLanguageFileOrSaysItIsMissing()
    {
        ShellFixture f;
        QStringList opened;
        setHelpOpener([&](const QString &p) { opened << p; return true; });
        auto w = f.loadMain();
        const QString english = QCoreApplication::applicationDirPath() + QStringLiteral("/QM4100help.chm");
        QFile::remove(english);
        w->mnuHelpContents_Click();
        QVERIFY(opened.isEmpty());
        QCOMPARE(f.fakeUi.messages().size(), 1);
        QVERIFY(f.fakeUi.messages()[0].text.endsWith(english));
        QCOMPARE(f.fakeUi.messages()[0].icon, MsgIcon::None); // a plain box with OK
        QCOMPARE(f.fakeUi.messages()[0].buttons, MsgButtons::Ok);
        {
            QFile help(english);
            QVERIFY(help.open(QIODevice::WriteOnly));
        }
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::keyClick(w.get(), Qt::Key_F1);
        QCOMPARE(opened, QStringList{english});
        // Switching to language 0 makes help look for the Chinese file, which does not exist, so a
        // second box appears. The English file and the opener are then reset for later tests.
        w->mnuLanguage_Click(0);
        w->mnuHelpContents_Click();
        QCOMPARE(f.fakeUi.messages().size(), 2); // the Chinese file is missing
        QVERIFY(f.fakeUi.messages()[1].text.endsWith(QStringLiteral("/QM4100help_Chinese.chm")));
        QFile::remove(english);
        setHelpOpener({});
    }

    // Vertical tiling puts the two item windows side by side (same y, different x). Horizontal
    // tiling stacks them (same x, different y).
    void windowMenuArranges()
    {
        ShellFixture f;
        auto w = f.loadMain();
        w->resize(800, 600);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        for (int i = 0; i < 2; ++i) {
            auto *child = new QWidget;
            child->setWindowTitle(QStringLiteral("item %1").arg(i));
            w->mdiArea()->addSubWindow(child)->show();
        }
        w->mnuWindowTileVertical_Click();
        const auto subs = w->mdiArea()->subWindowList();
        QCOMPARE(subs[0]->y(), subs[1]->y());
        QVERIFY(subs[0]->x() != subs[1]->x());
        w->mnuWindowTileHorizontal_Click();
        QCOMPARE(subs[0]->x(), subs[1]->x());
        QVERIFY(subs[0]->y() != subs[1]->y());
        // A window that cannot be as low as its share keeps its minimum and
        // the other one takes what is left of the area: both fit, the area
        // needs no scroll bar.
        const int areaHeight = w->mdiArea()->viewport()->height();
        // For example, with a 500-pixel viewport, subs[0] keeps its 375-pixel minimum, and subs[1]
        // fills rows 375 to 499. Nothing goes beyond the area, so no vertical scroll bar appears.
        subs[0]->setMinimumHeight(areaHeight * 3 / 4);
        w->mnuWindowTileHorizontal_Click();
        QCOMPARE(subs[0]->height(), areaHeight * 3 / 4);
        QCOMPARE(subs[1]->y(), subs[0]->geometry().bottom() + 1);
        QCOMPARE(subs[1]->geometry().bottom(), areaHeight - 1);
        QCoreApplication::processEvents();
        QVERIFY(!w->mdiArea()->verticalScrollBar()->isVisible());
        // Only a window higher than the area reaches beyond it: the other
        // one stands beside it, whole, and the area scrolls.
        subs[0]->setMinimumHeight(areaHeight + 100);
        w->mnuWindowTileHorizontal_Click();
        QCOMPARE(subs[1]->x(), subs[0]->geometry().right() + 1);
        QVERIFY(w->mdiArea()->viewport()->rect().contains(subs[1]->geometry()));
        QCoreApplication::processEvents();
        QVERIFY(w->mdiArea()->verticalScrollBar()->isVisible());
        subs[0]->setMinimumHeight(0);
        // Two windows too wide to stand side by side wrap into two lines,
        // each the area's width and half its height.
        const QSize size = w->mdiArea()->contentsRect().size(); // the area without scroll bars
        subs[0]->setMinimumWidth(size.width() - subs[1]->minimumSizeHint().width() + 1);
        w->mnuWindowTileVertical_Click();
        QCoreApplication::processEvents();
        QCOMPARE(subs[0]->geometry(), QRect(0, 0, size.width(), size.height() / 2));
        QCOMPARE(subs[1]->geometry(), QRect(0, size.height() / 2, size.width(), size.height() / 2));
        // Emitting aboutToShow fills the Window menu. Its first two entries are the item windows'
        // titles, in the order they were added.
        emit w->menu(QStringLiteral("mnuWindow"))->aboutToShow();
        QStringList texts;
        for (QAction *a : w->menu(QStringLiteral("mnuWindow"))->actions())
            texts << a->text();
        QCOMPARE(texts.mid(0, 2), QStringList({"item 0", "item 1"}));
    }
    // The panes open with the settings tree taking most of the height, and
    // the user's split comes back at the next start.
    void panesKeepTheirSplitBetweenRuns()
    {
        ShellFixture f;
        QSize sheetSize, ctrlSize;
        {
            auto w = f.loadMain();
            w->resize(1200, 800);
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));
            f.clock.advance(10);
            QCoreApplication::processEvents();
            QDockWidget *sheet = w->pane(QStringLiteral("DataSheet"));
            QDockWidget *ctrl = w->pane(QStringLiteral("Controller"));
            QVERIFY(sheet->isVisible() && ctrl->isVisible());
            QVERIFY2(ctrl->height() >= 2 * sheet->height() && sheet->height() >= 150,
                     qPrintable(QStringLiteral("%1 over %2").arg(sheet->height()).arg(ctrl->height())));
            w->resizeDocks({sheet, ctrl}, {450, 250}, Qt::Vertical);
            w->resizeDocks({sheet}, {380}, Qt::Horizontal);
            QCoreApplication::processEvents();
            sheetSize = sheet->size();
            ctrlSize = ctrl->size();
            QVERIFY(sheet->height() > ctrl->height());
            QVERIFY(f.closeMain(*w));
        }
        // The stored layout text must not begin with '<'.
        QVERIFY(!f.stored(StoreKeys::WindowSettings, StoreKeys::MainLayout).startsWith(QLatin1Char('<')));
        auto w = f.loadMain();
        w->resize(1200, 800);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        f.clock.advance(10);
        QCoreApplication::processEvents();
        QCOMPARE(w->pane(QStringLiteral("DataSheet"))->size(), sheetSize);
        QCOMPARE(w->pane(QStringLiteral("Controller"))->size(), ctrlSize);
        // A pane or the toolbar hidden when the program closed is shown
        // again at the start.
        w->mnuViewController_Click();
        w->mnuViewToolbar_Click();
        QVERIFY(f.closeMain(*w));
        auto again = f.loadMain();
        again->show();
        f.clock.advance(10);
        QVERIFY(again->pane(QStringLiteral("Controller"))->isVisible());
        QVERIFY(again->action(QStringLiteral("mnuViewController"))->isChecked());
        QVERIFY(again->toolBar()->isVisible());
    }

    // A stored pane layout that the window takes but that leaves a pane out
    // of the dock areas counts as none: after the start-up step both panes
    // are docked, shown and split as at a first start, and the toolbar is at
    // the top; the close then stores a whole layout that the next start
    // takes. The 43-byte store holding only the layout's state header shows
    // it; a pane left floating by the last run is docked again; so is a
    // damaged layout the window cannot take safely.
    void cutShortLayoutCountsAsNone_data()
    {
        // An empty store means a first run floats the controller and then closes. The header row
        // is checked to be 43 bytes, and the base64 rows are used exactly as written.
        QTest::addColumn<QByteArray>("store"); // empty: the last run floats the controller
        const QByteArray header = "[Settings_QM4100D]\nMainLayout=AAAA/wAAAAE=\n";
        QCOMPARE(header.size(), 43);
        QTest::newRow("state header only, 43 bytes") << header;
        QTest::newRow("dock section cut") << QByteArray("[Settings_QM4100D]\nMainLayout=AAAA/wAAAAH9AAAAAQ==\n");
        QTest::newRow("a pane floating") << QByteArray();
        // Damaged layouts whose counts or dock areas the window's reader would
        // trust: the start would crash (a dock area beyond the four, nesting
        // deep enough to exhaust the stack) or hang for minutes (a count of
        // billions of entries the bytes do not hold).
        const auto layout = [](const std::function<void(QDataStream &)> &body) {
            QByteArray state;
            QDataStream out(&state, QIODevice::WriteOnly);
            out << qint32(0xff) << qint32(1); // the window's state header and layout version
            body(out);
            return "[Settings_QM4100D]\nMainLayout=" + state.toBase64() + '\n';
        };
        QTest::newRow("dock area beyond the four") << layout([](QDataStream &out) {
            out << quint8(0xfd) << qint32(1) << qint32(0x1000000) << qint32(10) << qint32(10);
            out << quint8(0xfc) << quint8(1) << qint32(0);
        });
        QTest::newRow("nesting beyond the stack") << layout([](QDataStream &out) {
            out << quint8(0xfd) << qint32(1) << qint32(0) << qint32(10) << qint32(10);
            // The body is repeated 200000 times, which makes the nesting as deep as the row's name
            // describes.
            for (int i = 0; i < 200000; ++i)
                out << quint8(0xfc) << quint8(1) << qint32(1) << quint8(0xfc) << qint32(0) << qint32(0) << qint32(0)
                    << qint32(0);
        });
        QTest::newRow("toolbar lines beyond the bytes") << layout([](QDataStream &out) {
            // 0x7fffffff is the largest qint32, and no bytes follow it, so the count cannot be met
            // by the data.
            out << quint8(0xfc) << qint32(0x7fffffff);
        });
        QTest::newRow("toolbars beyond the bytes") << layout([](QDataStream &out) {
            out << quint8(0xfe) << qint32(1) << qint32(0) << qint32(0x7fffffff);
        });
    }
    // A non-empty row is written directly as the settings file in the fixture's folder before any
    // window loads. check requires both panes to be docked on the left, unfloated, inside the
    // window, and more than 50 pixels wide, with the data sheet above the controller, both view
    // entries ticked, the toolbar at the top, and the item area clear of the sheet.
    void cutShortLayoutCountsAsNone()
    {
        QFETCH(QByteArray, store);
        ShellFixture f;
        const QString path = f.dir.filePath(QStringLiteral("Kelvoscope.ini"));
        if (store.isEmpty()) {
            auto w = f.loadMain();
            w->resize(1200, 800);
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));
            f.clock.advance(10);
            w->pane(QStringLiteral("Controller"))->setFloating(true);
            QVERIFY(f.closeMain(*w));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(store), store.size());
        }
        const auto check = [&f](frmMain *w) {
            f.clock.advance(10);
            QCoreApplication::processEvents();
            QDockWidget *sheet = w->pane(QStringLiteral("DataSheet"));
            QDockWidget *ctrl = w->pane(QStringLiteral("Controller"));
            for (QDockWidget *d : {sheet, ctrl}) {
                QVERIFY2(!d->isFloating() && d->isVisible(), qPrintable(d->objectName()));
                QCOMPARE(w->dockWidgetArea(d), Qt::LeftDockWidgetArea);
                QCOMPARE(d->parentWidget(), w);
                QVERIFY2(w->rect().contains(d->geometry()) && d->width() > 50,
                         qPrintable(QStringLiteral("%1 %2,%3 %4x%5").arg(d->objectName()).arg(d->x()).arg(d->y())
                                        .arg(d->width()).arg(d->height())));
            }
            QVERIFY(sheet->geometry().bottom() < ctrl->geometry().top()); // one above the other
            QVERIFY(w->action(QStringLiteral("mnuViewController"))->isChecked());
            QVERIFY(w->action(QStringLiteral("mnuViewDataBrowser"))->isChecked());
            QCOMPARE(w->toolBarArea(w->toolBar()), Qt::TopToolBarArea);
            QVERIFY(w->toolBar()->isVisible());
            QVERIFY(!w->mdiArea()->geometry().intersects(sheet->geometry()));
        };
        {
            auto w = f.loadMain();
            w->resize(1200, 800);
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));
            check(w.get());
            // A failed QVERIFY inside check only leaves the lambda, so the test stops here rather
            // than closing and reloading from a broken state.
            if (QTest::currentTestFailed())
                return;
            QVERIFY(f.closeMain(*w));
        }
        // The layout stored at this close must be longer than 40 characters, and the second start
        // must take it and pass the same checks.
        QVERIFY(f.stored(StoreKeys::WindowSettings, StoreKeys::MainLayout).size() > 40);
        auto again = f.loadMain();
        again->resize(1200, 800);
        again->show();
        QVERIFY(QTest::qWaitForWindowExposed(again.get()));
        check(again.get());
    }

    // Item windows moved beyond the item area, or left there when the main
    // window shrinks, are reached through the area's scroll bars.
    void itemAreaScrollsToWindowsOutsideIt()
    {
        ShellFixture f;
        auto w = f.loadMain();
        w->resize(900, 700);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        auto *child = new QWidget;
        QMdiSubWindow *sub = w->mdiArea()->addSubWindow(child);
        sub->setGeometry(100, 100, 300, 200);
        sub->show();
        QCoreApplication::processEvents();
        // At 900×700 the item window at 100,100 fits, so no scroll bar appears. After the window
        // shrinks to 500×400 and the item moves to 700,600, both bars appear, and scrolling each
        // to its maximum brings the item wholly into the viewport.
        QVERIFY(!w->mdiArea()->horizontalScrollBar()->isVisible());
        w->resize(500, 400);
        sub->move(700, 600);
        QCoreApplication::processEvents();
        QScrollBar *h = w->mdiArea()->horizontalScrollBar();
        QScrollBar *v = w->mdiArea()->verticalScrollBar();
        QVERIFY(h->isVisible() && v->isVisible());
        h->setValue(h->maximum());
        v->setValue(v->maximum());
        QCoreApplication::processEvents();
        QVERIFY2(w->mdiArea()->viewport()->rect().contains(sub->geometry()),
                 qPrintable(QStringLiteral("%1,%2").arg(sub->x()).arg(sub->y())));
    }
};

// QTEST_MAIN creates the application object and runs each private slot as a test function. The moc
// include that follows is needed because this Q_OBJECT class is declared in the .cpp file.
QTEST_MAIN(TestFrmMain)
#include "tst_frmmain.moc"
