// What the user opens or gives while the instrument is being talked to never
// bends the exchange, through the loaded main window on every link: a dialog
// left open during a load holds the wait beneath it without costing the link
// (a reply that came meanwhile is taken; a silent instrument is told one
// time-out after the wait could go on); Disconnect and closing end the link at
// once, with nothing queued going out after the keys' unlock; every command
// refused while busy says so; a close cancelled at its save question leaves
// an upload whole; a refused load leaves nothing of its progress drawn.
#include "shell/exchangefixture.h"

#include "controller/ctrlcommands.h"
#include "controller/frmctrllist.h"
#include "link/resourcechooser.h"
#include "link/visafunc.h"
#include "panel/frmv_key.h"
#include "panel/frmv_panel.h"
#include "texts/busytexts.h"
#include "texts/messagetable.h"
#include "workspace/itemrefresh.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>

namespace {

// A reply's time-out on road.
int replyTimeoutMs(Road road)
{
    return road == Road::Serial ? TextReplyTicks * 100 : int(VisaTimeoutMs);
}

// Queues, as the user gives it, what opens a dialog over the waveform window:
// a click on its Export (a file dialog), or a zoom factor out of range typed
// into the zoom box and Return (a message box refuses it).
bool queueOpening(frmWave *wave, const QString &opens)
{
    if (opens == QLatin1String("export"))
        return nativeinput::queueClick(wave->cmdExport);
    if (!wave->ZoomCombo->isEnabled())
        return false;
    QLineEdit *edit = wave->ZoomCombo->lineEdit();
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    for (int i = 0; i < 6; ++i)
        nativeinput::queueKey(edit, Qt::Key_9, QStringLiteral("9"));
    return nativeinput::queueKey(edit, Qt::Key_Return);
}

QString statusMessage(const ExchangeFixture &f)
{
    return f.main->statusBar()->currentMessage();
}

// A load is fetching: its transfer runs and has asked the trigger state.
bool fetching(const Qm4100Sim &sim)
{
    return app().transfer.TransferBusy && sim.count(":TRIGGER:STATUS?") > 0;
}

bool keyLine(const QByteArray &line)
{
    return line.startsWith(":KEY:") && line != ":KEY:LOCK DISABLE";
}

} // namespace

class TestHeldExchange : public QObject {
    Q_OBJECT
private slots:
    // A dialog opened during a load's wait for a reply and left open: the
    // wait is held beneath the dialog's own loop. The reply that came
    // meanwhile is taken when the dialog closes, and the load completes, the
    // link kept; a silent instrument is told once, one time-out after the
    // wait could go on (the time held is no waiting).
    void aDialogHeldDuringALoad_data()
    {
        QTest::addColumn<int>("road");
        QTest::addColumn<QString>("opens");
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<bool>("silent");
        for (Road r : {Road::Serial, Road::VisaSerial, Road::Usb}) {
            const char *n = roadName(r);
            QTest::addRow("%s, Export's file dialog held 6 s", n) << int(r) << QStringLiteral("export") << 6000 << false;
            QTest::addRow("%s, a message box held 30 s", n) << int(r) << QStringLiteral("message") << 30000 << false;
            QTest::addRow("%s, a dialog held 1 s", n) << int(r) << QStringLiteral("export") << 1000 << false;
            QTest::addRow("%s, silent, a dialog held 60 s", n) << int(r) << QStringLiteral("export") << 60000 << true;
        }
    }
    void aDialogHeldDuringALoad()
    {
        QFETCH(int, road);
        QFETCH(QString, opens);
        QFETCH(int, holdMs);
        QFETCH(bool, silent);
        ExchangeFixture f;
        QVERIFY(useRoad(f, Road(road)));
        app().shell.RefreshType = QStringLiteral("Single");
        frmWave *wave = f.addWaveWindow();
        QVERIFY(wave);
        if (wave->BestFitChk->isChecked())
            wave->BestFitChk->click(); // the zoom box takes typing
        // Every reply comes a second after its query (or none comes): the
        // dialog opens half a second into the wait for the load's first one.
        Qm4100Sim::Faults faults;
        faults.delayMs = 1000;
        faults.noReply = silent;
        f.sim.setFaults(faults);
        f.sim.clearLog();
        f.fakeUi.clear();
        f.fakeUi.holdNextDialog(holdMs);
        qint64 queryAt = -1;
        qint64 openedAt = -1;
        QList<qint64> toldAt; // messages after the dialog
        f.fakeUi.onDialog = [&] { openedAt = f.clock.nowMs(); };
        f.fakeUi.onMessage = [&](const RecordedMessage &) {
            if (openedAt < 0)
                openedAt = f.clock.nowMs();
            else
                toldAt << f.clock.nowMs();
        };
        f.atTurn = [&] {
            const auto &log = f.sim.log();
            if (queryAt >= 0 || log.isEmpty() || log.last().line != ":TRIGGER:STATUS?"
                || f.clock.nowMs() < log.last().atMs + 500)
                return;
            queryAt = log.last().atMs;
            QApplication::setActiveWindow(f.main.get());
            QVERIFY(queueOpening(wave, opens));
        };
        wave->cmdRefresh->click();
        f.atTurn = {};
        f.fakeUi.onDialog = {};
        f.fakeUi.onMessage = {};
        QVERIFY2(queryAt >= 0, "the load never waited for its first reply");
        QVERIFY2(openedAt >= 0, "no dialog opened");
        QCOMPARE(f.fakeUi.pendingAnswers(), 0);
        if (!silent) {
            QVERIFY2(toldAt.isEmpty(), qPrintable(f.fakeUi.messages().isEmpty() ? QString() : f.fakeUi.messages().last().text));
            QVERIFY(app().link.LinkConnected);
            QVERIFY(app().xfer.RequestComplete);
            QCOMPARE(f.sim.count(":SYSTEM:DATA?"), 1);
            return;
        }
        QCOMPARE(toldAt.size(), 1);
        QVERIFY(!app().link.LinkConnected);
        QVERIFY(!app().xfer.RequestComplete);
        // Told a time-out after the wait began, not counting the time held.
        const qint64 waited = toldAt.first() - queryAt - holdMs;
        QVERIFY2(waited >= replyTimeoutMs(Road(road)) && waited <= replyTimeoutMs(Road(road)) + 400,
                 qPrintable(QStringLiteral("told %1 ms after the query, less the time held").arg(waited)));
    }

    // Many quick clicks on a key of the virtual keyboard (serial control) or
    // panel (USB, its mirror running), then the window closed and Disconnect
    // pressed, or the program closed: the link ends at once. What was queued
    // for the instrument (the keys' lines, the mirror's frames) is dropped:
    // the keys' unlock goes out within a second, and no key line after the
    // press.
    void disconnectAndCloseEndTheLinkAtOnce_data()
    {
        QTest::addColumn<int>("road");
        QTest::addColumn<QString>("then");
        for (Road r : {Road::Serial, Road::Usb})
            for (const char *then : {"Disconnect", "close the program"})
                QTest::addRow("%s, 40 clicks, %s", roadName(r), then) << int(r) << QString::fromLatin1(then);
    }
    void disconnectAndCloseEndTheLinkAtOnce()
    {
        QFETCH(int, road);
        QFETCH(QString, then);
        ExchangeFixture f;
        QVERIFY(useRoad(f, Road(road)));
        std::unique_ptr<QDialog> keys;
        QPushButton *key = nullptr;
        if (Road(road) == Road::Usb) {
            auto *panel = new frmV_Panel(f.main.get());
            keys.reset(panel);
            key = panel->key(QStringLiteral("VK_F1"));
        } else {
            auto *keyboard = new frmV_Key(f.main.get());
            keys.reset(keyboard);
            key = keyboard->key(QStringLiteral("VK_F1"));
        }
        QVERIFY(key);
        keys->show();
        QVERIFY(QTest::qWaitForWindowExposed(keys.get()));
        f.sim.clearLog();
        for (int i = 0; i < 40; ++i)
            QVERIFY(nativeinput::queueClick(key));
        qint64 pressedAt = -1;
        qsizetype keysBefore = 0;
        f.atTurn = [&] {
            if (pressedAt >= 0 || f.sim.count(":KEY:F1") < 2)
                return;
            keysBefore = f.sim.count(":KEY:F1");
            // The window closed, and the command given, as the user gives them.
            keys->close();
            pressedAt = f.clock.nowMs();
            if (then == QLatin1String("Disconnect"))
                QVERIFY(nativeinput::queueClick(f.toolButton("Disconnect")));
            else
                QMetaObject::invokeMethod(f.main.get(), "close", Qt::QueuedConnection);
        };
        handlePendingEvents();
        for (int i = 0; i < 400 && f.sim.count(":KEY:LOCK DISABLE") == 0; ++i)
            waitEvents(10);
        f.atTurn = {};
        QVERIFY2(pressedAt >= 0, "the keys' lines never went out");
        qint64 unlockAt = -1;
        QStringList afterThePress;
        for (const Qm4100Sim::LogEntry &e : f.sim.log()) {
            if (e.line == ":KEY:LOCK DISABLE" && unlockAt < 0)
                unlockAt = e.atMs;
            else if (e.atMs > pressedAt && keyLine(e.line))
                afterThePress << QString::fromLatin1(e.line);
        }
        QCOMPARE(f.sim.count(":KEY:F1"), keysBefore);
        QVERIFY2(unlockAt >= 0, "the keys were never unlocked");
        QVERIFY2(unlockAt - pressedAt <= 1000,
                 qPrintable(QStringLiteral("unlocked %1 ms after the press").arg(unlockAt - pressedAt)));
        QVERIFY2(afterThePress.isEmpty(), qPrintable(afterThePress.join(u'|')));
        QCOMPARE(f.sim.count(":KEY:LOCK DISABLE"), 1);
        QVERIFY(!app().link.LinkConnected || then != QLatin1String("Disconnect"));
    }

    // A command that may not run while the instrument is being talked to,
    // given during a load from wherever the user gives it: it does not run,
    // then or later, and the status bar says the instrument is busy.
    void aCommandRefusedDuringALoadSaysSo_data()
    {
        QTest::addColumn<QString>("command");
        for (const char *c : {"Tools > Connect", "the toolbar's Connect", "the controller pane's Connect", "File > New",
                              "File > Open", "a recent control file", "a recent data sheet",
                              "the waveform window's CH2 box"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    void aCommandRefusedDuringALoadSaysSo()
    {
        QFETCH(QString, command);
        ExchangeFixture f;
        QVERIFY(app().link.LinkConnected);
        app().shell.RefreshType = QStringLiteral("Single");
        frmWave *wave = f.addWaveWindow();
        QVERIFY(wave);
        app().shell.RecentCtrl.Captions[0] = f.dir.filePath(QStringLiteral("recent.rmt"));
        app().shell.RecentSheet.Captions[0] = f.dir.filePath(QStringLiteral("recent.kvd"));
        const auto action = [&f](const char *name) { return f.main->findChild<QAction *>(QLatin1String(name)); };
        const bool ch2Before = app().Sheet.WaveDocs[0].ShowCH2;
        bool given = false;
        QString statusAfter;
        f.atTurn = [&] {
            if (given || !fetching(f.sim))
                return;
            given = true;
            if (command == QLatin1String("Tools > Connect"))
                action("mnuToolsConnect")->trigger();
            else if (command == QLatin1String("the toolbar's Connect"))
                QVERIFY(nativeinput::queueClick(f.toolButton("Connect")));
            else if (command == QLatin1String("the controller pane's Connect"))
                CtrlConnectCommand();
            else if (command == QLatin1String("File > New"))
                action("mnuFileNew")->trigger();
            else if (command == QLatin1String("File > Open"))
                action("mnuFileOpen")->trigger();
            else if (command == QLatin1String("a recent control file"))
                action("mnuFileRecentCtrl_0")->trigger();
            else if (command == QLatin1String("a recent data sheet"))
                action("mnuFileRecentSheet_0")->trigger();
            else
                QVERIFY(nativeinput::queueClick(wave->ChkCH[1]));
            handlePendingEvents();
            statusAfter = statusMessage(f);
        };
        wave->cmdRefresh->click();
        f.atTurn = {};
        for (int i = 0; i < 20; ++i)
            waitEvents(100);
        QVERIFY(given);
        QCOMPARE(statusAfter, busyText(BusyText::Refused, 1));
        QVERIFY2(f.dialogsShown.isEmpty(), qPrintable(f.dialogsShown.join(u'|')));
        QVERIFY(f.fakeUi.fileDialogs().isEmpty());
        QVERIFY(f.fakeUi.messages().isEmpty());
        QCOMPARE(f.sim.count("*IDN?"), 0);
        QCOMPARE(app().Sheet.WaveDocs[0].ShowCH2, ch2Before);
        QCOMPARE(wave->ChkCH[1]->isChecked(), ch2Before);
        QVERIFY(app().xfer.RequestComplete);
    }

    // The main window closed during an upload, then Cancel at the question
    // whether to save the control file: the question comes first, with the
    // upload held beneath it, and Cancel leaves the upload to end whole:
    // every line goes out, nothing says it was cut, the program stays. The
    // program's own message boxes, each answered as soon as it is open (the
    // question with Cancel): what each one said is what the user read.
    void closingDuringAnUploadThenCancelLeavesItWhole()
    {
        ExchangeFixture f;
        QVERIFY(app().link.LinkConnected);
        auto *pane = f.main->findChild<frmCtrlList *>();
        QVERIFY(pane);
        app().ctrl.CtrlFileModified = true; // the close asks whether to save it
        setUi(nullptr);
        struct BackToTheFake {
            ScriptedUi *fake;
            ~BackToTheFake() { setUi(fake); }
        } back{&f.fakeUi};
        QStringList told;
        QTimer answer;
        answer.setInterval(0);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            told << box->text();
            QAbstractButton *button = box->button(QMessageBox::Cancel);
            if (!button)
                button = box->button(QMessageBox::Ok);
            QVERIFY(button);
            button->click();
        });
        answer.start();
        f.sim.clearLog();
        bool closed = false;
        f.atTurn = [&] {
            if (!closed && app().transfer.TransferBusy && f.sim.lines().size() >= 10) {
                closed = true;
                QMetaObject::invokeMethod(f.main.get(), "close", Qt::QueuedConnection);
            }
        };
        pane->cmdUpload()->click();
        f.atTurn = {};
        for (int i = 0; i < 20; ++i)
            waitEvents(100);
        answer.stop();
        QVERIFY(closed);
        QVERIFY(f.main->isVisible());
        QVERIFY(app().updown.UploadWhole);
        QCOMPARE(f.simLines().last(), QStringLiteral(":DISPLAY:GRID FULL")); // every line
        QCOMPARE(told.size(), 1);
        QVERIFY(told.first().startsWith(message(Msg::MsgSaveCtrlPrompt)));
    }

    // A waveform refresh refused at its transfer's first reply (the trigger
    // state that is none), or at a later one: the message says the window was
    // not changed, and nothing of the load's progress stays drawn on it.
    void aRefusedLoadLeavesNoProgressDrawn_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("\"XX YY\" to the first trigger state") << QByteArray(":TRIGGER:STATUS?") << QByteArray("XX YY");
        QTest::newRow("an empty trigger state") << QByteArray(":TRIGGER:STATUS?") << QByteArray();
        QTest::newRow("a later reply that is none") << QByteArray(":MATH:DISPLAY?") << QByteArray("XX YY");
    }
    void aRefusedLoadLeavesNoProgressDrawn()
    {
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, reply);
        ExchangeFixture f;
        QVERIFY(app().link.LinkConnected);
        app().shell.RefreshType = QStringLiteral("Single");
        frmWave *wave = f.addWaveWindow();
        QVERIFY(wave);
        auto *progress = wave->findChild<QFrame *>(QStringLiteral("picRefreshProgress"));
        QVERIFY(progress);
        Qm4100Sim::Faults faults = f.sim.faults();
        if (reply.isEmpty())
            faults.emptyReplyTo = query;
        else
            faults.textReplyTo.insert(query, reply);
        f.sim.setFaults(faults);
        bool drawnDuring = false;
        f.atTurn = [&] { drawnDuring = drawnDuring || progress->isVisible(); };
        wave->cmdRefresh->click();
        f.atTurn = {};
        handlePendingEvents();
        QVERIFY(f.sim.count(query) >= 1);
        QVERIFY(drawnDuring);
        QVERIFY(!app().xfer.RequestComplete);
        QCOMPARE(f.fakeUi.messages().size(), 1);
        QVERIFY2(!progress->isVisible(), qPrintable(wave->LblRefreshValue->text()));
    }
};

QTEST_MAIN(TestHeldExchange)
#include "tst_heldexchange.moc"
