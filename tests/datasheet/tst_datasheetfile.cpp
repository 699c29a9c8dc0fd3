/*
 * Tests the data sheet writer and reader. A sheet built in code must turn into the stored golden
 * file byte for byte and parse back into equal records. Hand-built byte strings check how many
 * lines each kind of block takes, how texts are cleaned and cut at a lone CR, how unreadable
 * numbers are handled, and which inputs are refused with the target sheet left untouched. Every
 * write and parse uses the same context from ctx(), and the app state is reset before each test.
 * The save tests run in a temporary folder and cap the file size to act like a full disk; one test
 * forks a child with a limited address space to bound the memory that parsing uses.
 */
#include "app/appstate.h"
#include "controller/ctrlfile.h"
#include "datasheet/datasheetfile.h"
#include "measure/measexport.h"
#include "wave/dataexport.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include "support/filesizelimit.h"

#include <cerrno>
#include <cfloat>
#include <cstring>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// Under GCC's address sanitizer the heap is not the C library's own, so the address-space test
// further down skips itself.
#define KELVO_PLAIN_HEAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
// The same opt-out for compilers that report the address or memory sanitizer through
// __has_feature.
#define KELVO_PLAIN_HEAP 0
#endif
#endif
#ifndef KELVO_PLAIN_HEAP
// With no sanitizer detected, the memory-bound test may run.
#define KELVO_PLAIN_HEAP 1
#endif

// The data sheet file: the golden file of a sheet with items of every kind,
// byte for byte and read back; the sample block rules; files the reader must
// refuse without changing anything.
class TestDataSheetFile : public QObject {
    Q_OBJECT

    static DataSheetFileContext ctx()
    {
        // All reads and writes here use a context with laPresent set, and the LA line counts
        // expected below are taken under it.
        DataSheetFileContext c;
        c.laPresent = true;
        return c;
    }

    static QByteArray golden()
    {
        // An empty result means the fixture could not be opened, and the golden-file test fails on
        // that emptiness.
        QFile f(QStringLiteral(KELVO_TEST_DATA "/golden.kvd"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    template <class T> static QList<T> filled(qsizetype size, qsizetype first, const QList<T> &values)
    {
        // Builds a list of size default values and copies values in from index first; first +
        // values.size() must not exceed size. For example, filled(8193, 1, {11, 12}) gives 8193
        // entries with [1] = 11, [2] = 12 and every other entry zero, index 0 included.
        QList<T> a(size, T{});
        for (qsizetype i = 0; i < values.size(); ++i)
            a[first + i] = values[i];
        return a;
    }

    // The sheet of golden.kvd, its arrays shaped as the reader builds them.
    static DataSheet goldenSheet()
    {
        DataSheet s;
        s.Name = QStringLiteral("Bench sheet");
        // Two wave items, but only the first carries data; the second adds only a non-ASCII name
        // and a layout flag.
        s.WaveDocCount = 2;
        s.MeasDocCount = 2;
        s.DataDocCount = 1;
        s.ReplayCount = 1;
        s.StoredWaveCount = 2;

        WaveDoc &w = s.WaveDocs[0];
        w.Name = QStringLiteral("Wave0");
        w.HasData = true;
        w.TrigMode = QStringLiteral("EDGE");
        w.PointCount = 600;
        w.YTFormat = true;
        w.SpareWord1 = 3;
        w.SpareWord2 = -4;
        // The eleven texts go, in order, into the eleven fields listed next, so the two lists must
        // stay the same length and in step.
        const QStringList texts{"1.00V", "-2.00V", "500mV", "1.00V", "1.000ms", "0.000s", "a1", "a2", "a3", "a4", "2026-12-09"};
        QString *places[] = {&w.CH1Offset, &w.CH2Offset, &w.CH1VoltDiv, &w.CH2VoltDiv, &w.TimeDiv, &w.Delay,
                             &w.AltTimeDivCH1, &w.AltTimeDivCH2, &w.AltDelayCH1, &w.AltDelayCH2, &w.DateText};
        for (int i = 0; i < 11; ++i)
            *places[i] = texts[i];
        w.Channels = 2;
        w.ColorMode = w.GridShown = w.BestFit = true;
        w.DigitalLayout = true;
        w.ShowCH2 = w.DrawCH2 = true;
        SetupBlock &b = w.Setup;
        b.FirstPoint = 1;
        b.LastPoint = 299;
        b.CH1FirstPoint = 3;
        b.CH1LastPoint = 4;
        b.CH2FirstPoint = 5;
        b.CH2LastPoint = 6;
        b.CH1Valid = b.CH2Valid = 1;
        b.MathOperation = 3;
        b.RealParam1 = 1.5f;
        b.MathPosition = -25;
        b.MathScale = 0.2f;
        b.IntParam1 = 7;
        b.FFTValid = 1;
        b.ByteParam1 = 9;
        b.FFTFullScreen = 1;
        b.FFTDecibelScale = 1;
        b.FFTScaleVrms = 1e-6f;
        b.IntParam2 = 11;
        b.FFTScaleDB = 10;
        b.RealParam2 = 2.5f;
        b.FFTPosition = 12;
        b.FFTHzPerDiv = 12500.0f;
        b.FFTSpanCode = 4;
        b.RealParam3 = -0.75f;
        b.FFTCentre = 150;
        b.LAValid = 1;
        // -1 sets every bit of the shown mask.
        b.LAShownMask = -1;
        for (int i = 0; i < 16; ++i)
            b.LARow[size_t(i)] = qint16(30 + 10 * i);
        b.LASelected = 5;
        b.LAHeightD0D7 = 8;
        b.LAHeightD8D15 = 9;
        w.MathDisplay = w.FFTDisplay = QStringLiteral("OFF");
        QList<qint32> rows;
        // Values 1..199, 0, 1, ... for i = 1..1024, placed from index 1, so the wave array's index
        // 0 stays zero.
        for (int i = 1; i <= 1024; ++i)
            rows << i % 200;
        w.CH2Rows = filled(DataSheetWaveArraySize, 1, rows);

        // A name outside ASCII, which readsGb18030Names re-encodes in the file to check the
        // reader's decoding.
        s.WaveDocs[1].Name = QString::fromUtf8("波形1");
        s.WaveDocs[1].DigitalLayout = true;

        MeasDoc &m = s.MeasDocs[0];
        m.Name = QStringLiteral("Measure0");
        m.HasData = true;
        m.Info = QStringLiteral("CH1 1.00V 1.000ms 1.00MSa Size=600 [Date:2026-12-09]");
        // Each of the 18 items gets distinct values: even k is enabled, Over is k + 0.5 and Under
        // is k / 4, so a field read into the wrong item or field shows up.
        for (int k = 0; k < 18; ++k) {
            m.Items[k].Value = QStringLiteral("v%1").arg(k);
            m.Items[k].Enabled = k % 2 == 0;
            m.Items[k].Over = k + 0.5;
            m.Items[k].Under = k * 0.25;
        }
        s.MeasDocs[1].Name = QStringLiteral("Measure1");

        DataDoc &d = s.DataDocs[0];
        d.Name = QStringLiteral("Data0");
        d.HasData = true;
        d.InfoLine = QStringLiteral("CH1 info");
        d.RowCount = 2;
        // DataSheetMaxRows + 1 entries with index 0 empty; the data-table checks further down show
        // the reader fills entry 0 the same way.
        d.ValueTexts = filled(DataSheetMaxRows + 1, 1, QStringList{"1.00E-01", "2.00E-01"});
        d.TimeTexts = filled(DataSheetMaxRows + 1, 1, QStringList{"0.00E-00", "1.00E-03"});

        ReplayInfo &r = s.Replays[0];
        r.Name = QStringLiteral("Record0");
        r.ReplayStarted = r.FileLoaded = r.ColorMode = true;
        r.FilePath = QStringLiteral("/tmp/rec.rcd");
        r.Channel = QStringLiteral("CH1");
        r.FirstFrame = r.FrameCount = 1;
        r.Status = ReplayInfo::Paused;
        r.CurrentFrame = 1;
        r.LoopReplay = true;
        r.TimeDivText = QStringLiteral("1.000ms");
        r.DelayText = QStringLiteral("0.000s");
        r.VoltDivText = QStringLiteral("1.00V");
        r.OffsetText = QStringLiteral("0.00V");
        r.Interval = 0.05;
        QList<qint16> frame;
        for (int i = 0; i < 1024; ++i)
            frame << qint16(i % 200);
        // Unlike the wave arrays, the frame starts at index 0; 1025 entries hold 1024 samples with
        // a trailing zero.
        r.Samples = filled(1025, 0, frame);

        StoredWave &m0 = s.StoredWaves[0];
        m0.Name = QStringLiteral("Memory Wave0");
        m0.FilePath = QStringLiteral("/tmp/w.wfm");
        m0.HasData = true;
        m0.TrigMode = QStringLiteral("EDGE");
        m0.PointCount = 600;
        m0.YTFormat = true;
        m0.Ch1Offset = m0.SavedCh1Offset = 0.5f;
        m0.Ch2Offset = m0.SavedCh2Offset = -0.5f;
        m0.Ch1VoltDiv = m0.SavedCh1VoltDiv = 1.0f;
        m0.Ch2VoltDiv = m0.SavedCh2VoltDiv = 2.0f;
        m0.Ch1AcqVoltDiv = m0.SavedCh1AcqVoltDiv = 0.1f;
        m0.Ch2AcqVoltDiv = m0.SavedCh2AcqVoltDiv = 0.2f;
        m0.Ch1AcqOffset = m0.SavedCh1AcqOffset = 25;
        m0.Ch2AcqOffset = m0.SavedCh2AcqOffset = -50;
        m0.SampleRate = 1e6f;
        m0.AcqTimeDiv = m0.SavedAcqTimeDiv = 0.001;
        m0.TimeDiv = m0.SavedTimeDiv = 0.0005;
        m0.Position = m0.SavedPosition = 1e-5;
        m0.ColorMode = m0.GridShown = true;
        m0.ShowCH1 = m0.ShowLA = true;
        m0.Setup.CH1Valid = 1;
        m0.Setup.LAValid = 1;
        m0.Setup.LAShownMask = 255;
        for (int i = 0; i < 16; ++i)
            m0.Setup.LARow[size_t(i)] = m0.SavedLaRow[size_t(i)] = qint16(25 + 10 * i);
        m0.Setup.LASelected = m0.SavedLaSelected = 2;
        m0.Setup.LAHeightD0D7 = m0.Setup.LAHeightD8D15 = 8;
        m0.FftDisplay = QStringLiteral("OFF");
        // Three points but four entries per list: the stored lists hold SampleCount + 1 entries,
        // which memoryWaveBlocks also expects when it reads them back.
        m0.SampleCount = 3;
        m0.Ch1Samples = {10, 11, 12, 0};
        m0.LaSamples = {100, 101, 102, 0};

        StoredWave &m1 = s.StoredWaves[1];
        m1.Name = QStringLiteral("Memory Wave1");
        m1.FilePath = QStringLiteral("/tmp/alt.wfm");
        m1.HasData = true;
        // In this trigger mode each channel has its own count, and each list again holds its count
        // plus one.
        m1.TrigMode = QStringLiteral("ALTERNATION");
        m1.Ch1SampleCount = 2;
        m1.Ch2SampleCount = 3;
        m1.Ch1Samples = {-1, -2, 0};
        m1.Ch2Samples = {7, 8, 9, 0};
        return s;
    }

    static void compareSheets(const DataSheet &a, const DataSheet &b)
    {
        // Counts first, then every slot of each array, including slots past the count, so a parse
        // that disturbs unused slots also fails. A failing QCOMPARE here returns only from this
        // helper, but the test is still marked failed.
        QCOMPARE(a.Name, b.Name);
        QCOMPARE(a.WaveDocCount, b.WaveDocCount);
        QCOMPARE(a.MeasDocCount, b.MeasDocCount);
        QCOMPARE(a.DataDocCount, b.DataDocCount);
        QCOMPARE(a.ReplayCount, b.ReplayCount);
        QCOMPARE(a.StoredWaveCount, b.StoredWaveCount);
        for (size_t i = 0; i < size_t(DataSheet::WaveSlots); ++i)
            QVERIFY2(a.WaveDocs[i] == b.WaveDocs[i], qPrintable(QStringLiteral("wave %1").arg(i)));
        for (size_t i = 0; i < size_t(DataSheet::MeasSlots); ++i)
            QVERIFY2(a.MeasDocs[i] == b.MeasDocs[i], qPrintable(QStringLiteral("measure %1").arg(i)));
        for (size_t i = 0; i < size_t(DataSheet::DataSlots); ++i)
            QVERIFY2(a.DataDocs[i] == b.DataDocs[i], qPrintable(QStringLiteral("data %1").arg(i)));
        for (size_t i = 0; i < size_t(DataSheet::ReplaySlots); ++i)
            QVERIFY2(a.Replays[i] == b.Replays[i], qPrintable(QStringLiteral("record %1").arg(i)));
        for (size_t i = 0; i < size_t(DataSheet::StoredWaveSlots); ++i)
            QVERIFY2(a.StoredWaves[i] == b.StoredWaves[i], qPrintable(QStringLiteral("memory %1").arg(i)));
    }

    static QList<QByteArray> lines(const QByteArray &bytes)
    {
        // Splits on LF only, so each line keeps its CR (hence "1\r" in the checks). A trailing LF
        // leaves one empty last piece, dropped so that the list size equals the number of lines.
        QList<QByteArray> l = bytes.split('\n');
        if (!l.isEmpty() && l.last().isEmpty())
            l.removeLast();
        return l;
    }

private slots:
    // QtTest calls init before every test function, so each one starts from a reset app state.
    void init() { resetApp(); }

    void writesTheGoldenFileByteForByte()
    {
        const QByteArray g = golden();
        QVERIFY(!g.isEmpty());
        const QByteArray written = DataSheetFileBytes(goldenSheet(), ctx());
        // On a mismatch, lines are compared one by one so that the first differing line is
        // reported with its 1-based number; the line count is compared only after that.
        if (written != g) {
            const auto a = lines(written), b = lines(g);
            for (int i = 0; i < qMin(a.size(), b.size()); ++i)
                QVERIFY2(a[i] == b[i], qPrintable(QStringLiteral("line %1: %2 / %3").arg(i + 1)
                                                      .arg(QString::fromUtf8(a[i]), QString::fromUtf8(b[i]))));
            QCOMPARE(a.size(), b.size());
        }
        // The written file must not begin with a UTF-8 byte order mark.
        QVERIFY(!written.startsWith("\xEF\xBB\xBF"));
    }

    void readsTheGoldenFileToTheSameRecords()
    {
        DataSheet read;
        QCOMPARE(ParseDataSheet(golden(), read, ctx()), DataSheetRead::Ok);
        compareSheets(read, goldenSheet());
        // LF line ends read the same.
        DataSheet lf;
        QByteArray g = golden();
        // The same file with CR LF turned into LF must parse to the same records.
        g.replace("\r\n", "\n");
        QCOMPARE(ParseDataSheet(g, lf, ctx()), DataSheetRead::Ok);
        compareSheets(lf, goldenSheet());
    }

    void readsGb18030Names()
    {
        QByteArray g = golden();
        // The test needs a GB18030 encoder, and isValid stops it early if the Qt build has none.
        QStringEncoder gb("GB18030");
        QVERIFY(gb.isValid());
        // Swaps the UTF-8 bytes of the name for their GB18030 bytes; the reader must still decode
        // the name correctly.
        g.replace(QString::fromUtf8("波形1").toUtf8(), QByteArray(gb.encode(QString::fromUtf8("波形1"))));
        DataSheet read;
        QCOMPARE(ParseDataSheet(g, read, ctx()), DataSheetRead::Ok);
        QCOMPARE(read.WaveDocs[1].Name, QString::fromUtf8("波形1"));
    }

    void emptySheetIsSevenLines()
    {
        DataSheet s;
        s.Name = QStringLiteral("E");
        const QByteArray b = DataSheetFileBytes(s, ctx());
        // Header, quoted name and five zero counts: seven CR LF lines. That is where the 7 added
        // to the line counts of later tests comes from.
        QCOMPARE(b, QByteArray("\"Karvo Technologies,Inc. QM4100D Data Sheet\"\r\n\"E\"\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"));
    }

    void waveBlocksFollowTheFlags_data()
    {
        QTest::addColumn<bool>("ch1");
        QTest::addColumn<bool>("ch2");
        QTest::addColumn<bool>("math");
        QTest::addColumn<bool>("la");
        QTest::addColumn<QString>("fft");
        QTest::addColumn<int>("lines");
        // One wave item with no sample blocks takes 87 lines. The other rows trace the block
        // rules: CH2 alone adds 1024 lines, CH1 and CH2 together add 2048 paired lines, LA adds
        // 2048, and with FFT on the math item gives an FFT block of 1024 lines instead of the math
        // block.
        QTest::newRow("none") << false << false << false << false << "OFF" << 87;
        QTest::newRow("ch2") << false << true << false << false << "OFF" << 87 + 1024;
        QTest::newRow("ch1 ch2 pairs") << true << true << false << false << "OFF" << 87 + 2048;
        QTest::newRow("la") << false << false << false << true << "OFF" << 87 + 2048;
        QTest::newRow("all, fft") << true << true << true << true << "ON" << 87 + 2048 + 2048 + 1024;
        QTest::newRow("math, fft in Chinese") << false << false << true << false << QString::fromUtf8("打开")
                                              << 87 + 1024;
        QTest::newRow("math, fft off") << false << false << true << false << "OFF" << 87 + 1024;
    }

    void waveBlocksFollowTheFlags()
    {
        QFETCH(bool, ch1);
        QFETCH(bool, ch2);
        QFETCH(bool, math);
        QFETCH(bool, la);
        QFETCH(QString, fft);
        QFETCH(int, lines);
        DataSheet s;
        s.WaveDocCount = 1;
        WaveDoc &w = s.WaveDocs[0];
        w.HasData = true;
        w.DrawCH1 = ch1;
        w.DrawCH2 = ch2;
        w.DrawMath = math;
        w.DrawLA = la;
        w.FFTDisplay = fft;
        // Each array carries its own marker at index 1 (11, 21, 31, 41, 51), so the values read
        // back show which blocks were written.
        w.CH1Rows = filled<qint32>(8193, 1, {11, 12});
        w.CH2Rows = filled<qint32>(8193, 1, {21, 22});
        w.MathRows = filled<qint32>(8193, 1, {31});
        w.FFTRows = filled<qint32>(8193, 1, {41});
        w.LAWords = filled<qint32>(8193, 1, {51});
        const QByteArray b = DataSheetFileBytes(s, ctx());
        // Seven sheet lines plus the lines of the wave item as given in the data row.
        QCOMPARE(TestDataSheetFile::lines(b).size(), 7 + lines);
        DataSheet read;
        QCOMPARE(ParseDataSheet(b, read, ctx()), DataSheetRead::Ok);
        const WaveDoc &r = read.WaveDocs[0];
        // QList::value gives 0 past the end, so a block that was never written reads as 0 whether
        // the reader leaves its array empty or zeroed.
        QCOMPARE(r.CH1Rows.value(1), ch1 ? 11 : 0);
        QCOMPARE(r.CH2Rows.value(1), ch2 ? 21 : 0);
        QCOMPARE(r.LAWords.value(1), la ? 51 : 0);
        // The on-word of either language writes and reads the FFT block,
        // whatever language is in force.
        const bool fftOn = fft == QLatin1String("ON") || fft == QString::fromUtf8("打开");
        // The math item is written either as its FFT block, when the FFT display holds an on-word,
        // or as its math block otherwise, never both.
        QCOMPARE(r.FFTRows.value(1), math && fftOn ? 41 : 0);
        QCOMPARE(r.MathRows.value(1), math && !fftOn ? 31 : 0);
        // A written CH1 block reads back into an array of the full wave size.
        if (ch1)
            QCOMPARE(r.CH1Rows.size(), DataSheetWaveArraySize);
    }

    void shortArraysAreWrittenAsZeros()
    {
        DataSheet s;
        s.WaveDocCount = 1;
        s.WaveDocs[0].HasData = true;
        // Drawing CH1 with no rows still writes a full block, made of zeros.
        s.WaveDocs[0].DrawCH1 = true; // CH1Rows empty
        DataSheet read;
        QCOMPARE(ParseDataSheet(DataSheetFileBytes(s, ctx()), read, ctx()), DataSheetRead::Ok);
        QCOMPARE(read.WaveDocs[0].CH1Rows, QList<qint32>(DataSheetWaveArraySize, 0));
    }

    void measureAndRecordLineCounts()
    {
        DataSheet s;
        s.MeasDocCount = 2;
        s.MeasDocs[1].HasData = true;
        s.ReplayCount = 1;
        s.Replays[0].FileLoaded = true; // loaded, never replayed: no frames
        s.Replays[0].FrameCount = 5;
        const QByteArray bytes = DataSheetFileBytes(s, ctx());
        // Seven sheet lines, 3 for the empty measurement (name, flag, info), 75 for the one with
        // data (3 + 18 items of 4 lines), and 17 for the record. The record has no frame lines
        // because ReplayStarted is false.
        QCOMPARE(lines(bytes).size(), 7 + 3 + 75 + 17);
        // Read into a slot whose earlier record had frames: none of them stay.
        DataSheet read;
        // The slot starts with three frames plus one of value 100, so the check below proves the
        // reader clears them instead of keeping them.
        read.Replays[0].Samples = QList<qint16>(3 * ReplayInfo::FrameSize + 1, 100);
        QCOMPARE(ParseDataSheet(bytes, read, ctx()), DataSheetRead::Ok);
        QVERIFY(read.Replays[0].FileLoaded && !read.Replays[0].ReplayStarted);
        QCOMPARE(read.Replays[0].FrameCount, qint16(5));
        QVERIFY(read.Replays[0].Samples.isEmpty());
    }

    void memoryWaveBlocks_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("lines");
        // Up to 524288 points, CH1 and LA are interleaved at two lines per point. Above that, the
        // whole CH1 block is written first and the LA block stops at 524288 lines.
        QTest::newRow("interleaved up to the limit") << 524288 << 2 * 524288;
        QTest::newRow("blocks above it") << 524289 << 524289 + 524288;
    }

    void memoryWaveBlocks()
    {
        QFETCH(int, points);
        QFETCH(int, lines);
        DataSheet s;
        s.StoredWaveCount = 1;
        StoredWave &w = s.StoredWaves[0];
        w.HasData = true;
        w.TrigMode = QStringLiteral("EDGE");
        w.SampleCount = points;
        w.ShowCH1 = w.ShowLA = true;
        // Only three samples are given for many more points; the remaining lines of the blocks are
        // written as zeros.
        w.Ch1Samples = {1, 2, 3};
        w.LaSamples = {4, 5, 6};
        const QByteArray b = DataSheetFileBytes(s, ctx());
        const auto l = TestDataSheetFile::lines(b);
        // 104 fixed lines for the stored wave item come before the sample lines.
        QCOMPARE(l.size(), 7 + 104 + lines);
        if (points <= 524288)
            QCOMPARE(l.mid(7 + 104, 4), (QList<QByteArray>{"1\r", "4\r", "2\r", "5\r"}));
        DataSheet read;
        QCOMPARE(ParseDataSheet(b, read, ctx()), DataSheetRead::Ok);
        const StoredWave &r = read.StoredWaves[0];
        QCOMPARE(r.Ch1Samples.size(), points + 1);
        // The LA list read back is capped at 524289 entries, matching the 524288 lines written
        // above the limit.
        QCOMPARE(r.LaSamples.size(), points <= 524288 ? points + 1 : 524289);
        QCOMPARE(r.Ch1Samples.mid(0, 3), (QList<qint16>{1, 2, 3}));
        QCOMPARE(r.LaSamples.mid(0, 3), (QList<qint16>{4, 5, 6}));
        QVERIFY(r.Ch2Samples.isEmpty()); // CH2 not enabled: left as it was
    }

    // Every value the writer stores reads back as itself, the largest and
    // smallest of each float type included.
    void extremeFloatsReadBack_data()
    {
        QTest::addColumn<float>("single");
        // A float and a double column, stored in a float field (Ch1Offset) and a double field
        // (Delay).
        QTest::addColumn<double>("twice");
        QTest::newRow("largest") << FLT_MAX << DBL_MAX;
        QTest::newRow("largest negative") << -FLT_MAX << -DBL_MAX;
        QTest::newRow("near the largest") << 3.0e38f << 1.0e300;
        // FLT_TRUE_MIN and 5e-324 are the smallest positive subnormal values of the two types.
        QTest::newRow("smallest") << FLT_TRUE_MIN << 5e-324;
        QTest::newRow("plain") << 1e-4f << 9.99999999e6;
    }
    void extremeFloatsReadBack()
    {
        QFETCH(float, single);
        QFETCH(double, twice);
        DataSheet s;
        s.StoredWaveCount = 1;
        s.StoredWaves[0].Ch1Offset = single;
        s.StoredWaves[0].Delay = twice;
        DataSheet read;
        // Starting from 42 shows that a field the reader skipped would not pass by accident.
        read.StoredWaves[0].Ch1Offset = 42;
        read.StoredWaves[0].Delay = 42;
        QCOMPARE(ParseDataSheet(DataSheetFileBytes(s, ctx()), read, ctx()), DataSheetRead::Ok);
        QCOMPARE(read.StoredWaves[0].Ch1Offset, single);
        QCOMPARE(read.StoredWaves[0].Delay, twice);
    }

    void textsThatCannotBeStoredAreReplaced()
    {
        DataSheet s;
        // Traced: the quote becomes an apostrophe, and CR and LF each become a space, so
        // "a\"b\r\nc" reads back as "a'b  c".
        s.Name = QStringLiteral("a\"b\r\nc");
        DataSheet read;
        QCOMPARE(ParseDataSheet(DataSheetFileBytes(s, ctx()), read, ctx()), DataSheetRead::Ok);
        QCOMPARE(read.Name, QStringLiteral("a'b  c"));
    }

    // A text read from a file ends at its line's end: a lone CR inside a line
    // ends the text there, so that no text read holds a CR or LF and none
    // reaches an export in the middle of a line. The 87-byte sheet whose
    // measurement info is "a\rb" shows it; so do the texts of a data table.
    void aLoneCrEndsTheText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("info"); // the item's info text read
        const QByteArray head = "\"Karvo Technologies,Inc. QM4100D Data Sheet\"\r\n\"S\"\r\n";
        // Counts 0,1,0,0,0 make one measurement item: name "M", #FALSE# (no data), then the quoted
        // info "a\rb", which must read as "a".
        const QByteArray meas = head + "0\r\n1\r\n0\r\n0\r\n0\r\n\"M\"\r\n#FALSE#\r\n\"a\rb\"\r\n";
        QCOMPARE(meas.size(), 87);
        QTest::newRow("measurement info, 87 bytes") << meas << "a";
        QTest::newRow("measurement info, LF line ends") << QByteArray(meas).replace("\r\n", "\n") << "a";
        QTest::newRow("measurement info unquoted") << QByteArray(meas).replace("\"a\rb\"", "a\rb") << "a";
        // A CR right after the opening quote leaves an empty text.
        QTest::newRow("measurement info, CR first") << QByteArray(meas).replace("\"a\rb\"", "\"\ra\"") << "";
        QTest::newRow("measurement info, CR CR LF") << QByteArray(meas).replace("\"a\rb\"\r\n", "\"a\"\r\r\n") << "a";
        // Here the item has data, its name and info contain CRs, and each of the MeasCount items
        // has the value "1.00V\rjunk", which must read as "1.00V".
        QByteArray values = head + "0\r\n1\r\n0\r\n0\r\n0\r\n\"M\rx\"\r\n#TRUE#\r\n\"a\r\"\r\n";
        for (int i = 0; i < MeasCount; ++i)
            values += "\"1.00V\rjunk\"\r\n#TRUE#\r\n2\r\n1\r\n";
        QTest::newRow("measurement values") << values << "a";
        // One data table named "D\r1" with info "a\rb" and 2 rows, followed by value/time pairs
        // for indices 0 to 2. Index 0 is empty, and every CR cuts its text.
        const QByteArray data = head
            + "0\r\n0\r\n1\r\n0\r\n0\r\n\"D\r1\"\r\n#TRUE#\r\n\"a\rb\"\r\n2\r\n"
              "\"\"\r\n\"\"\r\n\"1.00E+00\rjunk\"\r\n\"1.0E-03\r\"\r\n\"2.00E+00\"\r\n\"2.0E-03\r\rx\"\r\n";
        QTest::newRow("data table") << data << "a";
        QTest::newRow("data table, LF line ends") << QByteArray(data).replace("\r\n", "\n") << "a";
    }
    void aLoneCrEndsTheText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, info);
        DataSheet read;
        QCOMPARE(ParseDataSheet(bytes, read, ctx()), DataSheetRead::Ok);
        const auto whole = [](const QString &t) {
            return !t.contains(QLatin1Char('\r')) && !t.contains(QLatin1Char('\n'));
        };
        QVERIFY(whole(read.Name));
        QCOMPARE(read.MeasDocCount + read.DataDocCount, 1);
        // Each export line ends in CR LF, and no CR or LF stands anywhere else.
        const auto linesOnly = [](const QByteArray &file) {
            // True only when every CR and every LF in the file belongs to a CR LF pair.
            return file.count('\r') == file.count("\r\n") && file.count('\n') == file.count("\r\n");
        };
        if (read.MeasDocCount == 1) {
            const MeasDoc &m = read.MeasDocs[0];
            QCOMPARE(m.Info, info);
            QVERIFY(whole(m.Name));
            for (const MeasItem &item : m.Items)
                QVERIFY2(whole(item.Value), qPrintable(item.Value.toUtf8().toPercentEncoding()));
            if (m.HasData)
                QCOMPARE(m.Items[MeasVpp].Value, QStringLiteral("1.00V"));
            const QByteArray file = MeasureExportText(m);
            QVERIFY2(linesOnly(file), file.toPercentEncoding().constData());
            // The measurement export has 26 lines; its sixth line is the info text read.
            QCOMPARE(file.count("\r\n"), 26);
            QCOMPARE(file.split('\n')[5], (info + QLatin1Char('\r')).toUtf8());
        } else {
            const DataDoc &d = read.DataDocs[0];
            QCOMPARE(d.InfoLine, info);
            QCOMPARE(d.Name, QStringLiteral("D"));
            QCOMPARE(d.RowCount, 2);
            QCOMPARE(d.ValueTexts.mid(0, 3), (QStringList{"", "1.00E+00", "2.00E+00"}));
            QCOMPARE(d.TimeTexts.mid(0, 3), (QStringList{"", "1.0E-03", "2.0E-03"}));
            const QByteArray file = DataTableExportText(d);
            QVERIFY2(linesOnly(file), file.toPercentEncoding().constData());
            QCOMPARE(file.count("\r\n"), 9 + 2);
            QCOMPARE(file.split('\n')[10], QByteArray(" 2 \t2.0E-03\t2.00E+00\r"));
        }
    }

    void unreadableValuesKeepTheField()
    {
        QByteArray g = golden();
        QList<QByteArray> l = lines(g);
        // Wave0: line 14 RollMode (false in the file), 15 SpareWord1, 16 SpareWord2.
        l[14] = "abc\r";   // SpareWord1
        l[13] = "70000\r"; // RollMode as a number: non-zero is true
        // 70000 lies outside the 16-bit range, so SpareWord2 keeps its earlier 98.
        l[15] = "70000\r"; // SpareWord2 out of the 16-bit range
        DataSheet read;
        read.WaveDocs[0].SpareWord1 = 99;
        read.WaveDocs[0].SpareWord2 = 98;
        // Each piece still ends in CR, so joining with LF restores CR LF line ends.
        QCOMPARE(ParseDataSheet(l.join('\n') + '\n', read, ctx()), DataSheetRead::Ok);
        QCOMPARE(read.WaveDocs[0].SpareWord1, qint16(99));
        QCOMPARE(read.WaveDocs[0].SpareWord2, qint16(98));
        QVERIFY(read.WaveDocs[0].RollMode);
        // Fields after the bad ones are still read, so a bad value does not stop the parse.
        QCOMPARE(read.WaveDocs[0].PointCount, 600);
    }

    void refusedFilesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray g = golden();
        const QByteArray head = "\"Karvo Technologies,Inc. QM4100D Data Sheet\"\r\n\"S\"\r\n";
        QTest::newRow("empty") << QByteArray();
        // The header is compared case-sensitively: the lowercase form is refused.
        QTest::newRow("header case") << QByteArray(g).replace("Data Sheet\"", "data sheet\"");
        QTest::newRow("control file") << QByteArray("\"Karvo Technologies,Inc. QM4100D Controller\"\r\n");
        QTest::newRow("header only") << head.left(head.indexOf('\n') + 1);
        // The counts that follow each go one past what the reader allows, or below zero.
        QTest::newRow("17 waveforms") << head + "17\r\n0\r\n0\r\n0\r\n0\r\n";
        QTest::newRow("negative count") << head + "0\r\n-1\r\n0\r\n0\r\n0\r\n";
        QTest::newRow("5 records") << head + "0\r\n0\r\n0\r\n5\r\n0\r\n";
        QTest::newRow("4 memory waves") << head + "0\r\n0\r\n0\r\n0\r\n4\r\n";
        // One data table with a row count of 17001, above what the reader accepts.
        QTest::newRow("too many rows") << head + "0\r\n0\r\n1\r\n0\r\n0\r\n\"D\"\r\n#FALSE#\r\n\"\"\r\n17001\r\n";
        const QByteArray replayed = head
            + "0\r\n0\r\n0\r\n1\r\n0\r\n\"R\"\r\n#TRUE#\r\n#TRUE#\r\n#TRUE#\r\n\"\"\r\n\"\"\r\n#FALSE#\r\n";
        const QByteArray replayTail = "1\r\n1\r\n#TRUE#\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n0.05\r\n";
        QTest::newRow("frames 5 to 1") << replayed + "5\r\n1\r\n" + replayTail;
        QTest::newRow("frames 1 to 0") << replayed + "1\r\n0\r\n" + replayTail;
        // Frame numbers -32768 to 32767 give a frame count far too large for a file that supplies
        // a single sample line.
        QTest::newRow("huge frame count") << head
                + "0\r\n0\r\n0\r\n1\r\n0\r\n\"R\"\r\n#TRUE#\r\n#TRUE#\r\n#TRUE#\r\n\"\"\r\n\"\"\r\n#FALSE#\r\n-32768\r\n32767\r\n1\r\n1\r\n#TRUE#\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n0.05\r\n1\r\n";
        // The golden file cut at several lengths, the last one 5 bytes short of the end.
        for (int cut : {60, 500, 2000, 9000, int(g.size()) - 5})
            QTest::newRow(qPrintable(QStringLiteral("cut at %1").arg(cut))) << g.left(cut);
    }

    void refusedFilesChangeNothing()
    {
        QFETCH(QByteArray, bytes);
        DataSheet s = goldenSheet();
        // Starts from the golden sheet with a changed name, so even a refused parse that wrote
        // only the name would be caught.
        s.Name = QStringLiteral("before");
        const DataSheet before = s;
        // Every refused input must give BadFormat and leave every field and slot as it was.
        QCOMPARE(ParseDataSheet(bytes, s, ctx()), DataSheetRead::BadFormat);
        compareSheets(s, before);
    }

    void aWriteCutShortLeavesThePreviousFileWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.kvd"));
        DataSheet small;
        small.Name = QStringLiteral("small");
        // First a valid small file, whose bytes are the reference for what must survive.
        QVERIFY(WriteDataSheetFile(path, small, ctx()));
        const QByteArray before = DataSheetFileBytes(small, ctx());
        bool written = true;
        {
            // Writes beyond 4 KiB fail (as on a full disk) while this holds.
            rlimit old{};
            getrlimit(RLIMIT_FSIZE, &old);
            // With SIGXFSZ ignored, a write past the size limit fails with an error instead of
            // killing the test process.
            const auto handler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit = old;
            limit.rlim_cur = 4096;
            QVERIFY(setrlimit(RLIMIT_FSIZE, &limit) == 0);
            written = WriteDataSheetFile(path, goldenSheet(), ctx());
            // The limit and the signal handler are restored before the outcome is checked.
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, handler);
        }
        QVERIFY(!written);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The failed save must leave the small sheet's file byte for byte as it was.
        QCOMPARE(f.readAll(), before);
    }

    // A file of millions of empty lines after a good header is read with no
    // more memory than a few times its size: the reading runs in a child
    // process whose address space may grow by 160 MB, for 16 MB of file.
    void manyEmptyLinesNeedNoIndexOfTheFile()
    {
#if !KELVO_PLAIN_HEAP || !defined(__linux__)
        QSKIP("needs the C library's own heap and /proc (not under a sanitizer)");
#else
        // A valid header line followed by 16 MiB (16 << 20 bytes) of bare LF bytes.
        QByteArray bytes = DataSheetFileHeader().toLatin1() + "\r\n";
        bytes.append(QByteArray(16 << 20, '\n'));
        DataSheet unlimited;
        // Parsed once in the parent without a limit, to learn the result code that the limited
        // child must also return.
        const DataSheetRead expected = ParseDataSheet(bytes, unlimited, ctx());
        const auto mappedNow = [] {
            QFile f(QStringLiteral("/proc/self/statm"));
            // The first field of /proc/self/statm is the total program size in pages; multiplied
            // by the page size it gives bytes.
            return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toLongLong() * getpagesize() : 0;
        };
        const qint64 mapped = mappedNow();
        QVERIFY(mapped > 0);
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // The test runner's crash handling belongs to the parent.
            for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE})
                std::signal(sig, SIG_DFL);
            rlimit limit{};
            // The child's address-space limit is what is mapped now plus 160 MiB (160 << 20
            // bytes), ten times the file's 16 MiB.
            limit.rlim_cur = limit.rlim_max = rlim_t(mapped + (160 << 20));
            if (setrlimit(RLIMIT_AS, &limit) != 0)
                _exit(100);
            try {
                DataSheet sheet;
                // The child reports the parse result through its exit code and leaves with _exit,
                // so the test runner's exit handlers do not run in the fork.
                _exit(int(ParseDataSheet(bytes, sheet, ctx())));
            } catch (...) {
                // Reached when an allocation is refused under the limit and an exception escapes
                // the parse.
                _exit(101); // out of memory
            }
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        // A child killed by a signal is reported with the signal number.
        QVERIFY2(WIFEXITED(status), qPrintable(QStringLiteral("the reading died of signal %1").arg(WTERMSIG(status))));
        QVERIFY2(WEXITSTATUS(status) != 101, "the reading ran out of memory");
        // Under the limit the parse must give the same result as the unlimited one.
        QCOMPARE(WEXITSTATUS(status), int(expected));
#endif
    }

    // The disk fills up in the middle of a save, of the data sheet and of
    // every text file written beside it: the previous file stays whole, no
    // piece is left in the folder, and the message names the file and says
    // why in the program's own words.
    void fullDiskKeepsThePreviousFileAndSaysWhy_data()
    {
        // Each row takes one of the four writers through the same full-disk checks.
        QTest::addColumn<int>("road");
        QTest::newRow("data sheet") << 0;
        QTest::newRow("control file") << 1;
        QTest::newRow("data table export") << 2;
        QTest::newRow("measurement export") << 3;
    }
    void fullDiskKeepsThePreviousFileAndSaysWhy()
    {
        QFETCH(int, road);
        resetApp();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.txt"));
        // The file that every failed save must leave exactly as it is.
        const QByteArray previous = "the previous file\r\n";
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(previous), previous.size());
        }
        // Puts a text into the app's sheet before the exports that are given item index 0.
        app().Sheet.DataDocs[0].InfoLine = QStringLiteral("CH1 1.00V  500.0us 666.7kSa  Size=0");
        QString error;
        bool ok = true;
        {
            // The write happens only while this limit object is in scope; active() confirms the
            // limit took effect.
            FileSizeLimit limit(16);
            QVERIFY(limit.active());
            switch (road) {
            case 0: ok = WriteDataSheetFile(path, goldenSheet(), ctx(), &error); break;
            case 1: ok = WriteControlFile(path, CtrlSettings{}, &error); break;
            case 2: ok = ExportDataTable(path, 0, &error); break;
            default: ok = WriteMeasureExport(path, 0, &error); break;
            }
        }
        QVERIFY(!ok);
        // The message must name the path and give the disk-full reason in exactly this wording.
        QCOMPARE(error, QStringLiteral("The file %1 could not be written: the disk is full").arg(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), previous);
        // Only old.txt may remain, hidden files included, so no partial or temporary file is left
        // behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.txt")});
    }

    void saveFileReplacesAndFailsSafely()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.kvd"));
        QString error;
        // A save and read through a real file must give back the golden records.
        QVERIFY(WriteDataSheetFile(path, goldenSheet(), ctx(), &error));
        DataSheet read;
        QCOMPARE(ReadDataSheetFile(path, read, ctx()), DataSheetRead::Ok);
        compareSheets(read, goldenSheet());
        // A path whose folders do not exist makes the save fail and fill in the error text.
        QVERIFY(!WriteDataSheetFile(dir.filePath(QStringLiteral("no/such/dir/s.kvd")), goldenSheet(), ctx(), &error));
        QVERIFY(!error.isEmpty());
        // Reading a missing file reports OpenFailed.
        QCOMPARE(ReadDataSheetFile(dir.filePath(QStringLiteral("missing.kvd")), read, ctx(), &error),
                 DataSheetRead::OpenFailed);
    }
};

// QTEST_MAIN provides main; the moc include is needed because a Q_OBJECT class is declared in this
// .cpp file.
QTEST_MAIN(TestDataSheetFile)
#include "tst_datasheetfile.moc"
