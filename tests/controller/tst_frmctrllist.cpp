/*
 * Tests the controller pane, frmCtrlList, under Qt Test with a scripted UI that records every
 * message box and file dialog and answers them with replies set beforehand. The app's controller
 * hooks are pointed at lambdas that log recent files, connects, disconnects, edits and transfer
 * requests, so no instrument is needed. init resets the app and installs these hooks along with a
 * pump that commits a pending transfer on every third turn; cleanup removes the UI, pump, word
 * source and settings file. Each test builds its own pane, because constructing one loads or
 * rebuilds the control tree and registers the pane as the file command target. Each test then
 * checks the settings, the tree's node texts and what the scripted UI recorded.
 */
#include "app/appstate.h"
#include "common/defaultwords.h"
#include "controller/ctrlcommands.h"
#include "controller/ctrlfile.h"
#include "controller/ctrltree.h"
#include "controller/ctrltreenodes.h"
#include "controller/frmctrllist.h"
#include "platform/pump.h"
#include "platform/settingsstore.h"
#include "support/scriptedui.h"
#include "transfer/transferrunner.h"
#include "workspace/mousecontrol.h"
#include "texts/loadlanguage.h"
#include "texts/messagetable.h"
#include "texts/stringres.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QtTest>

// The controller pane, offscreen: loading, its buttons and menu, and the
// control file commands with scripted dialogs.
class TestFrmCtrlList : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Installed as the UI in init and cleared there, so each test sees only its own messages and
    // file dialogs. Tests queue an answer with answerMessage, answerFile or cancelFile before the
    // call that asks.
    ScriptedUi fake_;
    // Paths handed to the addRecentCtrlFile hook, in order. A test checks it to see whether an
    // open or save counted as a success, since every failure case leaves it unchanged.
    QStringList recent_;
    // Counts of calls to the connect and disconnect hooks, reset to zero in init.
    int connects_ = 0;
    int disconnects_ = 0;
    // What the linkConnected hook reports. The connect and disconnect hooks set it, and tests also
    // set it directly to pick the connected path.
    bool connected_ = false;
    // The kind is app().transfer.RequestKind at the moment showTransfer runs, for example 22 for
    // an upload, as the transfers rows expect.
    QStringList transfers_; // "<kind> <caption>"
    // Paths handed to the editSetting hook, that is, what a double click or Enter passed on to the
    // editors.
    QStringList edits_;

    // Turns UTF-8 literals into QString so the Chinese texts in the checks compare correctly.
    static QString u(const char *s) { return QString::fromUtf8(s); }
    // Shorthands for the app's live controller settings and controller state, which the pane reads
    // and writes directly.
    static CtrlSettings &S() { return app().Settings; }
    static CtrlState &C() { return app().ctrl; }

    // Called before a pane is built, so the pane comes up in that language. Tests that switch a
    // pane that is already showing use SwitchLanguage instead, which also re-captions the pane.
    static void useLanguage(int lang)
    {
        app().texts.LanguageIndex = lang;
        ApplyLanguage(lang);
    }

    // Reads a file from the test data directory named by KELVO_TEST_DATA. A file that cannot be
    // opened yields an empty array rather than a failure.
    static QByteArray golden(const char *name)
    {
        QFile f(QStringLiteral(KELVO_TEST_DATA "/") + QLatin1String(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Creates the file or truncates an existing one of the same name. The path is returned even if
    // the open failed. The tests also use a file made here as a parent that is not a directory, so
    // any path below it cannot be written.
    QString file(const char *name, const QByteArray &bytes)
    {
        const QString path = dir_.filePath(QLatin1String(name));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
        return path;
    }
    // Returns an empty array when the file cannot be opened, so a missing file compares unequal to
    // any saved bytes.
    static QByteArray contents(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A control file of the defaults with other texts in a few members.
    QString editedFile(const char *name)
    {
        CtrlSettings s;
        s.reset();
        s.CH1VoltDiv = QStringLiteral("5.00V");
        s.TrigMethod = QStringLiteral("PULSE");
        s.PulseSource = QStringLiteral("D12");
        // ControlFileBytes gives the bytes a save would write for s, so this file reads back
        // through Open as a valid control file.
        return file(name, ControlFileBytes(s));
    }

    // The same settings with the words of lang: a word in every word member,
    // each other than the last of its list (the word a guessing switch puts
    // there), with method as the trigger method; numbers, names and codes in
    // the other members.
    static CtrlSettings settingsIn(int lang, Word method)
    {
        // Each literal is taken in lang, not in the language in force, so the same settings can be
        // built in either language and compared member by member.
        const auto w = [lang](Word x) { return wordLiteral(x, lang); };
        CtrlSettings s;
        s.reset();
        s.RunStop = w(Word::WordRun);
        s.CH1Display = w(Word::WordOn);
        s.CH1VoltDiv = QStringLiteral("2.00V");
        s.CH1Coupling = w(Word::WordAC);
        s.CH1BWLimit = w(Word::WordOn);
        s.CH1Invert = w(Word::WordOn);
        s.CH2Display = w(Word::WordOn);
        s.CH2Offset = QStringLiteral("-1.20V");
        s.CH2Coupling = w(Word::WordDC);
        s.CH2BWLimit = w(Word::WordOn);
        s.CH2Invert = w(Word::WordOff);
        s.LADisplay = w(Word::WordOn);
        // Five codes for the LA pattern and duration members. The first three are letters written
        // the same in every language; the last two are item words that differ between languages.
        const QString codes[5] = {QStringLiteral("H"), QStringLiteral("L"), QStringLiteral("X"), w(Word::ItemRising),
                                  w(Word::ItemFalling)};
        // Channels 1 to 16 are filled; index 0 of each array stays as reset left it. k % 3 turns
        // off every third channel (3, 6, 9 and so on). The duration codes run two places ahead of
        // the pattern codes: channel 1 gets L as its pattern code and the rising item word as its
        // duration code, while channel 3 gets the rising word and H.
        for (int k = 1; k <= 16; ++k) {
            s.LAChanOn[k] = w(k % 3 ? Word::WordOn : Word::WordOff);
            s.LAChanPos[k] = QString::number(k);
            s.PatCode[k] = codes[k % 5];
            s.DurCode[k] = codes[(k + 2) % 5];
        }
        s.LAThreshold = w(Word::WordUser);
        s.LAGroupHi = w(Word::WordOn);
        s.LAGroupLo = w(Word::WordOn);
        s.MathDisplay = w(Word::WordOn);
        s.FFTDisplay = w(Word::WordOn);
        s.Spare1 = w(Word::WordOff);
        s.Spare5 = w(Word::WordOff);
        // The method decides which trigger subgroup the tree builds. This is why the file
        // round-trip test runs once for each method.
        s.TrigMethod = w(method);
        s.EdgeSlope = w(Word::WordFalling);
        s.EdgeSource = w(Word::WordACLine);
        s.EdgeSweep = w(Word::WordNormal);
        s.EdgeCoupling = w(Word::WordAC);
        s.PulseSource = QStringLiteral("CH2");
        s.PulseMode = w(Word::WordPulseNegGreater);
        s.PulseCoupling = w(Word::WordLF);
        s.PulseSweep = w(Word::WordSingle);
        s.VideoPolarity = w(Word::WordPositive);
        s.VideoSync = w(Word::WordOddField);
        s.SlopeMode = w(Word::WordSlopeFallGreater);
        s.SlopeCoupling = w(Word::WordAC);
        s.SlopeSweep = w(Word::WordNormal);
        s.AltCH1Type = w(Word::WordPulse);
        s.AltCH2Type = w(Word::WordSlope);
        s.AltCH1EdgeSlope = w(Word::WordRising);
        s.AltCH2EdgeSlope = w(Word::WordFalling);
        s.AltCH1EdgeCoupling = w(Word::WordAC);
        s.AltCH2EdgeCoupling = w(Word::WordLF);
        s.AltCH1PulseMode = w(Word::WordPulsePosEqual);
        s.AltCH2PulseMode = w(Word::WordPulseNegLess);
        s.AltCH1PulseCoupling = w(Word::WordDC);
        s.AltCH2PulseCoupling = w(Word::WordAC);
        s.AltCH1VideoPolarity = w(Word::WordPositive);
        s.AltCH2VideoPolarity = w(Word::WordPositive);
        s.AltCH1VideoSync = w(Word::WordAllLines);
        s.AltCH2VideoSync = w(Word::WordLine);
        s.AltCH1SlopeMode = w(Word::WordSlopeRiseLess);
        s.AltCH2SlopeMode = w(Word::WordSlopeRiseGreater);
        s.AltCH1SlopeCoupling = w(Word::WordLF);
        s.AltCH2SlopeCoupling = w(Word::WordDC);
        s.PatSweep = w(Word::WordNormal);
        s.DurQualifier = w(Word::WordGreaterThan);
        s.DurSweep = w(Word::WordAuto);
        s.AcqSamplingMode = w(Word::WordRealTime);
        s.AcqType = w(Word::WordPeakDetect);
        s.DispType = w(Word::WordVectors);
        s.DispPersist = w(Word::WordOn);
        s.DispGrid = w(Word::WordHalf);
        return s;
    }

    // Every node text of a tree, depth first, indented by level.
    static QStringList treeTexts(QTreeWidget *tree)
    {
        QStringList out;
        // The iterator visits every item, collapsed ones included. The depth is the number of
        // parents, so top-level items have no indent and each level below adds two spaces.
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            int depth = 0;
            for (QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent())
                ++depth;
            out << QString(depth * 2, u' ') + (*it)->text(0);
        }
        return out;
    }
    // The tree the pane shows for settings in the language in force.
    static QStringList expectedTree(const CtrlSettings &settings)
    {
        // Builds a separate view from a layout of the given settings, independent of any pane.
        // Comparing its texts with the pane's tree checks that the pane shows exactly the nodes
        // those settings produce.
        CtrlTreeView tree;
        tree.build(CtrlTreeLayout(settings, true));
        return treeTexts(&tree);
    }

    // An unsaved change, as an accepted edit leaves it.
    static void modify()
    {
        // Changes the setting, its node at group 3, item 3, and the modified flag together. Later
        // checks can then tell whether New or Open reset the value, rebuilt that node and cleared
        // the flag.
        S().CH2VoltDiv = QStringLiteral("200mV");
        SetCtrlNodeSetting(3, 3, QStringLiteral("Volt/Div"), S().CH2VoltDiv);
        C().CtrlFileModified = true;
    }

    // Finds a popup menu action by its object name, so tests trigger the same QAction objects that
    // the menu holds.
    static QAction *action(frmCtrlList &pane, const char *name)
    {
        return pane.popmenu1()->findChild<QAction *>(QLatin1String(name));
    }

    // Null when nothing has been shown yet, which lets a test check that no message came up.
    const RecordedMessage *lastMessage() const
    {
        return fake_.messages().isEmpty() ? nullptr : &fake_.messages().last();
    }

private slots:
    // Runs before every test. Because of the static turn counter in the pump, it does not fully
    // isolate the tests from one another.
    void init()
    {
        // Each test starts from fresh app state. The scripted UI is cleared before it is
        // installed, so message counts start at zero.
        resetApp();
        fake_.clear();
        setUi(&fake_);
        QVERIFY(dir_.isValid());
        setSettingsFile(dir_.filePath("Kelvoscope.ini")); // the language switches store the language
        // Every test starts in English; rows that need Chinese switch with useLanguage before
        // building their pane.
        useLanguage(LanguageEnglish);
        recent_.clear();
        connects_ = disconnects_ = 0;
        connected_ = false;
        transfers_.clear();
        edits_.clear();
        // The hooks only record what the pane asks of the program: a recent file, a connect, a
        // disconnect, the link state, an edit.
        CtrlHooks &h = C().hooks;
        h.addRecentCtrlFile = [this](const QString &p) { recent_ << p; };
        h.connectInstrument = [this] { ++connects_; connected_ = true; };
        h.disconnectInstrument = [this] { ++disconnects_; connected_ = false; };
        h.linkConnected = [this] { return connected_; };
        h.editSetting = [this](const QString &p) { edits_ << p; };
        // Records the kind and caption, then marks the transfer busy as a running dialog would.
        // The pump then commits it a few turns later.
        h.showTransfer = [this](const QString &caption) {
            transfers_ << QString::number(app().transfer.RequestKind) + u' ' + caption;
            app().transfer.TransferBusy = true;
            app().xfer.RequestWhole = true; // a transfer that gets every reply
        };
        // The transfer finishes on the third turn of the pump, through its
        // commit point.
        setPump([] {
            // The counter is static, so it carries over from one test to the next. The commit
            // falls on the third, sixth and later turns overall, which can be sooner than three
            // turns after a given request.
            static int turns = 0;
            // The TransferDone check keeps a finished transfer from being committed twice.
            // CommitTransfer runs before Done is set, so a wait on Done ends with the committed
            // settings already in place.
            if (++turns % 3 == 0 && !app().transfer.TransferDone) {
                CommitTransfer();
                app().transfer.TransferDone = true;
                app().transfer.TransferBusy = false;
            }
        });
    }
    // Removes what init installed: the UI, the pump, the word source and the settings file in the
    // temporary directory. A later test then does not reach this test's lambdas or files.
    void cleanup()
    {
        setUi(nullptr);
        setPump({});
        setDefaultWordSource({});
        setSettingsFile(QString());
    }

    // The first load resets the settings; a later pane only rebuilds the tree.
    void loadAndReload()
    {
        // Set before the first pane exists, to show that the first load's reset leaves MathDisplay
        // as it was.
        S().MathDisplay = QStringLiteral("ON");
        {
            // The pane lives in this block, so its destructor runs before the second pane is built
            // below.
            frmCtrlList pane;
            QVERIFY(C().CtrlInitialised);
            QVERIFY(!C().CtrlFileModified);
            QCOMPARE(S().CH1VoltDiv, QStringLiteral("1.00V"));
            QCOMPARE(S().MathDisplay, QStringLiteral("ON")); // kept by New
            QCOMPARE(C().CtrlSelectedPath, QStringLiteral("QM4100D"));
            // After the first load only group 1's item 0 is expanded; group 2's is not.
            QVERIFY(CtrlNodeExpanded(1, 0));
            QVERIFY(!CtrlNodeExpanded(2, 0));
            // Constructing the pane registers it as the target of the control file commands.
            QCOMPARE(ctrlFileCommands(), static_cast<CtrlFileCommands *>(&pane));
            QCOMPARE(pane.windowTitle(), QStringLiteral("DSO Controller"));
            QCOMPARE(pane.cmdUpload()->text(), QStringLiteral("     Upload"));
            QCOMPARE(pane.cmdDownload()->toolTip(), QStringLiteral("Download To Software"));
            QCOMPARE(action(pane, "mnuExpand")->text(), QStringLiteral("&Expand All"));

            // The language switch re-captions the pane and rebuilds its tree.
            SwitchLanguage(LanguageChinese);
            QCOMPARE(pane.windowTitle(), u("DSO控制器"));
            QCOMPARE(pane.cmdUpload()->text(), u("      上传 ."));
            QCOMPARE(action(pane, "mnuSaveAsCtrl")->text(), u("另存控制文件为"));
            QCOMPARE(CtrlNodeText(1, 2), u("运行|停止 [运行]"));
            QVERIFY(CtrlNodeExpanded(1, 0));
            // Switch back so the rest of the test reads English texts.
            SwitchLanguage(LanguageEnglish);

            // Changes made before the pane goes, to show that a later pane keeps them instead of
            // resetting.
            S().CH1VoltDiv = QStringLiteral("2.00V");
            C().CtrlFilePath = QStringLiteral("/x.rmt");
            C().CtrlFileModified = true;
        }
        // Destroying the pane unregisters it, drops its controller text loader and leaves no tree
        // rebuild pending.
        QCOMPARE(ctrlFileCommands(), nullptr);
        QVERIFY(!languageLoader(LanguageLoader::LoadControllerTexts));
        QVERIFY(!app().texts.CtrlTreeRebuild);

        // CtrlInitialised is still set, so this pane only rebuilds the tree from the changed
        // settings and keeps the path and modified flag.
        frmCtrlList again;
        QCOMPARE(S().CH1VoltDiv, QStringLiteral("2.00V"));
        QCOMPARE(C().CtrlFilePath, QStringLiteral("/x.rmt"));
        QVERIFY(C().CtrlFileModified);
        QCOMPARE(CtrlNodeText(2, 3), QStringLiteral("Volt/Div [2.00V]"));
        QVERIFY(CtrlNodeExpanded(1, 0));
    }

    // Connect and Disconnect in the menu call their hooks once each, and do nothing while a
    // transfer is busy.
    void connectAndDisconnect()
    {
        frmCtrlList pane;
        action(pane, "mnuConnect")->trigger();
        QCOMPARE(connects_, 1);
        action(pane, "mnuDisconnect")->trigger();
        QCOMPARE(disconnects_, 1);

        // While busy, both handlers return at once: no hook call and no message.
        app().transfer.TransferBusy = true;
        pane.mnuConnect_Click();
        pane.mnuDisconnect_Click();
        QCOMPARE(connects_, 1);
        QCOMPARE(disconnects_, 1);
        QVERIFY(fake_.messages().isEmpty());
    }

    // A mouse event over Upload or Download gives the button the program's
    // current pointer: the hourglass while it is set, the default after.
    void buttonsTakeTheScreenPointer()
    {
        frmCtrlList pane;
        for (QToolButton *b : {pane.cmdUpload(), pane.cmdDownload()}) {
            const auto moveOver = [b] {
                QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), b->mapToGlobal(QPointF(3, 3)), Qt::NoButton,
                                 Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(b, &move);
            };
            // After this pointer setting, the move event must leave the button with the wait
            // shape.
            MouseControl::setCursor(11);
            moveOver();
            QCOMPARE(b->cursor().shape(), Qt::WaitCursor);
            MouseControl::setCursor(0);
            moveOver();
            // After the reset, the button no longer carries a pointer of its own.
            QVERIFY(!b->testAttribute(Qt::WA_SetCursor));
        }
    }

    // want is what the showTransfer hook records: the request kind, a space and the caption, with
    // 22 for an upload and 23 for a download.
    void transfers_data()
    {
        QTest::addColumn<bool>("upload");
        QTest::addColumn<bool>("viaMenu");
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("want");
        QTest::newRow("upload button") << true << false << int(LanguageEnglish) << "22 Data Uploading...";
        QTest::newRow("download button") << false << false << int(LanguageEnglish) << "23 Data Downloading...";
        QTest::newRow("upload menu") << true << true << int(LanguageEnglish) << "22 Data Uploading...";
        QTest::newRow("download menu, Chinese") << false << true << int(LanguageChinese) << u("23 数据下载中...");
    }
    // Connected and idle: the transfer dialog runs the request to its end.
    // Disconnected: MsgConnectFirst. While a transfer runs: nothing at all.
    void transfers()
    {
        QFETCH(bool, upload);
        QFETCH(bool, viaMenu);
        QFETCH(int, lang);
        QFETCH(QString, want);
        // Set before the pane is built, so both the pane and the transfer caption use lang.
        useLanguage(lang);
        frmCtrlList pane;
        // Sends the same request either through the menu action or through the toolbar button.
        auto run = [&] {
            if (viaMenu)
                action(pane, upload ? "mnuUpload" : "mnuDownLoad")->trigger();
            else
                (upload ? pane.cmdUpload() : pane.cmdDownload())->click();
        };

        // Disconnected: one exclamation message and no transfer.
        run();
        QVERIFY(transfers_.isEmpty());
        QCOMPARE(fake_.messages().size(), 1);
        QCOMPARE(lastMessage()->text, message(Msg::MsgConnectFirst));
        QCOMPARE(lastMessage()->icon, MsgIcon::Exclamation);

        // Connected but busy: the request is ignored and the message count stays at one.
        connected_ = true;
        app().transfer.TransferBusy = true;
        run();
        QVERIFY(transfers_.isEmpty());
        QCOMPARE(fake_.messages().size(), 1);
        app().transfer.TransferBusy = false;

        // Placeholder values that the transfer must overwrite. After the committed transfer, the
        // checks below find them, and Spare1 too, as OFF in the language in force.
        S().CH1Invert = S().CH2Invert = QStringLiteral("x");
        QVERIFY(!C().CtrlFileModified);
        // The hook records the request, and the pump commits it while the pane waits, so Done is
        // set and Busy cleared when run returns.
        run();
        QCOMPARE(transfers_, QStringList{want});
        QVERIFY(app().transfer.TransferDone);
        QVERIFY(!app().transfer.TransferBusy);
        const QString off = lang == LanguageChinese ? u("关闭") : QStringLiteral("OFF");
        QCOMPARE(S().CH1Invert, off);
        QCOMPARE(S().CH2Invert, off);
        QCOMPARE(S().Spare1, off);
        QCOMPARE(C().CtrlFileModified, !upload); // a download marks the settings modified
    }

    // Without a transfer dialog the request is set and nothing waits.
    void transferWithoutDialog()
    {
        // No showTransfer hook, and a pump that fails the test if it turns, so these calls must
        // return without waiting.
        C().hooks.showTransfer = {};
        setPump([] { QFAIL("nothing to wait for"); });
        UploadToDSO();
        QCOMPARE(app().transfer.RequestKind, 22);
        // Done is already set when UploadToDSO returns. The download only has its request kind
        // checked.
        QVERIFY(app().transfer.TransferDone);
        DownloadfromDSO();
        QCOMPARE(app().transfer.RequestKind, 23);
    }

    // The open and closed lists are flat pairs read as group then item, so {4, 13} is node 13 of
    // group 4. Closed nodes must exist but stay collapsed after Expand All.
    void expandAll_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("la");
        QTest::addColumn<QList<int>>("open");   // pairs group, item
        QTest::addColumn<QList<int>>("closed");
        QTest::newRow("EDGE with LA") << "EDGE" << true
                                      << QList<int>{1, 0, 2, 0, 3, 0, 4, 0, 4, 13, 5, 0, 6, 0, 7, 0, 8, 0}
                                      << QList<int>{4, 14, 4, 10};
        QTest::newRow("ALTERNATIVE without LA") << "ALTERNATIVE" << false
                                                << QList<int>{1, 0, 5, 0, 5, 13, 5, 14, 6, 0, 6, 19, 6, 20, 8, 0}
                                                << QList<int>{};
        QTest::newRow("PATTERN") << "PATTERN" << true << QList<int>{6, 0, 4, 0} << QList<int>{6, 21, 4, 14, 4, 10};
    }
    void expandAll()
    {
        QFETCH(QString, method);
        QFETCH(bool, la);
        QFETCH(QList<int>, open);
        QFETCH(QList<int>, closed);
        // laPresent is set before the pane, so its first tree either includes the LA nodes or
        // leaves them out.
        C().hooks.laPresent = [la] { return la; };
        frmCtrlList pane;
        // The method changes after the pane was built, so the tree is rebuilt by hand to get that
        // method's trigger subgroup.
        S().TrigMethod = method;
        BuildCtrlTree();
        // The root starts collapsed, so the check below shows that Expand All opened it.
        SetCtrlTreeRootExpanded(false);
        action(pane, "mnuExpand")->trigger();
        QVERIFY(CtrlTreeRootExpanded());
        for (int k = 0; k < open.size(); k += 2)
            QVERIFY2(CtrlNodeExpanded(open[k], open[k + 1]), qPrintable(QStringLiteral("%1,%2").arg(open[k]).arg(open[k + 1])));
        // HasCtrlNode first, so a closed pair cannot pass just because the node is missing.
        for (int k = 0; k < closed.size(); k += 2) {
            QVERIFY(HasCtrlNode(closed[k], closed[k + 1]));
            QVERIFY(!CtrlNodeExpanded(closed[k], closed[k + 1]));
        }
    }

    // A click stores the node's path; a double click or Enter hands it to the
    // editors when connected (a double click once the tree has done with it,
    // Enter at once).
    void doubleClickAndEnter()
    {
        frmCtrlList pane;
        CtrlTreeView *tree = pane.CtrlTree();
        // setCurrentItem alone, with no click signal, stores the node's path.
        tree->setCurrentItem(tree->node(2, 5));
        QCOMPARE(C().CtrlSelectedPath, QStringLiteral("QM4100D\\CH1\\Coupling [AC]"));
        // The double click defers its work: straight after the signal no message has been shown
        // yet.
        emit tree->itemDoubleClicked(tree->node(2, 5), 0);
        QVERIFY(!lastMessage());
        // Once events run, the deferred handler finds no link and warns instead of editing.
        QCoreApplication::processEvents();
        QVERIFY(edits_.isEmpty());
        QCOMPARE(lastMessage()->text, QStringLiteral("Please Connect Oscilloscope First!"));
        QCOMPARE(lastMessage()->icon, MsgIcon::Exclamation);

        connected_ = true;
        // Clicks the Holdoff node at group 6, item 9, to store its path. The double click on
        // another node that follows still edits that stored path.
        emit tree->itemClicked(tree->node(6, 9), 0);
        emit tree->itemDoubleClicked(tree->node(2, 5), 0); // acts on the stored path
        QCoreApplication::processEvents();
        // Enter acts at once, so edits_ holds the Holdoff path twice: once from the deferred
        // double click and once from Enter.
        QTest::keyClick(tree, Qt::Key_Return);
        QCOMPARE(edits_, (QStringList{QStringLiteral("QM4100D\\Trigger\\Holdoff [100ns]"),
                                      QStringLiteral("QM4100D\\Trigger\\Holdoff [100ns]")}));
    }

    // The right button opens the popup and selects nothing: Enter still acts on
    // the node clicked last. A double click below the last node acts on it too.
    void rightClickKeepsTheClickedNode()
    {
        frmCtrlList pane;
        // The pane is shown so that visualItemRect gives real positions. It is tall enough that
        // the collapsed tree leaves empty viewport below its last row.
        pane.resize(300, 2000);
        pane.show();
        CtrlTreeView *tree = pane.CtrlTree();
        connected_ = true;
        QTreeWidgetItem *clicked = tree->node(6, 9);
        tree->scrollToItem(clicked); // its group opened
        // A real click at the item's centre, sent through the viewport, so the tree's own mouse
        // handling stores the path.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(clicked).center());
        const QString path = C().CtrlSelectedPath;
        QCOMPARE(path, QStringLiteral("QM4100D\\Trigger\\Holdoff [100ns]"));
        QTreeWidgetItem *other = tree->node(2, 5);
        tree->scrollToItem(other);
        // The right button on another node must change neither the stored path nor the current
        // item.
        QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, tree->visualItemRect(other).center());
        QCOMPARE(C().CtrlSelectedPath, path);
        QCOMPARE(tree->currentItem(), clicked);
        QTest::keyClick(tree, Qt::Key_Return);
        QCOMPARE(edits_, QStringList{path});
        // Below the last node.
        tree->collapseAll();
        const QPoint below(20, tree->viewport()->height() - 5);
        QVERIFY(!tree->itemAt(below));
        // A double click on empty space still acts on the path clicked last.
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, below);
        QCOMPARE(edits_, QStringList{path}); // once the tree has done with the click
        QCoreApplication::processEvents();
        QCOMPARE(edits_, (QStringList{path, path}));
    }

    // New asks only when modified; No goes on, Cancel stops, Yes saves first and
    // stops when that save is cancelled or fails.
    void newControlFile()
    {
        frmCtrlList pane;
        CtrlFileCommands *commands = ctrlFileCommands();

        // Cancel at the save question: the setting, the node and the flag all stay as they were.
        modify();
        fake_.answerMessage(MsgAnswer::Cancel);
        commands->mnuNewCtrl_Click();
        QCOMPARE(lastMessage()->text, QStringLiteral("Save the changes to the Control File? "));
        QCOMPARE(lastMessage()->buttons, MsgButtons::YesNoCancel);
        QCOMPARE(lastMessage()->icon, MsgIcon::None);
        QCOMPARE(S().CH2VoltDiv, QStringLiteral("200mV"));
        QVERIFY(C().CtrlFileModified);

        // Yes, then the save dialog is cancelled: nothing is reset.
        fake_.answerMessage(MsgAnswer::Yes);
        // Yes leads to the save dialog, and cancelling it stops New; exactly one dialog was shown.
        fake_.cancelFile();
        commands->mnuNewCtrl_Click();
        QCOMPARE(fake_.fileDialogs().size(), 1);
        QCOMPARE(S().CH2VoltDiv, QStringLiteral("200mV"));
        QCOMPARE(CtrlNodeText(3, 3), QStringLiteral("Volt/Div [200mV]"));
        QVERIFY(C().CtrlFileModified);

        // Yes, then the save fails: nothing is reset either.
        const QString blocked = file("plain", "x") + QStringLiteral("/a.rmt");
        fake_.answerMessage(MsgAnswer::Yes);
        fake_.answerFile(blocked);
        commands->mnuNewCtrl_Click();
        QCOMPARE(lastMessage()->icon, MsgIcon::Critical);
        QCOMPARE(S().CH2VoltDiv, QStringLiteral("200mV"));
        // The failed save sets no current path and adds no recent file.
        QVERIFY(C().CtrlFilePath.isEmpty());
        QVERIFY(recent_.isEmpty());

        // Yes with a good file: saved, then reset.
        const QString path = dir_.filePath("saved.rmt");
        fake_.answerMessage(MsgAnswer::Yes);
        fake_.answerFile(path);
        commands->mnuNewCtrl_Click();
        // The saved file holds the changed value exactly once; New then resets to the defaults and
        // clears the path.
        QCOMPARE(contents(path).count("\"200mV\""), 1);
        QCOMPARE(recent_, QStringList{path});
        QCOMPARE(S().CH2VoltDiv, QStringLiteral("1.00V"));
        QCOMPARE(CtrlNodeText(3, 3), QStringLiteral("Volt/Div [1.00V]"));
        QVERIFY(C().CtrlFilePath.isEmpty());
        QVERIFY(!C().CtrlFileModified);

        // The prompt names the current file; No resets without saving.
        C().CtrlFilePath = path;
        // With a current path set, the question ends with that path.
        modify();
        fake_.answerMessage(MsgAnswer::No);
        // No adds just the question and then resets, without writing the file again.
        const int before = fake_.messages().size();
        commands->mnuNewCtrl_Click();
        QCOMPARE(fake_.messages().size(), before + 1);
        QCOMPARE(lastMessage()->text, QStringLiteral("Save the changes to the Control File? ") + path);
        QCOMPARE(S().CH2VoltDiv, QStringLiteral("1.00V"));
        QCOMPARE(contents(path).count("\"200mV\""), 1); // not saved again

        // Not modified: no question.
        commands->mnuNewCtrl_Click();
        // Not modified after the reset, so New shows nothing.
        QCOMPARE(fake_.messages().size(), before + 1);

        // While a transfer runs New does nothing.
        modify();
        // Busy: New shows nothing and does not reset the modified value.
        app().transfer.TransferBusy = true;
        commands->mnuNewCtrl_Click();
        QCOMPARE(fake_.messages().size(), before + 1);
        QCOMPARE(S().CH2VoltDiv, QStringLiteral("200mV"));
    }

    void openWithDialog()
    {
        // Chinese is in force, while editedFile writes the file with English words such as PULSE.
        useLanguage(LanguageChinese);
        frmCtrlList pane;
        const QString path = editedFile("edited.rmt");
        fake_.answerFile(path);
        action(pane, "mnuOpenCtrl")->trigger();
        QCOMPARE(fake_.fileDialogs().size(), 1);
        // An open dialog, not a save dialog, titled and filtered in Chinese.
        QVERIFY(!fake_.fileDialogs()[0].save);
        QCOMPARE(fake_.fileDialogs()[0].request.title, u("打开"));
        QCOMPARE(fake_.fileDialogs()[0].request.filter, u("控制器文件 (*.rmt);;所有文件 (*)"));
        // English words read while the program runs in Chinese come in as the
        // Chinese words of the same meaning.
        QCOMPARE(S().TrigMethod, u("脉宽触发"));
        QCOMPARE(S().PulseSweep, u("自动"));
        // Values that are not words, such as 5.00V and D12, come in as written.
        QCOMPARE(S().CH1VoltDiv, QStringLiteral("5.00V"));
        QCOMPARE(C().CtrlFilePath, path);
        QVERIFY(!C().CtrlFileModified);
        QCOMPARE(recent_, QStringList{path});
        QCOMPARE(CtrlNodeText(2, 3), u("档位 [5.00V]"));
        QCOMPARE(CtrlNodeText(6, 2), u("触发模式 [脉宽触发]"));
        QCOMPARE(CtrlNodeText(6, 3), u("信源选择 [D12]"));
        QVERIFY(CtrlNodeExpanded(1, 0));
        // A successful open resets the selection to the root path.
        QCOMPARE(C().CtrlSelectedPath, QStringLiteral("QM4100D"));

        // A cancelled dialog opens nothing.
        S().CH1VoltDiv = QStringLiteral("kept");
        fake_.cancelFile();
        pane.mnuOpenCtrl_Click();
        QCOMPARE(S().CH1VoltDiv, QStringLiteral("kept"));
        QCOMPARE(recent_.size(), 1);
    }

    // A control file saved in one language, opened while the program runs in
    // the other and then saved after a switch back: every setting keeps its
    // meaning. The words come in translated when the file is opened, so the
    // tree shows every setting, the trigger group too, as it shows the same
    // settings saved in the language in force; the switch back translates
    // them again, and the file written then equals the one saved, line for
    // line.
    void fileOfTheOtherLanguageKeepsItsMeaning_data()
    {
        QTest::addColumn<int>("saved");
        QTest::addColumn<Word>("method");
        // Seven methods times two languages gives fourteen rows, each named by the method and the
        // language it was saved in.
        for (int saved : {LanguageChinese, LanguageEnglish})
            for (Word m : {Word::WordEdge, Word::WordPulse, Word::WordVideo, Word::WordSlope, Word::WordAlternative,
                           Word::WordPattern, Word::WordDuration})
                QTest::addRow("%s saved in %s", wordName(m), saved == LanguageChinese ? "Chinese" : "English")
                    << saved << m;
    }
    void fileOfTheOtherLanguageKeepsItsMeaning()
    {
        QFETCH(int, saved);
        QFETCH(Word, method);
        // Relies on the two language numbers being such that 1 - saved gives the other one.
        const int other = 1 - saved;
        useLanguage(saved);
        frmCtrlList pane;
        S() = settingsIn(saved, method);
        const QString savedPath = dir_.filePath("saved.rmt");
        fake_.answerFile(savedPath);
        // Save As with no current path, answered with savedPath.
        QCOMPARE(pane.mnuSaveAsCtrl_Click(), CtrlSaveResult::Saved);
        const QByteArray savedBytes = contents(savedPath);
        // The bytes match ControlFileBytes of freshly built settings, so Save As wrote S() without
        // changing it.
        QCOMPARE(savedBytes, ControlFileBytes(settingsIn(saved, method)));

        SwitchLanguage(other);
        // After the save nothing is modified, so New asks nothing and resets. The open must then
        // bring back every member.
        ctrlFileCommands()->mnuNewCtrl_Click();
        fake_.answerFile(savedPath);
        action(pane, "mnuOpenCtrl")->trigger();
        QCOMPARE(C().CtrlFilePath, savedPath);
        QVERIFY(!C().CtrlFileModified);
        // The pane's tree, all of it, equals a tree built from the same settings written in the
        // other language.
        QCOMPARE(treeTexts(CtrlTreeView::current()), expectedTree(settingsIn(other, method)));
        QVERIFY(HasCtrlNode(6, 2));
        QCOMPARE(CtrlNodeText(6, 2), CtrlSettingText(word(Word::ItemMethod), wordLiteral(method, other)));
        // Every member, not just what the tree shows, equals the settings built in the other
        // language.
        QCOMPARE(S(), settingsIn(other, method));

        // Switching back translates S() again, and the tree then matches the settings in the save
        // language.
        SwitchLanguage(saved);
        QCOMPARE(treeTexts(CtrlTreeView::current()), expectedTree(settingsIn(saved, method)));
        const QString againPath = dir_.filePath("again.rmt");
        fake_.answerFile(againPath);
        QCOMPARE(pane.mnuSaveAsCtrl_Click(), CtrlSaveResult::Saved);
        // Splitting on LF leaves each CR at the end of its line, and adds an empty last piece
        // after the final line.
        const QList<QByteArray> before = savedBytes.split('\n');
        const QList<QByteArray> after = contents(againPath).split('\n');
        QCOMPARE(after.size(), before.size());
        QCOMPARE(before.size(), ControlFileLines + 1); // the last line ends in CR LF too
        // Compared line by line so a failure names the first line that differs, shown trimmed of
        // its CR.
        for (int i = 0; i < before.size(); ++i)
            QVERIFY2(after[i] == before[i], qPrintable(QStringLiteral("line %1: %2, saved %3")
                                                           .arg(i + 1)
                                                           .arg(QString::fromUtf8(after[i]).trimmed(),
                                                                QString::fromUtf8(before[i]).trimmed())));
    }

    void openFailuresChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("text");
        // The defaults file with its header model changed, so the format check rejects it.
        QByteArray wrong = golden("defaults_en.rmt");
        wrong.replace("QM4100D", "QM4200D");
        QTest::newRow("wrong header") << wrong << true << "File Format is Invaild !";
        QTest::newRow("empty file") << QByteArray() << true << "File Format is Invaild !";
        // An empty text means the message is whatever description the system gives for the missing
        // file.
        QTest::newRow("missing file") << QByteArray() << false << "";
    }
    // A file that cannot be read or is no control file changes nothing: not the
    // settings, the path, the modified flag, the recent list or the tree.
    void openFailuresChangeNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, exists);
        QFETCH(QString, text);
        frmCtrlList pane;
        const QString old = dir_.filePath("old.rmt");
        // A current file, an unsaved change and an open group 3, which a failed open must all
        // leave as they are.
        C().CtrlFilePath = old;
        modify();
        SetCtrlNodeExpanded(3, 0, true);
        const CtrlSettings before = S();
        // Either a bad file in the temporary directory or a path that does not exist.
        const QString path = exists ? file("bad.rmt", bytes) : dir_.filePath("none.rmt");

        // Both routes are tried, first the dialog and then the direct path. Each asks the save
        // question, answered No, and then reports the failure. That gives four messages: the
        // questions are 0 and 2, the errors 1 and 3.
        fake_.answerMessage(MsgAnswer::No); // the save question
        fake_.answerFile(path);
        pane.mnuOpenCtrl_Click();
        fake_.answerMessage(MsgAnswer::No);
        ctrlFileCommands()->OpenCtrl(path);

        QCOMPARE(fake_.messages().size(), 4);
        for (int k : {1, 3}) {
            QCOMPARE(fake_.messages()[k].icon, MsgIcon::Critical);
            if (!text.isEmpty())
                QCOMPARE(fake_.messages()[k].text, text);
            else
                QVERIFY(!fake_.messages()[k].text.isEmpty()); // the system's description
        }
        // CtrlSettings compares member by member, so any member touched by a partial read would
        // show up here.
        QCOMPARE(S(), before);
        QCOMPARE(C().CtrlFilePath, old);
        QVERIFY(C().CtrlFileModified);
        QVERIFY(recent_.isEmpty());
        QCOMPARE(CtrlNodeText(3, 3), QStringLiteral("Volt/Div [200mV]"));
        QVERIFY(CtrlNodeExpanded(3, 0));
    }

    void openCtrlByPath()
    {
        frmCtrlList pane;
        const QString path = editedFile("recent.rmt");
        CtrlFileCommands *commands = ctrlFileCommands();

        // Cancel at the save question: the file is not read and no recent path is added.
        modify();
        fake_.answerMessage(MsgAnswer::Cancel);
        commands->OpenCtrl(path);
        QCOMPARE(S().CH1VoltDiv, QStringLiteral("1.00V"));
        QVERIFY(recent_.isEmpty());

        // Busy: both the direct open and the menu open do nothing, with no dialog and no new
        // message.
        app().transfer.TransferBusy = true;
        commands->OpenCtrl(path);
        commands->mnuOpenCtrl_Click();
        // The one message is the save question that was cancelled above.
        QCOMPARE(fake_.messages().size(), 1);
        QCOMPARE(fake_.fileDialogs().size(), 0);
        QCOMPARE(S().CH1VoltDiv, QStringLiteral("1.00V"));
        app().transfer.TransferBusy = false;

        // No at the question: the file loads and replaces the unsaved change.
        fake_.answerMessage(MsgAnswer::No);
        commands->OpenCtrl(path);
        QCOMPARE(S().CH1VoltDiv, QStringLiteral("5.00V"));
        QCOMPARE(S().CH2VoltDiv, QStringLiteral("1.00V")); // the unsaved change is gone
        QCOMPARE(C().CtrlFilePath, path);
        QVERIFY(!C().CtrlFileModified);
        QCOMPARE(recent_, QStringList{path});
        // PULSE with a digital source: no Coupling, Level or Sensitivity.
        QCOMPARE(CtrlNodeText(6, 3), QStringLiteral("Source [D12]"));
        // With PULSE, Holdoff is item 10, while the default method puts it at item 9 (see the
        // click tests).
        QVERIFY(!HasCtrlNode(6, 6));
        QCOMPARE(CtrlNodeText(6, 10), QStringLiteral("Holdoff [100ns]"));
        QCOMPARE(fake_.fileDialogs().size(), 0);
    }

    void save()
    {
        frmCtrlList pane;
        CtrlFileCommands *commands = ctrlFileCommands();
        modify();

        // There is no current path, so Save opens its dialog; cancelling it is reported as
        // Cancelled and leaves the flag set.
        fake_.cancelFile();
        QCOMPARE(commands->mnuSaveCtrl_Click(), CtrlSaveResult::Cancelled);
        QVERIFY(C().CtrlFileModified);
        QCOMPARE(fake_.fileDialogs().last().request.title, QStringLiteral("Save"));
        QCOMPARE(fake_.fileDialogs().last().request.filter, QStringLiteral("Control Files (*.rmt)"));
        QVERIFY(fake_.fileDialogs().last().save);

        // A failed write: the system's text, critical; nothing counts as saved.
        const QString blocked = file("plain", "x") + QStringLiteral("/a.rmt");
        fake_.answerFile(blocked);
        QCOMPARE(commands->mnuSaveCtrl_Click(), CtrlSaveResult::Failed);
        QCOMPARE(lastMessage()->icon, MsgIcon::Critical);
        QVERIFY(!lastMessage()->text.isEmpty());
        QVERIFY(C().CtrlFileModified);
        QVERIFY(C().CtrlFilePath.isEmpty());
        QVERIFY(recent_.isEmpty());

        // A good path: the file holds exactly what ControlFileBytes gives for the current
        // settings, and becomes the current path.
        const QString path = dir_.filePath("first.rmt");
        fake_.answerFile(path);
        QCOMPARE(commands->mnuSaveCtrl_Click(), CtrlSaveResult::Saved);
        QCOMPARE(contents(path), ControlFileBytes(S()));
        QCOMPARE(C().CtrlFilePath, path);
        QVERIFY(!C().CtrlFileModified);
        QCOMPARE(recent_, QStringList{path});

        // With a path: no dialog.
        const int dialogs = fake_.fileDialogs().size();
        // With a current path, Save writes to it directly without a dialog and adds the same path
        // to the recent list again.
        S().CH1Probe = QStringLiteral("10X");
        C().CtrlFileModified = true;
        QCOMPARE(action(pane, "mnuSaveCtrl") != nullptr, true);
        action(pane, "mnuSaveCtrl")->trigger();
        QCOMPARE(fake_.fileDialogs().size(), dialogs);
        QCOMPARE(contents(path).count("\"10X\""), 1);
        QVERIFY(!C().CtrlFileModified);
        QCOMPARE(recent_, (QStringList{path, path}));

        // The current file can no longer be written: it stays current and modified.
        C().CtrlFilePath = blocked;
        // A failed write to the current path keeps it current and modified, and adds no recent
        // entry.
        C().CtrlFileModified = true;
        QCOMPARE(pane.mnuSaveCtrl_Click(), CtrlSaveResult::Failed);
        QCOMPARE(C().CtrlFilePath, blocked);
        QVERIFY(C().CtrlFileModified);
        QCOMPARE(recent_.size(), 2);
    }

    void saveAs()
    {
        frmCtrlList pane;
        const QString first = dir_.filePath("a.rmt");
        C().CtrlFilePath = first;
        C().CtrlFileModified = true;
        SetCtrlNodeText(2, 2, QStringLiteral("marked")); // Save As does not rebuild

        // Save As shows its dialog even with a current path, and its filter adds text files and
        // all files.
        fake_.cancelFile();
        QCOMPARE(pane.mnuSaveAsCtrl_Click(), CtrlSaveResult::Cancelled);
        QCOMPARE(fake_.fileDialogs().last().request.title, QStringLiteral("Save As"));
        QCOMPARE(fake_.fileDialogs().last().request.filter,
                 QStringLiteral("Control Files (*.rmt);;Text Files (*.txt);;All Files (*.*)"));
        QCOMPARE(C().CtrlFilePath, first);
        QVERIFY(C().CtrlFileModified);

        // The write fails under a plain file: the path and the flag stay as they were.
        fake_.answerFile(file("plain", "x") + QStringLiteral("/b.rmt"));
        QCOMPARE(pane.mnuSaveAsCtrl_Click(), CtrlSaveResult::Failed);
        QCOMPARE(C().CtrlFilePath, first);
        QVERIFY(C().CtrlFileModified);

        const QString text = dir_.filePath("copy.txt"); // any name, same format
        fake_.answerFile(text);
        action(pane, "mnuSaveAsCtrl")->trigger();
        QCOMPARE(contents(text), ControlFileBytes(S()));
        QCOMPARE(C().CtrlFilePath, text);
        QVERIFY(!C().CtrlFileModified);
        QCOMPARE(recent_, QStringList{text});
        QCOMPARE(CtrlNodeText(2, 2), QStringLiteral("marked"));
        QVERIFY(fake_.messages().size() == 1); // only the failure
    }
};

// Creates the application object and runs each private slot as a test, with init before and
// cleanup after each one.
QTEST_MAIN(TestFrmCtrlList)
#include "tst_frmctrllist.moc"
