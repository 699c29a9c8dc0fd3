// The table of reply sizes: what each line asks for on each road, the bound
// of a reply's wait at the baud rates offered, and the account of a reply
// owed as its bytes come (a prefixed block's count read from its prefix,
// split however it comes).
#include "platform/exchange.h"
#include "platform/replysizes.h"

#include <QtTest>

Q_DECLARE_METATYPE(LinkRoad)

class TestReplySizes : public QObject {
    Q_OBJECT
private slots:
    void whatALineAsksFor_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<LinkRoad>("road");
        QTest::addColumn<int>("kind"); // -1: nothing asked
        QTest::addColumn<qint64>("count");
        const auto row = [](const char *name, const char *line, LinkRoad road, int kind, qint64 count) {
            QTest::newRow(name) << QByteArray(line) << road << kind << count;
        };
        using R = LinkRoad;
        row("set command", ":CHANNEL1:SCALE 1V\n", R::SerialControl, -1, 0);
        row("text query", ":CHANNEL1:SCALE?\n", R::VisaSerial, ReplyShape::Line, 0);
        row("identity", "*IDN?", R::SerialControl, ReplyShape::Line, 0);
        row("setup, serial control", ":SYSTEM:DATA?\n", R::SerialControl, ReplyShape::PrefixedBlock, 116);
        row("setup, visa serial: its form", ":SYSTEM:DATA?\n", R::VisaSerial, ReplyShape::Block, 113);
        row("setup, usb", ":system:data?", R::VisaUsb, ReplyShape::Block, 116);
        row("channel", ":WAVEFORM:DATA? CHANNEL2\n", R::VisaSerial, ReplyShape::Block, 601);
        row("math", ":WAVEFORM:DATA? MATH", R::SerialControl, ReplyShape::PrefixedBlock, 601);
        row("fft", ":WAVEFORM:DATA? FFT\n", R::VisaUsb, ReplyShape::Block, 513);
        row("digital", ":WAVEFORM:DATA? DIGITAL\n", R::SerialControl, ReplyShape::PrefixedBlock, 1201);
        row("waveform of no known source", ":WAVEFORM:DATA?\n", R::VisaSerial, ReplyShape::Block, 1201);
        row("screen", ":LCD:DATA?\n", R::VisaUsb, ReplyShape::Block, 74881);
        row("not a waveform query", ":WAVEFORM:DATAX?\n", R::VisaSerial, ReplyShape::Line, 0);
    }
    void whatALineAsksFor()
    {
        QFETCH(QByteArray, line);
        QFETCH(LinkRoad, road);
        QFETCH(int, kind);
        QFETCH(qint64, count);
        const std::optional<ReplyShape> asked = replyAskedBy(line, road);
        QCOMPARE(asked.has_value(), kind >= 0);
        if (!asked)
            return;
        QCOMPARE(int(asked->kind), kind);
        if (kind != ReplyShape::Line)
            QCOMPARE(asked->count, count);
        // Only a waveform query of a source the table does not name may be
        // of any size up to its count; every block it names is of its count.
        QCOMPARE(asked->atMost, line.startsWith(":WAVEFORM:DATA?\n"));
    }

    // Every block the instrument sends, on every road, by the byte counts of
    // the instrument's documents (written here, not taken from the table):
    // the serial control's payload after its 4-byte length, the 116-byte
    // setup block over USB and its 113-byte form over a VISA serial resource,
    // 600 levels and LF for each analog trace, 512 and LF for the FFT, 1200
    // and LF for the logic channels, the 74880-byte screen and LF. The serial
    // control never asks for the screen: its bound is the USB image's.
    void everyBlockOnEveryRoad_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<LinkRoad>("road");
        QTest::addColumn<qint64>("count");
        struct Block {
            const char *query;
            qint64 serialControl, visaUsb, visaSerial;
        };
        const Block blocks[] = {
            {":SYSTEM:DATA?", 116, 116, 113},
            {":WAVEFORM:DATA? CHANNEL1", 600 + 1, 600 + 1, 600 + 1},
            {":WAVEFORM:DATA? CHANNEL2", 600 + 1, 600 + 1, 600 + 1},
            {":WAVEFORM:DATA? MATH", 600 + 1, 600 + 1, 600 + 1},
            {":WAVEFORM:DATA? FFT", 512 + 1, 512 + 1, 512 + 1},
            {":WAVEFORM:DATA? DIGITAL", 1200 + 1, 1200 + 1, 1200 + 1},
            {":LCD:DATA?", 320 * 234 + 1, 320 * 234 + 1, 320 * 234 + 1},
        };
        for (const Block &b : blocks) {
            QTest::addRow("%s, serial control", b.query) << QByteArray(b.query) << LinkRoad::SerialControl
                                                         << b.serialControl;
            QTest::addRow("%s, usb", b.query) << QByteArray(b.query) << LinkRoad::VisaUsb << b.visaUsb;
            QTest::addRow("%s, visa serial", b.query) << QByteArray(b.query) << LinkRoad::VisaSerial << b.visaSerial;
        }
    }
    void everyBlockOnEveryRoad()
    {
        QFETCH(QByteArray, query);
        QFETCH(LinkRoad, road);
        QFETCH(qint64, count);
        const bool prefixed = road == LinkRoad::SerialControl;
        // As the link writes it, and in any case.
        for (const QByteArray &line : QList<QByteArray>{query + '\n', query, query.toLower() + "\r\n"}) {
            const std::optional<ReplyShape> asked = replyAskedBy(line, road);
            QVERIFY2(asked.has_value(), line.constData());
            QCOMPARE(int(asked->kind), int(prefixed ? ReplyShape::PrefixedBlock : ReplyShape::Block));
            QCOMPARE(asked->count, count);
            // The serial control's 4-byte length comes before its payload.
            QCOMPARE(longestReplyBytes(*asked), count + (prefixed ? 4 : 0));
            // Its wait: the 10 s of a block, and twice its bytes' time at 9600
            // baud, ten bits a byte.
            const qint64 lineMs = ((count + (prefixed ? 4 : 0)) * 10000 + 9599) / 9600;
            QCOMPARE(replyBoundMs(*asked, 10000, 9600), 10000 + 2 * lineMs);
        }
        // The header must be the whole query: one with more after it is a
        // text query (a waveform query of a source of another name is the
        // longest waveform block, below).
        if (!query.startsWith(":WAVEFORM")) {
            const std::optional<ReplyShape> other = replyAskedBy(QByteArray(query + "X\n"), road);
            QVERIFY(other.has_value());
            QCOMPARE(int(other->kind), int(ReplyShape::Line));
        }
    }

    // The time-out and twice the longest size's time on the line, ten bits a
    // byte: the serial control's text reply (4 s) and a VISA serial
    // resource's (10 s), 256 bytes; the serial control's LA block, its 1201
    // bytes and the prefix.
    void bounds()
    {
        QCOMPARE(lineTimeMs(256, 9600), qint64(267));
        QCOMPARE(lineTimeMs(256, 300), qint64(8534));
        QCOMPARE(replyBoundMs(ReplyShape::line(), 4000, 9600), qint64(4534));
        QCOMPARE(replyBoundMs(ReplyShape::line(), 4000, 300), qint64(21068));
        QCOMPARE(replyBoundMs(ReplyShape::line(), 10000, 9600), qint64(10534));
        QCOMPARE(replyBoundMs(ReplyShape::line(), 10000, 300), qint64(27068));
        QCOMPARE(replyBoundMs(*replyAskedBy(":WAVEFORM:DATA? DIGITAL", LinkRoad::SerialControl), 10000, 300),
                 qint64(10000 + 2 * 40167));
        // A baud rate that is no number adds nothing.
        QCOMPARE(replyBoundMs(ReplyShape::line(), 4000, 0), qint64(4000));
    }

    // The silence after its count that ends a block on a VISA serial
    // resource: eight bytes' time on the line, ten bits a byte, and never
    // less than 50 ms.
    void blockEndSilence()
    {
        QCOMPARE(blockEndSilenceMs(9600), qint64(50));
        QCOMPARE(blockEndSilenceMs(38400), qint64(50));
        QCOMPARE(blockEndSilenceMs(2400), qint64(50)); // 33.4 ms
        QCOMPARE(blockEndSilenceMs(1200), qint64(67));
        QCOMPARE(blockEndSilenceMs(300), qint64(267));
        QCOMPARE(blockEndSilenceMs(0), qint64(50));
    }

    // A prefixed block owed: its count comes in its prefix, however the
    // bytes are cut; an LF inside is data; what follows it is not its own.
    void aPrefixedBlockIsTakenToItsAnnouncedEnd_data()
    {
        QTest::addColumn<QList<int>>("cuts");
        QTest::newRow("whole") << QList<int>{};
        QTest::newRow("prefix byte by byte") << QList<int>{1, 2, 3, 4};
        QTest::newRow("prefix split, payload with it") << QList<int>{2, 9};
        QTest::newRow("end inside a chunk") << QList<int>{5, 12};
    }
    void aPrefixedBlockIsTakenToItsAnnouncedEnd()
    {
        QFETCH(QList<int>, cuts);
        const QByteArray block = QByteArray("\x0a\x00\x00\x00", 4) + QByteArray("ab\ncd\nefgh") + "NEXT\n";
        OwedReply owed;
        owed.asked(ReplyShape::prefixedBlock(1201));
        qsizetype taken = 0;
        int from = 0;
        for (int cut : cuts + QList<int>{int(block.size())}) {
            QVERIFY(owed.owed());
            taken += owed.take(QByteArrayView(block).sliced(from, cut - from));
            from = cut;
        }
        QVERIFY(!owed.owed());
        QCOMPARE(taken, qsizetype(14));
        QVERIFY(owed.announcedKnown());
        QCOMPARE(owed.announced(), qint64(10));
        QCOMPARE(owed.take("more"), qsizetype(0));
    }
};

QTEST_MAIN(TestReplySizes)
#include "tst_replysizes.moc"
