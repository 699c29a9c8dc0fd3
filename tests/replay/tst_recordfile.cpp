// The record file reader on generated files: header fields, frames, texts,
// and damaged, cut and oversized files.

#include "replay/recordmaker.h"

#include "app/appstate.h"
#include "replay/recordfile.h"
#include "values/normvalue.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

class TestRecordFile : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init() before every test slot, so each test starts from a freshly reset app
    // state and the replays one test writes into never carry over to the next.
    void init() { resetApp(); }

    void headerFieldsAtTheirOffsets();
    void readsFramesAndClampsLevels();
    void channelSelection_data();
    void channelSelection();
    void frameNumbersGiveTheCount_data();
    void frameNumbersGiveTheCount();
    void scaleAndTimeTexts();
    void rejectedFilesChangeNothing_data();
    void rejectedFilesChangeNothing();
    void shortBodyKeepsWholeFramesOnly_data();
    void shortBodyKeepsWholeFramesOnly();
    void inflatedSizeLimit();
    void fileOnDisk();
    void messagesOfFailures();
};

void TestRecordFile::headerFieldsAtTheirOffsets()
{
    // The header is 56 bytes. The bytes no field is put into (2..7, 21..23, 31, 38..39) stay 0,
    // which is what lets encode() reproduce the buffer byte for byte.
    QByteArray d(56, '\0');
    auto put = [&d](int off, auto v) { qToLittleEndian(v, d.data() + off); };
    put(0, quint16(0xBABA));
    put(8, quint32(2));
    put(12, quint32(7));
    put(16, qint16(-3));
    put(18, qint16(400));
    put(20, quint8(1));
    put(24, qint32(500000));
    put(28, qint16(-50));
    put(30, quint8(0));
    put(32, qint32(20000));
    put(36, qint16(12));
    put(40, qint64(5000000000000LL));
    put(48, qint64(-250000));
    const RecordFileHeader h = RecordFileHeader::decode(d);
    QCOMPARE(h.Magic, quint16(0xBABA));
    QCOMPARE(h.Source, 2u);
    QCOMPARE(h.SourceChannel, 7u);
    QCOMPARE(h.FirstFrameNumber, qint16(-3));
    QCOMPARE(h.LastFrameNumber, qint16(400));
    QCOMPARE(h.CH1On, quint8(1));
    QCOMPARE(h.CH1VoltDiv, 500000);
    QCOMPARE(h.CH1Offset, qint16(-50));
    QCOMPARE(h.CH2On, quint8(0));
    QCOMPARE(h.CH2VoltDiv, 20000);
    QCOMPARE(h.CH2Offset, qint16(12));
    QCOMPARE(h.TimeDiv, 5000000000000LL);
    QCOMPARE(h.Delay, -250000LL);
    // Bytes the header does not read stay out of it; encoding writes them as 0.
    QCOMPARE(h.encode(), d);
    // A buffer shorter than the header reads its missing bytes as 0.
    const RecordFileHeader shortH = RecordFileHeader::decode(d.left(19));
    // Only 19 bytes are kept. FirstFrameNumber (bytes 16..17) is whole, but LastFrameNumber
    // (18..19) keeps only its low byte: 400 = 0x0190 reads as 0x90 = 144.
    QCOMPARE(shortH.FirstFrameNumber, qint16(-3));
    QCOMPARE(shortH.LastFrameNumber, qint16(400 & 0xff));
    QCOMPARE(shortH.CH1VoltDiv, 0);
}

void TestRecordFile::readsFramesAndClampsLevels()
{
    // Frame f holds level f * 10 + 30 everywhere but the first six samples,
    // which carry the clamp edges.
    const int edges[] = {0, 24, 25, 224, 225, 255};
    // Sample 6 is 125, which reads as 100. The rest of frame f reads as f * 10 + 5, for example 15
    // in frame 1.
    const QByteArray raw = rawFrames(3, [&](int f, int i) { return i < 6 ? edges[i] : (i == 6 ? 125 : f * 10 + 30); });
    RecordFileData data;
    QCOMPARE(readRecordBytes(recordFile(basicHeader(3), raw), data), RecordError::None);
    QCOMPARE(data.inflated, raw);
    QCOMPARE(data.header.LastFrameNumber, qint16(3));

    ReplayInfo &rec = app().Sheet.Replays[0];
    QCOMPARE(ParseRecordData(data.header, data.inflated, rec), RecordError::None);
    // The samples hold 1024 per frame plus one trailing sample, and that trailing sample is 0.
    QCOMPARE(rec.Samples.size(), 3 * 1024 + 1);
    QCOMPARE(rec.Samples.last(), qint16(0));
    for (int f = 1; f <= 3; ++f) {
        const qsizetype base = qsizetype(f - 1) * 1024;
        const qint16 expect[] = {0, 0, 0, 199, 199, 199, 100};
        for (int i = 0; i < 7; ++i)
            QCOMPARE(rec.Samples[base + i], expect[i]);
        for (int i = 7; i < 1024; ++i)
            QCOMPARE(rec.Samples[base + i], qint16(f * 10 + 30 - 25));
    }
    // The frames are renumbered from 1 whatever the header's first number is, and the replay
    // starts on its first frame.
    QCOMPARE(rec.FirstFrame, qint16(1));
    QCOMPARE(rec.FrameCount, qint16(3));
    QCOMPARE(rec.CurrentFrame, qint16(1));
    QCOMPARE(rec.Channel, QStringLiteral("CH1"));
}

void TestRecordFile::channelSelection_data()
{
    QTest::addColumn<quint32>("source");
    QTest::addColumn<quint32>("sourceChannel");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("channel");
    // Source 0 picks CH1 whatever SourceChannel says, and source 1 picks CH2. Source 2 defers to
    // SourceChannel, where 0 picks CH1 and 7 picks CH2. Sources 3 and 9 pick no channel and leave
    // the earlier one in place.
    QTest::newRow("CH1") << 0u << 5u << QString() << QStringLiteral("CH1");
    QTest::newRow("CH2") << 1u << 0u << QString() << QStringLiteral("CH2");
    QTest::newRow("given, 0") << 2u << 0u << QString() << QStringLiteral("CH1");
    QTest::newRow("given, 7") << 2u << 7u << QString() << QStringLiteral("CH2");
    QTest::newRow("none, fresh item") << 3u << 0u << QString() << QString();
    QTest::newRow("none keeps the earlier") << 9u << 0u << QStringLiteral("CH2") << QStringLiteral("CH2");
}

void TestRecordFile::channelSelection()
{
    QFETCH(quint32, source);
    QFETCH(quint32, sourceChannel);
    QFETCH(QString, before);
    QFETCH(QString, channel);
    RecordFileHeader h = basicHeader(1);
    h.Source = source;
    h.SourceChannel = sourceChannel;
    // CH2's scale is set apart from CH1's, so the volt text shows which channel's scale was taken.
    // 2000000 reads as 2 V.
    h.CH2VoltDiv = 2000000;
    ReplayInfo rec;
    rec.Channel = before;
    QCOMPARE(ParseRecordData(h, rawFrames(1, [](int, int) { return 125; }), rec), RecordError::None);
    QCOMPARE(rec.Channel, channel);
    if (channel == QLatin1String("CH1"))
        QCOMPARE(rec.VoltDivText, FormatVolt(u"1"));
    else if (channel == QLatin1String("CH2"))
        QCOMPARE(rec.VoltDivText, FormatVolt(u"2"));
    else
        QVERIFY(rec.VoltDivText.isEmpty()); // no channel: no scale texts, the open still succeeds
}

void TestRecordFile::frameNumbersGiveTheCount_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("count");
    // The count is last - first + 1. For example, 5..9 gives 5 and -2..1 gives 4.
    QTest::newRow("5..9") << 5 << 9 << 5;
    QTest::newRow("one frame") << 7 << 7 << 1;
    QTest::newRow("negative numbers") << -2 << 1 << 4;
}

void TestRecordFile::frameNumbersGiveTheCount()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, count);
    RecordFileHeader h = basicHeader(1);
    h.FirstFrameNumber = qint16(first);
    h.LastFrameNumber = qint16(last);
    ReplayInfo rec;
    // The body holds 8 frames, more than any row's count, so the header alone decides the count.
    QCOMPARE(ParseRecordData(h, rawFrames(8, [](int f, int) { return f + 40; }), rec), RecordError::None);
    QCOMPARE(rec.FrameCount, qint16(count));
    QCOMPARE(rec.FirstFrame, qint16(1));
    QCOMPARE(rec.CurrentFrame, qint16(1));
}

void TestRecordFile::scaleAndTimeTexts()
{
    RecordFileHeader h = basicHeader(1);
    h.CH1VoltDiv = 500000;
    h.CH1Offset = -50;
    // Times are in picoseconds: 2e9 ps is 2 ms, and -1.5e9 ps is -1.5 ms.
    h.TimeDiv = 2000000000LL;  // 2 ms
    h.Delay = -1500000000LL;   // -1.5 ms
    ReplayInfo rec;
    QCOMPARE(ParseRecordData(h, rawFrames(1, [](int, int) { return 125; }), rec), RecordError::None);
    QCOMPARE(rec.VoltDivText, QStringLiteral("500mV"));
    // An offset of -50 at 500 mV per division reads as -1.00V.
    QCOMPARE(rec.OffsetText, QStringLiteral("-1.00V"));
    QCOMPARE(rec.TimeDivText, QStringLiteral("2.000ms"));
    QCOMPARE(rec.DelayText, QStringLiteral("-1.5000ms"));

    // A time per division beyond 32 bits of picoseconds (the high word counts).
    h.TimeDiv = 10000000000000LL; // 10 s
    QCOMPARE(ParseRecordData(h, rawFrames(1, [](int, int) { return 125; }), rec), RecordError::None);
    QCOMPARE(rec.TimeDivText, QStringLiteral("10.00s"));
}

void TestRecordFile::rejectedFilesChangeNothing_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("error");
    const QByteArray good = recordFile(basicHeader(2), rawFrames(2, [](int, int i) { return i % 200 + 25; }));

    QByteArray badMagic = good;
    // The magic is little-endian, so byte 1 is its high byte, and changing it fails the magic
    // check.
    badMagic[1] = char(0xBB);
    QTest::newRow("wrong magic") << badMagic << int(RecordError::BadFormat);
    QTest::newRow("empty file") << QByteArray() << int(RecordError::BadFormat);
    // The magic is checked before the stream: a file with a good magic but no stream behind it
    // gets past the format check and fails when inflated.
    QTest::newRow("header only") << good.left(56) << int(RecordError::InflateFailed);
    QTest::newRow("magic only") << good.left(2) << int(RecordError::InflateFailed);
    QTest::newRow("cut stream") << good.left(good.size() - 9) << int(RecordError::InflateFailed);
    QByteArray corrupt = good;
    // Bytes 60..79 lie past the 56-byte header, so the damage lands in the compressed stream and
    // not in the header.
    for (int i = 60; i < 80; ++i)
        corrupt[i] = char(corrupt[i] ^ 0x5A);
    QTest::newRow("corrupt stream") << corrupt << int(RecordError::InflateFailed);

    RecordFileHeader off = basicHeader(2);
    // Source 1 selects CH2, which the header marks off, while CH1 is on. The file is refused as
    // ChannelOff.
    off.Source = 1;
    off.CH1On = 1;
    off.CH2On = 0;
    QTest::newRow("CH2 off, CH1 on") << recordFile(off, rawFrames(2, [](int, int) { return 99; }))
                                     << int(RecordError::ChannelOff);
    RecordFileHeader backwards = basicHeader(2);
    backwards.FirstFrameNumber = 9;
    backwards.LastFrameNumber = 5;
    QTest::newRow("last before first") << recordFile(backwards, rawFrames(2, [](int, int) { return 99; }))
                                       << int(RecordError::BadFormat);
    QTest::newRow("no frames") << recordFile(basicHeader(0), rawFrames(2, [](int, int) { return 99; }))
                               << int(RecordError::BadFormat);
    RecordFileHeader wide = basicHeader(2);
    // This span covers 65536 frames, which does not fit the qint16 FrameCount, so the file is
    // refused.
    wide.FirstFrameNumber = -32768;
    wide.LastFrameNumber = 32767;
    QTest::newRow("count beyond 16 bits") << recordFile(wide, rawFrames(2, [](int, int) { return 99; }))
                                          << int(RecordError::BadFormat);
    // 1023 bytes are one short of a whole 1024-byte frame.
    QTest::newRow("less than one frame")
        << recordFile(basicHeader(1), QByteArray(1023, char(100))) << int(RecordError::NoWholeFrame);
}

void TestRecordFile::rejectedFilesChangeNothing()
{
    QFETCH(QByteArray, file);
    QFETCH(int, error);
    // The item holds an earlier file.
    ReplayInfo &rec = app().Sheet.Replays[1];
    RecordFileData data;
    // The item first holds a good 3-frame file, and its current frame is moved to 2. Each refused
    // file must then leave every field equal to this copy, so the parser may write nothing before
    // all its checks pass.
    QCOMPARE(readRecordBytes(recordFile(basicHeader(3), rawFrames(3, [](int f, int) { return 30 + f; })), data),
             RecordError::None);
    QCOMPARE(ParseRecordData(data.header, data.inflated, rec), RecordError::None);
    rec.FileLoaded = true;
    rec.CurrentFrame = 2;
    const ReplayInfo before = rec;

    RecordFileData next;
    RecordError e = readRecordBytes(file, next);
    // The parse runs only when reading succeeded, so an error from reading is the one compared.
    if (e == RecordError::None)
        e = ParseRecordData(next.header, next.inflated, rec);
    QCOMPARE(int(e), error);
    QVERIFY(rec == before);
}

void TestRecordFile::shortBodyKeepsWholeFramesOnly_data()
{
    QTest::addColumn<int>("bodyBytes");
    QTest::addColumn<int>("frames"); // 0: refused, no whole frame
    QTest::newRow("one frame less one byte") << 1023 << 0;
    QTest::newRow("one frame") << 1024 << 1;
    QTest::newRow("two frames less one byte") << 2047 << 1;
    QTest::newRow("two frames") << 2048 << 2;
    // Whole frames are bodyBytes / 1024, rounded down: 3584 gives 3.
    QTest::newRow("three and a half frames") << 3 * 1024 + 512 << 3;
    QTest::newRow("four frames less one byte") << 4095 << 3;
}

void TestRecordFile::shortBodyKeepsWholeFramesOnly()
{
    QFETCH(int, bodyBytes);
    QFETCH(int, frames);
    // The header claims 10 frames; the body holds what the row says.
    QByteArray raw = rawFrames(4, [](int f, int) { return 40 + f; });
    // The body starts as 4 frames (4096 bytes) and is cut to the row's size, while the header
    // still claims 10 frames.
    raw.truncate(bodyBytes);
    RecordFileData data;
    QCOMPARE(readRecordBytes(recordFile(basicHeader(10), raw), data), RecordError::None);
    // The reader keeps the body as inflated and does not check its size against the header's frame
    // count.
    QCOMPARE(data.inflated.size(), qsizetype(bodyBytes));
    ReplayInfo rec;
    // A count of 7 that matches no row lets a refused parse be seen to leave the item untouched.
    rec.FrameCount = 7;
    const ReplayInfo before = rec;
    const RecordError e = ParseRecordData(data.header, data.inflated, rec);
    if (frames == 0) {
        QCOMPARE(e, RecordError::NoWholeFrame);
        QVERIFY(rec == before);
        return;
    }
    QCOMPARE(e, RecordError::None);
    QCOMPARE(rec.FrameCount, qint16(frames));
    // The last frame shown is the last whole frame of the body.
    const qsizetype last = qsizetype(frames) * 1024 - 1;
    // The levels here run from 41 to 44, inside 25..224, so the sample is just the raw byte less
    // 25 with no clamp.
    QCOMPARE(rec.Samples[last], qint16(quint8(raw[last]) - 25));
}

void TestRecordFile::inflatedSizeLimit()
{
    // The sample count checked below equals RecordBufferSize + 1 only if the buffer holds exactly
    // 1953 frames of 1024 bytes.
    const RecordFileHeader h = basicHeader(1953);
    RecordFileData data;
    const QByteArray exact(RecordBufferSize, char(125));
    QCOMPARE(readRecordBytes(recordFile(h, exact), data), RecordError::None);
    QCOMPARE(data.inflated.size(), RecordBufferSize);
    ReplayInfo rec;
    QCOMPARE(ParseRecordData(data.header, data.inflated, rec), RecordError::None);
    QCOMPARE(rec.FrameCount, qint16(1953));
    QCOMPARE(rec.Samples.size(), RecordBufferSize + 1);

    const QByteArray oneMore(RecordBufferSize + 1, char(125));
    // A single byte past the buffer, less than a frame, is enough for the inflate to fail.
    QCOMPARE(readRecordBytes(recordFile(h, oneMore), data), RecordError::InflateFailed);
}

void TestRecordFile::fileOnDisk()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.rcd"));
    // Frame 1 is all 25, which reads as 0, and frame 2 is all 224, which reads as 199. Sample 1024
    // is the first sample of frame 2.
    QVERIFY(writeFile(path, recordFile(basicHeader(2), rawFrames(2, [](int f, int) { return f == 1 ? 25 : 224; }))));
    ReplayInfo rec;
    QCOMPARE(loadRecordFile(path, rec), RecordError::None);
    QCOMPARE(rec.FrameCount, qint16(2));
    QCOMPARE(rec.Samples[0], qint16(0));
    QCOMPARE(rec.Samples[1024], qint16(199));
    QCOMPARE(loadRecordFile(dir.filePath(QStringLiteral("missing.rcd")), rec), RecordError::Unreadable);
    QCOMPARE(loadRecordFile(dir.path(), rec), RecordError::Unreadable); // a folder
    // The failed loads of a missing file and a folder left the earlier load's two frames in place.
    QCOMPARE(rec.FrameCount, qint16(2));
}

void TestRecordFile::messagesOfFailures()
{
    // m is value-initialized so that each check compares a value the call wrote.
    Msg m{};
    QVERIFY(recordErrorMessage(RecordError::BadFormat, &m));
    QCOMPARE(m, Msg::MsgBadFileFormat);
    QVERIFY(recordErrorMessage(RecordError::InflateFailed, &m));
    QCOMPARE(m, Msg::MsgFileOpFailed);
    QVERIFY(recordErrorMessage(RecordError::NoWholeFrame, &m));
    QCOMPARE(m, Msg::MsgFileOpFailed);
    QVERIFY(recordErrorMessage(RecordError::ChannelOff, &m));
    QCOMPARE(m, Msg::MsgBadChannelData);
    // Unreadable is the one error here that gives no message, and the call returns false for it.
    QVERIFY(!recordErrorMessage(RecordError::Unreadable, &m));
}

// The test runs without a GUI application. The .moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestRecordFile)
#include "tst_recordfile.moc"
