// The transfer dialog and the CSV progress dialog: captions, placing, the
// close refusals, the dispatch of every request kind and the progress values.

#include "simlinks.h"

#include "app/appstate.h"
#include "platform/settingsstore.h"
#include "support/scriptedui.h"
#include "texts/loadlanguage.h"
#include "transfer/dialogplace.h"
#include "transfer/frmprgress.h"
#include "transfer/frmprgresssave.h"
#include "workspace/mousecontrol.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

// Each test starts from a reset application state with its own settings file in a temporary
// directory, a virtual clock and a scripted UI. Only the tests that need the simulator build the
// link, through connectSim.
class TestFrmPrgress : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // The clock and the scripted UI are installed as the application's own in init. The pump
    // advances this clock, so every wait inside the transfer code costs virtual time, not real
    // time.
    std::unique_ptr<VirtualClock> clock_;
    std::unique_ptr<Qm4100Sim> sim_;
    std::unique_ptr<ScriptedUi> ui_;
    std::unique_ptr<SimVisaLink> link_;

    // Builds the link over the simulator and the virtual clock. Tests that only construct a dialog
    // or a runner leave it unset.
    void connectSim() { link_ = std::make_unique<SimVisaLink>(*sim_, *clock_); }

private slots:
    // resetApp comes first so that the objects installed after it stay in place. Language 1 gives
    // the English titles, as captionPerLanguage shows.
    void init()
    {
        resetApp();
        dir_ = std::make_unique<QTemporaryDir>();
        setSettingsFile(dir_->filePath(QStringLiteral("k.ini")));
        clock_ = std::make_unique<VirtualClock>();
        setAppClock(clock_.get());
        ui_ = std::make_unique<ScriptedUi>();
        setUi(ui_.get());
        ApplyLanguage(1);
        sim_ = std::make_unique<Qm4100Sim>();
        // Each pump step moves the virtual clock on by 10 ms and then runs the event loop. A loop
        // that waits on TransferDone therefore gets through the transfer's timers in virtual time.
        setPump([this] {
            clock_->advance(10);
            QCoreApplication::processEvents();
        });
    }
    // Tears down in the reverse of the order things were built: the link before the simulator and
    // clock it was constructed over. Pending deferred deletes are delivered while the simulator
    // still exists.
    void cleanup()
    {
        link_.reset();
        setPump({});
        deliverDeferredDeletes();
        sim_.reset();
        setUi(nullptr);
        setAppClock(nullptr);
        clock_.reset();
        // An empty path detaches the settings file from the temporary directory, which goes with
        // the next init.
        setSettingsFile(QString());
    }

    // Each caption kind with its English title (language 1) and its Chinese title (language 0).
    void captionPerLanguage_data()
    {
        QTest::addColumn<int>("caption");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        QTest::newRow("measure") << int(TransferCaption::Measure) << "Measure Data Loading..." << "测量数据下载中...";
        QTest::newRow("data") << int(TransferCaption::DataTable) << "Wave Data Data Loading..." << "波形数据的数据下载中...";
        QTest::newRow("wave") << int(TransferCaption::Waveform) << "Waveform Data Loading..." << "波形数据数据下载中...";
        QTest::newRow("upload") << int(TransferCaption::Upload) << "Data Uploading..." << "数据上传中...";
        QTest::newRow("download") << int(TransferCaption::Download) << "Data Downloading..." << "数据下载中...";
    }
    void captionPerLanguage()
    {
        QFETCH(int, caption);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        // Before any caption is set, the title is "Progress".
        QPointer<frmPrgress> dlg = new frmPrgress;
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Progress"));
        dlg->setCaption(TransferCaption(caption), 1);
        QCOMPARE(dlg->windowTitle(), english);
        dlg->setCaption(TransferCaption(caption), 0);
        QCOMPARE(dlg->windowTitle(), chinese);
        dlg->setCaption(TransferCaption(caption), 2); // no such language: the caption stays
        QCOMPARE(dlg->windowTitle(), chinese);
        // The constructor raised the shared busy flag, as the next test shows. It is cleared here
        // so the deleted dialog does not leave the application busy.
        app().transfer.TransferBusy = false;
        delete dlg;
    }

    // Only constructing the dialog marks the application busy and arms the request dispatcher. The
    // ticker stays off and the bar starts at 0.
    void loadingArmsTheDispatcherAndRefusesToClose()
    {
        QPointer<frmPrgress> dlg = new frmPrgress;
        QVERIFY(app().transfer.TransferBusy);
        QVERIFY(dlg->runner().dispatcherArmed());
        QVERIFY(!dlg->runner().tickerActive());
        QCOMPARE(dlg->ProgressBar1->value(), 0);
        dlg->show();
        QVERIFY(!dlg->close()); // the close box and Alt+F4 do nothing while busy
        QVERIFY(dlg->isVisible());
        QTest::keyClick(dlg, Qt::Key_Escape); // nor does Esc
        // Runs any deleteLater the Esc key might have queued, so that a dialog closed by Esc would
        // already be gone here.
        deliverDeferredDeletes();
        QVERIFY(dlg && dlg->isVisible());
        app().transfer.TransferBusy = false;
        // Once the flag is down, close succeeds. After the deferred deletes the QPointer is null,
        // so the dialog deletes itself on close.
        QVERIFY(dlg->close());
        deliverDeferredDeletes();
        QVERIFY(dlg.isNull());
    }

    // A data-table caption with kind 0 sends a single status query and still completes. It sets
    // TransferDone, drops the busy flag and spends exactly 200 ms paused on the virtual clock.
    void kindWithoutATransferStillAsksTheStatus()
    {
        connectSim();
        const qint64 before = clock_->pausedMs();
        QVERIFY(RunTransferRequest(TransferCaption::DataTable, 0));
        QCOMPARE(sim_->lines(), QList<QByteArray>{":TRIGGER:STATUS?"});
        QVERIFY(app().transfer.TransferDone);
        QVERIFY(!app().transfer.TransferBusy);
        QCOMPARE(clock_->pausedMs() - before, 200);
    }

    // A transfer ends with the default pointer over every window, and the
    // pointer code the windows read and hand on to their buttons says so too
    // (an hourglass or a hover shape set before does not linger in it).
    void theEndOfATransferRestoresTheDefaultPointer_data()
    {
        // The hourglass code and code 9, named here a sizing pointer, are each set before a
        // transfer.
        QTest::addColumn<int>("code");
        QTest::newRow("hourglass") << BusyPointer;
        QTest::newRow("sizing pointer") << 9;
    }
    void theEndOfATransferRestoresTheDefaultPointer()
    {
        QFETCH(int, code);
        connectSim();
        MouseControl::setCursor(code);
        // After the transfer there is no override cursor left, and MouseControl reports code 0.
        QVERIFY(RunTransferRequest(TransferCaption::DataTable, 0));
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(MouseControl::Cursor(), 0);
    }

    void settingsKindsGoToTheirHook_data()
    {
        // Kinds 22 and 23 are the upload and download settings transfers.
        QTest::addColumn<int>("kind");
        QTest::newRow("upload") << 22;
        QTest::newRow("download") << 23;
    }
    void settingsKindsGoToTheirHook()
    {
        QFETCH(int, kind);
        connectSim();
        // Without a hook installed nothing is transferred.
        QVERIFY(RunTransferRequest(TransferCaption::Upload, kind));
        QCOMPARE(sim_->lines(), QList<QByteArray>{":TRIGGER:STATUS?"});
        // ran records the kind the hook was called with. The check inside the hook proves the
        // request is still marked busy while the hook runs.
        int ran = 0;
        app().xfer.SettingsTransfer = [&](int k) {
            ran = k;
            QVERIFY(app().transfer.TransferBusy);
        };
        QVERIFY(RunTransferRequest(TransferCaption::Upload, kind));
        QCOMPARE(ran, kind);
    }

    // A second request made from inside the running hook returns false and changes nothing.
    // RequestKind stays 22, and the simulator log, cleared at the start of the hook, stays empty.
    void aSecondRequestIsRefusedWhileBusy()
    {
        connectSim();
        bool secondRan = true;
        app().xfer.SettingsTransfer = [&](int) {
            sim_->clearLog();
            secondRan = RunTransferRequest(TransferCaption::Measure, 1);
            // The dialog of the running transfer refuses to close.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<frmPrgress *>(w))
                    QVERIFY(!d->close());
        };
        QVERIFY(RunTransferRequest(TransferCaption::Upload, 22));
        QVERIFY(!secondRan);
        QCOMPARE(app().transfer.RequestKind, 22);
        QVERIFY(sim_->lines().isEmpty()); // the refused request sent nothing
    }

    // The stored place is in twips, at 15 twips per pixel. 1500 and 3000 open the dialog at (100,
    // 200). Moved to (40, 60), it stores 40×15 = 600 and 60×15 = 900 when it unloads.
    void theDialogOpensWhereItWasClosed()
    {
        connectSim();
        SaveSetting(QStringLiteral("Settings_QM4100D"), QStringLiteral("ProgressLeft"), QStringLiteral("1500"));
        SaveSetting(QStringLiteral("Settings_QM4100D"), QStringLiteral("ProgressTop"), QStringLiteral("3000"));
        QPointer<frmPrgress> dlg = new frmPrgress;
        QCOMPARE(dlg->pos(), QPoint(100, 200));
        dlg->move(40, 60);
        dlg->show();
        // Kind 0 with TransferDone cleared lets the shown dialog run a request by itself. The loop
        // pumps until the dialog reports the end.
        app().transfer.RequestKind = 0;
        app().transfer.TransferDone = false;
        while (!app().transfer.TransferDone)
            pumpEvents();
        deliverDeferredDeletes();
        QVERIFY(dlg.isNull()); // it unloads itself
        QCOMPARE(GetSetting(QStringLiteral("Settings_QM4100D"), QStringLiteral("ProgressLeft")), QStringLiteral("600"));
        QCOMPARE(GetSetting(QStringLiteral("Settings_QM4100D"), QStringLiteral("ProgressTop")), QStringLiteral("900"));
    }

    // A dialog that nobody moved leaves the settings file alone, however
    // many transfers come and go (a continuous refresh loads again and
    // again); one the user moved stores its place, both coordinates in one
    // write, once.
    void onlyAPlaceTheUserGaveIsStored()
    {
        // Worked case: 1510 / 15 ≈ 100.67 and 3010 / 15 ≈ 200.67 open the dialog at (100, 200).
        // Storing that place back would write 1500 and 3000, so an unchanged file stamp proves
        // that nothing was written.
        connectSim();
        const QString section = QString::fromLatin1(ProgressSection);
        // Not whole pixels: the place it opens at (100, 200) is not what is stored.
        QVERIFY(SaveSettings(section, {{QStringLiteral("ProgressLeft"), QStringLiteral("1510")},
                                       {QStringLiteral("ProgressTop"), QStringLiteral("3010")}}));
        const QString store = settingsFilePath();
        // The stamp is the file's modification time and size together. Any rewrite changes it.
        const auto stamp = [&store] {
            const QFileInfo info(store);
            return QStringLiteral("%1 %2").arg(info.lastModified().toMSecsSinceEpoch()).arg(info.size());
        };
        // Runs one self-driven transfer in a fresh dialog. The optional callback acts on the shown
        // dialog before the transfer starts. The lambda returns whether the dialog deleted itself.
        const auto runOne = [](const std::function<void(frmPrgress *)> &meanwhile) {
            QPointer<frmPrgress> dlg = new frmPrgress;
            dlg->show();
            if (meanwhile)
                meanwhile(dlg);
            app().transfer.RequestKind = 0;
            app().transfer.TransferDone = false;
            while (!app().transfer.TransferDone)
                pumpEvents();
            deliverDeferredDeletes();
            return dlg.isNull();
        };
        const QString before = stamp();
        // (A rewrite of the store always leaves it a later time.)
        for (int i = 0; i < 3; ++i)
            QVERIFY(runOne({}));
        QCOMPARE(stamp(), before);
        QCOMPARE(GetSetting(section, QStringLiteral("ProgressLeft")), QStringLiteral("1510"));
        // The moved dialog stores 600 and 900, that is (40, 60) at 15 twips per pixel.
        QVERIFY(runOne([](frmPrgress *dlg) { dlg->move(40, 60); }));
        QCOMPARE(GetSetting(section, QStringLiteral("ProgressLeft")), QStringLiteral("600"));
        QCOMPARE(GetSetting(section, QStringLiteral("ProgressTop")), QStringLiteral("900"));
        const QString moved = stamp();
        // The next dialog opens at (40, 60), which is the place already stored, so the stamp taken
        // after the move stays.
        QVERIFY(runOne({})); // opens where it was left: nothing more to store
        QCOMPARE(stamp(), moved);
    }

    // The bar takes each step's value at once and is drawn by the event
    // loop's own paint: never painted and flushed to the screen step by step
    // inside the transfer.
    void theBarIsDrawnAtTheNextPaint()
    {
        // Waiting for the window to be exposed and then processing events lets the first paints
        // happen before counting starts.
        QPointer<frmPrgress> dlg = new frmPrgress;
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg));
        QCoreApplication::processEvents();
        // Counts paint events on the bar. Returning false leaves each event to the bar as usual.
        struct PaintCounter : QObject {
            int paints = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                paints += e->type() == QEvent::Paint;
                return false;
            }
        } counter;
        dlg->ProgressBar1->installEventFilter(&counter);
        // Each step takes effect on the bar's integer value at once, even with the repaint hook
        // called, and still no paint has been counted.
        for (const double value : {20.0, 55.0, 90.0}) {
            dlg->runner().setBar(value);
            dlg->runner().onRepaint();
            QCOMPARE(dlg->ProgressBar1->value(), int(value));
        }
        // The progress entry point in app().updown also drives this dialog's bar.
        app().updown.ShowProgress(75.0);
        QCOMPARE(dlg->ProgressBar1->value(), 75);
        QCOMPARE(counter.paints, 0);
        // Only the event loop paints the bar: at least one paint arrives after processEvents.
        QCoreApplication::processEvents();
        QVERIFY(counter.paints >= 1);
        dlg->ProgressBar1->removeEventFilter(&counter);
        app().transfer.TransferBusy = false;
        delete dlg.data();
    }

    // On a screen 15360 × 11520 twips with a dialog 4515 × 690, a stored left is kept from -4515
    // (minus the width) up to 15360, and a stored top from -690 up to 11520. A left outside that
    // range becomes 400, and a top outside it becomes 600. A missing or unreadable value gives the
    // defaults (500, 800).
    void storedPosition_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QPoint>("place");
        // Screen 15360 x 11520 twips (1024 x 768 pixels), dialog 4515 x 690.
        QTest::newRow("missing: defaults") << QString() << QString() << QPoint(500, 800);
        QTest::newRow("stored") << "1200" << "2400" << QPoint(1200, 2400);
        QTest::newRow("right of the screen") << "15361" << "800" << QPoint(400, 800);
        QTest::newRow("on the right edge") << "15360" << "800" << QPoint(15360, 800);
        QTest::newRow("top at minus the height") << "500" << "-690" << QPoint(500, -690);
        // -691 is one twip past minus the height, so only the top falls back, to 600. The left 500
        // is kept.
        QTest::newRow("one twip more above") << "500" << "-691" << QPoint(500, 600);
        QTest::newRow("left of the screen") << "-4516" << "800" << QPoint(400, 800);
        QTest::newRow("below the screen") << "500" << "11521" << QPoint(500, 600);
        QTest::newRow("not a number") << "abc" << "12x" << QPoint(500, 800);
        // 40000 and -40000 lie outside the 16-bit signed range -32768..32767, and both coordinates
        // go back to the defaults.
        QTest::newRow("beyond 16 bits") << "40000" << "-40000" << QPoint(500, 800);
        // The fraction is cut to 700, and the spaces around 900 are ignored.
        QTest::newRow("a fraction") << "700.5" << " 900 " << QPoint(700, 900);
    }
    void storedPosition()
    {
        QFETCH(QString, left);
        QFETCH(QString, top);
        QFETCH(QPoint, place);
        // A null left stands for the missing row: no key is written at all.
        if (!left.isNull()) {
            SaveSetting(QString::fromLatin1(ProgressSection), QString::fromLatin1(ProgressLeftKey), left);
            SaveSetting(QString::fromLatin1(ProgressSection), QString::fromLatin1(ProgressTopKey), top);
        }
        // The arguments are the screen width and height and then the dialog width and height, all
        // in twips.
        QCOMPARE(TransferDialogPlace(15360, 11520, 4515, 690), place);
    }

    // One tick raises WavePercent by the step, held at the ceiling rounded half to even and at
    // 100. For example, 31 + 3 = 34 is held at 33 (from 33.33), 99 + 3 = 102 at 100, and 31 + 3 at
    // 32 (32.5 rounds to 32). 10 + 3 = 13 stays under 50.
    void progressTicker_data()
    {
        QTest::addColumn<double>("ceiling");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("after");
        QTest::newRow("held at the first source's ceiling") << 33.33 << 31 << 3 << 33;
        QTest::newRow("up to 100") << 100.0 << 99 << 3 << 100;
        QTest::newRow("under the ceiling") << 50.0 << 10 << 3 << 13;
        QTest::newRow("a doubled ceiling still ends at 100") << 200.0 << 99 << 3 << 100;
        QTest::newRow("ceiling rounds half to even") << 32.5 << 31 << 3 << 32;
    }
    void progressTicker()
    {
        QFETCH(double, ceiling);
        QFETCH(int, percent);
        QFETCH(int, step);
        QFETCH(int, after);
        TransferRunner runner;
        // After load the bar starts at 0, so one tick leaves it at exactly one step.
        runner.load();
        app().transfer.RequestKind = 6;
        // CurrentDoc is the slot the percentage is shown for, and it reaches the hook as 4.
        app().transfer.CurrentDoc = 4;
        app().xfer.ProgressCeiling = ceiling;
        app().xfer.WavePercent = qint16(percent);
        app().xfer.ProgressStep = qint16(step);
        int shownFor = -1;
        app().xfer.ShowWaveLoadPercent = [&](int slot) { shownFor = slot; };
        runner.progressTick();
        QCOMPARE(int(app().xfer.WavePercent), after);
        QCOMPARE(shownFor, 4);
        QCOMPARE(runner.bar(), float(step));
    }

    // A step that would carry the bar past its end is refused whole. 98 + 3 = 101 leaves it at 98,
    // and 98 + 2 = 100 is taken.
    void theBarNeverPassesItsMaximum()
    {
        TransferRunner runner;
        runner.load();
        runner.setBar(98);
        app().xfer.ProgressStep = 3;
        app().transfer.RequestKind = 1; // not a waveform request: the percentage stays
        app().xfer.WavePercent = 5;
        runner.progressTick();
        QCOMPARE(runner.bar(), 98.0f);
        QCOMPARE(int(app().xfer.WavePercent), 5);
        app().xfer.ProgressStep = 2;
        runner.progressTick();
        QCOMPARE(runner.bar(), 100.0f);
    }

    // The ticker fills the bar at its pace (a step every pace ms, a step
    // past the bar's end refused) while it wakes and repaints at most once a
    // frame; turned off, it takes the steps due until then.
    void theTickerKeepsItsPaceAtAFrameRate_data()
    {
        QTest::addColumn<int>("pace");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("onMs");
        QTest::newRow("a step a millisecond") << 1 << 1 << 40;
        QTest::newRow("three a millisecond, held below the end") << 1 << 3 << 50;
        QTest::newRow("off between two frames") << 1 << 1 << 23;
        QTest::newRow("a step every 200 ms") << 200 << 1 << 1000;
        QTest::newRow("off between two steps of 200 ms") << 200 << 2 << 950;
    }
    void theTickerKeepsItsPaceAtAFrameRate()
    {
        QFETCH(int, pace);
        QFETCH(int, step);
        QFETCH(int, onMs);
        TransferRunner runner;
        app().transfer.RequestKind = 6;
        // The request is set up as a busy waveform request (kind 6) with a ceiling of 100, so the
        // ticker's percentage is only held at 100.
        app().transfer.TransferBusy = true;
        app().xfer.ProgressCeiling = 100.0;
        app().xfer.WavePercent = 0;
        app().xfer.ProgressStep = qint16(step);
        int repaints = 0;
        runner.onRepaint = [&] { ++repaints; };
        runner.setTickerInterval(pace);
        runner.tickerOn();
        QCOMPARE(runner.tickerInterval(), pace);
        // Every timer active on the virtual clock has an interval of at least FrameMs. Even at a 1
        // ms pace, the ticker wakes no more than once a frame.
        for (const int interval : clock_->activeIntervals())
            QVERIFY2(interval >= TransferRunner::FrameMs, qPrintable(QString::number(interval)));
        clock_->advance(onMs);
        runner.tickerOff();
        // What a step every pace ms gives: the bar stops at the last step
        // that stays within its end.
        const int steps = std::min(onMs / pace, TransferRunner::BarMax / step);
        QCOMPARE(runner.bar(), float(steps * step));
        QCOMPARE(int(app().xfer.WavePercent), std::min(onMs / pace * step, 100));
        // At most one repaint per frame elapsed, plus one, and at least one.
        QVERIFY2(repaints <= onMs / TransferRunner::FrameMs + 1, qPrintable(QString::number(repaints)));
        QVERIFY(repaints > 0);
        // Off, it takes no more.
        clock_->advance(100 * pace);
        QCOMPARE(runner.bar(), float(steps * step));
    }

    // A measurement request moves the bar 5.6 per repaint. The 17th value is 17 × 5.6 = 95.2, and
    // the 18th step, to 100.8, is refused, so the bar ends just above 95.
    void measurementsEndTheBarAt95()
    {
        connectSim();
        TransferRunner runner;
        QList<float> bars;
        runner.onRepaint = [&] { bars.append(runner.bar()); };
        runner.load();
        app().transfer.RequestKind = 1;
        runner.dispatch();
        QVERIFY(bars.size() >= 18);
        QCOMPARE(bars[0], 5.6f);
        QVERIFY(qAbs(bars[16] - 95.2f) < 1e-3f);
        QCOMPARE(bars[17], bars[16]); // 100.8 refused
        QCOMPARE(runner.bar(), bars[16]);
        QVERIFY(app().transfer.TransferDone);
    }

    // The save dialog is centred on the primary screen with integer halves of the pixel sizes. It
    // refuses to close, by the close call or by Esc, while SaveBusy is set, independently of the
    // transfer flag.
    void saveDialogIsCentredAndGuarded()
    {
        QPointer<frmPrgressSave> dlg = new frmPrgressSave;
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Progress"));
        QCOMPARE(dlg->ProgressBar->value(), 0);
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        QCOMPARE(dlg->pos(), QPoint((screen.width() - dlg->width()) / 2, (screen.height() - dlg->height()) / 2));
        dlg->show();
        app().xfer.SaveBusy = true;
        QVERIFY(!dlg->close());
        QVERIFY(dlg->isVisible());
        QTest::keyClick(dlg, Qt::Key_Escape);
        QVERIFY(dlg->isVisible());
        app().xfer.SaveBusy = false;
        QVERIFY(dlg->close());
        delete dlg;
    }

    // Worked numbers: (15360 − 4485) / 2 = 5437.5 gives 5438, and (11520 − 615) / 2 = 5452.5 gives
    // 5452. Halves round to even.
    void centredPlace()
    {
        // 1024 x 768 pixels at 15 twips per pixel, the dialog 4485 x 615 twips.
        QCOMPARE(CentredDialogPlace(15360, 11520, 4485, 615), QPoint(5438, 5452));
        // A dialog larger than the screen stays centred: its edges never pass
        // minus its own size.
        QCOMPARE(CentredDialogPlace(1000, 1000, 5000, 5000), QPoint(-2000, -2000));
    }

    // The dialog (300 x 50 pixels) on a 1024 x 768 screen next to a window
    // whose picture spans 100..699 x 100..499, its Refresh/Stop button at
    // 100,70 and a pane header at 0,60.
    void placeClearOfTheWaitingWindow_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QRect>("picture");
        QTest::addColumn<QList<QRect>>("keepClear");
        QTest::addColumn<QPoint>("expected");
        const QRect picture(100, 100, 600, 400);
        const QList<QRect> controls{QRect(100, 70, 30, 25), QRect(0, 60, 90, 20)};
        QTest::newRow("a clear place is kept") << QPoint(700, 600) << picture << controls << QPoint(700, 600);
        QTest::newRow("over the button: the foot of the picture")
            << QPoint(90, 60) << picture << controls << QPoint(250, 442);
        // The rectangle at (-200, 65) spans x −200..99 and overlaps the pane header at (0, 60, 90,
        // 20), so it is moved.
        QTest::newRow("over a pane header") << QPoint(-200, 65) << picture << controls << QPoint(250, 442);
        // The foot would be at 900 − 8 − 50 = 842, below the 768-pixel screen, so it is pulled up
        // to 768 − 50 = 718.
        QTest::newRow("the foot below the screen: moved inside")
            << QPoint(90, 60) << QRect(100, 700, 600, 200) << controls << QPoint(250, 718);
        // The strip at y 440..499 covers the foot rectangle (442..491), while the middle,
        // 275..324, stays clear.
        QTest::newRow("the foot taken: the middle")
            << QPoint(90, 60) << picture << (controls + QList<QRect>{QRect(0, 440, 1024, 60)}) << QPoint(250, 275);
        // The strip at y 250..499 covers both the foot and the middle, so the top row is used.
        QTest::newRow("the foot and the middle taken: the top")
            << QPoint(90, 60) << picture << (controls + QList<QRect>{QRect(0, 250, 1024, 250)}) << QPoint(250, 108);
        QTest::newRow("nothing clear: where it was")
            << QPoint(90, 60) << picture << (controls + QList<QRect>{QRect(0, 0, 1024, 768)}) << QPoint(90, 60);
        QTest::newRow("no picture: where it was") << QPoint(90, 60) << QRect() << controls << QPoint(90, 60);
    }
    void placeClearOfTheWaitingWindow()
    {
        QFETCH(QPoint, at);
        QFETCH(QRect, picture);
        QFETCH(QList<QRect>, keepClear);
        QFETCH(QPoint, expected);
        const QSize dialog(300, 50);
        // The last argument is the screen, 1024 × 768 pixels.
        const QPoint placed = PlaceClearOf(at, dialog, picture, keepClear, QRect(0, 0, 1024, 768));
        QCOMPARE(placed, expected);
        // A moved dialog must clear every keep-clear rectangle and still overlap the picture. A
        // place left unchanged is not checked further.
        if (placed != at) {
            for (const QRect &k : keepClear)
                QVERIFY(!QRect(placed, dialog).intersects(k));
            QVERIFY(picture.intersects(QRect(placed, dialog)));
        }
    }
};

QTEST_MAIN(TestFrmPrgress)
#include "tst_frmprgress.moc"
