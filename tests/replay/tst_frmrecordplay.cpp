// The replay window offscreen: start-up, opening files, buttons and slider,
// captions in both languages, colour schemes, bitmap export, print and
// preview through the print seam, close and the data sheet's calls.

#include "replay/recordmaker.h"
#include "support/pictureboxcheck.h"

#include "app/appstate.h"
#include "platform/clock.h"
#include "platform/exchange.h"
#include "platform/pump.h"
#include "platform/print/printpicture.h"
#include "replay/frmrecordplay.h"
#include "replay/replaycaptions.h"
#include "replay/replaypicture.h"
#include "shell/frmmain.h"
#include "support/nativeinput.h"
#include "support/scriptedui.h"
#include "texts/loadlanguage.h"
#include "texts/messagetable.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

// Each test starts from a fresh application state. init installs a virtual clock, a scripted UI
// and a recording printer as the app's seams, and cleanup removes them after closing every replay
// window.
class TestFrmRecordPlay : public QObject {
    Q_OBJECT
private slots:
    // In test mode, Qt's standard locations point into test directories instead of the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();

    void newItemWindow();
    void openStartsTheReplay();
    void failedOpenChangesNothing_data();
    void failedOpenChangesNothing();
    void cancelledOpenChangesNothing();
    void buttonsAndSlider();
    void intervalHoldLetGoDuringAnotherLoad();
    void singlePassEndsOnItsLastFrame_data();
    void singlePassEndsOnItsLastFrame();
    void counterAndSliderNameTheFrameShown_data();
    void counterAndSliderNameTheFrameShown();
    void framesKeepTheButtonPictures();
    void captionsInBothLanguages();
    void everyToolTip_data();
    void everyToolTip();
    void colourButtons();
    void plotShowsThePictureAndItsColourAround();
    void bitmapExport();
    void bitmapExportFailure();
    void printAndPreview();
    void printFailureIsReported();
    void printPictureFileFailure_data();
    void printPictureFileFailure();
    void closeLeavesTheReplayPaused();
    void restoredPausedWindow();
    void movedToAnotherSlot();
    void pauseBeforeSave();
    void keepsItsMinimumHeight();
    void livesInTheMainWindowsItemArea();

private:
    // The clock advances 1 ms after showing because the window finishes its setup only then:
    // newItemWindow sees initPending() turn false after that step.
    frmRecordPlay *openWindow(int slot = 0);
    QString writeRecord(const QString &name, const QByteArray &bytes);
    // Frame f, counted from 1, is a flat trace at level 25 + 40·f: level 65 for frame 1 and 105
    // for frame 2. Each call overwrites good.rcd in the test's temporary folder.
    QString goodFile(int frames = 4);
    QToolButton *button(frmRecordPlay *w, const char *name) { return w->findChild<QToolButton *>(name); }

    // Virtual time: frame clocks and button repeats move only when a test calls advance.
    VirtualClock clock_;
    // Answers file dialogs as scripted and records every dialog request and message box.
    ScriptedUi ui_;
    // Records each print or preview run and which document kinds it holds.
    std::unique_ptr<RecordingPrinter> printer_;
    // A new temporary folder for each test, so the record files and bitmaps of one test never meet
    // another's.
    std::unique_ptr<QTemporaryDir> dir_;
    // The slots passed to the CaptionChanged hook, in call order.
    QList<int> captionChanges_;
};

// resetApp runs first so that the seams installed next are not wiped. Language index 1 is English
// and 0 is Chinese throughout these tests. The two replay slots get new-item defaults and the
// names Record0 and Record1.
void TestFrmRecordPlay::init()
{
    resetApp();
    setAppClock(&clock_);
    ui_.clear();
    setUi(&ui_);
    printer_ = std::make_unique<RecordingPrinter>();
    setPicturePrinter(printer_.get());
    dir_ = std::make_unique<QTemporaryDir>();
    app().texts.LanguageIndex = 1;
    LoadMessageTable(1);
    DataSheet &s = app().Sheet;
    s.ReplayCount = 2;
    for (int i = 0; i < 2; ++i) {
        s.Replays[size_t(i)].setNewItemDefaults();
        s.Replays[size_t(i)].Name = QStringLiteral("Record%1").arg(i);
    }
    captionChanges_.clear();
    // Hook that records each slot whose caption changes, which openStartsTheReplay checks.
    app().replay.CaptionChanged = [this](int slot) { captionChanges_.append(slot); };
}

// Deferred deletes are flushed before the seams are removed, so closed windows are destroyed while
// the UI, printer and clock they may use are still installed.
void TestFrmRecordPlay::cleanup()
{
    for (int i = 0; i < DataSheet::ReplaySlots; ++i)
        CloseReplayWindow(i);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setUi(nullptr);
    setPicturePrinter(nullptr);
    setAppClock(nullptr);
}

frmRecordPlay *TestFrmRecordPlay::openWindow(int slot)
{
    frmRecordPlay *w = ShowReplayWindow(slot);
    clock_.advance(1);
    return w;
}

// Returns an empty path when the write fails, and that empty path then goes to the scripted dialog
// as its answer.
QString TestFrmRecordPlay::writeRecord(const QString &name, const QByteArray &bytes)
{
    const QString path = dir_->filePath(name);
    if (!writeFile(path, bytes))
        return {};
    return path;
}

QString TestFrmRecordPlay::goodFile(int frames)
{
    return writeRecord(QStringLiteral("good.rcd"),
                       recordFile(basicHeader(frames), rawFrames(frames, [](int f, int) { return 25 + 40 * f; })));
}

// Before the clock moves, the window still has setup pending. After one step, only the loop button
// (index 7) is enabled and latched, the slider rests disabled at 1, and the interval shows the 50
// ms default.
void TestFrmRecordPlay::newItemWindow()
{
    frmRecordPlay *w = ShowReplayWindow(0);
    QVERIFY(w);
    QCOMPARE(ReplayWindow(0), w);
    QVERIFY(w->initPending());
    QCOMPARE(w->windowTitle(), QStringLiteral("Record0"));
    clock_.advance(1);
    QVERIFY(!w->initPending());
    const ReplayInfo &r = app().Sheet.Replays[0];
    QVERIFY(r.WindowOpen);
    for (int i = 0; i <= 6; ++i)
        QVERIFY(!w->playButton(i)->isEnabled());
    QVERIFY(w->playButton(7)->isEnabled());
    QCOMPARE(w->playButton(7)->property("imageNormal").toInt(), ReplayImage::LoopLatched);
    QVERIFY(!w->slider()->isEnabled());
    QCOMPARE(w->slider()->value(), 1);
    QCOMPARE(r.StatusText, QStringLiteral("Please open the waveform record file."));
    QCOMPARE(w->intervalLabel()->text(), QStringLiteral("50.00ms"));
    // The empty grid in colour, the prompt without a counter.
    QVERIFY(!w->plotImage().isNull());
    QCOMPARE(w->plotImage().pixelColor(5, 5), QColor(0, 0, 0));
    QCOMPARE(w->plotImage().pixelColor(100, 26), QColor(192, 192, 192));
    // The strip shows the prompt in white and no green. Green is the counter's colour, as
    // captionsInBothLanguages counts it, and a window with no file has no counter.
    const QImage strip = w->stripImage();
    int white = 0, green = 0;
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < strip.width(); ++x) {
            white += strip.pixelColor(x, y) == QColor(255, 255, 255);
            green += strip.pixelColor(x, y) == QColor(0, 255, 0);
        }
    QVERIFY(white > 0);
    QCOMPARE(green, 0);
    QVERIFY(!app().Sheet.Modified); // opening a window never marks the sheet
}

// Opening through cmdRun shows one dialog with the record title and filter and starts replaying at
// once. It also changes the caption for slot 0 only, and marks the sheet modified.
void TestFrmRecordPlay::openStartsTheReplay()
{
    frmRecordPlay *w = openWindow();
    const QString path = goodFile(4);
    ui_.answerFile(path);
    button(w, "cmdRun")->click();
    QCOMPARE(ui_.fileDialogs().size(), 1);
    QCOMPARE(ui_.fileDialogs()[0].request.title, QStringLiteral("Open Record Files"));
    QCOMPARE(ui_.fileDialogs()[0].request.filter, QStringLiteral("Record Files (*.rcd)"));
    QVERIFY(ui_.messages().isEmpty());
    const ReplayInfo &r = app().Sheet.Replays[0];
    QVERIFY(r.FileLoaded);
    QVERIFY(r.ReplayStarted);
    QCOMPARE(r.FilePath, path);
    QCOMPARE(r.Status, ReplayInfo::Replaying);
    QCOMPARE(w->windowTitle(), QStringLiteral("Record0  (") + path + QLatin1Char(')'));
    QCOMPARE(captionChanges_, QList<int>({0}));
    QVERIFY(app().Sheet.Modified);
    for (int i = 1; i <= 6; ++i)
        QVERIFY(w->playButton(i)->isEnabled());
    QVERIFY(!w->playButton(0)->isEnabled());
    QCOMPARE(w->playButton(0)->property("imageDisabled").toInt(), ReplayImage::ReplayLatched);
    QVERIFY(w->slider()->isEnabled());
    QCOMPARE(w->slider()->maximum(), 4);
    QCOMPARE(w->slider()->minimum(), 1);
    QCOMPARE(r.StatusText, QStringLiteral("Replaying"));
    // Frame 1 holds level 65 (row 40) everywhere.
    const QImage plot = w->plotImage();
    // Pixels per row: plot height less 50, over 200. Frame 1 lies at row 40, so y = 25 + 40·v;
    // frame 2, at level 105, lies at row 80.
    const double v = (plot.height() - 50) / 200.0;
    QCOMPARE(plot.pixelColor(plot.width() / 2, int(v * 40 + 25)), QColor(255, 255, 0));
    // One default 50 ms interval moves the replay on to frame 2.
    clock_.advance(50);
    QCOMPARE(r.CurrentFrame, qint16(2));
    QCOMPARE(w->slider()->value(), 2);
    QCOMPARE(w->plotImage().pixelColor(plot.width() / 2, int(v * 80 + 25)), QColor(255, 255, 0));
    // Opening the same item again starts from frame 1.
    ui_.answerFile(path);
    button(w, "cmdRun")->click();
    QCOMPARE(r.CurrentFrame, qint16(1));
    QCOMPARE(w->slider()->value(), 1);
}

// Three kinds of bad file, each with its own message. The first byte is replaced, the file is cut
// to half its length, or channel source 1 is chosen while CH2 is off. The wrong magic is checked
// in both languages.
void TestFrmRecordPlay::failedOpenChangesNothing_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("lang");
    QTest::addColumn<QString>("text");
    const QByteArray good = recordFile(basicHeader(2), rawFrames(2, [](int, int) { return 80; }));
    QByteArray magic = good;
    magic[0] = 'X';
    QTest::newRow("wrong magic") << magic << 1 << QStringLiteral("The file format is error!");
    QTest::newRow("wrong magic, Chinese") << magic << 0 << QStringLiteral("文件格式错误！");
    QTest::newRow("cut short") << good.left(good.size() / 2) << 1 << QStringLiteral("File utility fail!");
    RecordFileHeader off = basicHeader(2);
    off.Source = 1;
    off.CH2On = 0;
    QTest::newRow("channel off") << recordFile(off, rawFrames(2, [](int, int) { return 80; })) << 1
                                 << QStringLiteral("The channel's data is invalid!");
}

// A good file is first opened and paused on frame 3, Modified is cleared, and the record and title
// are saved. The bad open must then show exactly one plain Ok message and leave the record, title,
// flag and slider as they were.
void TestFrmRecordPlay::failedOpenChangesNothing()
{
    QFETCH(QByteArray, file);
    QFETCH(int, lang);
    QFETCH(QString, text);
    frmRecordPlay *w = openWindow();
    // An earlier file is open and paused on frame 3.
    ui_.answerFile(goodFile(4));
    button(w, "cmdRun")->click();
    w->playButton(ReplayButton::Pause)->click();
    w->slider()->setValue(3);
    app().Sheet.Modified = false;
    // The language is switched after the good open, so only the failure message appears in it.
    app().texts.LanguageIndex = lang;
    LoadMessageTable(lang);
    const ReplayInfo before = app().Sheet.Replays[0];
    const QString title = w->windowTitle();

    ui_.answerFile(writeRecord(QStringLiteral("bad.rcd"), file));
    button(w, "cmdRun")->click();
    QCOMPARE(ui_.messages().size(), 1);
    QCOMPARE(ui_.messages()[0].text, text);
    QCOMPARE(ui_.messages()[0].icon, MsgIcon::None);
    QCOMPARE(ui_.messages()[0].buttons, MsgButtons::Ok);
    QVERIFY(app().Sheet.Replays[0] == before);
    QCOMPARE(w->windowTitle(), title);
    QVERIFY(!app().Sheet.Modified);
    QCOMPARE(w->slider()->value(), 3);
}

// Neither a cancelled dialog nor a path to a file that was never written shows a message, and the
// record and modified flag stay as they were.
void TestFrmRecordPlay::cancelledOpenChangesNothing()
{
    frmRecordPlay *w = openWindow();
    const ReplayInfo before = app().Sheet.Replays[0];
    ui_.cancelFile();
    button(w, "cmdRun")->click();
    ui_.answerFile(dir_->filePath(QStringLiteral("missing.rcd"))); // unreadable: ends quietly
    button(w, "cmdRun")->click();
    QVERIFY(ui_.messages().isEmpty());
    QVERIFY(app().Sheet.Replays[0] == before);
    QVERIFY(!app().Sheet.Modified);
}

// The interval's + held, and let go while another window loads its item (an
// exchange running long after the press): the interval stops at the release,
// there and then, and the button is drawn released.
void TestFrmRecordPlay::intervalHoldLetGoDuringAnotherLoad()
{
    // A 5-frame record is opened and paused, since the interval buttons work only while paused.
    frmRecordPlay *w = openWindow();
    ui_.answerFile(goodFile(5));
    button(w, "cmdRun")->click();
    w->playButton(ReplayButton::Pause)->click();
    const ReplayInfo &r = app().Sheet.Replays[0];
    QWidget *plus = button(w, "AresBtnAdd");
    QVERIFY(plus->isEnabled());
    // The press is queued as native input and delivered by processEvents; it steps the interval
    // from 50 to 51 ms at once.
    QVERIFY(nativeinput::queueMouseButton(plus, true));
    QCoreApplication::processEvents();
    QCOMPARE(w->intervalLabel()->text(), QStringLiteral("51.00ms"));
    clock_.advance(700);
    double atTheRelease = -1;
    {
        // For the scope's lifetime, the application runs as it does while another window loads its
        // item. The release comes 300 ms into it, and the interval must then stay frozen for 3000
        // ms inside the scope, after it ends, and 5000 ms later.
        const ExchangeScope anotherWindowLoads;
        clock_.advance(300);
        QVERIFY(nativeinput::queueMouseButton(plus, false));
        QCoreApplication::processEvents();
        atTheRelease = r.Interval;
        QVERIFY(!static_cast<QToolButton *>(plus)->isDown());
        clock_.advance(3000);
        QCoreApplication::processEvents();
        QCOMPARE(r.Interval, atTheRelease);
    }
    QCoreApplication::processEvents();
    const double atTheEnd = r.Interval;
    QCOMPARE(atTheEnd, atTheRelease);
    clock_.advance(5000);
    QCoreApplication::processEvents();
    QCOMPARE(r.Interval, atTheEnd);
    QVERIFY(!static_cast<QToolButton *>(plus)->isDown());
}

void TestFrmRecordPlay::buttonsAndSlider()
{
    frmRecordPlay *w = openWindow();
    ui_.answerFile(goodFile(5));
    button(w, "cmdRun")->click();
    const ReplayInfo &r = app().Sheet.Replays[0];
    // The user drags the slider: the frame follows.
    w->slider()->setValue(4);
    QCOMPARE(r.CurrentFrame, qint16(4));
    // A press on the track pauses the replay, the release goes on from the
    // frame the slider shows.
    w->slider()->setValue(1);
    QCOMPARE(r.Status, ReplayInfo::Replaying);
    bool pausedWhilePressed = false;
    // Records whether the replay was already paused when the press moved the slider, which proves
    // the pause comes before the move.
    const auto watch = connect(w->slider(), &QSlider::valueChanged, w,
                               [&] { pausedWhilePressed = r.Status == ReplayInfo::Paused; });
    // Three pixels from the right end at mid-height lies on the track beyond the handle at value
    // 1. A press there moves the slider up, so the value passes 1.
    const QPoint track(w->slider()->width() - 3, w->slider()->height() / 2);
    QTest::mousePress(w->slider(), Qt::LeftButton, {}, track);
    QVERIFY(pausedWhilePressed);
    QCOMPARE(r.Status, ReplayInfo::Paused);
    QVERIFY(w->slider()->value() > 1);
    QTest::mouseRelease(w->slider(), Qt::LeftButton, {}, track);
    QCOMPARE(r.Status, ReplayInfo::Replaying);
    QCOMPARE(int(r.CurrentFrame), w->slider()->value());
    // The lambda captures locals by reference, so it is disconnected before later slider changes
    // and before the function returns.
    disconnect(watch);
    w->slider()->setValue(4);
    QCOMPARE(r.CurrentFrame, qint16(4));
    w->playButton(ReplayButton::Pause)->click();
    QCOMPARE(r.Status, ReplayInfo::Paused);
    QVERIFY(button(w, "AresBtnAdd")->isEnabled());
    w->playButton(ReplayButton::Next)->click();
    QCOMPARE(r.CurrentFrame, qint16(5));
    QCOMPARE(w->slider()->value(), 5);
    w->playButton(ReplayButton::First)->click();
    QCOMPARE(r.CurrentFrame, qint16(1));
    // The loop defaults to on; this click turns it off and shows the flat picture.
    w->playButton(ReplayButton::Loop)->click();
    QVERIFY(!r.LoopReplay);
    QCOMPARE(w->playButton(7)->property("imageNormal").toInt(), ReplayImage::LoopFlat);
    // Interval buttons: a press steps, holding repeats on the clock, the
    // default button goes back to 50 ms.
    QTest::mousePress(button(w, "AresBtnAdd"), Qt::LeftButton);
    QCOMPARE(w->intervalLabel()->text(), QStringLiteral("51.00ms"));
    clock_.advance(700);
    QTest::mouseRelease(button(w, "AresBtnAdd"), Qt::LeftButton);
    QCOMPARE(w->intervalLabel()->text(), QStringLiteral("55.00ms"));
    button(w, "AresBtnDefaultTime")->click();
    QCOMPARE(r.Interval, 0.05);
    // Replay from frame 1 with the loop off: four 50 ms ticks reach frame 5, the last, where the
    // single pass stops paused and the interval button stays disabled.
    w->playButton(ReplayButton::Replay)->click();
    QVERIFY(!button(w, "AresBtnAdd")->isEnabled());
    clock_.advance(50 * 4);
    QCOMPARE(r.CurrentFrame, qint16(5));
    QCOMPARE(r.Status, ReplayInfo::Paused); // single pass ended
    QCOMPARE(r.StatusText, QStringLiteral("Pause"));
}

// A single replay (loop off) ends paused on its last frame, a record of one
// frame as well as a longer one: the clock stops and the strip shows the
// pause with the counter n/n.
void TestFrmRecordPlay::singlePassEndsOnItsLastFrame_data()
{
    QTest::addColumn<int>("lang");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QString>("word");
    for (int frames : {1, 3}) {
        QTest::addRow("English, %d frames", frames) << 1 << frames << QStringLiteral("Pause");
        QTest::addRow("Chinese, %d frames", frames) << 0 << frames << QStringLiteral("暂停");
    }
}

void TestFrmRecordPlay::singlePassEndsOnItsLastFrame()
{
    QFETCH(int, lang);
    QFETCH(int, frames);
    QFETCH(QString, word);
    app().texts.LanguageIndex = lang;
    LoadMessageTable(lang);
    frmRecordPlay *w = openWindow();
    // The loop starts on (see newItemWindow), so one click makes it a single pass before the file
    // is opened.
    w->playButton(ReplayButton::Loop)->click(); // single replay
    const ReplayInfo &r = app().Sheet.Replays[0];
    QVERIFY(!r.LoopReplay);
    ui_.answerFile(goodFile(frames));
    button(w, "cmdRun")->click();
    QCOMPARE(r.Status, ReplayInfo::Replaying);
    // Enough time to reach the last frame with 10 ms to spare: 160 ms for 3 frames, 60 ms for 1.
    clock_.advance(50 * frames + 10);
    QCOMPARE(r.Status, ReplayInfo::Paused);
    QCOMPARE(int(r.CurrentFrame), frames);
    QCOMPARE(r.StatusText, word);
    QVERIFY(w->playButton(ReplayButton::Replay)->isEnabled());
    QVERIFY(!w->playButton(ReplayButton::Pause)->isEnabled());
    // The expected strip is drawn with the same routine, showing the pause word and the counter
    // n/n, and compared to the window's strip image as a whole.
    QImage expected(w->stripImage().size(), w->stripImage().format());
    drawStatusStrip(expected, word, true, frames, frames);
    QCOMPARE(w->stripImage(), expected);
    // The clock has stopped: nothing moves any more.
    clock_.advance(500);
    QCOMPARE(r.Status, ReplayInfo::Paused);
    QCOMPARE(w->stripImage(), expected);
    // Replay starts the pass again from frame 1.
    w->playButton(ReplayButton::Replay)->click();
    QCOMPARE(r.Status, ReplayInfo::Replaying);
    QCOMPARE(r.CurrentFrame, qint16(1));
}

// Whatever moves the replay on (the frame clock at any interval, round the
// loop or to the end of a single pass, a step, the slider) the status
// strip's counter and the slider name the frame the plot shows.
void TestFrmRecordPlay::counterAndSliderNameTheFrameShown_data()
{
    QTest::addColumn<int>("lang");
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<bool>("loop");
    for (int ms : {1, 50, 748}) {
        QTest::addRow("English, %d ms, loop", ms) << 1 << ms << true;
        QTest::addRow("English, %d ms, single", ms) << 1 << ms << false;
    }
    QTest::newRow("Chinese, 748 ms, loop") << 0 << 748 << true;
    QTest::newRow("Chinese, 50 ms, single") << 0 << 50 << false;
}

void TestFrmRecordPlay::counterAndSliderNameTheFrameShown()
{
    QFETCH(int, lang);
    QFETCH(int, intervalMs);
    QFETCH(bool, loop);
    constexpr int Frames = 10;
    app().texts.LanguageIndex = lang;
    LoadMessageTable(lang);
    ReplayInfo &r = app().Sheet.Replays[0];
    // The interval and loop are set on the record before the window opens, so the window starts
    // with them.
    r.Interval = intervalMs / 1000.0;
    r.LoopReplay = loop;
    frmRecordPlay *w = openWindow();
    // Each frame is a flat trace of its own height.
    ui_.answerFile(writeRecord(QStringLiteral("frames.rcd"),
                               recordFile(basicHeader(Frames), rawFrames(Frames, [](int f, int) { return 25 + 15 * f; }))));
    button(w, "cmdRun")->click();
    QCOMPARE(r.FrameCount, qint16(Frames));

    // The frame whose picture the plot shows, pixel for pixel (0: none).
    const auto shownFrame = [&] {
        for (int k = 1; k <= Frames; ++k) {
            ReplayInfo at = r;
            at.CurrentFrame = qint16(k);
            QImage picture(w->plotImage().size(), w->plotImage().format());
            ::RedrawFrame(picture, at);
            if (picture == w->plotImage())
                return k;
        }
        return 0;
    };
    // The frame the strip's counter names (0: none).
    const auto counted = [&] {
        for (int k = 1; k <= Frames; ++k) {
            QImage strip(w->stripImage().size(), w->stripImage().format());
            drawStatusStrip(strip, replayStatusWord(r.Status, lang), true, k, Frames);
            if (strip == w->stripImage())
                return k;
        }
        return 0;
    };
    int expected = 1;
    // What differs from the frame expected ("" when nothing does).
    const auto mismatch = [&](const char *when) {
        const int picture = shownFrame(), counter = counted(), slider = w->slider()->value();
        if (picture == expected && counter == expected && slider == expected)
            return QString();
        return QStringLiteral("%1: frame %2 expected, the plot shows %3, the counter names %4, the slider %5")
            .arg(QLatin1String(when)).arg(expected).arg(picture).arg(counter).arg(slider);
    };
// QVERIFY2 returns from the function it is written in. Inside a lambda it would only leave the
// lambda, so the check is a macro that expands in the test itself.
#define CHECK_SHOWN(when)                                                                                      \
    do {                                                                                                       \
        const QString m = mismatch(when);                                                                      \
        QVERIFY2(m.isEmpty(), qPrintable(m));                                                                  \
    } while (false)
    CHECK_SHOWN("opened");
    // Twelve ticks: round the loop, or on to the end of the pass.
    for (int tick = 1; tick <= 12; ++tick) {
        clock_.advance(intervalMs);
        // From frame 1, twelve ticks give frame 3 with the loop on (10 wraps to (10 % 10) + 1 = 1)
        // and frame 10 without it.
        expected = loop ? (expected % Frames) + 1 : std::min(expected + 1, Frames);
        CHECK_SHOWN("tick");
    }
    QCOMPARE(r.Status, loop ? ReplayInfo::Replaying : ReplayInfo::Paused);
    // Stepped and paused.
    w->playButton(ReplayButton::Previous)->click();
    expected = std::max(expected - 1, 1);
    CHECK_SHOWN("previous");
    QCOMPARE(r.Status, ReplayInfo::Paused);
    w->playButton(ReplayButton::Next)->click();
    expected = std::min(expected + 1, Frames);
    CHECK_SHOWN("next");
    // While paused, three intervals go by and the frame shown stays the same.
    clock_.advance(3 * intervalMs);
    CHECK_SHOWN("paused");
    w->slider()->setValue(4);
    expected = 4;
    CHECK_SHOWN("slider");
    // Going on again from there.
    w->playButton(ReplayButton::Replay)->click();
    CHECK_SHOWN("replay");
    clock_.advance(intervalMs);
    expected = 5;
    CHECK_SHOWN("tick after replay");
#undef CHECK_SHOWN
}

void TestFrmRecordPlay::framesKeepTheButtonPictures()
{
    // A frame redraws the plot and the status strip; the replay buttons keep
    // the icons they show. A new icon per frame leaves a scaled copy of its
    // pictures in the toolkit's pixmap cache, frame after frame.
    frmRecordPlay *w = openWindow();
    ReplayInfo &r = app().Sheet.Replays[0];
    r.LoopReplay = true;
    ui_.answerFile(goodFile(6));
    button(w, "cmdRun")->click();
    QCOMPARE(r.Status, ReplayInfo::Replaying);
    // The icons' cache keys: equal keys mean each button kept the same icon object.
    auto iconKeys = [w] {
        QList<qint64> keys;
        for (int i = 0; i < ReplayButton::Count; ++i)
            keys << w->playButton(i)->icon().cacheKey();
        return keys;
    };
    // The picture a button shows in a mode, as the button's paint asks for it.
    auto shown = [w](int button, QIcon::Mode mode) {
        return w->playButton(button)->icon().pixmap(QSize(25, 23), mode).cacheKey();
    };
    const QList<qint64> replaying = iconKeys();
    const qint64 latched = shown(ReplayButton::Replay, QIcon::Disabled);
    const qint64 pause = shown(ReplayButton::Pause, QIcon::Normal);
    // 1000 ms at 50 ms is 20 frames, several times round the 6-frame loop.
    clock_.advance(50 * 20); // 20 frames, round the loop and back
    QCOMPARE(r.Status, ReplayInfo::Replaying);
    QVERIFY(r.CurrentFrame >= 1 && r.CurrentFrame <= 6);
    QCOMPARE(iconKeys(), replaying);
    // Pause and go on: the buttons that changed show new icons, and the
    // pictures they go back to are the ones they showed before.
    w->playButton(ReplayButton::Pause)->click();
    QVERIFY(iconKeys() != replaying);
    w->playButton(ReplayButton::Replay)->click();
    QCOMPARE(r.Status, ReplayInfo::Replaying);
    QCOMPARE(shown(ReplayButton::Replay, QIcon::Disabled), latched);
    QCOMPARE(shown(ReplayButton::Pause, QIcon::Normal), pause);
}

void TestFrmRecordPlay::captionsInBothLanguages()
{
    // Two windows: window 1 holds a 200-frame record, paused on frame 12, and window 0 has no
    // file.
    frmRecordPlay *w0 = openWindow(0);
    frmRecordPlay *w1 = openWindow(1);
    QCOMPARE(w0->playButton(6)->toolTip(), QStringLiteral("The last frame"));
    QCOMPARE(w0->playButton(5)->toolTip(), QStringLiteral("Then next frame"));
    QCOMPARE(button(w0, "cmdRun")->toolTip(), QStringLiteral("Open record file"));
    QCOMPARE(button(w0, "AresBtnDefaultTime")->toolTip(), QStringLiteral("Default Time Interval Setting"));
    ui_.answerFile(goodFile(200));
    button(w1, "cmdRun")->click();
    w1->slider()->setValue(12);
    w1->playButton(ReplayButton::Pause)->click();

    // The language switch runs the loader the windows installed.
    const auto loader = languageLoader(LanguageLoader::LoadAllReplayWindowTexts);
    QVERIFY(loader);
    loader(0);
    QCOMPARE(app().Sheet.Replays[0].StatusText, QStringLiteral("请打开波形录制文件。"));
    QCOMPARE(app().Sheet.Replays[1].StatusText, QStringLiteral("暂停"));
    QCOMPARE(w0->playButton(0)->toolTip(), QStringLiteral("开始回放"));
    QCOMPARE(w1->playButton(6)->toolTip(), QStringLiteral("前一帧"));
    QCOMPARE(button(w1, "FlatBttn5")->toolTip(), QStringLiteral("单色显示"));
    // The paused window draws the counter, the prompt window none.
    auto greens = [](const QImage &img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = img.width() - 80; x < img.width(); ++x)
                n += img.pixelColor(x, y) == QColor(0, 255, 0);
        return n;
    };
    QVERIFY(greens(w1->stripImage()) > 0);
    QCOMPARE(greens(w0->stripImage()), 0);
    loader(1);
    QCOMPARE(app().Sheet.Replays[0].StatusText, QStringLiteral("Please open the waveform record file."));
    QCOMPARE(app().Sheet.Replays[1].StatusText, QStringLiteral("Pause"));
    // The same language again leaves the words; another language does nothing.
    loader(1);
    QCOMPARE(app().Sheet.Replays[1].StatusText, QStringLiteral("Pause"));
    loader(5);
    QCOMPARE(w0->playButton(0)->toolTip(), QStringLiteral("Replay"));
    // One window's loader leaves the status word alone.
    LoadReplayWindowTexts(1, 0);
    QCOMPARE(app().Sheet.Replays[1].StatusText, QStringLiteral("Pause"));
    QCOMPARE(w1->playButton(1)->toolTip(), QStringLiteral("暂停"));
    // A closed window keeps its word.
    CloseReplayWindow(0);
    loader(0);
    QCOMPARE(app().Sheet.Replays[0].StatusText, QStringLiteral("Please open the waveform record file."));
    // A word the translation does not know passes through unchanged.
    QCOMPARE(translateReplayStatusText(QStringLiteral("Other"), 0), QStringLiteral("Other"));
}

// Every tool tip of the window in both languages, set by the one-window
// loader and by the language switch's loader.
void TestFrmRecordPlay::everyToolTip_data()
{
    QTest::addColumn<int>("lang");
    QTest::addColumn<bool>("switched");
    QTest::newRow("english, one window") << 1 << false;
    QTest::newRow("english, language switch") << 1 << true;
    QTest::newRow("chinese, one window") << 0 << false;
    QTest::newRow("chinese, language switch") << 0 << true;
}

void TestFrmRecordPlay::everyToolTip()
{
    QFETCH(int, lang);
    QFETCH(bool, switched);
    struct Tip {
        // play holds a replay button's index, or -1 when the control is looked up by its name.
        const char *control; // a button's name, or "" for the replay button
        int play;
        const char *english;
        const char *chinese;
    };
    const Tip tips[] = {
        {"cmdRun", -1, "Open record file", "打开波形录制文件"},
        {"FlatBttn4", -1, "Color", "彩色显示"},
        {"FlatBttn5", -1, "Mono Color", "单色显示"},
        {"FlatBttn1", -1, "Save to bitmap file", "保存为位图文件"},
        {"FlatBttn2", -1, "Print", "打印"},
        {"FlatBttn3", -1, "Print Preview", "打印预览"},
        {"", 0, "Replay", "开始回放"},
        {"", 1, "Pause", "暂停"},
        {"", 2, "Stop", "停止"},
        {"", 3, "Go to start", "指向第一帧"},
        {"", 4, "Go to end", "指向最后一帧"},
        {"", 6, "The last frame", "前一帧"},
        {"", 5, "Then next frame", "后一帧"},
        {"", 7, "Circulation and single replay", "循环或单次回放"},
        {"AresBtnDefaultTime", -1, "Default Time Interval Setting", "设置缺省时间间隔"},
    };
    // The window opens in the other language, so each text must be changed by the loader under
    // test. Language 0 opens in English (1 - 0 = 1).
    app().texts.LanguageIndex = 1 - lang;
    frmRecordPlay *w = openWindow(0);
    if (switched)
        languageLoader(LanguageLoader::LoadAllReplayWindowTexts)(lang);
    else
        LoadReplayWindowTexts(0, lang);
    for (const Tip &t : tips) {
        QToolButton *b = t.play >= 0 ? w->playButton(t.play) : button(w, t.control);
        QVERIFY2(b, t.control);
        QCOMPARE(b->toolTip(), QString::fromUtf8(lang == 1 ? t.english : t.chinese));
    }
    // The tool bar's captions follow the language as their tool tips do.
    const Tip captions[] = {
        {"cmdRun", -1, "Open", "打开"},     {"FlatBttn1", -1, "BMP", "位图"},
        {"FlatBttn2", -1, "Print", "打印"}, {"FlatBttn3", -1, "Preview", "预览"},
        {"FlatBttn4", -1, "Color", "彩色"}, {"FlatBttn5", -1, "Mono", "单色"},
    };
    for (const Tip &t : captions)
        QCOMPARE(button(w, t.control)->text(), QString::fromUtf8(lang == 1 ? t.english : t.chinese));
}

// The plot area shows the replayed picture where it lies and its own colour
// below it, in either colour mode; with no picture made, its colour all over.
void TestFrmRecordPlay::plotShowsThePictureAndItsColourAround()
{
    frmRecordPlay *w = openWindow();
    ui_.answerFile(goodFile(4));
    button(w, "cmdRun")->click();
    QVERIFY(app().Sheet.Replays[0].FileLoaded);
    // The back area holds the picture box. The helper's result must be 0, meaning every pixel
    // shows the image in the box and the background colour elsewhere.
    auto *area = w->findChild<QWidget *>(QStringLiteral("RecordBackPic"));
    auto *box = w->findChild<ReplaySurface *>(QStringLiteral("RecordWavePic"));
    QVERIFY(area && box);
    QVERIFY(area->height() > box->height()); // a strip of the area's own colour below the picture
    // Mono first, then colour, so that both modes and the switch between them are covered.
    for (const char *colour : {"FlatBttn5", "FlatBttn4"}) {
        button(w, colour)->click();
        QCoreApplication::processEvents();
        QCOMPARE(pictureBoxMismatches(area, box, w->plotImage(),
                                      ReplayPicture::background(app().Sheet.Replays[0].ColorMode)),
                 0);
    }
    // With no image, the whole area must show the colour mode's background (ColorMode true is
    // colour, as colourButtons shows).
    box->image = QImage();
    QCOMPARE(pictureBoxMismatches(area, box, QImage(), ReplayPicture::background(true)), 0);
}


void TestFrmRecordPlay::colourButtons()
{
    frmRecordPlay *w = openWindow();
    // FlatBttn4 is colour and FlatBttn5 is mono. Clicking the mode already shown leaves Modified
    // false, and only a real change sets it.
    button(w, "FlatBttn4")->click(); // already colour: nothing
    QVERIFY(!app().Sheet.Modified);
    button(w, "FlatBttn5")->click();
    QVERIFY(!app().Sheet.Replays[0].ColorMode);
    QVERIFY(app().Sheet.Modified);
    // Mono inverts the colour scheme: a white background with black grid lines where colour mode
    // has black and grey.
    QCOMPARE(w->plotImage().pixelColor(5, 5), QColor(255, 255, 255));
    QCOMPARE(w->plotImage().pixelColor(100, 26), QColor(0, 0, 0));
    app().Sheet.Modified = false;
    button(w, "FlatBttn5")->click();
    QVERIFY(!app().Sheet.Modified);
    button(w, "FlatBttn4")->click();
    QVERIFY(app().Sheet.Replays[0].ColorMode);
    QVERIFY(app().Sheet.Modified);
    QCOMPARE(w->plotImage().pixelColor(5, 5), QColor(0, 0, 0));
}

void TestFrmRecordPlay::bitmapExport()
{
    frmRecordPlay *w = openWindow();
    // Before a file: the grid and banner as on screen.
    const QString empty = dir_->filePath(QStringLiteral("empty.bmp"));
    ui_.answerFile(empty);
    button(w, "FlatBttn1")->click();
    QCOMPARE(ui_.fileDialogs().last().request.title, QStringLiteral("Export File"));
    QCOMPARE(ui_.fileDialogs().last().request.filter, QStringLiteral("BitMap Files (*.bmp)"));
    // The request carries no default suffix, so appending .bmp is the window's own work, not the
    // dialog's.
    QVERIFY(ui_.fileDialogs().last().request.defaultSuffix.isEmpty());
    QImage back(empty);
    QVERIFY(!back.isNull());
    QCOMPARE(back.size(), w->plotImage().size());
    QCOMPARE(back.pixelColor(100, 26), QColor(192, 192, 192));

    ui_.answerFile(goodFile(3));
    button(w, "cmdRun")->click();
    // A name typed without a suffix gets the filter's.
    const QString typed = dir_->filePath(QStringLiteral("frame"));
    const QString path = typed + QStringLiteral(".bmp");
    ui_.answerFile(typed);
    button(w, "FlatBttn1")->click();
    // Exporting pauses the replay.
    QCOMPARE(app().Sheet.Replays[0].Status, ReplayInfo::Paused);
    QVERIFY(!QFile::exists(typed));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file is checked as BMP by its first two bytes, then compared with the plot on every 7th
    // row and 5th column.
    QCOMPARE(f.read(2), QByteArray("BM"));
    f.close();
    QImage img(path, "BMP");
    QCOMPARE(img.size(), w->plotImage().size());
    for (int y = 0; y < img.height(); y += 7)
        for (int x = 0; x < img.width(); x += 5)
            QCOMPARE(img.pixelColor(x, y), w->plotImage().pixelColor(x, y));
    QVERIFY(ui_.messages().isEmpty());
    // In Chinese the same, through the Chinese filter; a suffix typed stays.
    app().texts.LanguageIndex = 0;
    ui_.answerFile(dir_->filePath(QStringLiteral("帧")));
    button(w, "FlatBttn1")->click();
    QCOMPARE(ui_.fileDialogs().last().request.filter, QStringLiteral("位图文件 (*.bmp)"));
    QVERIFY(QImage(dir_->filePath(QStringLiteral("帧.bmp")), "BMP").size() == img.size());
    ui_.answerFile(dir_->filePath(QStringLiteral("frame.img")));
    button(w, "FlatBttn1")->click();
    QVERIFY(QImage(dir_->filePath(QStringLiteral("frame.img")), "BMP").size() == img.size());
    QVERIFY(!QFile::exists(dir_->filePath(QStringLiteral("frame.img.bmp"))));
    QVERIFY(ui_.messages().isEmpty());
    // A cancelled dialog writes nothing.
    ui_.cancelFile();
    button(w, "FlatBttn1")->click();
    QVERIFY(ui_.messages().isEmpty());
}

void TestFrmRecordPlay::bitmapExportFailure()
{
    frmRecordPlay *w = openWindow();
    // A missing folder: one critical message naming the path and the reason, and no file.
    const QString path = dir_->filePath(QStringLiteral("no/such/folder/x.bmp"));
    ui_.answerFile(path);
    button(w, "FlatBttn1")->click();
    QCOMPARE(ui_.messages().size(), 1);
    QCOMPARE(ui_.messages()[0].icon, MsgIcon::Critical);
    QCOMPARE(ui_.messages()[0].text,
             QStringLiteral("The file %1 could not be written: the folder does not exist").arg(path));
    QVERIFY(!QFile::exists(path));
    // A folder nobody may write in (the kernel's, even for the superuser):
    // the program's own words in either language, never the system's.
    const QString refused = QStringLiteral("/sys/kelvoscope-frame.bmp");
    ui_.answerFile(refused);
    button(w, "FlatBttn1")->click();
    QCOMPARE(ui_.messages().last().text,
             QStringLiteral("The file %1 could not be written: access is denied").arg(refused));
    ApplyLanguage(0);
    ui_.answerFile(refused);
    button(w, "FlatBttn1")->click();
    QCOMPARE(ui_.messages().last().text, QStringLiteral("无法写入文件 %1：拒绝访问").arg(refused));
    ApplyLanguage(1);
}

void TestFrmRecordPlay::printAndPreview()
{
    frmRecordPlay *w = openWindow();
    // Nothing before the first start.
    button(w, "FlatBttn2")->click();
    button(w, "FlatBttn3")->click();
    QVERIFY(printer_->runs.isEmpty());
    QVERIFY(ui_.messages().isEmpty());

    ui_.answerFile(goodFile(3));
    button(w, "cmdRun")->click();
    const QSize onScreen = w->plotImage().size();
    // The old print picture file is removed so the comparison below reads the one this print
    // writes.
    QFile::remove(printPicturePath());
    button(w, "FlatBttn2")->click();
    QCOMPARE(app().Sheet.Replays[0].Status, ReplayInfo::Paused);
    QCOMPARE(printer_->runs.size(), 1);
    const RecordingPrinter::Run &print = printer_->runs[0];
    QCOMPARE(print.kind, PrintJobKind::Replay);
    QVERIFY(!print.preview);
    // The printed picture is 700×500 whatever the screen size, and printing leaves the on-screen
    // plot's size alone.
    QCOMPARE(print.image.size(), QSize(700, 500));
    QCOMPARE(print.layout, printPageLayout());
    QCOMPARE(print.title, w->windowTitle());
    // With a 500-pixel-high picture, v = (500 - 50) / 200 = 2.25, so y = 25 + 40·2.25 = 115.
    QCOMPARE(print.image.pixelColor(300, 115), QColor(255, 255, 0)); // frame 1: row 40 at 2.25 px per level
    QCOMPARE(w->plotImage().size(), onScreen);
    QVERIFY(printer_->holds(PrintJobKind::Replay));
    // The print picture file holds the printed picture.
    QCOMPARE(QImage(printPicturePath(), "BMP").convertToFormat(QImage::Format_RGB32),
             print.image.convertToFormat(QImage::Format_RGB32));

    // Another window kind's document is released by the preview.
    printer_->held[int(PrintJobKind::StoredWave)] = true;
    button(w, "FlatBttn3")->click();
    QCOMPARE(printer_->runs.size(), 2);
    QVERIFY(printer_->runs[1].preview);
    QCOMPARE(printer_->runs[1].layout, printPageLayout());
    QVERIFY(!printer_->holds(PrintJobKind::StoredWave));
    QVERIFY(printer_->holds(PrintJobKind::Replay));
    QVERIFY(ui_.messages().isEmpty());
}

void TestFrmRecordPlay::printFailureIsReported()
{
    frmRecordPlay *w = openWindow();
    ui_.answerFile(goodFile(2));
    button(w, "cmdRun")->click();
    // From here on every run fails with this text. Preview shows nothing, and print shows the text
    // once with no icon.
    printer_->failWith = QStringLiteral("No printer is available.");
    button(w, "FlatBttn3")->click(); // preview reports nothing
    QVERIFY(ui_.messages().isEmpty());
    button(w, "FlatBttn2")->click();
    QCOMPARE(ui_.messages().size(), 1);
    QCOMPARE(ui_.messages()[0].text, QStringLiteral("No printer is available."));
    QCOMPARE(ui_.messages()[0].icon, MsgIcon::None);
}

// "$Print.bmp" cannot be written (a folder stands in its place): the critical
// message, the picture printed all the same, and at the end of a print the
// failure once more without an icon; a preview adds nothing.
void TestFrmRecordPlay::printPictureFileFailure_data()
{
    QTest::addColumn<bool>("preview");
    QTest::addColumn<QList<int>>("icons");
    QTest::newRow("print") << false << QList<int>{int(MsgIcon::Critical), int(MsgIcon::None)};
    QTest::newRow("preview") << true << QList<int>{int(MsgIcon::Critical)};
}

void TestFrmRecordPlay::printPictureFileFailure()
{
    QFETCH(bool, preview);
    QFETCH(QList<int>, icons);
    frmRecordPlay *w = openWindow();
    ui_.answerFile(goodFile(2));
    button(w, "cmdRun")->click();
    QFile::remove(printPicturePath());
    // A folder made at the print picture's path makes writing the file fail. It is removed after
    // the click.
    QVERIFY(QDir().mkpath(printPicturePath()));
    button(w, preview ? "FlatBttn3" : "FlatBttn2")->click();
    QDir(printPicturePath()).removeRecursively();
    QCOMPARE(printer_->runs.size(), 1);
    QList<int> shown;
    // Every message repeats the first one's text; only the icons differ, as the data row lists
    // them.
    for (const auto &m : ui_.messages()) {
        shown << int(m.icon);
        QCOMPARE(m.text, ui_.messages()[0].text);
    }
    QCOMPARE(shown, icons);
}

void TestFrmRecordPlay::closeLeavesTheReplayPaused()
{
    frmRecordPlay *w = openWindow();
    ui_.answerFile(goodFile(4));
    button(w, "cmdRun")->click();
    // The preview leaves the printer holding the replay's document, which closing the window must
    // release.
    button(w, "FlatBttn3")->click();
    w->playButton(ReplayButton::Replay)->click();
    QVERIFY(printer_->holds(PrintJobKind::Replay));
    // Closing hands the window to deferred deletion; the guard becomes null once posted deletes
    // run.
    QPointer<frmRecordPlay> guard(w);
    CloseReplayWindow(0);
    const ReplayInfo &r = app().Sheet.Replays[0];
    QCOMPARE(r.Status, ReplayInfo::Paused);
    QVERIFY(!r.WindowOpen);
    QVERIFY(!ReplayWindow(0));
    QVERIFY(!printer_->holds(PrintJobKind::Replay));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
    const qint16 frame = r.CurrentFrame;
    // With the window closed, the frame clock no longer moves the frame.
    clock_.advance(1000);
    QCOMPARE(r.CurrentFrame, frame);
    QVERIFY(r.FileLoaded); // the record stays

    // Closing by the frame does the same.
    frmRecordPlay *again = openWindow();
    again->playButton(ReplayButton::Replay)->click();
    QCOMPARE(r.Status, ReplayInfo::Replaying);
    again->close();
    QCOMPARE(r.Status, ReplayInfo::Paused);
    QVERIFY(!r.WindowOpen);
}

void TestFrmRecordPlay::restoredPausedWindow()
{
    // The record is set up as a saved sheet would restore it: loaded, started, paused on frame
    // 1500 of 1953, with CH2 samples.
    ReplayInfo &r = app().Sheet.Replays[0];
    r.FileLoaded = r.ReplayStarted = true;
    r.Channel = QStringLiteral("CH2");
    r.Status = ReplayInfo::Paused;
    r.FirstFrame = 1;
    r.FrameCount = 1953;
    r.CurrentFrame = 1500;
    r.Samples = QList<qint16>(1953 * 1024 + 1, 100);
    // Opening restores the slider's range and value and the paused buttons. The plot's checked
    // pixel must be cyan, and the sheet is not marked modified.
    frmRecordPlay *w = openWindow();
    QCOMPARE(w->slider()->minimum(), 1);
    QCOMPARE(w->slider()->maximum(), 1953);
    QCOMPARE(w->slider()->value(), 1500);
    QCOMPARE(r.CurrentFrame, qint16(1500));
    QVERIFY(w->slider()->isEnabled());
    QVERIFY(!w->playButton(ReplayButton::Pause)->isEnabled());
    QCOMPARE(w->playButton(ReplayButton::Pause)->property("imageDisabled").toInt(), ReplayImage::PauseLatched);
    QVERIFY(w->playButton(ReplayButton::Replay)->isEnabled());
    QVERIFY(button(w, "AresBtnAdd")->isEnabled());
    QCOMPARE(r.StatusText, QStringLiteral("Pause"));
    const QImage plot = w->plotImage();
    QCOMPARE(plot.pixelColor(plot.width() / 2 + 40, 25 + (plot.height() - 50) / 2), QColor(0, 255, 255));
    QVERIFY(!app().Sheet.Modified);
}

void TestFrmRecordPlay::movedToAnotherSlot()
{
    openWindow(0);
    frmRecordPlay *w1 = openWindow(1);
    ui_.answerFile(goodFile(3));
    button(w1, "cmdRun")->click();
    // The data sheet removes item 0: the records move down, then the window.
    CloseReplayWindow(0);
    DataSheet &s = app().Sheet;
    // This mirrors the sheet deleting item 0. Record 1 is copied down, slot 1 is reset, and the
    // count drops to 1 before the window is moved. The title still says Record1 because the name
    // moved with the record.
    s.Replays[0] = s.Replays[1];
    s.Replays[1].reset();
    s.ReplayCount = 1;
    MoveReplayWindow(1, 0);
    QCOMPARE(ReplayWindow(0), w1);
    QVERIFY(!ReplayWindow(1));
    QCOMPARE(w1->slot(), 0);
    QVERIFY(w1->initPending());
    QCOMPARE(w1->windowTitle(), QStringLiteral("Record1  (") + s.Replays[0].FilePath + QLatin1Char(')'));
    clock_.advance(1);
    QVERIFY(!w1->initPending());
    QVERIFY(s.Replays[0].WindowOpen);
    // The frame clock kept running and works on the new slot.
    const qint16 before = s.Replays[0].CurrentFrame;
    clock_.advance(50);
    // A 3-frame loop: (before % 3) + 1, so frame 3 is followed by frame 1.
    QCOMPARE(s.Replays[0].CurrentFrame, qint16(before % 3 + 1));
    // The reset slot 1 is left at frame 0, so the clock now works on slot 0 only.
    QCOMPARE(s.Replays[1].CurrentFrame, qint16(0));
}

void TestFrmRecordPlay::pauseBeforeSave()
{
    frmRecordPlay *w = openWindow();
    ui_.answerFile(goodFile(3));
    button(w, "cmdRun")->click();
    PauseReplayForSave(0);
    QCOMPARE(app().Sheet.Replays[0].Status, ReplayInfo::Paused);
    QVERIFY(!w->playButton(ReplayButton::Pause)->isEnabled());
    // A record without a window is stored paused too.
    ReplayInfo &other = app().Sheet.Replays[1];
    other.ReplayStarted = true;
    other.Status = ReplayInfo::Replaying;
    // A record with no window is paused directly in the sheet.
    PauseReplayForSave(1);
    QCOMPARE(other.Status, ReplayInfo::Paused);
    PauseReplayForSave(9); // out of range: nothing
    // Slot 5 lies past the two replays init sets up, and no window is shown for it.
    QVERIFY(!ShowReplayWindow(5));
}

void TestFrmRecordPlay::keepsItsMinimumHeight()
{
    frmRecordPlay *w = openWindow();
    w->resize(600, 100);
    // A 100-pixel height is raised to at least 240.
    QVERIFY(w->height() >= 240);
    w->resize(800, 600);
    // The plot is 11 pixels narrower than the window: 800 gives 789.
    QCOMPARE(w->plotImage().width(), 800 - 11);
}

void TestFrmRecordPlay::livesInTheMainWindowsItemArea()
{
    // With a main window set, the replay window opens inside a sub-window of its item area, titled
    // with the record's name.
    auto main = std::make_unique<frmMain>();
    app().shell.MainForm = main.get();
    frmRecordPlay *w = openWindow(0);
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    QVERIFY(sub);
    QVERIFY(main->mdiArea()->subWindowList().contains(sub));
    QCOMPARE(sub->windowTitle(), QStringLiteral("Record0"));
    ui_.answerFile(goodFile(3));
    button(w, "cmdRun")->click();
    // Closed by its frame: the replay pauses and the window goes.
    QPointer<frmRecordPlay> guard(w);
    // Closing the sub-window pauses the replay and deletes the window once posted deletes run.
    sub->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(app().Sheet.Replays[0].Status, ReplayInfo::Paused);
    QVERIFY(!app().Sheet.Replays[0].WindowOpen);
    QVERIFY(guard.isNull());
    QVERIFY(!ReplayWindow(0));
    // Shown again: a new window on the same record, paused where it was.
    frmRecordPlay *again = openWindow(0);
    QVERIFY(again);
    QCOMPARE(again->slider()->maximum(), 3);
    QVERIFY(!again->playButton(ReplayButton::Pause)->isEnabled());
    CloseReplayWindow(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(main->mdiArea()->subWindowList().isEmpty());
    // MainForm is cleared before main's unique_ptr destroys the window it points to.
    app().shell.MainForm = nullptr;
}

QTEST_MAIN(TestFrmRecordPlay)
#include "tst_frmrecordplay.moc"
