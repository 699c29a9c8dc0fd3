// One exchange with the instrument at a time, through the loaded main window
// over the serial link, every reply late by ReplyDelayMs: a command the user
// gives while the program waits inside an exchange (a direct action, a
// dialog's apply, a transfer) that would talk to the instrument is refused
// there, and the status bar says the instrument is busy; Stop and Disconnect
// act at once. The input is queued as the window system queues it, at the
// moment of the wait. What the instrument received shows whether two
// conversations ran into each other.
#include "shell/exchangefixture.h"
#include "controller/ctrltree.h"
#include "editors/ctrldialog.h"
#include "editors/ctrldialogadjust.h"
#include "datasheet/sheetcommands.h"
#include "shell/shellfixture.h"
#include "support/nativeinput.h"
#include "texts/busytexts.h"
#include "texts/stringres.h"
#include "transfer/dialogplace.h"
#include "transfer/frmprgress.h"
#include "wave/frmwave.h"
#include "workspace/itemrefresh.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

class TestOneExchange : public QObject {
    Q_OBJECT
private slots:
    // A second press on a node while its direct action waits for a reply:
    // refused there (the status bar says the instrument is busy, in the
    // language in force), and nothing of it runs later.
    void secondPressDuringADirectAction_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("lang");
        QTest::newRow("Set Trig to 50%") << 1 << 4 << 1;
        QTest::newRow("LA Reset, Chinese") << 4 << 12 << 0;
        QTest::newRow("Time/Div node's query") << 5 << 15 << 1;
    }
    void secondPressDuringADirectAction()
    {
        QFETCH(int, group);
        QFETCH(int, item);
        QFETCH(int, lang);
        ExchangeFixture f(lang);
        QVERIFY(app().link.LinkConnected);
        // The action alone.
        f.pressNode(group, item);
        const QStringList one = f.simLines();
        QVERIFY(!one.isEmpty());
        const CtrlSettings after = app().Settings;
        const qsizetype dialogsOfOne = f.dialogsShown.size();
        f.sim.clearLog();
        f.dialogsShown.clear();

        f.script = [&](QDialog &d) { d.close(); };
        bool queued = false;
        QString statusAfterSecond;
        f.atTurn = [&] {
            if (!queued && exchangeRunning()) {
                queued = true;
                QVERIFY(f.queueNodeReturn(group, item));
            } else if (queued && statusAfterSecond.isEmpty()) {
                statusAfterSecond = f.main->statusBar()->currentMessage();
            }
        };
        f.pressNode(group, item);
        f.atTurn = {};
        handlePendingEvents();
        for (int i = 0; i < 10; ++i)
            waitEvents(100);
        QVERIFY(queued);
        QCOMPARE(f.simLines(), one);
        QVERIFY2(lineInsideAnExchange(f.sim).isEmpty(), qPrintable(lineInsideAnExchange(f.sim)));
        QVERIFY(app().Settings == after);
        QCOMPARE(f.dialogsShown.size(), dialogsOfOne);
        if (!dialogsOfOne) // (a dialog of the first press closes before the status bar is seen)
            QCOMPARE(statusAfterSecond, busyText(BusyText::Refused, lang));
    }

    // A second OK of the volts/div dialog while its apply waits for the
    // offset: the apply runs once, and the dialog is done.
    void secondOkOfTheAdjustDialog()
    {
        ExchangeFixture f;
        QVERIFY(app().link.LinkConnected);
        QPointer<CtrlDialogAdjust> dialog;
        bool queued = false;
        f.atTurn = [&] {
            if (dialog && !queued) {
                queued = true;
                QVERIFY(nativeinput::queueClick(dialog->cmdAdjustOK()));
            }
        };
        f.script = [&](QDialog &d) {
            dialog = qobject_cast<CtrlDialogAdjust *>(&d);
            QVERIFY(dialog);
            dialog->txtDispValue()->setText(QStringLiteral("200mV"));
            QVERIFY(nativeinput::queueClick(dialog->cmdAdjustOK()));
            handlePendingEvents();
        };
        f.pressNode(2, 3);
        f.atTurn = {};
        handlePendingEvents();
        QVERIFY(queued);
        QCOMPARE(f.dialogsShown.size(), 1);
        const QStringList lines = f.simLines();
        QCOMPARE(lines.count(QStringLiteral(":CHANNEL1:OFFSET?")), 1);
        QCOMPARE(lines.filter(QStringLiteral(":CHANNEL1:SCALE ")).size(), 1);
        QCOMPARE(lines.last(), QStringLiteral(":CHANNEL1:OFFSET?"));
        QVERIFY2(lineInsideAnExchange(f.sim).isEmpty(), qPrintable(lineInsideAnExchange(f.sim)));
        QCOMPARE(f.sim.setting(":CHANNEL1:SCALE"), QByteArray("2.000e-01"));
        QCOMPARE(app().Settings.CH1VoltDiv, QStringLiteral("200mV"));
    }

    // The Time/Div node's Enter while a waveform transfer reads its blocks:
    // refused there, no dialog opens then or later, the status bar says the
    // instrument is busy; the transfer runs whole and nothing else is sent.
    void settingDialogDuringAWaveformTransfer()
    {
        ExchangeFixture f;
        QVERIFY(app().link.LinkConnected);
        app().shell.RefreshType = QStringLiteral("Single");
        frmWave *wave = f.addWaveWindow();
        QVERIFY(wave);
        bool queued = false;
        QString statusAfter;
        f.atTurn = [&] {
            if (!queued && app().transfer.TransferBusy && f.sim.count(":WAVEFORM:DATA? CHANNEL1") > 0) {
                queued = true;
                QVERIFY(f.queueNodeReturn(5, 15));
            } else if (queued && statusAfter.isEmpty() && app().transfer.TransferBusy) {
                statusAfter = f.main->statusBar()->currentMessage();
            }
        };
        wave->cmdRefresh->click();
        f.atTurn = {};
        handlePendingEvents();
        for (int i = 0; i < 10; ++i)
            waitEvents(100);
        QVERIFY(queued);
        QVERIFY(app().Sheet.WaveDocs[0].HasData);
        QCOMPARE(f.dialogsShown.size(), 0);
        QCOMPARE(statusAfter, busyText(BusyText::Refused, 1));
        const QStringList lines = f.simLines();
        QCOMPARE(lines.filter(QStringLiteral(":WAVEFORM:DATA?")).size(), 2); // CH1 and CH2
        QCOMPARE(lines.filter(QStringLiteral(":TIMEBASE:SCALE ")).size(), 0);
        QCOMPARE(lines.last(), QStringLiteral(":WAVEFORM:DATA? CHANNEL2"));
        QVERIFY2(lineInsideAnExchange(f.sim).isEmpty(), qPrintable(lineInsideAnExchange(f.sim)));
    }

    // Disconnect pressed while a transfer runs acts at once: the transfer is
    // abandoned (no further query goes out) and the link closes.
    void disconnectDuringATransfer()
    {
        ExchangeFixture f;
        QVERIFY(app().link.LinkConnected);
        app().shell.RefreshType = QStringLiteral("Single");
        frmWave *wave = f.addWaveWindow();
        QVERIFY(wave);
        auto *bar = f.main->findChild<QToolBar *>();
        auto *action = f.main->findChild<QAction *>(QStringLiteral("tbButton_Disconnect"));
        QVERIFY(bar && action);
        QWidget *button = bar->widgetForAction(action);
        QVERIFY(button && button->isVisible());
        bool queued = false;
        bool busyAtDisconnect = false;
        QObject::connect(action, &QAction::triggered, wave, [&] { busyAtDisconnect = app().transfer.TransferBusy; });
        f.atTurn = [&] {
            if (!queued && app().transfer.TransferBusy && f.sim.count(":WAVEFORM:DATA? CHANNEL1") > 0) {
                queued = true;
                QVERIFY(nativeinput::queueClick(button));
            }
        };
        wave->cmdRefresh->click();
        f.atTurn = {};
        handlePendingEvents();
        QVERIFY(queued);
        QVERIFY(busyAtDisconnect);
        QVERIFY(!app().link.LinkConnected);
        const QStringList lines = f.simLines();
        QCOMPARE(lines.filter(QStringLiteral(":WAVEFORM:DATA?")).size(), 1);
        QCOMPARE(lines.last(), QStringLiteral(":KEY:LOCK DISABLE"));
        QVERIFY2(lineInsideAnExchange(f.sim).isEmpty(), qPrintable(lineInsideAnExchange(f.sim)));
        QVERIFY(f.fakeUi.messages().isEmpty());
    }

    // Stop or Disconnect given while a transfer waits out a command's pause
    // (the 100 ms after a line, its pacing) acts there: the pause keeps its
    // own time, then no further line of the transfer goes out; Disconnect
    // closes the link; nothing is said.
    void abandonInACommandsPause_data()
    {
        QTest::addColumn<bool>("disconnect");
        QTest::newRow("Stop") << false;
        QTest::newRow("Disconnect") << true;
    }
    void abandonInACommandsPause()
    {
        QFETCH(bool, disconnect);
        ExchangeFixture f;
        QVERIFY(app().link.LinkConnected);
        app().shell.RefreshType = QStringLiteral("Auto"); // its button is Stop while it fetches
        app().shell.RefreshInterval = 500;
        frmWave *wave = f.addWaveWindow();
        QVERIFY(wave);
        QWidget *button = disconnect ? f.toolButton("Disconnect") : static_cast<QWidget *>(wave->cmdRefresh);
        QVERIFY(button && button->isVisible());
        bool queued = false;
        qsizetype linesAtPress = -1;
        qint64 pressedAt = -1;
        f.atTurn = [&] {
            // In a pause of the transfer, after its first line.
            if (!queued && app().transfer.TransferBusy && pauseRunning() && !f.sim.lines().isEmpty()) {
                queued = true;
                linesAtPress = f.sim.lines().size();
                pressedAt = f.clock.nowMs();
                QVERIFY(nativeinput::queueClick(button));
            }
            if (f.sim.count(":WAVEFORM:DATA? CHANNEL2") >= 3)
                autoRefreshOn(RefreshKind::Wave) = false; // an abandon that never acted
        };
        wave->cmdRefresh->click();
        const qint64 endedAt = f.clock.nowMs();
        f.atTurn = {};
        handlePendingEvents();
        QVERIFY2(queued, "no turn of the pump came inside a pause");
        QCOMPARE(bool(app().link.LinkConnected), !disconnect);
        QVERIFY(!app().transfer.TransferBusy);
        QVERIFY(!exchangeRunning());
        QVERIFY(!autoRefreshOn(RefreshKind::Wave));
        // The transfer went no further than the line whose pause it was
        // (Disconnect's unlock goes out after it).
        QStringList lines = f.simLines();
        if (disconnect) {
            QCOMPARE(lines.last(), QStringLiteral(":KEY:LOCK DISABLE"));
            lines.removeLast();
        }
        QVERIFY2(lines.size() == linesAtPress, qPrintable(lines.join(u'|')));
        QVERIFY(lines.filter(QStringLiteral(":WAVEFORM:DATA?")).size() <= 1);
        // It ended within the pause's own time after the press, not after
        // the rest of the transfer.
        QVERIFY2(endedAt - pressedAt <= 1000, qPrintable(QString::number(endedAt - pressedAt)));
        QVERIFY2(lineInsideAnExchange(f.sim).isEmpty(), qPrintable(lineInsideAnExchange(f.sim)));
        QVERIFY(f.fakeUi.messages().isEmpty());
    }

    // Stop pressed during a fetch of a continuous refresh in a maximised
    // waveform window: the transfer dialog leaves the Refresh/Stop button and
    // the pane headers free, and the Stop takes effect at once: the fetch is
    // abandoned and no further command goes out.
    void stopDuringAFetchInAMaximisedWindow()
    {
        ExchangeFixture f;
        QVERIFY(app().link.LinkConnected);
        app().shell.RefreshType = QStringLiteral("Auto");
        app().shell.RefreshInterval = 500;
        frmWave *wave = f.addWaveWindow();
        QVERIFY(wave);
        auto *sub = qobject_cast<QMdiSubWindow *>(wave->parentWidget());
        QVERIFY(sub);
        sub->showMaximized();
        QCoreApplication::processEvents();
        QVERIFY(sub->isMaximized());

        QList<QRect> keepFree{QRect(wave->cmdRefresh->mapToGlobal(QPoint(0, 0)), wave->cmdRefresh->size())};
        for (QDockWidget *dock : f.main->findChildren<QDockWidget *>())
            if (dock->isVisible())
                keepFree << QRect(dock->mapToGlobal(QPoint(0, 0)), QSize(dock->width(), dock->widget()->y()));
        QCOMPARE(keepFree.size(), 3);
        const QRect window(wave->mapToGlobal(QPoint(0, 0)), wave->size());
        // The dialog was last closed right over the Stop button.
        const QPoint overStop = keepFree[0].topLeft() * TwipsPerPixel;
        f.store(ProgressSection, ProgressLeftKey, QString::number(overStop.x()));
        f.store(ProgressSection, ProgressTopKey, QString::number(overStop.y()));

        QRect dialogAt;
        bool busyAtStop = false;
        qsizetype linesAtStop = -1;
        QObject::connect(wave->cmdRefresh, &QToolButton::clicked, wave, [&] {
            if (app().transfer.TransferBusy) {
                busyAtStop = true;
                linesAtStop = f.sim.lines().size();
            }
        });
        bool queued = false;
        f.atTurn = [&] {
            const int frames = int(f.sim.count(":SYSTEM:DATA?"));
            if (!queued && app().transfer.TransferBusy && f.sim.count(":WAVEFORM:DATA? CHANNEL1") > 0) {
                queued = true;
                if (frmPrgress *d = ExchangeFixture::transferDialog())
                    dialogAt = d->frameGeometry();
                QVERIFY(nativeinput::queueClick(wave->cmdRefresh));
            }
            if (frames >= 4)
                app().measure.AutoRefresh.WaveAutoRefreshOn = false; // a Stop that never came
        };
        wave->cmdRefresh->click();
        f.atTurn = {};
        QVERIFY(queued);
        QVERIFY(!dialogAt.isEmpty());
        for (const QRect &r : keepFree)
            QVERIFY2(!dialogAt.intersects(r), qPrintable(QStringLiteral("dialog at %1,%2 %3x%4 covers %5,%6 %7x%8")
                                                             .arg(dialogAt.x()).arg(dialogAt.y())
                                                             .arg(dialogAt.width()).arg(dialogAt.height())
                                                             .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
        QVERIFY2(window.contains(dialogAt), qPrintable(QStringLiteral("dialog at %1,%2 %3x%4 outside %5,%6 %7x%8")
                                                           .arg(dialogAt.x()).arg(dialogAt.y())
                                                           .arg(dialogAt.width()).arg(dialogAt.height())
                                                           .arg(window.x()).arg(window.y()).arg(window.width()).arg(window.height())));
        // The place it was moved to is not stored: the user's stays.
        QCOMPARE(f.stored(ProgressSection, ProgressLeftKey), QString::number(overStop.x()));
        QCOMPARE(f.stored(ProgressSection, ProgressTopKey), QString::number(overStop.y()));
        // One frame, stopped in the middle.
        QCOMPARE(f.sim.count(":SYSTEM:DATA?"), 1);
        QVERIFY(busyAtStop);
        QCOMPARE(f.sim.lines().size(), linesAtStop);
        QVERIFY(!app().measure.AutoRefresh.WaveAutoRefreshOn);
        QVERIFY(!app().Sheet.WaveDocs[0].Refreshing);
        QVERIFY(wave->cmdRefresh->isEnabled());
        QVERIFY2(lineInsideAnExchange(f.sim).isEmpty(), qPrintable(lineInsideAnExchange(f.sim)));
    }

    // The transfer dialog opens where the user last left it (its stored
    // place, in twips) when it covers there neither the waiting window's
    // Refresh/Stop button nor a pane header; moved by the user during a
    // transfer, it opens at the new place the next time.
    void theDialogOpensWhereTheUserLeftIt()
    {
        ExchangeFixture f;
        QVERIFY(app().link.LinkConnected);
        app().shell.RefreshType = QStringLiteral("Single");
        frmWave *wave = f.addWaveWindow();
        QVERIFY(wave);
        QList<QRect> keepFree{QRect(wave->cmdRefresh->mapToGlobal(QPoint(0, 0)), wave->cmdRefresh->size())};
        for (QDockWidget *dock : f.main->findChildren<QDockWidget *>())
            if (dock->isVisible())
                keepFree << QRect(dock->mapToGlobal(QPoint(0, 0)), QSize(dock->width(), dock->widget()->y()));
        // Two places over the waiting window's picture, below its button.
        const QRect window(wave->mapToGlobal(QPoint(0, 0)), wave->size());
        const QPoint stored = window.center() - QPoint(150, 40);
        const QPoint movedTo = stored + QPoint(30, 120);
        for (const QPoint &p : {stored, movedTo})
            for (const QRect &r : keepFree)
                QVERIFY(!QRect(p, QSize(320, 90)).intersects(r)); // the places chosen are clear
        f.store(ProgressSection, ProgressLeftKey, QString::number(stored.x() * TwipsPerPixel));
        f.store(ProgressSection, ProgressTopKey, QString::number(stored.y() * TwipsPerPixel));

        QList<QPoint> openedAt;
        f.atTurn = [&] {
            frmPrgress *d = ExchangeFixture::transferDialog();
            if (!d || !app().transfer.TransferBusy || d->property("seen").toBool())
                return;
            d->setProperty("seen", true);
            openedAt << d->pos();
            if (openedAt.size() == 1)
                d->move(movedTo); // the user drags it away
        };
        wave->cmdRefresh->click();
        handlePendingEvents();
        QCOMPARE(f.stored(ProgressSection, ProgressLeftKey), QString::number(movedTo.x() * TwipsPerPixel));
        QCOMPARE(f.stored(ProgressSection, ProgressTopKey), QString::number(movedTo.y() * TwipsPerPixel));
        wave->cmdRefresh->click();
        f.atTurn = {};
        handlePendingEvents();
        QCOMPARE(openedAt, (QList<QPoint>{stored, movedTo}));
        QVERIFY(app().Sheet.WaveDocs[0].HasData);
    }
};

QTEST_MAIN(TestOneExchange)
#include "tst_oneexchange.moc"
