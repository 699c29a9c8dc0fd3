// The trigger source, level and code helpers: the plain converters, the level
// and scale helpers against the simulator, and the pattern code both ways,
// hostile replies included.

#include "updown/updownfixture.h"

#include "texts/loadlanguage.h"
#include "texts/stringres.h"

#include <QtTest>

namespace {

// Codes of elements 1..16 (D15 .. D0) as one text, "L" for an empty element.
QString codeText(const CtrlSettings::LAArray &codes)
{
    // Reads only elements 1..16, so the spare elements 0 and 17 that parseReply checks separately
    // never show up in the text; element 1 is D15, so the text runs from D15 down to D0.
    QStringList out;
    for (int i = 1; i <= 16; ++i)
        out << codes[i];
    return out.join(QLatin1Char(' '));
}

// Writes only elements 1..16 and leaves 0 and 17 as they are, which lets parseReply set its
// "keep0" and "keep17" markers before filling.
void fill(CtrlSettings::LAArray &codes, const QString &code)
{
    for (int i = 1; i <= 16; ++i)
        codes[i] = code;
}

// Element of channel Dc.
int el(int c)
{
    // Maps channel number to array element, so D15 is element 1 and D0 is element 16; for example
    // el(3) gives 13 and el(9) gives 7.
    return 16 - c;
}

} // namespace

// Qt Test case for the trigger helpers; each private slot is a test, and a slot with a _data twin
// runs once per row of that table.
class TstTriggerHelpers : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function, so settings and language from an earlier test
    // cannot leak into the next.
    void init() { resetApp(); }

    // Each row gives the language index, the helper's name as text, the input and the expected
    // output; rows named "zh" run under language 0 and the rest under 1.
    void plainConverters_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("format x-y blanks") << 1 << "TimebaseFormatToken" << " X-Y " << "XY";
        QTest::newRow("format y-t") << 1 << "TimebaseFormatToken" << "Y-T" << "YT";
        QTest::newRow("format roll") << 1 << "TimebaseFormatToken" << "Roll" << "SCANNING";
        // Only the outer blanks are dropped: a blank inside the word leaves it unrecognised, and
        // it comes out the same as Roll.
        QTest::newRow("format inner blank") << 1 << "TimebaseFormatToken" << "X- Y" << "SCANNING";
        QTest::newRow("format reply scanning") << 1 << "TimebaseFormatDisplay" << "SCANNING" << "Roll";
        QTest::newRow("format reply x-y") << 1 << "TimebaseFormatDisplay" << "X-Y" << "X-Y";
        QTest::newRow("threshold ttl") << 1 << "LAThresholdDisplay" << "TTL" << "TTL";
        QTest::newRow("threshold user") << 1 << "LAThresholdDisplay" << "User 1.4" << "1.40V";
        QTest::newRow("threshold user mv") << 1 << "LAThresholdDisplay" << "User -0.5" << "-500mV";
        // Text shorter than the "User" prefix still gives a number, read as zero, rather than an
        // empty result.
        QTest::newRow("threshold short") << 1 << "LAThresholdDisplay" << "Us" << "0.00uV";
        QTest::newRow("user threshold") << 1 << "LAUserThreshold" << "User 1.4" << "1.40V";
        QTest::newRow("user threshold cmos") << 1 << "LAUserThreshold" << "CMOS" << "CMOS";
        QTest::newRow("user threshold bare") << 1 << "LAUserThreshold" << "User" << "0.00uV";
        QTest::newRow("source ch1") << 1 << "SourceToken" << "CH1" << "CHANNEL1";
        QTest::newRow("source ch2") << 1 << "SourceToken" << "CH2" << "CHANNEL2";
        QTest::newRow("source ext5") << 1 << "SourceToken" << "EXT5" << "EXT5";
        QTest::newRow("source d15") << 1 << "SourceToken" << "D15" << "DIGITAL15";
        QTest::newRow("source ac en") << 1 << "SourceToken" << "AC" << "ACLINE";
        QTest::newRow("source ac zh") << 0 << "SourceToken" << "市电" << "ACLINE";
        // the AC-line word of the other language is no AC line
        QTest::newRow("source ac en under zh") << 0 << "SourceToken" << "AC" << "DIGITALC";
        QTest::newRow("standard pal") << 1 << "VideoStandardToken" << "PAL/SECAM" << "PALSECAM";
        QTest::newRow("standard ntsc") << 1 << "VideoStandardToken" << "NTSC" << "NTSC";
        QTest::newRow("probe 10") << 1 << "ProbeRatioDisplay" << "1.000e+01" << "10X";
        QTest::newRow("probe 500") << 1 << "ProbeRatioDisplay" << "5.000e+02" << "500X";
        // A plain "20" and the garbage "x" both come out as 1000X, so these two rows pin the
        // result for forms the helper does not recognise.
        QTest::newRow("probe 20") << 1 << "ProbeRatioDisplay" << "20" << "1000X";
        QTest::newRow("probe garbage") << 1 << "ProbeRatioDisplay" << "x" << "1000X";
        QTest::newRow("acline en") << 1 << "AcLineDisplay" << "ACLINE" << "AC";
        QTest::newRow("acline zh") << 0 << "AcLineDisplay" << "ACLINE" << "市电";
        // Anything other than the AC-line token passes through unchanged.
        QTest::newRow("acline other") << 1 << "AcLineDisplay" << "D3" << "D3";
    }

    // Picks the helper by the name in the row; an unknown name fails the row through QFAIL, which
    // also returns before the comparison.
    void plainConverters()
    {
        QFETCH(int, lang);
        QFETCH(QString, function);
        QFETCH(QString, in);
        QFETCH(QString, out);
        // Set before the call because the source and AC-line words depend on the language in
        // force.
        ApplyLanguage(lang);
        QString got;
        if (function == QLatin1String("TimebaseFormatToken"))
            got = TimebaseFormatToken(in);
        else if (function == QLatin1String("TimebaseFormatDisplay"))
            got = TimebaseFormatDisplay(in);
        else if (function == QLatin1String("LAThresholdDisplay"))
            got = LAThresholdDisplay(in);
        else if (function == QLatin1String("LAUserThreshold"))
            got = LAUserThreshold(in);
        else if (function == QLatin1String("SourceToken"))
            got = SourceToken(in);
        else if (function == QLatin1String("VideoStandardToken"))
            got = VideoStandardToken(in);
        else if (function == QLatin1String("ProbeRatioDisplay"))
            got = ProbeRatioDisplay(in);
        else if (function == QLatin1String("AcLineDisplay"))
            got = AcLineDisplay(in);
        else
            QFAIL("unknown function");
        QCOMPARE(got, out);
    }

    // Volts are divisions times the source's volts/div minus its offset: 1.50 x 0.5 - 0.2 = .55,
    // -1.00 x 0.5 - 0.2 = -.7, and 1.00 x 2 - (-1) = 3; the leading zero is dropped in the output.
    void levelToVolts_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("volts");
        QTest::addColumn<QStringList>("queries");
        // CH1 at 0.5 V/div and 0.2 V offset, CH2 at 2 V/div and -1 V
        QTest::newRow("ch1") << "1.50div" << "CH1" << ".55" << QStringList{":CHANNEL1:SCALE?", ":CHANNEL1:OFFSET?"};
        QTest::newRow("ch1 negative") << "-1.00div" << "CH1" << "-.7"
                                      << QStringList{":CHANNEL1:SCALE?", ":CHANNEL1:OFFSET?"};
        QTest::newRow("ch2") << "1.00div" << "CH2" << "3" << QStringList{":CHANNEL2:SCALE?", ":CHANNEL2:OFFSET?"};
        // EXT and EXT5 use fixed scales (.2 and 1, as sourceScale shows) with no offset, so 2 div
        // gives .4 and 2 without any query going out.
        QTest::newRow("ext") << "2.00div" << "EXT" << ".4" << QStringList{};
        QTest::newRow("ext5") << "2.00div" << "EXT5" << "2" << QStringList{};
        QTest::newRow("acline") << "2.00div" << "ACLINE" << "0" << QStringList{};
        // A logic source and an empty source both give "0" and ask the instrument nothing.
        QTest::newRow("logic") << "2.00div" << "D3" << "0" << QStringList{};
        QTest::newRow("empty source") << "-2.00div" << "" << "0" << QStringList{};
        // A result this small keeps its exponent form rather than printing as zero.
        QTest::newRow("tiny") << "1E-15div" << "EXT5" << "1E-15" << QStringList{};
    }

    void levelToVolts()
    {
        QFETCH(QString, level);
        QFETCH(QString, source);
        QFETCH(QString, volts);
        QFETCH(QStringList, queries);
        UpDownFixture f(Link::Visa);
        f.simSet(":CHANNEL1:SCALE 500MV");
        f.simSet(":CHANNEL1:OFFSET 200MV");
        f.simSet(":CHANNEL2:SCALE 2.00V");
        f.simSet(":CHANNEL2:OFFSET -1.00V");
        // Cleared after the presets so the log holds only what TrigLevelToVolts itself asks.
        f.sim.clearLog();
        QCOMPARE(TrigLevelToVolts(level, source), volts);
        QCOMPARE(f.simLines(), queries);
    }

    // A scale or offset reply that holds no value gives no level, names its
    // query, and, for the scale, leaves the offset unasked: a level made of
    // it would be one nobody chose. A reply that does not come is the link's
    // to tell and is not named.
    void levelFromRepliesWithoutAValue_data()
    {
        // The reply column replaces the simulator's answer to the query in the query column.
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("invalid"); // the setting named; empty: none
        QTest::addColumn<QStringList>("queries");
        const QStringList both{":CHANNEL1:SCALE?", ":CHANNEL1:OFFSET?"};
        const QStringList scaleOnly{":CHANNEL1:SCALE?"};
        QTest::newRow("marked scale") << QByteArray(":CHANNEL1:SCALE?") << QByteArray(">5.000e-01")
                                      << "CH1 Volt/Div" << scaleOnly;
        QTest::newRow("scale of no number") << QByteArray(":CHANNEL1:SCALE?") << QByteArray("abc")
                                            << "CH1 Volt/Div" << scaleOnly;
        // The literal is split so that \xFF cannot swallow the following "5" as more hex digits,
        // and the length of 11 (2 bytes plus 9) keeps the leading NUL from ending the array.
        QTest::newRow("NUL-led scale") << QByteArray(":CHANNEL1:SCALE?") << QByteArray("\0\xFF" "5.000e-01", 11)
                                       << "CH1 Volt/Div" << scaleOnly;
        // A zero or negative scale counts as no value, just like text; only the scale query goes
        // out, so the offset is never asked.
        QTest::newRow("scale of 0") << QByteArray(":CHANNEL1:SCALE?") << QByteArray("0.000e+00")
                                    << "CH1 Volt/Div" << scaleOnly;
        QTest::newRow("negative scale") << QByteArray(":CHANNEL1:SCALE?") << QByteArray("-5.000e-01")
                                        << "CH1 Volt/Div" << scaleOnly;
        QTest::newRow("empty scale") << QByteArray(":CHANNEL1:SCALE?") << QByteArray() << "CH1 Volt/Div"
                                     << scaleOnly;
        // With a good scale both queries go out, and the bad offset is the setting that gets
        // named.
        QTest::newRow("offset of junk") << QByteArray(":CHANNEL1:OFFSET?") << QByteArray("junk")
                                        << "CH1 Offset" << both;
        QTest::newRow("marked offset") << QByteArray(":CHANNEL1:OFFSET?") << QByteArray("<-1.000e+02")
                                       << "CH1 Offset" << both;
        // "silent" is a marker, not a query: it turns on the no-reply fault, and the invalid
        // column stays empty because silence is not named as a bad reply.
        QTest::newRow("no scale reply") << QByteArray("silent") << QByteArray() << "" << scaleOnly;
    }
    void levelFromRepliesWithoutAValue()
    {
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, reply);
        QFETCH(QString, invalid);
        QFETCH(QStringList, queries);
        UpDownFixture f(Link::Serial);
        f.simSet(":CHANNEL1:SCALE 500MV");
        f.sim.clearLog();
        // The faults take effect only through setFaults below; before that, the reply is the
        // simulator's normal one.
        Qm4100Sim::Faults x;
        if (query == "silent")
            x.noReply = true;
        else
            x.textReplyTo.insert(query, reply);
        f.sim.setFaults(x);
        // Kept in scope until the function ends, so the exchange checks below are read while it is
        // still alive.
        const LinkExchange exchange;
        // An empty text is how the helper reports that there is no level.
        QCOMPARE(TrigLevelToVolts(QStringLiteral("1.50div"), QStringLiteral("CH1")), QString());
        QCOMPARE(exchangeInvalidReply(), invalid);
        QVERIFY(exchangeFailed()); // nothing more of the exchange goes out
        // The scale rows expect only the scale query here, which proves nothing more was asked
        // after the bad reply.
        QCOMPARE(f.simLines(), queries);
    }

    // Levels and volts no display or instrument can mean give no text, so
    // that no level line goes out without its number.
    void levelVoltsText_data()
    {
        // Pure arithmetic, with no instrument involved: volts = level x scale - offset, and an
        // empty result means the value is refused.
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("scale");
        QTest::addColumn<QString>("offset");
        QTest::addColumn<QString>("volts");
        QTest::newRow("plain") << "1.50div" << "0.5" << "0.2" << ".55";
        // -500 x 0.002 - 0 = -1 still passes, while a million divisions at 0.5 V/div (5e5 V) is
        // refused below, so the level's own size is bounded and not just the volts.
        QTest::newRow("hundreds of divisions") << "-500.00div" << "0.002" << "0" << "-1";
        QTest::newRow("level of 1e308 V over 2 V/div") << "5e307div" << "2" << "0" << "";
        QTest::newRow("the largest double") << "1e600div" << "1" << "0" << "";
        QTest::newRow("a million divisions") << "1000000.00div" << "0.5" << "0" << "";
        // 2 x 1e308 overflows to infinity, and infinity gives no text.
        QTest::newRow("scale of 1e308") << "2.00div" << "1e308" << "0" << "";
        QTest::newRow("scale of 1e600") << "1.00div" << "1e600" << "0" << "";
        // 1 x 1e15 reaches 1E+15 and is refused, while 999999999999999 one row down still prints
        // in full.
        QTest::newRow("volts of 1E+15") << "1.00div" << "1e15" << "0" << "";
        // At 0 div the volts are just minus the offset, here 1e300, far beyond 1E+15.
        QTest::newRow("offset of -1e300") << "0.00div" << "1" << "-1e300" << "";
        QTest::newRow("just below 1E+15") << "1.00div" << "999999999999999" << "0" << "999999999999999";
        QTest::newRow("tiny volts keep their exponent") << "1E-15div" << "1" << "0" << "1E-15";
    }
    void levelVoltsText()
    {
        QFETCH(QString, level);
        QFETCH(QString, scale);
        QFETCH(QString, offset);
        QFETCH(QString, volts);
        QCOMPARE(LevelVoltsText(level, scale, offset), volts);
    }

    // Only channel sources are queried; EXT, EXT5 and AC give fixed texts, with the blanks kept,
    // and a logic channel gives an empty text.
    void sourceScale()
    {
        UpDownFixture f(Link::Visa);
        f.simSet(":CHANNEL2:SCALE 2.00V");
        f.sim.clearLog();
        QCOMPARE(QuerySourceScale("CH1"), QStringLiteral("1.000e+00")); // cut at the line feed
        QCOMPARE(QuerySourceScale("CH2"), QStringLiteral("2.000e+00"));
        QCOMPARE(QuerySourceScale("EXT"), QStringLiteral(" .2"));
        QCOMPARE(QuerySourceScale("EXT5"), QStringLiteral(" 1"));
        QCOMPARE(QuerySourceScale("AC"), QStringLiteral("0"));
        QCOMPARE(QuerySourceScale("D4"), QString());
        // Only the two channel scales reached the instrument.
        QCOMPARE(f.simLines(), (QStringList{":CHANNEL1:SCALE?", ":CHANNEL2:SCALE?"}));
        // a lost reply is the empty text
        Qm4100Sim::Faults x;
        x.noReply = true;
        f.sim.setFaults(x);
        // The same CH1 query is then repeated over the serial link while the no-reply fault is in
        // force.
        f.useSerial();
        QCOMPARE(QuerySourceScale("CH1"), QString());
    }

    // The code sent for the codes of the records: H sets the value bit, X
    // clears the mask bit, one edge names its channel and slope.
    void patternCommand_data()
    {
        // The command is value,mask, followed by channel,slope when there is an edge (1 rising, 0
        // falling); an edge channel adds its mask bit but no value bit, so H with D3 rising gives
        // 65535 - 8 = 65527.
        QTest::addColumn<int>("lang");
        QTest::addColumn<bool>("pattern");
        QTest::addColumn<int>("n");
        QTest::addColumn<QStringList>("codes"); // "c=code" pairs over a base of "L"
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("command");
        QTest::newRow("all H but D0 X") << 1 << true << 1 << QStringList{"0=X"} << "H"
                                        << ":TRIGGER:PATTERN:PATTERN 65534,65534";
        QTest::newRow("all X") << 1 << true << 1 << QStringList{} << "X" << ":TRIGGER:PATTERN:PATTERN 0,0";
        QTest::newRow("all L") << 1 << true << 1 << QStringList{} << "L" << ":TRIGGER:PATTERN:PATTERN 0,65535";
        QTest::newRow("D15 H, D3 rising, D0 X") << 1 << true << 1 << QStringList{"15=H", "3=Rising", "0=X"} << "L"
                                                << ":TRIGGER:PATTERN:PATTERN 32768,65534,3,1";
        QTest::newRow("duration, n's own edge") << 1 << false << 3 << QStringList{"3=Rising"} << "H"
                                                << ":TRIGGER:DURATION:PATTERN 65527,65535,3,1";
        // the read-back words are edges too: never sent as "L"
        QTest::newRow("read-back falling") << 1 << false << 1 << QStringList{"5=FALLING", "7=H"} << "X"
                                           << ":TRIGGER:DURATION:PATTERN 128,160,5,0";
        QTest::newRow("read-back rising") << 1 << true << 1 << QStringList{"6=RISING", "7=H"} << "X"
                                          << ":TRIGGER:PATTERN:PATTERN 128,192,6,1";
        QTest::newRow("tree falling") << 1 << true << 1 << QStringList{"12=Falling"} << "L"
                                      << ":TRIGGER:PATTERN:PATTERN 0,65535,12,0";
        QTest::newRow("chinese rising") << 0 << true << 1 << QStringList{"9=上升沿"} << "L"
                                        << ":TRIGGER:PATTERN:PATTERN 0,65535,9,1";
        // The English word under Chinese is not taken as an edge, so it sends like L: value 0,
        // mask 65535, and no edge part.
        QTest::newRow("english word under chinese") << 0 << true << 1 << QStringList{"9=Rising"} << "L"
                                                    << ":TRIGGER:PATTERN:PATTERN 0,65535";
        // 16 is still a valid argument; with no edge in the codes, no edge part follows.
        QTest::newRow("n 16") << 1 << true << 16 << QStringList{"15=H"} << "L"
                              << ":TRIGGER:PATTERN:PATTERN 32768,65535";
    }

    // The base code fills D15..D0, and each "c=code" pair then overrides channel c through el.
    void patternCommand()
    {
        QFETCH(int, lang);
        QFETCH(bool, pattern);
        QFETCH(int, n);
        QFETCH(QStringList, codes);
        QFETCH(QString, base);
        QFETCH(QString, command);
        UpDownFixture f(Link::Visa, lang);
        CtrlSettings &s = app().Settings;
        // The method decides both which array is read and whether PATTERN or DURATION goes out.
        s.TrigMethod = pattern ? word(Word::WordPattern) : word(Word::WordDuration);
        CtrlSettings::LAArray &arr = pattern ? s.PatCode : s.DurCode;
        fill(arr, base);
        for (const QString &c : codes) {
            const QStringList kv = c.split(QLatin1Char('='));
            arr[el(kv[0].toInt())] = kv[1];
        }
        SendPatternTrigger(n);
        QCOMPARE(f.simLines(), QStringList{command});
        // No line was refused by the link, so the single logged line is the whole output.
        QCOMPARE(f.sim.refusedCount(), 0);
    }

    // One edge only: the first other pattern edge becomes X, and its node
    // in the controller tree shows it.
    void secondEdgeGivesWay()
    {
        // Three edges are set: D3 and D9 rising and D1 falling; D9 sits at element 7, before D1 at
        // element 15, so it is the first other edge met from D15 down.
        UpDownFixture f(Link::Visa);
        QVERIFY(f.pane);
        CtrlSettings &s = app().Settings;
        s.TrigMethod = word(Word::WordPattern);
        fill(s.PatCode, QStringLiteral("L"));
        s.PatCode[el(3)] = word(Word::ItemRising);
        s.PatCode[el(9)] = word(Word::ItemRising);
        s.PatCode[el(1)] = word(Word::WordFalling);
        BuildCtrlTree();
        // The same tree node is read before and after the send, which shows that the tree follows
        // the changed record.
        QCOMPARE(CtrlNodeText(21, 4 + el(9)), QStringLiteral("D9 [Rising]"));
        SendPatternTrigger(3);
        QCOMPARE(s.PatCode[el(9)], QStringLiteral("X"));
        QCOMPARE(s.PatCode[el(1)], QStringLiteral("FALLING")); // only the first gives way
        QCOMPARE(s.PatCode[el(3)], QStringLiteral("Rising"));
        QCOMPARE(CtrlNodeText(21, 4 + el(9)), QStringLiteral("D9 [X]"));
        // The tree as a whole still matches the settings.
        QCOMPARE(f.treeMismatches(), QStringList());
        // Clearing D9's mask bit gives 65535 - 512 = 65023; the falling D1 keeps its mask bit and
        // adds no edge part.
        QCOMPARE(f.simLines(), QStringList{":TRIGGER:PATTERN:PATTERN 0,65023,3,1"});
    }

    void channelAbove16SendsNothing_data()
    {
        QTest::addColumn<int>("n");
        QTest::newRow("17") << 17;
        QTest::newRow("255") << 255;
        // Below-range values such as -1 are refused in the same way as values above 16.
        QTest::newRow("-1") << -1;
    }

    void channelAbove16SendsNothing()
    {
        QFETCH(int, n);
        UpDownFixture f(Link::Visa);
        CtrlSettings &s = app().Settings;
        s.TrigMethod = word(Word::WordPattern);
        fill(s.PatCode, word(Word::ItemRising));
        // A whole copy, so the check below shows that a refused call leaves every member of the
        // record as it was.
        const CtrlSettings before = s;
        SendPatternTrigger(n);
        QVERIFY(f.simLines().isEmpty());
        QVERIFY(s == before);
    }

    // The reply is value,mask, then optionally ChanN,Positive|Negative: 128,192,Chan6,Positive has
    // mask bits 7 and 6, so D7 is H, D6 RISING and the rest X.
    void parseReply_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("codes"); // D15 .. D0
        const QString L8 = "L L L L L L L L";
        const QString X8 = "X X X X X X X X";
        const QString H8 = "H H H H H H H H";
        QTest::newRow("high byte") << "65280,65535,None" << H8 + " " + L8;
        // Mask 255 covers D7..D0 only, so those become L with value 0, and D15..D8 become X.
        QTest::newRow("no edge part") << "0,255" << X8 + " " + L8;
        QTest::newRow("edge positive") << "128,192,Chan6,Positive" << X8 + " H RISING X X X X X X";
        QTest::newRow("edge negative blanks") << "0,65535,Chan0, Negative " << L8 + " L L L L L L L FALLING";
        QTest::newRow("edge other word") << "0,65535,Chan2,Both" << L8 + " " + L8;
        QTest::newRow("three parts") << "0,65535,Chan2" << L8 + " " + L8;
        // A reply with no mask leaves every bit masked out, so all sixteen channels read X.
        QTest::newRow("no comma") << "65535" << X8 + " " + X8;
        QTest::newRow("empty") << "" << X8 + " " + X8;
        // hostile replies: nothing beyond the sixteen channels is touched
        QTest::newRow("edge channel 16") << "0,65535,Chan16,Positive" << L8 + " " + L8;
        QTest::newRow("edge channel 99999") << "0,65535,Chan99999,Positive" << L8 + " " + L8;
        QTest::newRow("edge channel -1") << "0,65535,Chan-1,Negative" << L8 + " " + L8;
        QTest::newRow("edge channel huge") << "0,65535,Chan1e300,Negative" << L8 + " " + L8;
        // Only the first channel and slope pair is applied: D3 turns RISING, and Chan4,Negative is
        // ignored.
        QTest::newRow("six parts") << "0,65535,Chan3,Positive,Chan4,Negative" << L8 + " L L L L RISING L L L";
        QTest::newRow("many commas") << ",,,,,,,,,," << X8 + " " + X8;
        QTest::newRow("huge numbers") << "1e300,-1e300" << X8 + " " + X8;
        // 65791 = 65536 + 255: only the low 16 bits count, so D7..D0 read H and the higher
        // channels L.
        QTest::newRow("value above 16 bits") << "65791,65535,None" << "L L L L L L L L H H H H H H H H";
    }

    void parseReply()
    {
        QFETCH(QString, reply);
        QFETCH(QString, codes);
        // The language is fixed so that the expected edge words in the table hold.
        ApplyLanguage(1);
        CtrlSettings::LAArray arr;
        arr[0] = QStringLiteral("keep0");
        arr[17] = QStringLiteral("keep17");
        // Every element from 1 to 16 starts as "?", so any the parser left untouched would show up
        // in the compared text.
        fill(arr, QStringLiteral("?"));
        // An empty text comes back for every row, the hostile replies included.
        QCOMPARE(ParsePatternReply(reply, arr), QString());
        QCOMPARE(codeText(arr), codes);
        QCOMPARE(arr[0], QStringLiteral("keep0"));
        QCOMPARE(arr[17], QStringLiteral("keep17"));
    }
};

// QTEST_MAIN supplies main for this test class, and the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstTriggerHelpers)
#include "tst_triggerhelpers.moc"
