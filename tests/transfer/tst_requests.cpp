// The bulk requests against the simulator, over the VISA functions and over
// the serial-port control on a pseudo-terminal: the exact command sequences
// (the simulator's log) and the records they leave. Each test stands in for
// its requesting window: it sets the request globals, shows the transfer
// dialog, waits for TransferDone and reads the results.

#include "simlinks.h"
#include "support/usbtmcsimlink.h"

#include "app/appstate.h"
#include "platform/settingsstore.h"
#include "support/scriptedui.h"
#include "texts/loadlanguage.h"
#include "texts/messagetable.h"
#include "texts/stringres.h"
#include "transfer/frmprgress.h"
#include "values/normvalue.h"
#include "values/numbertext.h"
#include "values/rounding.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Lines = QList<QByteArray>;

namespace {
// Visa and VisaSerial both go through SimVisaLink, with USB or serial framing. Serial uses the
// serial-port control on a pseudo-terminal, and Usbtmc has its own link.
enum class Transport { Visa, VisaSerial, Serial, Usbtmc };

// Each byte goes through quint8, so bytes from 128 upwards give 128..255 rather than negative
// values. For example, 0xC8 becomes 200. There is one level per byte, so a 601-byte block gives
// 601 levels.
QList<int> levelsOf(const QByteArray &block)
{
    QList<int> out;
    for (char c : block)
        out.append(quint8(c));
    return out;
}
} // namespace

// Lets QFETCH carry a Transport. initTestCase registers the type at run time.
Q_DECLARE_METATYPE(Transport)

class TestRequests : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<VirtualClock> clock_;
    std::unique_ptr<Qm4100Sim> sim_;
    std::unique_ptr<ScriptedUi> ui_;
    std::unique_ptr<SimVisaLink> visa_;
    std::unique_ptr<PtySerialLink> serial_;
    std::unique_ptr<UsbtmcSimLink> usbtmc_;

    void connect(Transport t)
    {
        // Only one link member is built. For SimVisaLink, the third argument picks USB framing,
        // true for Visa, and serial framing for VisaSerial.
        if (t == Transport::Usbtmc)
            usbtmc_ = std::make_unique<UsbtmcSimLink>(*sim_, *clock_);
        else if (t != Transport::Serial)
            visa_ = std::make_unique<SimVisaLink>(*sim_, *clock_, t == Transport::Visa);
        else
            serial_ = std::make_unique<PtySerialLink>(*sim_, *clock_);
        // The connect must have set LinkConnected before any request runs.
        QVERIFY2(app().link.LinkConnected, "the simulator did not connect");
    }

    // Gives the waveform item in the given slot of the shared sheet, as a reference so tests can
    // change it in place.
    WaveDoc &wave(int slot = 0) { return app().Sheet.WaveDocs[size_t(slot)]; }

    // Sets which sources the item has ticked. The waveform request reads these flags to decide
    // which blocks to ask for.
    void showSources(bool ch1, bool ch2, bool math, bool la, int slot = 0)
    {
        wave(slot).ShowCH1 = ch1;
        wave(slot).ShowCH2 = ch2;
        wave(slot).ShowMath = math;
        wave(slot).ShowLA = la;
    }

    // Adds the transport column and calls add once per transport with a row name and the value, so
    // that a data function needs only one line.
    static void addTransports(const char *name, auto add)
    {
        QTest::addColumn<Transport>("transport");
        (void)name;
        add(QByteArrayLiteral("visa usb"), Transport::Visa);
        add(QByteArrayLiteral("visa asrl"), Transport::VisaSerial);
        add(QByteArrayLiteral("serial"), Transport::Serial);
        add(QByteArrayLiteral("usbtmc"), Transport::Usbtmc);
    }

    // Gives the row-name prefix for a transport, ending in ": ". A value outside the four gives an
    // empty prefix.
    static QByteArray transportName(Transport t)
    {
        switch (t) {
        case Transport::Visa: return "visa usb: ";
        case Transport::VisaSerial: return "visa asrl: ";
        case Transport::Serial: return "serial: ";
        case Transport::Usbtmc: return "usbtmc: ";
        }
        return QByteArray();
    }

private slots:
    void initTestCase() { qRegisterMetaType<Transport>(); }

    // Unlike the dialog tests, no pump is installed here. The tests call the request functions,
    // which wait for TransferDone themselves.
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
        // The control settings are reset after resetApp, so the settings that a refresh learns
        // start from their defaults in every test.
        app().Settings.reset();
        sim_ = std::make_unique<Qm4100Sim>();
    }

    // The links go before the simulator and clock they were built over. The settings file is
    // detached last.
    void cleanup()
    {
        visa_.reset();
        serial_.reset();
        usbtmc_.reset();
        deliverDeferredDeletes();
        sim_.reset();
        setUi(nullptr);
        setAppClock(nullptr);
        clock_.reset();
        setSettingsFile(QString());
    }

    // --- waveform request ------------------------------------------------------

    void waveformSequences_data()
    {
        QTest::addColumn<Transport>("transport");
        QTest::addColumn<QString>("shown");  // sources ticked: 1 2 M L
        QTest::addColumn<QString>("setup");  // simulator state: math, fft, alt, xy, roll
        QTest::addColumn<Lines>("lines");
        const Lines head{":TRIGGER:STATUS?", ":TRIGGER:STATUS?", ":MATH:DISPLAY?", ":FFT:DISPLAY?",
                         ":SYSTEM:DATA?", ":TRIGGER:MODE?", ":TIMEBASE:FORMAT?"};
        const Lines ch12{":CHANNEL1:SCALE?", ":CHANNEL1:OFFSET?", ":CHANNEL2:SCALE?", ":CHANNEL2:OFFSET?"};
        const Lines mainBase{":TIMEBASE:SCALE?", ":TIMEBASE:OFFSET?"};
        const Lines blocks12{":CHANNEL1:INVERT?", ":WAVEFORM:DATA? CHANNEL1", ":CHANNEL2:INVERT?",
                             ":WAVEFORM:DATA? CHANNEL2"};
        for (Transport t : {Transport::Visa, Transport::VisaSerial, Transport::Serial, Transport::Usbtmc}) {
            const QByteArray tn = transportName(t);
            // The same eight setups run on each transport. Only the framing differs, so the
            // command sequence must be identical everywhere.
            QTest::newRow(tn + "a Y-T CH1 CH2") << t << "12" << "" << head + ch12 + mainBase + blocks12;
            QTest::newRow(tn + "b CH1 MATH LA") << t << "1ML" << "math"
                << head + Lines{":CHANNEL1:SCALE?", ":CHANNEL1:OFFSET?"} + mainBase
                       + Lines{":CHANNEL1:INVERT?", ":WAVEFORM:DATA? CHANNEL1", ":WAVEFORM:DATA? MATH",
                               ":WAVEFORM:DATA? DIGITAL"};
            QTest::newRow(tn + "c CH1 FFT LA") << t << "1ML" << "fft"
                << head + Lines{":CHANNEL1:SCALE?", ":CHANNEL1:OFFSET?"} + mainBase
                       + Lines{":CHANNEL1:INVERT?", ":WAVEFORM:DATA? CHANNEL1", ":WAVEFORM:DATA? FFT",
                               ":WAVEFORM:DATA? DIGITAL"};
            // With the alternating trigger, the source is switched to each channel and its own
            // time scale and offset are asked in place of the main time base.
            QTest::newRow(tn + "d alternating") << t << "12" << "alt"
                << head + ch12
                       + Lines{":TRIGGER:ALTERNATION:SOURCE CHANNEL1", ":TRIGGER:ALTERNATION:TIMESCALE?",
                               ":TRIGGER:ALTERNATION:TIMEOFFSET?", ":TRIGGER:ALTERNATION:SOURCE CHANNEL2",
                               ":TRIGGER:ALTERNATION:TIMESCALE?", ":TRIGGER:ALTERNATION:TIMEOFFSET?"}
                       + blocks12;
            // Even with only CH1 ticked, X-Y asks for both channels and both blocks.
            QTest::newRow(tn + "e X-Y CH1 only") << t << "1" << "xy" << head + ch12 + mainBase + blocks12;
            // With only the logic analyser ticked, no channel is asked for, only the main time
            // base and the digital block.
            QTest::newRow(tn + "f logic only") << t << "L" << ""
                << head + mainBase + Lines{":WAVEFORM:DATA? DIGITAL"};
            QTest::newRow(tn + "g roll") << t << "12" << "roll" << head + ch12 + mainBase + blocks12;
            // With MATH the only source and MATH off on the instrument, nothing is read after the
            // time base: no block.
            QTest::newRow(tn + "h MATH only, MATH off") << t << "M" << "" << head + mainBase;
        }
    }
    void waveformSequences()
    {
        QFETCH(Transport, transport);
        QFETCH(QString, shown);
        QFETCH(QString, setup);
        QFETCH(Lines, lines);
        // The simulator is configured directly, in USB framing, before the link connects, so the
        // request finds this state.
        if (setup == QLatin1String("math"))
            sim_->setMathDisplay(true);
        if (setup == QLatin1String("fft"))
            sim_->setFftDisplay(true);
        if (setup == QLatin1String("alt"))
            sim_->handle(":TRIGGER:MODE ALTERNATION", Qm4100Sim::Framing::VisaUsb);
        if (setup == QLatin1String("xy"))
            sim_->handle(":TIMEBASE:FORMAT XY", Qm4100Sim::Framing::VisaUsb);
        if (setup == QLatin1String("roll")) {
            // roll starts at 100 ms/div, a column every 4 ms: the screen is full after 1.2 s
            sim_->handle(":TIMEBASE:FORMAT SCANNING", Qm4100Sim::Framing::VisaUsb);
            // At 100 ms/div and a column every 4 ms, a full screen takes 1.2 s. The clock is
            // advanced so the roll picture is complete.
            clock_->advance(1200);
        }
        connect(transport);
        // Slot 3 is used to show that the request fills the slot it is given.
        showSources(shown.contains('1'), shown.contains('2'), shown.contains('M'), shown.contains('L'), 3);

        QVERIFY(RequestWaveformLoad(3));
        QCOMPARE(sim_->lines(), lines);
        QCOMPARE(sim_->refusedCount(), 0);
        QVERIFY(app().transfer.TransferDone);
        QVERIFY(!app().transfer.TransferBusy);

        const WaveDoc &doc = wave(3);
        QCOMPARE(doc.PointCount, 600);
        // The setup block stored in the item encodes back to exactly the simulator's block.
        QCOMPARE(doc.Setup.encode(), sim_->setupBlock());
        if (setup == QLatin1String("roll")) {
            QVERIFY(doc.RollMode);
            QVERIFY(!doc.YTFormat);
        }
        if (doc.DrawCH1 || doc.XYFormat) {
            // CH1's rows are the simulator's levels, limited and counted from the top line.
            const QList<int> levels = levelsOf(sim_->waveformBlock("CHANNEL1"));
            QCOMPARE(levels.size(), 601);
            for (int i = 1; i <= 600; ++i)
                QCOMPARE(doc.CH1Rows[i], std::clamp(levels[i - 1], 25, 224) - 25);
            // Rows are counted from 1, and index 0 keeps 0.
            QCOMPARE(doc.CH1Rows[0], 0);
        }
        if (doc.DrawLA) {
            // The logic rows are the block's bytes as they came (without the
            // final LF on a VISA serial resource).
            const QByteArray digital = sim_->waveformBlock("DIGITAL");
            // 1201 bytes are compared, except on a VISA serial resource, where the block arrives
            // without its final LF and only 1200 are compared.
            const int points = transport == Transport::VisaSerial ? 1200 : 1201;
            for (int i = 1; i <= points; ++i)
                QCOMPARE(doc.LAWords[i], qint32(quint8(digital[i - 1])));
        }
    }

    void noSourceShownRequestsNothing_data() { addTransports("", [](QByteArray n, Transport t) { QTest::newRow(n) << t; }); }
    void noSourceShownRequestsNothing()
    {
        QFETCH(Transport, transport);
        connect(transport);
        // A stale RequestKind must not make the request go ahead. With no source ticked, it
        // returns false and sends nothing.
        app().transfer.RequestKind = 1; // left from an earlier request
        QVERIFY(!RequestWaveformLoad(0));
        QVERIFY(sim_->lines().isEmpty());
    }

    // Checks the text fields of the item. The simulator's 500MV scale and 0.5 V offset both show
    // as "500mV". CH2, untouched, shows the default "1.00V". The 1 ms time base shows as
    // "1.000ms", and the trigger mode is EDGE.
    void waveformRecord()
    {
        connect(Transport::Visa);
        sim_->handle(":CHANNEL1:SCALE 500MV", Qm4100Sim::Framing::VisaUsb);
        sim_->handle(":CHANNEL1:OFFSET 0.5", Qm4100Sim::Framing::VisaUsb);
        sim_->handle(":TIMEBASE:SCALE 1.000MS", Qm4100Sim::Framing::VisaUsb);
        showSources(true, true, false, false);
        QVERIFY(RequestWaveformLoad(0));
        const WaveDoc &doc = wave(0);
        QCOMPARE(doc.CH1VoltDiv, QStringLiteral("500mV"));
        QCOMPARE(doc.CH1Offset, QStringLiteral("500mV"));
        QCOMPARE(doc.CH2VoltDiv, QStringLiteral("1.00V"));
        QCOMPARE(doc.TimeDiv, QStringLiteral("1.000ms"));
        QCOMPARE(doc.Channels, 2);
        QCOMPARE(doc.TrigMode, QStringLiteral("EDGE"));
        QVERIFY(doc.YTFormat && !doc.XYFormat && !doc.RollMode && !doc.SplitScreen);
        QVERIFY(doc.DrawCH1 && doc.DrawCH2 && !doc.DrawMath && !doc.DrawLA);
        QCOMPARE(doc.MathDisplay, word(Word::WordOff));
        QVERIFY(!doc.DateText.isEmpty());
        const QList<int> ch2 = levelsOf(sim_->waveformBlock("CHANNEL2"));
        for (int i = 1; i <= 600; ++i)
            QCOMPARE(doc.CH2Rows[i], std::clamp(ch2[i - 1], 25, 224) - 25);
        // The block's LF counts as point 601 over USB, drawn nowhere.
        QCOMPARE(doc.CH2Rows[601], 0);
        QCOMPARE(doc.CH2Rows[602], 0);
    }

    void xyForcesBothChannelsOn()
    {
        sim_->handle(":TIMEBASE:FORMAT XY", Qm4100Sim::Framing::VisaUsb);
        connect(Transport::Visa);
        QList<QPair<QPair<int, int>, QString>> nodes;
        // Records each tree node the request relabels, with its two indices and its text.
        app().xfer.SetCtrlTreeNodeText = [&](int g, int i, const QString &t) { nodes.append({{g, i}, t}); };
        // CH2 display is set to off so the test can see the X-Y rule turn it on.
        app().Settings.CH1Display = word(Word::WordOn);
        app().Settings.CH2Display = word(Word::WordOff);
        showSources(true, false, false, false);
        QVERIFY(RequestWaveformLoad(0));
        const WaveDoc &doc = wave(0);
        QVERIFY(doc.XYFormat && !doc.YTFormat && !doc.RollMode);
        QVERIFY(doc.ShowCH1 && doc.ShowCH2);
        QVERIFY(doc.DrawCH1 && !doc.DrawCH2); // copied before the X-Y rule
        QCOMPARE(app().Settings.CH2Display, word(Word::WordOn));
        // Exactly one node is relabelled, the CH2 display item, and its text carries "[ON]".
        QCOMPARE(nodes.size(), 1);
        QCOMPARE(nodes[0].first, qMakePair(3, 2));
        QCOMPARE(nodes[0].second, word(Word::ItemDisplay) + QStringLiteral(" [ON]"));
        const QList<int> ch2 = levelsOf(sim_->waveformBlock("CHANNEL2"));
        // CH2's block is still read and stored even though DrawCH2 stays false.
        QCOMPARE(doc.CH2Rows[300], std::clamp(ch2[299], 25, 224) - 25);
    }

    // A refresh whose block never comes changes neither the settings it
    // would have learnt (MATH and FFT display, both channels on in X-Y) nor
    // their nodes; the same refresh complete changes them.
    void refreshCutShortLeavesTheSettings_data()
    {
        QTest::addColumn<bool>("xy");
        QTest::addColumn<int>("silentFrom");
        QTest::newRow("Y-T, CH1 block unanswered") << false << 13;
        QTest::newRow("X-Y, CH2 block unanswered") << true << 15;
        QTest::newRow("X-Y, complete") << true << 0;
    }
    void refreshCutShortLeavesTheSettings()
    {
        QFETCH(bool, xy);
        QFETCH(int, silentFrom);
        if (xy)
            sim_->handle(":TIMEBASE:FORMAT XY", Qm4100Sim::Framing::VisaUsb);
        sim_->setMathDisplay(true);
        connect(Transport::Visa);
        int nodes = 0;
        app().xfer.SetCtrlTreeNodeText = [&](int, int, const QString &) { ++nodes; };
        // The settings start opposite to the simulator's state (MATH on, FFT off, both channels on
        // in X-Y), with FFT as "unknown", so any write during the refresh shows in the comparison.
        app().Settings.MathDisplay = word(Word::WordOff);
        app().Settings.FFTDisplay = QStringLiteral("unknown");
        app().Settings.CH1Display = word(Word::WordOff);
        app().Settings.CH2Display = word(Word::WordOff);
        const CtrlSettings before = app().Settings;
        showSources(true, false, false, false);
        Qm4100Sim::Faults f;
        f.silentFromQuery = silentFrom;
        sim_->setFaults(f);
        QVERIFY(RequestWaveformLoad(0));
        if (silentFrom > 0) {
            // The log ends at the unanswered block, so nothing was asked after it.
            QVERIFY(sim_->lines().last().startsWith(":WAVEFORM:DATA? CHANNEL"));
            QVERIFY(!app().xfer.RequestComplete);
            QVERIFY(app().Settings == before);
            QCOMPARE(nodes, 0);
        } else {
            QVERIFY(app().xfer.RequestComplete);
            // Only the complete X-Y refresh takes the learnt values. MATH is on and FFT off, CH2
            // is on by the X-Y rule, and two nodes are relabelled.
            QCOMPARE(app().Settings.MathDisplay, word(Word::WordOn));
            QCOMPARE(app().Settings.FFTDisplay, word(Word::WordOff));
            QCOMPARE(app().Settings.CH1Display, word(Word::WordOn));
            QCOMPARE(app().Settings.CH2Display, word(Word::WordOn));
            QCOMPARE(nodes, 2);
        }
    }

    void alternatingTriggerFillsBothTimeBases_data() { addTransports("", [](QByteArray n, Transport t) { QTest::newRow(n) << t; }); }
    void alternatingTriggerFillsBothTimeBases()
    {
        QFETCH(Transport, transport);
        // CH1's alternate time base is 1 ms with a 2 ms offset, and CH2's is 20 us with its offset
        // untouched. The source is left at CHANNEL1, so the request has to switch it for each
        // channel.
        sim_->handle(":TRIGGER:MODE ALTERNATION", Qm4100Sim::Framing::VisaUsb);
        sim_->handle(":TRIGGER:ALTERNATION:SOURCE CHANNEL1", Qm4100Sim::Framing::VisaUsb);
        sim_->handle(":TRIGGER:ALTERNATION:TIMESCALE 1.000MS", Qm4100Sim::Framing::VisaUsb);
        sim_->handle(":TRIGGER:ALTERNATION:TIMEOFFSET 0.002S", Qm4100Sim::Framing::VisaUsb);
        sim_->handle(":TRIGGER:ALTERNATION:SOURCE CHANNEL2", Qm4100Sim::Framing::VisaUsb);
        sim_->handle(":TRIGGER:ALTERNATION:TIMESCALE 20.00US", Qm4100Sim::Framing::VisaUsb);
        sim_->handle(":TRIGGER:ALTERNATION:SOURCE CHANNEL1", Qm4100Sim::Framing::VisaUsb);
        connect(transport);
        // Marker values show that an alternating request leaves the main time fields of the item
        // alone.
        wave(0).TimeDiv = QStringLiteral("kept");
        wave(0).Delay = QStringLiteral("kept too");
        showSources(true, true, false, false);
        QVERIFY(RequestWaveformLoad(0));
        const WaveDoc &doc = wave(0);
        QCOMPARE(doc.AltTimeDivCH1, QStringLiteral("1.000ms"));
        QCOMPARE(doc.AltDelayCH1, QStringLiteral("2.000ms"));
        QCOMPARE(doc.AltTimeDivCH2, QStringLiteral("20.00us"));
        // CH2's untouched offset formats as a time of 0.
        QCOMPARE(doc.AltDelayCH2, FormatTime4(u"0"));
        QCOMPARE(doc.TimeDiv, QStringLiteral("kept"));
        QCOMPARE(doc.Delay, QStringLiteral("kept too"));
        // An alternating trigger sets the split screen.
        QVERIFY(doc.SplitScreen);
        // The request leaves the alternation source at CHANNEL2, the last one it selected.
        QCOMPARE(sim_->setting(":TRIGGER:ALTERNATION:SOURCE"), QByteArray("CHANNEL2"));
    }

    void mathOffClearsTheMathBoxForGood()
    {
        connect(Transport::Visa);
        showSources(true, false, true, false);
        // 8193 entries of 7 mark the rows, so that any write to them would show. MATH display is
        // off at reset.
        wave(0).MathRows = QList<qint32>(8193, 7);
        QVERIFY(RequestWaveformLoad(0));
        QVERIFY(!wave(0).ShowMath);
        QVERIFY(!wave(0).DrawMath);
        // With MATH off the rows are not cleared, only the source is dropped. The 7 remains, and
        // the MATH block is never asked for.
        QCOMPARE(wave(0).MathRows[1], 7);
        QCOMPARE(sim_->count(":WAVEFORM:DATA? MATH"), 0);
        // Turning MATH on later does not bring the box back.
        sim_->setMathDisplay(true);
        sim_->clearLog();
        QVERIFY(RequestWaveformLoad(0));
        QVERIFY(!wave(0).ShowMath);
        QCOMPARE(sim_->count(":WAVEFORM:DATA? MATH"), 0);
    }

    void mathAndFft_data()
    {
        QTest::addColumn<bool>("fft");
        QTest::addColumn<bool>("fullScreen");
        QTest::newRow("MATH") << false << false;
        QTest::newRow("FFT split") << true << false;
        QTest::newRow("FFT full screen") << true << true;
    }
    void mathAndFft()
    {
        QFETCH(bool, fft);
        QFETCH(bool, fullScreen);
        // MATH is on in every row. The FFT and its full-screen mode are switched per row, and both
        // row arrays are marked with 7.
        sim_->setMathDisplay(true);
        sim_->setFftDisplay(fft);
        sim_->setFftFullScreen(fullScreen);
        connect(Transport::Visa);
        showSources(false, false, true, false);
        wave(0).MathRows = QList<qint32>(8193, 7);
        wave(0).FFTRows = QList<qint32>(8193, 7);
        QVERIFY(RequestWaveformLoad(0));
        const WaveDoc &doc = wave(0);
        // Only an FFT shown in split mode sets the split screen.
        QCOMPARE(doc.SplitScreen, fft && !fullScreen);
        QCOMPARE(doc.FFTDisplay, word(fft ? Word::WordOn : Word::WordOff));
        QCOMPARE(app().Settings.FFTDisplay, doc.FFTDisplay);
        if (!fft) {
            const QList<int> math = levelsOf(sim_->waveformBlock("MATH"));
            for (int i = 1; i <= 600; ++i)
                QCOMPARE(doc.MathRows[i], std::clamp(math[i - 1], 25, 224) - 25);
            QCOMPARE(doc.FFTRows[1], 7);
        } else {
            const QList<int> levels = levelsOf(sim_->waveformBlock("FFT"));
            // The FFT block has 513 bytes, giving 512 points.
            QCOMPARE(levels.size(), 513);
            for (int i = 1; i <= 512; ++i) {
                // Full screen takes the level minus 25, and split takes the level minus 12.5,
                // rounded half to even. Both are clamped to 0..199. For example, level 100 gives
                // 75 full or 88 split (87.5), and level 37 gives 12 full or 24 split (24.5).
                const double v = fullScreen ? levels[i - 1] - 25 : RoundHalfEven(levels[i - 1] - 12.5);
                QCOMPARE(doc.FFTRows[i], int(std::clamp(v, 0.0, 199.0)));
            }
            QCOMPARE(doc.MathRows[1], 7); // only one of the two is read
        }
    }

    void invertedChannelDecodedInvertedOnlyWhileRunning_data()
    {
        QTest::addColumn<bool>("running");
        QTest::newRow("running") << true;
        QTest::newRow("stopped") << false;
    }
    void invertedChannelDecodedInvertedOnlyWhileRunning()
    {
        QFETCH(bool, running);
        sim_->handle(":CHANNEL1:INVERT ON", Qm4100Sim::Framing::VisaUsb);
        sim_->setRunning(running);
        connect(Transport::Visa);
        showSources(true, false, false, false);
        QVERIFY(RequestWaveformLoad(0));
        const QList<int> levels = levelsOf(sim_->waveformBlock("CHANNEL1"));
        for (int i = 1; i <= 600; ++i) {
            const int row = std::clamp(levels[i - 1], 25, 224) - 25;
            // Only while the instrument runs is an inverted channel's row mirrored: row 50 is
            // stored as 200 − 50 = 150.
            QCOMPARE(wave(0).CH1Rows[i], running ? 200 - row : row);
        }
    }

    // A serial block whose prefix announces one byte more than arrives never completes. The setup
    // block, asked first, waits out its 10 s time-out and ends the request with a read-failure
    // message and the link closed.
    void serialBlockThatNeverCompletesKeepsTheRows()
    {
        connect(Transport::Serial);
        showSources(true, true, false, false);
        QVERIFY(RequestWaveformLoad(0));
        // A complete first load fills the rows, and row 100 holding a level shows real data.
        const QList<qint32> before1 = wave(0).CH1Rows;
        const SetupBlock setupBefore = app().link.LastSetup;
        QVERIFY(before1.size() == 8193 && before1[100] > 0);

        Qm4100Sim::Faults f;
        f.shortBlockBy = 1; // the length prefix announces one byte more than comes
        sim_->setFaults(f);
        // A new offset makes a different picture, so rows that stay unchanged prove that nothing
        // of the failed load went in.
        sim_->handle(":CHANNEL1:OFFSET 1.5", Qm4100Sim::Framing::VisaUsb); // another picture
        const qint64 start = clock_->nowMs();
        QVERIFY(RequestWaveformLoad(0));
        QCOMPARE(wave(0).CH1Rows, before1);
        QCOMPARE(app().link.LastSetup, setupBefore);
        // The first block that never completes (the setup block) ends the
        // request after its 10 s: one time-out, one message, the link lost.
        const qint64 took = clock_->nowMs() - start;
        QVERIFY2(took >= 10000 && took < 12000, qPrintable(QString::number(took)));
        QCOMPARE(sim_->lines().last(), QByteArray(":SYSTEM:DATA?"));
        QVERIFY(!app().link.LinkConnected);
        QCOMPARE(ui_->messages().size(), 1);
        QCOMPARE(ui_->messages().first().text, message(Msg::MsgReadFailed));
    }

    // A block whose length prefix announces more than the block its query
    // asked for (the setup block's 116 bytes, a channel's 601) and that comes
    // whole is no reply to that query: the load ends there (nothing more is
    // asked), the item keeps what it had, the link stays, and the window's
    // one message names the block.
    void overlongSerialBlocksFailTheLoad_data()
    {
        QTest::addColumn<bool>("setupOverlong");
        QTest::newRow("setup block of 300 bytes") << true;
        QTest::newRow("channel block of 9000 bytes") << false;
    }
    void overlongSerialBlocksFailTheLoad()
    {
        QFETCH(bool, setupOverlong);
        // Language 1 selects the English message text compared at the end.
        app().texts.LanguageIndex = 1;
        connect(Transport::Serial);
        showSources(true, false, false, false);
        QVERIFY(RequestWaveformLoad(0));
        const QList<qint32> before = wave(0).CH1Rows;
        const QByteArray setupBefore = wave(0).Setup.encode();
        QVERIFY(before.size() == 8193 && before[100] > 0);
        // Prepends the payload's length as four bytes, least significant first. For example, 300 =
        // 0x012C gives 0x2C, 0x01, 0, 0.
        auto prefixed = [](const QByteArray &payload) {
            QByteArray out(4, '\0');
            const quint32 n = quint32(payload.size());
            for (int i = 0; i < 4; ++i)
                out[i] = char((n >> (8 * i)) & 0xFF);
            return out + payload;
        };
        // The setup payload is 300 bytes in one row and the regular 116 in the other. The channel
        // block has 9000 bytes against the 601 asked for.
        QByteArray setup(setupOverlong ? 300 : 116, '\x01');
        setup[0] = 10; // FirstPoint 0x010A
        const QByteArray block(9000, char(150));
        serial_->replyFor = [&](const QByteArray &line) {
            if (line == ":SYSTEM:DATA?")
                return prefixed(setup);
            if (line == ":WAVEFORM:DATA? CHANNEL1")
                return prefixed(block);
            return QByteArray();
        };
        const qint64 start = clock_->nowMs();
        QVERIFY(RequestWaveformLoad(0));
        // The refusal comes at once: the request takes well under 2 s, with no time-out wait.
        QVERIFY2(clock_->nowMs() - start < 2000, qPrintable(QString::number(clock_->nowMs() - start)));
        QCOMPARE(wave(0).CH1Rows, before);
        QCOMPARE(wave(0).Setup.encode(), setupBefore);
        QCOMPARE(sim_->lines().last(), setupOverlong ? QByteArray(":SYSTEM:DATA?") : QByteArray(":WAVEFORM:DATA? CHANNEL1"));
        QVERIFY(app().link.LinkConnected);
        // The request itself posts no message. The window's reportMissingBlock posts exactly one,
        // naming the block.
        QVERIFY(ui_->messages().isEmpty());
        reportMissingBlock(); // as the waveform window does
        QCOMPARE(ui_->messages().size(), 1);
        QCOMPARE(ui_->messages().first().text,
                 QStringLiteral("The block \"%1\" came with another size than the one asked for: the instrument's "
                                "reply is not valid. The refresh was stopped and the window was not changed.")
                     .arg(setupOverlong ? QStringLiteral("Setup Data") : QStringLiteral("CH1 Waveform Data")));
    }

    // A block that ends before all its levels came (a USB message cut short,
    // a length prefix that announces less) is no picture of the trace: the
    // item keeps its rows, and nothing more is asked.
    void truncatedBlockKeepsTheRows_data()
    {
        QTest::addColumn<Transport>("transport");
        QTest::newRow("visa usb") << Transport::Visa;
        QTest::newRow("serial") << Transport::Serial;
        QTest::newRow("usbtmc") << Transport::Usbtmc;
    }
    void truncatedBlockKeepsTheRows()
    {
        QFETCH(Transport, transport);
        connect(transport);
        showSources(true, true, false, false);
        QVERIFY(RequestWaveformLoad(0));
        QVERIFY(app().xfer.RequestComplete);
        const QList<qint32> before1 = wave(0).CH1Rows;
        const QList<qint32> before2 = wave(0).CH2Rows;
        const QString dateBefore = wave(0).DateText;
        sim_->handle(":CHANNEL1:OFFSET 1.5", Qm4100Sim::Framing::VisaUsb); // another picture
        if (transport == Transport::Serial) {
            // The serial reply carries the first 300 levels under a length prefix that says 300,
            // written into the prefix's two low bytes.
            const QByteArray block = sim_->waveformBlock("CHANNEL1").left(300);
            serial_->replyFor = [block](const QByteArray &line) {
                if (line != ":WAVEFORM:DATA? CHANNEL1")
                    return QByteArray();
                QByteArray out(4, '\0');
                out[0] = char(block.size() & 0xFF);
                out[1] = char(block.size() >> 8);
                return out + block;
            };
        } else {
            // Once the setup block is in, a block of 601 bytes brings 301,
            // as a whole message.
            app().xfer.ShowWaveLoadPercent = [this](int) {
                if (sim_->lines().contains(":SYSTEM:DATA?")) {
                    Qm4100Sim::Faults f;
                    f.shortBlockBy = 300;
                    sim_->setFaults(f);
                }
            };
        }
        // Clearing the log makes last() refer to this request alone.
        sim_->clearLog();
        QVERIFY(RequestWaveformLoad(0));
        // The cut block leaves the request incomplete while the link stays up, and the rows and
        // date keep the first load's values.
        QVERIFY(!app().xfer.RequestComplete);
        QCOMPARE(wave(0).CH1Rows, before1);
        QCOMPARE(wave(0).CH2Rows, before2);
        QCOMPARE(wave(0).DateText, dateBefore);
        QVERIFY(sim_->lines().last().startsWith(":WAVEFORM:DATA? CHANNEL")); // the block cut short
        QVERIFY(app().link.LinkConnected);
    }

    // A link kind other than the serial port's (a settings file holding 1,
    // say) is a VISA link for the blocks too, as it is for every line: the
    // blocks are read, never left in the session for the next query's reply.
    void anyLinkKindButSerialReadsBlocksOverVisa_data()
    {
        // Link kinds 1 and 5 are tried with the waveform request (kind 6) and with the CH1 data
        // table (kind 3).
        QTest::addColumn<int>("ioType");
        QTest::addColumn<int>("kind");
        QTest::newRow("1: waveforms") << 1 << 6;
        QTest::newRow("1: data table") << 1 << 3;
        QTest::newRow("5: waveforms") << 5 << 6;
    }
    void anyLinkKindButSerialReadsBlocksOverVisa()
    {
        QFETCH(int, ioType);
        QFETCH(int, kind);
        connect(Transport::Visa);
        // IoType is overwritten after connecting, while the link underneath stays the VISA
        // simulator.
        app().link.IoType = ioType;
        showSources(true, true, false, false);
        if (kind == 6)
            QVERIFY(RequestWaveformLoad(0));
        else
            QVERIFY(RunTransferRequest(TransferCaption::DataTable, kind, 0, true));
        QVERIFY(app().xfer.RequestComplete);
        QVERIFY(app().link.LinkConnected);
        QVERIFY(ui_->messages().isEmpty());
        if (kind == 6) {
            const QList<int> levels = levelsOf(sim_->waveformBlock("CHANNEL2"));
            QCOMPARE(wave(0).CH2Rows[300], std::clamp(levels[299], 25, 224) - 25);
        } else {
            QCOMPARE(app().xfer.PointCount, 600);
        }
    }

    // A setup block that ends before its 116 bytes came is not laid over the
    // last one (a mix of two blocks): the last block and the item stay.
    void truncatedSetupBlockIsNotMixedIn_data()
    {
        QTest::addColumn<Transport>("transport");
        QTest::newRow("visa usb") << Transport::Visa;
        QTest::newRow("serial") << Transport::Serial;
        QTest::newRow("usbtmc") << Transport::Usbtmc;
    }
    void truncatedSetupBlockIsNotMixedIn()
    {
        QFETCH(Transport, transport);
        connect(transport);
        showSources(true, false, false, false);
        QVERIFY(RequestWaveformLoad(0));
        QVERIFY(app().xfer.RequestComplete);
        const SetupBlock lastBefore = app().link.LastSetup;
        const SetupBlock itemBefore = wave(0).Setup;
        sim_->setMathDisplay(true); // another setup block: the MATH trace is valid
        const QByteArray cut = sim_->setupBlock().left(100);
        // Makes sure the cut differs from the last block, so that a mix of the two would show in
        // the comparisons.
        QVERIFY(cut != lastBefore.encode().left(100));
        if (transport == Transport::Serial) {
            serial_->replyFor = [cut](const QByteArray &line) {
                if (line != ":SYSTEM:DATA?")
                    return QByteArray();
                // A size byte of 100 followed by three zero bytes forms the four-byte prefix
                // announcing 100.
                return QByteArray(1, char(cut.size())) + QByteArray(3, '\0') + cut;
            };
        } else {
            Qm4100Sim::Faults f;
            f.shortBlockBy = 16; // 100 of the 116 bytes come, as a whole message
            sim_->setFaults(f);
        }
        QVERIFY(RequestWaveformLoad(0));
        QVERIFY(!app().xfer.RequestComplete);
        QCOMPARE(app().link.LastSetup, lastBefore);
        QCOMPARE(wave(0).Setup, itemBefore);
        QVERIFY(app().link.LinkConnected);
    }

    void failedVisaBlockKeepsTheRows_data()
    {
        QTest::addColumn<Transport>("transport");
        QTest::newRow("visa usb") << Transport::Visa;
        QTest::newRow("usbtmc") << Transport::Usbtmc;
    }
    void failedVisaBlockKeepsTheRows()
    {
        QFETCH(Transport, transport);
        connect(transport);
        showSources(true, false, false, false);
        QVERIFY(RequestWaveformLoad(0));
        const QList<qint32> before = wave(0).CH1Rows;
        Qm4100Sim::Faults f;
        // With CH1 alone in Y-T, 7 head queries, CH1's scale and offset, the two time-base queries
        // and the invert state come before the block, so it is the 13th.
        f.silentFromQuery = 13; // ":WAVEFORM:DATA? CHANNEL1" goes unanswered
        sim_->setFaults(f);
        sim_->handle(":CHANNEL1:OFFSET 1.5", Qm4100Sim::Framing::VisaUsb);
        QVERIFY(RequestWaveformLoad(0));
        QCOMPARE(sim_->lines().last(), QByteArray(":WAVEFORM:DATA? CHANNEL1"));
        QCOMPARE(wave(0).CH1Rows, before);
        QVERIFY(!app().link.LinkConnected); // the link reported the failed read
        QCOMPARE(ui_->messages().size(), 1);
        // Even after the failed read, the request still signals TransferDone, so the waiting
        // window is released.
        QVERIFY(app().transfer.TransferDone);
    }

    // After a leading 1, the percentage rises by an even share per source block and is rounded.
    // Three sources give 100/3 ≈ 33, 66.7 ≈ 67, 100. Four sources give 25, 50, 75, 100.
    void progressOfTheSources_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QList<int>>("percents");
        QTest::newRow("three sources") << "12M" << "math" << QList<int>{1, 33, 67, 100};
        QTest::newRow("four sources") << "12ML" << "math" << QList<int>{1, 25, 50, 75, 100};
        QTest::newRow("FFT doubles the ceiling") << "1ML" << "fft" << QList<int>{1, 33, 67, 100};
        // In X-Y the two channel blocks both report 100.
        QTest::newRow("X-Y blocks end together") << "1" << "xy" << QList<int>{1, 100, 100};
    }
    void progressOfTheSources()
    {
        QFETCH(QString, shown);
        QFETCH(QString, setup);
        QFETCH(QList<int>, percents);
        if (setup == QLatin1String("math"))
            sim_->setMathDisplay(true);
        if (setup == QLatin1String("fft"))
            sim_->setFftDisplay(true);
        if (setup == QLatin1String("xy"))
            sim_->handle(":TIMEBASE:FORMAT XY", Qm4100Sim::Framing::VisaUsb);
        connect(Transport::Visa);
        QList<int> seen;
        int hidden = -1;
        // Each report must be for slot 2. The current percentage is recorded at every call.
        app().xfer.ShowWaveLoadPercent = [&](int slot) {
            QCOMPARE(slot, 2);
            seen.append(app().xfer.WavePercent);
        };
        // The request hides the progress of the slot it filled once the load ends.
        app().xfer.HideWaveProgress = [&](int slot) { hidden = slot; };
        showSources(shown.contains('1'), shown.contains('2'), shown.contains('M'), shown.contains('L'), 2);
        QVERIFY(RequestWaveformLoad(2));
        QCOMPARE(seen, percents);
        QCOMPARE(hidden, 2);
        if (setup == QLatin1String("fft"))
            QCOMPARE(app().xfer.ProgressCeiling, 2 * (100.0 / 3 + 100.0 / 3));
    }

    // --- a block of another size than asked ---------------------------------

    // Every block a transfer reads (the setup block, each source's waveform
    // block), on every link, comes whole with the count asked, shorter or
    // longer (on the serial control after a length prefix that says so; on a
    // VISA serial resource the setup block's own form is 113 bytes). Only a
    // block of the count asked goes in. One of another size is no valid
    // reply: nothing is asked after it, the item (or the table) keeps what it
    // had, the link stays up and says nothing, and the window's one message
    // names the block in the program's words. Nothing of it is left for the
    // next reply: the next refresh, of whole blocks, goes in whole.
    void blockOfAnotherSize_data()
    {
        QTest::addColumn<Transport>("transport");
        QTest::addColumn<int>("kind");         // 6 the waveforms (CH1, CH2, MATH, LA shown); 3 the CH1 table; 5 the LA table
        QTest::addColumn<QByteArray>("query"); // the block's query line
        QTest::addColumn<bool>("fft");         // the FFT on: MATH's block is the FFT's
        QTest::addColumn<int>("size");         // the bytes it comes with
        QTest::addColumn<bool>("refused");     // of another size than asked
        QTest::addColumn<QString>("name");     // what the message calls it
        QTest::addColumn<int>("lang");
        struct Block {
            int kind;
            const char *query;
            bool fft;
            int asked, visaSerialAsked;
            const char *name;
        };
        const Block blocks[] = {
            {6, ":SYSTEM:DATA?", false, 116, 113, "Setup Data"},
            {6, ":WAVEFORM:DATA? CHANNEL1", false, 601, 601, "CH1 Waveform Data"},
            {6, ":WAVEFORM:DATA? CHANNEL2", false, 601, 601, "CH2 Waveform Data"},
            {6, ":WAVEFORM:DATA? MATH", false, 601, 601, "MATH Waveform Data"},
            {6, ":WAVEFORM:DATA? FFT", true, 513, 513, "FFT Waveform Data"},
            {6, ":WAVEFORM:DATA? DIGITAL", false, 1201, 1201, "LA Waveform Data"},
            {3, ":SYSTEM:DATA?", false, 116, 113, "Setup Data"},
            {3, ":WAVEFORM:DATA? CHANNEL1", false, 601, 601, "CH1 Waveform Data"},
            {5, ":WAVEFORM:DATA? DIGITAL", false, 1201, 1201, "LA Waveform Data"},
        };
        for (Transport t : {Transport::Visa, Transport::VisaSerial, Transport::Serial, Transport::Usbtmc}) {
            for (const Block &b : blocks) {
                const int asked = t == Transport::VisaSerial ? b.visaSerialAsked : b.asked;
                const bool setup = QByteArray(b.query) == ":SYSTEM:DATA?";
                const struct {
                    const char *what;
                    int size;
                } sizes[] = {{"short", setup ? 100 : asked - 101}, {"long", setup ? 120 : asked + 10}, {"exact", asked}};
                for (const auto &sz : sizes) {
                    // A row name reads, for example, "serial: waveforms, :WAVEFORM:DATA? CHANNEL1
                    // long: 611 of 601 bytes". refused is set whenever the size differs from the
                    // one asked for.
                    QTest::addRow("%s%s, %s %s: %d of %d bytes", transportName(t).constData(),
                                  b.kind == 6 ? "waveforms" : "table", b.query, sz.what, sz.size, asked)
                        << t << b.kind << QByteArray(b.query) << b.fft << sz.size << (sz.size != asked)
                        << QString::fromLatin1(b.name) << 1;
                }
            }
        }
        // The message in Chinese.
        QTest::newRow("serial: waveforms, CH1 long, Chinese")
            << Transport::Serial << 6 << QByteArray(":WAVEFORM:DATA? CHANNEL1") << false << 611 << true
            << QStringLiteral("CH1 波形数据") << 0;
        QTest::newRow("visa asrl: table, setup short, Chinese")
            << Transport::VisaSerial << 3 << QByteArray(":SYSTEM:DATA?") << false << 100 << true
            << QStringLiteral("设置数据") << 0;
        QTest::newRow("usbtmc: waveforms, LA long, Chinese")
            << Transport::Usbtmc << 6 << QByteArray(":WAVEFORM:DATA? DIGITAL") << false << 1211 << true
            << QStringLiteral("LA 波形数据") << 0;
    }
    void blockOfAnotherSize()
    {
        QFETCH(Transport, transport);
        QFETCH(int, kind);
        QFETCH(QByteArray, query);
        QFETCH(bool, fft);
        QFETCH(int, size);
        QFETCH(bool, refused);
        QFETCH(QString, name);
        QFETCH(int, lang);
        // Both the language index and the loaded texts are switched, so the message comes in the
        // row's language.
        app().texts.LanguageIndex = lang;
        ApplyLanguage(lang);
        // CH2 is off at reset and is turned on so its block is valid. Either the FFT or MATH is
        // turned on, so the MATH source's block is the one the row names.
        sim_->handle(":CHANNEL2:DISPLAY ON", Qm4100Sim::Framing::VisaUsb);
        if (fft)
            sim_->setFftDisplay(true);
        else
            sim_->setMathDisplay(true);
        connect(transport);
        showSources(true, true, true, true);
        int tableCommits = 0;
        // Runs the waveform request for kind 6 and the data table otherwise, counting each commit
        // of the table through the callback.
        const auto refresh = [&] {
            if (kind == 6)
                return RequestWaveformLoad(0);
            return RunTransferRequest(TransferCaption::DataTable, kind, 0, true, nullptr, [&] { ++tableCommits; });
        };
        // A whole first refresh gives the baseline item, setup block and commit count.
        QVERIFY(refresh());
        QVERIFY(app().xfer.RequestComplete);
        const WaveDoc before = wave(0);
        const SetupBlock lastSetupBefore = app().link.LastSetup;
        const int commitsBefore = tableCommits;

        // Another picture; the block comes with size bytes.
        sim_->handle(":CHANNEL1:OFFSET 1.5", Qm4100Sim::Framing::VisaUsb);
        Qm4100Sim::Faults f;
        // Only the query named in the row is answered with the changed size.
        f.blockSizeTo.insert(query, size);
        sim_->setFaults(f);
        sim_->clearLog();
        ui_->clear();
        QVERIFY(refresh());
        QVERIFY(app().link.LinkConnected);
        QVERIFY2(ui_->messages().isEmpty(), qPrintable(ui_->messages().value(0).text));
        QVERIFY(sim_->lines().contains(query));
        if (!refused) {
            QVERIFY(app().xfer.RequestComplete);
            // A block of the exact size completes the refresh. A table commits once, while the
            // waveform request makes no table commit.
            QCOMPARE(tableCommits, commitsBefore + (kind == 6 ? 0 : 1));
        } else {
            QVERIFY(!app().xfer.RequestComplete);
            // Nothing was asked after it, and nothing of the refresh went in.
            QCOMPARE(sim_->lines().last(), query);
            QCOMPARE(wave(0), before);
            QCOMPARE(tableCommits, commitsBefore);
            if (query == ":SYSTEM:DATA?")
                QCOMPARE(app().link.LastSetup, lastSetupBefore);
            // The window tells, once, which block came of another size.
            reportMissingBlock();
            QCOMPARE(ui_->messages().size(), 1);
            QCOMPARE(ui_->messages().first().text,
                     lang == 0 ? QStringLiteral("数据块“%1”的长度与所请求的不符：仪器的应答无效。刷新已停止，窗口内容未更改。").arg(name)
                               : QStringLiteral("The block \"%1\" came with another size than the one asked for: "
                                                "the instrument's reply is not valid. The refresh was stopped and the "
                                                "window was not changed.")
                                     .arg(name));
            QVERIFY(app().link.LinkConnected);
        }

        // The next refresh, of whole blocks, goes in whole: nothing of the
        // block was left to be taken for a later reply.
        sim_->clearFaults();
        ui_->clear();
        QVERIFY(refresh());
        QVERIFY(app().xfer.RequestComplete);
        QVERIFY(ui_->messages().isEmpty());
        QVERIFY(app().link.LinkConnected);
        // Only the first 112 bytes are compared, which both the 116-byte form and the 113-byte
        // VISA serial form of the setup block hold.
        QCOMPARE(app().link.LastSetup.encode().left(112), sim_->setupBlock().left(112));
        if (kind == 6) {
            const QList<int> levels = levelsOf(sim_->waveformBlock("CHANNEL1"));
            for (int i = 1; i <= 600; ++i)
                QCOMPARE(wave(0).CH1Rows[i], std::clamp(levels[i - 1], 25, 224) - 25);
            // The logic words 1..1200 match the first 1200 levels of the digital block.
            QCOMPARE(wave(0).LAWords.mid(1, 1200), QList<qint32>(levelsOf(sim_->waveformBlock("DIGITAL")).mid(0, 1200)));
        } else {
            QCOMPARE(app().xfer.PointCount, 600);
        }
    }

    // --- data table ---------------------------------------------------------

    void dataTableSequences_data()
    {
        // Kind 3 reads CH1, kind 4 reads CH2 and kind 5 reads the logic analyser. An alternating
        // CH2 table asks for the alternate time base of CH2, while the logic table keeps the main
        // time base even when the trigger alternates.
        QTest::addColumn<Transport>("transport");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("alternating");
        QTest::addColumn<Lines>("lines");
        for (Transport t : {Transport::Visa, Transport::VisaSerial, Transport::Serial, Transport::Usbtmc}) {
            const QByteArray tn = transportName(t);
            QTest::newRow(tn + "CH1 normal") << t << 3 << false
                << Lines{":TRIGGER:STATUS?", ":TRIGGER:STATUS?", ":SYSTEM:DATA?", ":TRIGGER:MODE?",
                         ":CHANNEL1:SCALE?", ":CHANNEL1:OFFSET?", ":CHANNEL1:INVERT?", ":TIMEBASE:SCALE?",
                         ":TIMEBASE:OFFSET?", ":CHANNEL1:SCALE?", ":ACQUIRE:SAMP? CHANNEL1",
                         ":WAVEFORM:DATA? CHANNEL1"};
            QTest::newRow(tn + "CH2 alternating") << t << 4 << true
                << Lines{":TRIGGER:STATUS?", ":TRIGGER:STATUS?", ":SYSTEM:DATA?", ":TRIGGER:MODE?",
                         ":CHANNEL2:SCALE?", ":CHANNEL2:OFFSET?", ":CHANNEL2:INVERT?",
                         ":TRIGGER:ALTERNATION:SOURCE CHANNEL2", ":TRIGGER:ALTERNATION:TIMESCALE?",
                         ":TRIGGER:ALTERNATION:TIMEOFFSET?", ":CHANNEL2:SCALE?", ":ACQUIRE:SAMP? CHANNEL2",
                         ":WAVEFORM:DATA? CHANNEL2"};
            QTest::newRow(tn + "logic, alternating") << t << 5 << true
                << Lines{":TRIGGER:STATUS?", ":TRIGGER:STATUS?", ":SYSTEM:DATA?", ":TRIGGER:MODE?",
                         ":CHANNEL2:SCALE?", ":CHANNEL2:OFFSET?", ":CHANNEL2:INVERT?", ":TIMEBASE:SCALE?",
                         ":TIMEBASE:OFFSET?", ":WAVEFORM:DATA? DIGITAL"};
        }
    }
    void dataTableSequences()
    {
        QFETCH(Transport, transport);
        QFETCH(int, kind);
        QFETCH(bool, alternating);
        QFETCH(Lines, lines);
        // CH2 is off at reset and is turned on so its trace is valid.
        sim_->handle(":CHANNEL2:DISPLAY ON", Qm4100Sim::Framing::VisaUsb);
        if (alternating)
            sim_->handle(":TRIGGER:MODE ALTERNATION", Qm4100Sim::Framing::VisaUsb);
        connect(transport);
        QVERIFY(RunTransferRequest(TransferCaption::DataTable, kind, 0, true));
        QCOMPARE(sim_->lines(), lines);
        const TransferData &x = app().xfer;
        QCOMPARE(x.PointCount, 600);
        // The info line carries the source, scale, time base, sample rate (for channels), point
        // count and a bracketed date.
        if (kind == 5)
            QVERIFY(x.MeasInfo.startsWith(QStringLiteral("LA RUN  10.00us *****  Size=600  [Date:")));
        if (kind == 3)
            QVERIFY2(x.MeasInfo.startsWith(QStringLiteral("CH1 1.00V  10.00us 33.33MSa  Size=600  [Date:")),
                     qPrintable(x.MeasInfo));
        QVERIFY(x.MeasInfo.endsWith(QLatin1Char(']')));
    }

    void dataTableHoldsTheSimulatorsTrace_data() { addTransports("", [](QByteArray n, Transport t) { QTest::newRow(n) << t; }); }
    void dataTableHoldsTheSimulatorsTrace()
    {
        QFETCH(Transport, transport);
        sim_->handle(":TIMEBASE:SCALE 100.0US", Qm4100Sim::Framing::VisaUsb);
        sim_->handle(":TIMEBASE:OFFSET 0.0001S", Qm4100Sim::Framing::VisaUsb);
        connect(transport);
        QVERIFY(RunTransferRequest(TransferCaption::DataTable, 3, 0, true));
        const TransferData &x = app().xfer;
        QCOMPARE(x.PointCount, 600);
        // tstep 2 us, delay 100 us: rows 1, 301 and 600 at -500 us, 100 us and 698 us.
        QCOMPARE(x.TimeText[1], QStringLiteral("-5.00E-04"));
        QCOMPARE(x.TimeText[301], QStringLiteral("1.00E-04"));
        QCOMPARE(x.TimeText[600], QStringLiteral("6.98E-04"));
        // The volts are the simulator's, within one level (40 mV at 1 V/div).
        const QVector<double> volts = sim_->channelVolts(1);
        for (int k : {1, 301, 600}) {
            const double v = ReadNumber(x.ValueText[k]);
            QVERIFY2(std::abs(v - volts[k - 1]) <= 0.041,
                     qPrintable(QStringLiteral("row %1: %2 vs %3").arg(k).arg(x.ValueText[k]).arg(volts[k - 1])));
        }
    }

    void invalidTraceGivesNoRows()
    {
        connect(Transport::Visa); // CH2 is off at reset: its trace is not valid
        // TimeText is sized to TextRows with a marker in row 1, so a table that writes no rows
        // leaves the marker.
        app().xfer.TimeText = QStringList(TransferData::TextRows);
        app().xfer.TimeText[1] = QStringLiteral("earlier");
        QVERIFY(RunTransferRequest(TransferCaption::DataTable, 4, 0, true));
        // An invalid trace gives zero points, the earlier rows stay, and the info line reports
        // Size=0.
        QCOMPARE(app().xfer.PointCount, 0);
        QCOMPARE(app().xfer.TimeText[1], QStringLiteral("earlier"));
        QVERIFY(app().xfer.MeasInfo.contains(QStringLiteral("  Size=0  [Date:")));
    }

    // A block that never completes gives no table, not the previous block's
    // points under the new request's times.
    void dataTableAfterASerialTimeOutHasNoRows()
    {
        connect(Transport::Serial);
        QVERIFY(RunTransferRequest(TransferCaption::DataTable, 3, 0, true));
        QVERIFY(app().xfer.RequestComplete);
        QCOMPARE(app().xfer.PointCount, 600);
        Qm4100Sim::Faults f;
        f.shortBlockBy = 1;
        sim_->setFaults(f);
        // A new time base means that stale points would appear under different times.
        sim_->handle(":TIMEBASE:SCALE 1.000MS", Qm4100Sim::Framing::VisaUsb);
        QVERIFY(RunTransferRequest(TransferCaption::DataTable, 3, 0, true));
        QVERIFY(!app().xfer.RequestComplete);
        QCOMPARE(app().xfer.PointCount, 0);
        // Both the point count and the work count are zero, so the table shows no rows.
        QCOMPARE(app().xfer.WorkCount, 0);
        QVERIFY(app().xfer.MeasInfo.startsWith(QStringLiteral("CH1 "))); // the info line still describes the request
    }

    // --- measurements --------------------------------------------------------

    void measurementSequences_data()
    {
        QTest::addColumn<Transport>("transport");
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("alternating");
        for (Transport t : {Transport::Visa, Transport::VisaSerial, Transport::Serial, Transport::Usbtmc}) {
            const QByteArray tn = transportName(t);
            QTest::newRow(tn + "CH1") << t << 1 << false;
            QTest::newRow(tn + "CH2 alternating") << t << 2 << true;
        }
    }
    void measurementSequences()
    {
        QFETCH(Transport, transport);
        QFETCH(int, channel);
        QFETCH(bool, alternating);
        // CH2 is turned on and both time bases are set to 500 us, so both rows format the same
        // time base and sample rate.
        sim_->handle(":CHANNEL2:DISPLAY ON", Qm4100Sim::Framing::VisaUsb);
        sim_->handle(":TIMEBASE:SCALE 500.0US", Qm4100Sim::Framing::VisaUsb);
        if (alternating) {
            sim_->handle(":TRIGGER:MODE ALTERNATION", Qm4100Sim::Framing::VisaUsb);
            for (const char *src : {":TRIGGER:ALTERNATION:SOURCE CHANNEL1", ":TRIGGER:ALTERNATION:SOURCE CHANNEL2"}) {
                sim_->handle(src, Qm4100Sim::Framing::VisaUsb);
                sim_->handle(":TRIGGER:ALTERNATION:TIMESCALE 500.0US", Qm4100Sim::Framing::VisaUsb);
            }
            sim_->handle(":TRIGGER:ALTERNATION:SOURCE CHANNEL1", Qm4100Sim::Framing::VisaUsb);
        }
        connect(transport);
        QVERIFY(RunTransferRequest(TransferCaption::Measure, channel));

        // The expected log is the status and trigger mode, the channel's scale and sample rate,
        // then either the alternate source and its time scale or the main time scale. It ends with
        // the measure source and the 18 measure queries in a fixed order.
        const QByteArray ch = "CHANNEL" + QByteArray::number(channel);
        Lines expected{":TRIGGER:STATUS?", ":TRIGGER:MODE?", ":" + ch + ":SCALE?", ":ACQUIRE:SAMP? " + ch};
        if (alternating)
            expected += Lines{":TRIGGER:ALTERNATION:SOURCE " + ch, ":TRIGGER:ALTERNATION:TIMESCALE?"};
        else
            expected += Lines{":TIMEBASE:SCALE?"};
        expected += ":MEASURE:SOURCE " + ch;
        const char *keywords[] = {"FREQUENCY", "VPP", "VMAX", "VMIN", "VTOP", "VAVERAGE", "VBASE", "VRMS",
                                  "VAMPLITUDE", "PDUTYCYCLE", "NDUTYCYCLE", "PERIOD", "RISETIME", "FALLTIME",
                                  "PWIDTH", "NWIDTH", "OVERSHOOT", "PRESHOOT"};
        for (const char *k : keywords)
            expected += ":MEASURE:" + QByteArray(k) + "? " + ch;
        QCOMPARE(sim_->lines(), expected);
        if (alternating)
            QCOMPARE(sim_->setting(":TRIGGER:ALTERNATION:SOURCE"), ch);

        // The eighteen texts are the simulator's measurements, formatted; an
        // invalid value ("*") shows as "*****", in the percent rows as it came.
        const MeasTable &t = app().xfer.MeasSlot;
        // Builds each expected text from the simulator's reply. A reply holding '*' is shown as
        // "*****", except in the percent rows, which keep the reply as it came. Any other reply
        // goes through the row's formatter.
        auto expect = [&](const char *k, QString (*format)(QStringView), bool percent) {
            const QString reply = QString::fromLatin1(sim_->measurement(k, channel));
            if (reply.contains(QLatin1Char('*')))
                return percent ? reply : QStringLiteral("*****");
            return format(reply);
        };
        QCOMPARE(t[MeasFrequency].Value, expect("FREQUENCY", FormatFreq, false));
        QCOMPARE(t[MeasVpp].Value, expect("VPP", FormatVolt, false));
        QCOMPARE(t[MeasVmax].Value, expect("VMAX", FormatVolt, false));
        QCOMPARE(t[MeasVmin].Value, expect("VMIN", FormatVolt, false));
        QCOMPARE(t[MeasVtop].Value, expect("VTOP", FormatVolt, false));
        QCOMPARE(t[MeasVavg].Value, expect("VAVERAGE", FormatVolt, false));
        QCOMPARE(t[MeasVbase].Value, expect("VBASE", FormatVolt, false));
        QCOMPARE(t[MeasVrms].Value, expect("VRMS", FormatVolt, false));
        QCOMPARE(t[MeasVamp].Value, expect("VAMPLITUDE", FormatVolt, false));
        QCOMPARE(t[MeasDutyPos].Value, expect("PDUTYCYCLE", FormatPercent, true));
        QCOMPARE(t[MeasDutyNeg].Value, expect("NDUTYCYCLE", FormatPercent, true));
        QCOMPARE(t[MeasPeriod].Value, expect("PERIOD", FormatTime4, false));
        QCOMPARE(t[MeasRiseTime].Value, expect("RISETIME", FormatTime4, false));
        QCOMPARE(t[MeasFallTime].Value, expect("FALLTIME", FormatTime4, false));
        QCOMPARE(t[MeasPWidthPos].Value, expect("PWIDTH", FormatTime4, false));
        QCOMPARE(t[MeasPWidthNeg].Value, expect("NWIDTH", FormatTime4, false));
        QCOMPARE(t[MeasVover].Value, expect("OVERSHOOT", FormatPercent, true));
        QCOMPARE(t[MeasVpre].Value, expect("PRESHOOT", FormatPercent, true));
        // The simulator's signal gives these formatted values: a period of 1.000ms and a frequency
        // of 1.000kHz.
        QCOMPARE(t[MeasPeriod].Value, QStringLiteral("1.000ms"));
        QCOMPARE(t[MeasFrequency].Value, QStringLiteral("1.000kHz"));
        for (const MeasItem &item : t)
            QVERIFY(!item.Value.isEmpty());
        const QString info = app().xfer.MeasInfo;
        QVERIFY2(info.startsWith(QStringLiteral("CH%1 1.00V  500.0us 666.7kSa  [Date:").arg(channel)),
                 qPrintable(info));
    }

    // With CH2 off, the percent rows keep the simulator's "****" as it came, while every other row
    // shows "*****".
    void invalidMeasurements()
    {
        connect(Transport::Visa); // CH2 is off: every measurement answers "****"
        QVERIFY(RunTransferRequest(TransferCaption::Measure, 2));
        const MeasTable &t = app().xfer.MeasSlot;
        QCOMPARE(t[MeasVpp].Value, QStringLiteral("*****"));
        QCOMPARE(t[MeasFrequency].Value, QStringLiteral("*****"));
        QCOMPARE(t[MeasVover].Value, QStringLiteral("****"));
        QCOMPARE(t[MeasDutyNeg].Value, QStringLiteral("****"));
    }
};

QTEST_MAIN(TestRequests)
#include "tst_requests.moc"
