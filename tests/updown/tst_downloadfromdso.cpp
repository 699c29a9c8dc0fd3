// The settings download against the simulator: the exact lines, every member
// filled through its converter in each trigger method (logic and AC-line
// sources included), the tree rebuild and the restored active channel, an
// instrument that falls silent half-way, and the replies it takes and the
// ones that end it with nothing changed.

#include "updown/updownfixture.h"

#include "texts/stringres.h"
#include "values/replycheck.h"

#include <QSet>
#include <QtTest>

namespace {

// Marker text put in every member before a download: any member still holding it afterwards was
// not written. The "Member=?" rows in validReplies rely on this same text to mean "unchanged".
const QString kUnset = QStringLiteral("?");

// Members the download never writes.
const QSet<QString> kNeverWritten = {
    "CH1Invert", "CH2Invert", "MathDisplay", "FFTDisplay", "MemSize", "Spare1", "SlopeWindow",
    "AltCH1VideoHoldoff", "AltCH2VideoHoldoff", "AltCH1SlopeWindow", "AltCH2SlopeWindow",
    "AltCH1SlopeHoldoff", "AltCH2SlopeHoldoff", "Spare2", "Spare3", "Spare4", "Spare5",
};

// Every member, and elements 1..16 of every array, set to "?".
void scramble(CtrlSettings &s)
{
    // Each field entry carries either a pointer to a text member or a pointer to an array member.
    // Only elements 1 to 16 are set, so element 0 of each array keeps whatever it held.
    for (const CtrlSettingsField &f : ctrlSettingsFields()) {
        // A null text pointer is taken to mean the entry is an array, so the else branch
        // dereferences f.array without checking it.
        if (f.text)
            s.*(f.text) = kUnset;
        else
            for (int i = 1; i <= 16; ++i)
                (s.*(f.array))[i] = kUnset;
    }
}

// Names of the members (arrays: "name[i]") that still hold "?".
QStringList unsetMembers(const CtrlSettings &s)
{
    // The names are built in the same "name" and "name[i]" forms that kNeverWritten and the "keep"
    // column use, so the two lists can be compared directly.
    QStringList out;
    for (const CtrlSettingsField &f : ctrlSettingsFields()) {
        if (f.text) {
            if (s.*(f.text) == kUnset)
                out << QString::fromLatin1(f.name);
        } else {
            // Only indexes 1 to 16 are looked at, matching what scramble fills. An array element
            // the download leaves at "?" shows up as, for example, "PatCode[3]".
            for (int i = 1; i <= 16; ++i)
                if ((s.*(f.array))[i] == kUnset)
                    out << QStringLiteral("%1[%2]").arg(QLatin1String(f.name)).arg(i);
        }
    }
    return out;
}

// Takes its list by value, so the caller's list is untouched. Sorting is needed because
// unsetMembers follows the field table's order, while QSet iterates in no fixed order.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// The lines of a download from an instrument whose four trigger sources are
// CH1, as the command reference lists them.
QStringList downloadLinesAllCh1(const QString &active)
{
    // Compared line for line in fromResetInstrument, so the order here is itself under test. With
    // every trigger source on CH1, each source query is followed by ":CHANNEL1:SCALE?". The two
    // alternation source commands switch channels before each TIMESCALE/TIMEOFFSET pair.
    QStringList l = {":CHANNEL:ACTIVE?", ":TRIGGER:STATUS?",
        ":TRIGGER:ALTERNATION:SOURCE CHANNEL1", ":TRIGGER:ALTERNATION:TIMESCALE?", ":TRIGGER:ALTERNATION:TIMEOFFSET?",
        ":TRIGGER:ALTERNATION:SOURCE CHANNEL2", ":TRIGGER:ALTERNATION:TIMESCALE?", ":TRIGGER:ALTERNATION:TIMEOFFSET?",
        ":TIMEBASE:FORMAT?", ":TIMEBASE:SCALE?", ":TIMEBASE:OFFSET?",
        ":CHANNEL1:PROBE?", ":CHANNEL1:SCALE?", ":CHANNEL1:COUPLING?", ":CHANNEL1:BWLIMIT?", ":CHANNEL1:DISPLAY?",
        ":CHANNEL1:OFFSET?",
        ":CHANNEL2:PROBE?", ":CHANNEL2:SCALE?", ":CHANNEL2:COUPLING?", ":CHANNEL2:BWLIMIT?", ":CHANNEL2:DISPLAY?",
        ":CHANNEL2:OFFSET?",
        ":TRIGGER:MODE?", ":TRIGGER:HOLDOFF?",
        ":TRIGGER:EDGE:SOURCE?", ":CHANNEL1:SCALE?", ":TRIGGER:EDGE:SLOPE?", ":TRIGGER:EDGE:SWEEP?",
        ":TRIGGER:EDGE:COUPLING?", ":TRIGGER:EDGE:LEVEL?", ":TRIGGER:EDGE:SENSITIVITY?",
        ":TRIGGER:PULSE:SOURCE?", ":CHANNEL1:SCALE?", ":TRIGGER:PULSE:MODE?", ":TRIGGER:PULSE:WIDTH?",
        ":TRIGGER:PULSE:SWEEP?", ":TRIGGER:PULSE:COUPLING?", ":TRIGGER:PULSE:LEVEL?", ":TRIGGER:PULSE:SENSITIVITY?",
        ":TRIGGER:VIDEO:SOURCE?", ":CHANNEL1:SCALE?", ":TRIGGER:VIDEO:POLARITY?", ":TRIGGER:VIDEO:MODE?",
        ":TRIGGER:VIDEO:LINE?", ":TRIGGER:VIDEO:STANDARD?", ":TRIGGER:VIDEO:LEVEL?", ":TRIGGER:VIDEO:SENSITIVITY?",
        ":TRIGGER:SLOPE:SOURCE?", ":CHANNEL1:SCALE?", ":TRIGGER:SLOPE:COUPLING?", ":TRIGGER:SLOPE:SWEEP?",
        ":TRIGGER:SLOPE:MODE?", ":TRIGGER:SLOPE:TIME?", ":TRIGGER:SLOPE:LEVELA?", ":TRIGGER:SLOPE:LEVELB?",
        ":TRIGGER:SLOPE:SENSITIVITY?",
        ":TRIGGER:PATTERN:PATTERN?", ":TRIGGER:PATTERN:SWEEP?", ":TRIGGER:DURATION:PATTERN?",
        ":TRIGGER:DURATION:QUALIFIER?", ":TRIGGER:DURATION:TIME?", ":TRIGGER:DURATION:SWEEP?"};
    // For each alternate channel, the download first asks that channel's scale, then switches the
    // alternation source to it, then sends the 24 queries below. That adds 2 × 26 lines in total.
    for (const QString n : {"1", "2"}) {
        l << ":CHANNEL" + n + ":SCALE?" << ":TRIGGER:ALTERNATION:SOURCE CHANNEL" + n;
        for (const char *q : {"TYPE?", "EDGE:SLOPE?", "EDGE:COUPLING?", "EDGE:LEVEL?", "EDGE:HOLDOFF?",
                              "EDGE:SENSITIVITY?", "PULSE:MODE?", "PULSE:TIME?", "PULSE:COUPLING?", "PULSE:LEVEL?",
                              "PULSE:HOLDOFF?", "PULSE:SENSITIVITY?", "VIDEO:POLARITY?", "VIDEO:MODE?",
                              "VIDEO:LINE?", "VIDEO:STANDARD?", "VIDEO:LEVEL?", "VIDEO:SENSITIVITY?",
                              "SLOPE:COUPLING?", "SLOPE:MODE?", "SLOPE:TIME?", "SLOPE:LEVELA?", "SLOPE:LEVELB?",
                              "SLOPE:SENSITIVITY?"})
            l << ":TRIGGER:ALTERNATION:" + QString::fromLatin1(q);
    }
    // The logic-analyser group sizes go out group 2 before group 1. The closing ":CHANNEL:ACTIVE"
    // command gives back the channel that was active before the download.
    l << ":LA:DISPLAY?" << ":LA:STATUS?" << ":LA:GROUP2:SIZE?" << ":LA:GROUP1:SIZE?" << ":LA:LOCATION?"
      << ":LA:THRESHOLD?" << ":ACQUIRE:MODE?" << ":ACQUIRE:TYPE?" << ":ACQUIRE:AVERAGES?" << ":DISPLAY:TYPE?"
      << ":DISPLAY:PERSIST?" << ":DISPLAY:GRID?" << ":CHANNEL:ACTIVE " + active;
    return l;
}

// Answers from a table; anything else gets the empty reply. Logs every line.
class TableLines final : public InstrumentLines {
public:
    // Commands are only logged, never answered, so the download's channel switches and its final
    // restore have no effect on the replies this class hands out.
    void sendCommand(const QString &line) override { lines << line; }
    // When replyAll is set it answers every query, whatever the table holds.
    // hostileRepliesNeverWriteInfOrNan uses this to feed one reply to every row.
    QString queryString(const QString &line) override
    {
        lines << line;
        if (replyAll)
            return *replyAll;
        // QHash::value returns an empty QString for a line the table lacks, which gives the "empty
        // reply" the class comment names.
        return replies.value(line);
    }
    QHash<QString, QString> replies;
    std::optional<QString> replyAll;
    QStringList lines;
};

} // namespace

// Each test either drives DownloadSettings against the simulator behind UpDownFixture, or swaps in
// TableLines, then checks the lines sent, the settings record, the tree and the link state.
class TstDownloadFromDso : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init before every test function and every data row, so each row starts from a
    // reset application and no settings or link state carry over.
    void init() { resetApp(); }

    // At reset: the exact lines, a new record's values back (up to the
    // re-formatted texts), the tree rebuilt once and the active channel given
    // back as the last line.
    void fromResetInstrument_data()
    {
        // The link is kept as an int in the column and cast back to Link when fetched, so the
        // column type is a plain int.
        QTest::addColumn<int>("link");
        QTest::newRow("visa") << int(Link::Visa);
        QTest::newRow("serial") << int(Link::Serial);
    }

    void fromResetInstrument()
    {
        QFETCH(int, link);
        UpDownFixture f{static_cast<Link>(link)};
        QVERIFY(f.connected);
        // Moves the active channel away from CHANNEL1, which validReplies shows an untouched
        // simulator reports. This way the restoring last line must carry CHANNEL2. Clearing the
        // log afterwards leaves only the download's own lines.
        f.simSet(":CHANNEL:ACTIVE CHANNEL2");
        f.sim.clearLog();
        // Copied before the download. At reset the record holds a new record's values, which the
        // download is expected to read back apart from the re-formatted texts.
        const CtrlSettings fresh = app().Settings;
        DownloadSettings();

        // An exact comparison: an extra, missing or reordered line fails, as does any change to
        // the restore line.
        QCOMPARE(f.simLines(), downloadLinesAllCh1("CHANNEL2"));
        QCOMPARE(f.sim.refusedCount(), 0);
        QVERIFY(f.pane);
        QCOMPARE(f.treeMismatches(), QStringList());
        // The simulator really switched back, not just received the line: the restore command
        // reached it and was applied.
        QCOMPARE(f.sim.activeChannel(), 2);
        // All 75 steps counted are also applied. The progress value is a float, so it is checked
        // within 0.01 rather than exactly.
        QCOMPARE(app().updown.ProgressSteps, 75);
        QCOMPARE(app().updown.ProgressApplied, 75);
        QVERIFY(qAbs(app().updown.ProgressValue - 98.684f) < 0.01f);

        // Back as a new record, except the texts the ladders write their own way.
        CtrlSettings expected = fresh;
        // The reset texts and the texts the download writes differ only in format. For example, a
        // zero offset comes back as "0.00uV" and a zero delay as "0.000s".
        expected.CH1Offset = expected.CH2Offset = QStringLiteral("0.00uV");
        expected.Delay = expected.CH1Delay = expected.CH2Delay = QStringLiteral("0.000s");
        expected.PulseWidth = expected.SlopeTime = expected.DurTime = QStringLiteral("1.00us");
        expected.AltCH1PulseWidth = expected.AltCH2PulseWidth = QStringLiteral("1.00us");
        expected.AltCH1SlopeTime = expected.AltCH2SlopeTime = QStringLiteral("1.00us");
        // Compares the whole record with operator==, so any member the download changed or failed
        // to restore, beyond the ones set above, fails here.
        QVERIFY(app().Settings == expected);

        // Every setting query the download sends has its form in the one
        // table the other readers ask too, and the instrument's reply is one
        // that form takes.
        const auto log = f.sim.log();
        // Commands are skipped, and so is ":CHANNEL:ACTIVE?", which the download asks but which is
        // not checked against a setting form here.
        for (const Qm4100Sim::LogEntry &e : log) {
            const QString line = QString::fromLatin1(e.line);
            if (!e.query || line == QLatin1String(":CHANNEL:ACTIVE?"))
                continue;
            ReplyForm form;
            // A query with no entry in the shared form table fails with the query as the message.
            QVERIFY2(ReplyFormOf(line, &form), qPrintable(line));
            // The logged line is sent to the simulator again to get its answer to that query,
            // since the log holds only the lines.
            const QString reply = QString::fromLatin1(f.sim.handleLine(e.line, Qm4100Sim::Framing::LengthPrefix));
            QVERIFY2(ReplyValid(form, reply), qPrintable(line + u' ' + reply));
        }
    }

    // The instrument set up in each trigger method: every member the
    // download writes is filled, the others are left alone, and the members
    // of that method carry the instrument's values through their converters.
    void perMethod_data()
    {
        // Each row sets up the simulator, then states what the download must write and which lines
        // it must and must not send.
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QStringList>("expect");   // "Member=value"
        QTest::addColumn<QStringList>("keep");     // written members that keep "?" (reply dropped)
        QTest::addColumn<QStringList>("inLog");    // lines that must be in the log, in this order
        QTest::addColumn<QStringList>("notInLog");

        // A logic source (DIGITAL5, stored as "D5") makes the edge level come from the LA
        // threshold: 1.4V is stored as "1.40V" in both EdgeLevel and LAThreshold.
        // ":TRIGGER:EDGE:LEVEL?" is never sent.
        QTest::newRow("edge, logic source")
            << QStringList{":TRIGGER:MODE EDGE", ":TRIGGER:EDGE:SOURCE DIGITAL5", ":TRIGGER:EDGE:SLOPE NEGATIVE",
                           ":TRIGGER:EDGE:SWEEP SINGLE", ":TRIGGER:EDGE:COUPLING LF", ":LA:THRESHOLD 1.4V",
                           ":TRIGGER:EDGE:SENSITIVITY 0.5"}
            << QStringList{"TrigMethod=EDGE", "EdgeSource=D5", "EdgeSlope=FALLING", "EdgeSweep=SINGLE",
                           "EdgeCoupling=LF", "EdgeLevel=1.40V", "EdgeSensitivity=0.50div", "LAThreshold=1.40V"}
            << QStringList{}
            << QStringList{":TRIGGER:EDGE:SOURCE?", ":TRIGGER:EDGE:COUPLING?", ":LA:THRESHOLD?",
                           ":TRIGGER:EDGE:SENSITIVITY?"}
            << QStringList{":TRIGGER:EDGE:LEVEL?"};
        // With the AC line as source, the level query is still sent but its reply is dropped.
        // EdgeLevel stays "?" and is listed in "keep".
        QTest::newRow("edge, ac line")
            << QStringList{":TRIGGER:EDGE:SOURCE ACLINE", ":TRIGGER:EDGE:LEVEL 0.3"}
            << QStringList{"EdgeSource=AC"}
            << QStringList{"EdgeLevel"}
            << QStringList{":TRIGGER:EDGE:COUPLING?", ":TRIGGER:EDGE:LEVEL?", ":TRIGGER:EDGE:SENSITIVITY?"}
            << QStringList{};
        QTest::newRow("edge, ext")
            << QStringList{":TRIGGER:EDGE:SOURCE EXT", ":TRIGGER:EDGE:LEVEL 0.1"}
            << QStringList{"EdgeSource=EXT", "EdgeLevel=0.50div"} << QStringList{}
            << QStringList{":TRIGGER:EDGE:SOURCE?", ":TRIGGER:EDGE:SLOPE?"} << QStringList{};
        // An AC-line pulse source is treated like a logic one. The pulse level takes the threshold
        // word "CMOS" and ":TRIGGER:PULSE:LEVEL?" is never sent. The width 20US comes back as
        // "20.0us".
        QTest::newRow("pulse, ac line counts as logic")
            << QStringList{":TRIGGER:MODE PULSE", ":TRIGGER:PULSE:SOURCE ACLINE", ":TRIGGER:PULSE:MODE -GREATERTHAN",
                           ":TRIGGER:PULSE:WIDTH 20US", ":LA:THRESHOLD CMOS"}
            << QStringList{"TrigMethod=PULSE", "PulseSource=ACLINE", "PulseMode=-Greater Than",
                           "PulseWidth=20.0us", "PulseLevel=CMOS"}
            << QStringList{}
            << QStringList{":TRIGGER:PULSE:COUPLING?", ":LA:THRESHOLD?", ":TRIGGER:PULSE:SENSITIVITY?"}
            << QStringList{":TRIGGER:PULSE:LEVEL?"};
        // For an EXT5 pulse source the level query is sent, and the reply 0.1 is stored as
        // "0.10div".
        QTest::newRow("pulse, ext5")
            << QStringList{":TRIGGER:MODE PULSE", ":TRIGGER:PULSE:SOURCE EXT5", ":TRIGGER:PULSE:LEVEL 0.1"}
            << QStringList{"PulseSource=EXT5", "PulseLevel=0.10div"} << QStringList{}
            << QStringList{":TRIGGER:PULSE:LEVEL?"} << QStringList{};
        // The video level is given in volts and stored in divisions of the source channel: -1 V
        // over CH2's 2 V/div gives "-0.50div". The sensitivity 1 is stored as "1.00div" with no
        // such division.
        QTest::newRow("video")
            << QStringList{":TRIGGER:MODE VIDEO", ":TRIGGER:VIDEO:SOURCE CHANNEL2", ":CHANNEL2:SCALE 2V",
                           ":TRIGGER:VIDEO:LEVEL -1", ":TRIGGER:VIDEO:MODE ODDFIELD",
                           ":TRIGGER:VIDEO:STANDARD PALSECAM", ":TRIGGER:VIDEO:LINE 600",
                           ":TRIGGER:VIDEO:POLARITY NEGATIVE", ":TRIGGER:VIDEO:SENSITIVITY 1"}
            << QStringList{"TrigMethod=VIDEO", "VideoSource=CH2", "VideoLevel=-0.50div", "VideoSync=ODDfield",
                           "VideoStandard=PAL/SECAM", "VideoLine=600", "VideoPolarity=NEGATIVE",
                           "VideoSensitivity=1.00div", "CH2VoltDiv=2.00V"}
            << QStringList{}
            << QStringList{":TRIGGER:VIDEO:SOURCE?", ":CHANNEL2:SCALE?", ":TRIGGER:VIDEO:POLARITY?"}
            << QStringList{};
        // Both slope levels are divided by CH2's 2 V/div: 1 gives "0.50div" and -2 gives
        // "-1.00div".
        QTest::newRow("slope")
            << QStringList{":TRIGGER:MODE SLOPE", ":TRIGGER:SLOPE:SOURCE CHANNEL2", ":CHANNEL2:SCALE 2V",
                           ":TRIGGER:SLOPE:LEVELA 1", ":TRIGGER:SLOPE:LEVELB -2", ":TRIGGER:SLOPE:MODE -LESSTHAN",
                           ":TRIGGER:SLOPE:TIME 5US", ":TRIGGER:SLOPE:COUPLING HF"}
            << QStringList{"TrigMethod=SLOPE", "SlopeSource=CH2", "SlopeLevelA=0.50div", "SlopeLevelB=-1.00div",
                           "SlopeMode=-Less Than", "SlopeTime=5.00us", "SlopeCoupling=HF"}
            << QStringList{} << QStringList{":TRIGGER:SLOPE:SOURCE?", ":CHANNEL2:SCALE?"} << QStringList{};
        // Each alternate channel's levels use that channel's own scale. For CH1 at 500 mV/div,
        // 0.25 gives "0.50div" and -0.5 gives "-1.00div". For CH2 at 2 V/div, 3 gives "1.50div"
        // and 1 gives "0.50div". CH1's slope level B was never set and reads back "0.00div".
        QTest::newRow("alternative")
            << QStringList{":TRIGGER:MODE ALTERNATION", ":CHANNEL1:SCALE 500MV", ":CHANNEL2:SCALE 2V",
                           ":TRIGGER:ALTERNATION:SOURCE CHANNEL1", ":TRIGGER:ALTERNATION:TYPE VIDEO",
                           ":TRIGGER:ALTERNATION:VIDEO:LEVEL 0.25", ":TRIGGER:ALTERNATION:TIMESCALE 20US",
                           ":TRIGGER:ALTERNATION:EDGE:LEVEL -0.5",
                           ":TRIGGER:ALTERNATION:SOURCE CHANNEL2", ":TRIGGER:ALTERNATION:TYPE PULSE",
                           ":TRIGGER:ALTERNATION:PULSE:LEVEL 3", ":TRIGGER:ALTERNATION:PULSE:TIME 2US",
                           ":TRIGGER:ALTERNATION:PULSE:MODE +EQUAL", ":TRIGGER:ALTERNATION:SLOPE:LEVELB 1"}
            << QStringList{"TrigMethod=ALTERNATIVE", "AltCH1Type=VIDEO", "AltCH1VideoLevel=0.50div",
                           "AltCH1EdgeLevel=-1.00div", "CH1TimeDiv=20.00us", "AltCH2Type=PULSE",
                           "AltCH2PulseLevel=1.50div", "AltCH2PulseWidth=2.00us", "AltCH2PulseMode=+Equal",
                           "AltCH2SlopeLevelB=0.50div", "AltCH1SlopeLevelB=0.00div"}
            << QStringList{} << QStringList{} << QStringList{};
        // Index i stands for bit 16 - i, and the second number is the mask. 128 sets bit 7, giving
        // PatCode[9]=H. Bit 6 is masked but low, yet edge channel 6 marks it "RISING" at [10]. Bit
        // 15 is outside the mask, giving "X" at [1]. LA status 255 turns on bits 0 to 7, which are
        // indexes 16 to 9. The location's first number holds four bits per channel from channel 0
        // upward, so 65536 puts 1 at channel 4, index 12.
        QTest::newRow("pattern")
            << QStringList{":TRIGGER:MODE PATTERN", ":TRIGGER:PATTERN:PATTERN 128,192,6,1",
                           ":TRIGGER:PATTERN:SWEEP NORMAL", ":LA:STATUS 255", ":LA:LOCATION 65536,0"}
            << QStringList{"TrigMethod=PATTERN", "PatCode[9]=H", "PatCode[10]=RISING", "PatCode[1]=X",
                           "PatCode[16]=X", "PatSweep=NORMAL", "LAChanOn[16]=ON", "LAChanOn[8]=OFF",
                           "LAGroupLo=ON", "LAGroupHi=OFF", "LAChanPos[12]=1", "LAChanPos[16]=0", "DurCode[1]=H"}
            << QStringList{} << QStringList{} << QStringList{};
        // Bit 15 is in both numbers, giving DurCode[1]=H. Bit 14 is masked but low, giving [2]=L.
        // Bit 0 is outside mask 65534, giving [16]=X. Edge channel 3 with 0 gives "FALLING" at
        // [13]. 1985229328 and 4275878552 hold the nibbles 0 to 15 in channel order, so channel 15
        // at index 1 reads 15 and channel 0 at index 16 reads 0.
        QTest::newRow("duration")
            << QStringList{":TRIGGER:MODE DURATION", ":TRIGGER:DURATION:PATTERN 32768,65534,3,0",
                           ":TRIGGER:DURATION:QUALIFIER GREATERTHAN", ":TRIGGER:DURATION:TIME 2US",
                           ":TRIGGER:DURATION:SWEEP SINGLE", ":LA:STATUS 32768",
                           ":LA:LOCATION 1985229328,4275878552"}
            << QStringList{"TrigMethod=DURATION", "DurCode[1]=H", "DurCode[13]=FALLING", "DurCode[16]=X",
                           "DurCode[2]=L", "DurQualifier=Greater Than", "DurTime=2.00us", "DurSweep=SINGLE",
                           "LAChanOn[1]=ON", "LAChanOn[2]=OFF", "LAGroupHi=OFF", "LAGroupLo=OFF",
                           "LAChanPos[1]=15", "LAChanPos[8]=8", "LAChanPos[9]=7", "LAChanPos[16]=0"}
            << QStringList{} << QStringList{} << QStringList{};
    }

    // Every row runs over VISA. A setup line the simulator refused would make the row test
    // something other than it names, hence the refusedCount check before the download starts.
    void perMethod()
    {
        QFETCH(QStringList, setup);
        QFETCH(QStringList, expect);
        QFETCH(QStringList, keep);
        QFETCH(QStringList, inLog);
        QFETCH(QStringList, notInLog);
        UpDownFixture f(Link::Visa);
        for (const QString &l : setup)
            f.simSet(l.toLatin1());
        QCOMPARE(f.sim.refusedCount(), 0);
        f.simSet(":CHANNEL:ACTIVE CHANNEL2");
        f.sim.clearLog();
        scramble(app().Settings);

        DownloadSettings();

        // Filled: everything but the members it never writes and the dropped replies.
        QCOMPARE(sorted(unsetMembers(app().Settings)),
                 sorted(QStringList(kNeverWritten.begin(), kNeverWritten.end()) + keep));
        const CtrlSettings &s = app().Settings;
        // Each "Member=value" is looked up by walking the whole field table. An array entry like
        // "PatCode[9]" matches on "PatCode[" and its index is the text between the brackets. A
        // name that matches no field leaves got empty.
        for (const QString &e : expect) {
            const QString name = e.section(QLatin1Char('='), 0, 0);
            const QString value = e.section(QLatin1Char('='), 1);
            QString got;
            for (const CtrlSettingsField &fl : ctrlSettingsFields()) {
                if (fl.text && name == QLatin1String(fl.name))
                    got = s.*(fl.text);
                else if (fl.array && name.startsWith(QLatin1String(fl.name) + QLatin1Char('[')))
                    got = (s.*(fl.array))[name.section(QLatin1Char('['), 1).chopped(1).toInt()];
            }
            QVERIFY2(got == value, qPrintable(name + ": " + got + " != " + value));
        }
        const QStringList lines = f.simLines();
        // The search resumes at the previous match, so each listed line must appear at or after
        // the one before it. This checks order without requiring the lines to be next to each
        // other.
        qsizetype at = 0;
        for (const QString &l : inLog) {
            at = lines.indexOf(l, at);
            QVERIFY2(at >= 0, qPrintable(l));
        }
        for (const QString &l : notInLog)
            QVERIFY2(!lines.contains(l), qPrintable(l));
        QCOMPARE(f.treeMismatches(), QStringList());
        // The download must end by restoring CHANNEL2, which was set active before the log was
        // cleared.
        QCOMPARE(lines.last(), QStringLiteral(":CHANNEL:ACTIVE CHANNEL2"));
        QCOMPARE(f.sim.activeChannel(), 2);
        QCOMPARE(f.sim.refusedCount(), 0);
    }

    // The instrument answers 30 queries and then no more. The first reply
    // that does not come ends the download, over VISA and the serial link
    // alike: no further line goes out (the restoring one included), the link
    // is lost and the user told once, and every member, the tree with them,
    // keeps its text, also those of the 30 rows answered.
    void silentAfterThirtyQueries_data()
    {
        QTest::addColumn<int>("link");
        QTest::newRow("visa") << int(Link::Visa);
        QTest::newRow("serial") << int(Link::Serial);
    }

    // The same silence over both links: the settings, the tree and the lines sent must all show
    // the download stopped at the first missing reply.
    void silentAfterThirtyQueries()
    {
        QFETCH(int, link);
        UpDownFixture f{static_cast<Link>(link)};
        // In the order of downloadLinesAllCh1, this query is the 30th line sent, counting the two
        // alternation source commands, and ":TRIGGER:PULSE:SOURCE?" is the 31st.
        f.simSet(":TRIGGER:EDGE:SENSITIVITY 0.5");   // answered: the 30th query
        f.simSet(":TRIGGER:PULSE:SOURCE CHANNEL2");  // asked as the 31st: no answer
        // These values would be written by rows after the silence if the download went on. They
        // show that nothing past it, and nothing before it, lands in the settings.
        f.simSet(":TRIGGER:PULSE:MODE +EQUAL");
        f.simSet(":LA:STATUS 65535");
        f.sim.clearLog();
        Qm4100Sim::Faults x;
        x.silentFromQuery = 31;
        f.sim.setFaults(x);
        // Scrambling makes every member differ from the tree, so the mismatch list taken next is
        // non-empty. If it is unchanged after the download, the tree was not rebuilt.
        scramble(app().Settings);
        const CtrlSettings before = app().Settings;
        const QStringList treeBefore = f.treeMismatches();

        DownloadSettings();

        // Even the rows answered before the silence keep "?": the settings are unchanged as a
        // whole.
        QVERIFY(app().Settings == before);
        QCOMPARE(f.treeMismatches(), treeBefore); // not rebuilt
        const QStringList lines = f.simLines();
        // The unanswered query is the last line and is sent once. There is no retry and no
        // restoring ":CHANNEL:ACTIVE" command.
        QCOMPARE(lines.last(), QStringLiteral(":TRIGGER:PULSE:SOURCE?"));
        QCOMPARE(lines.count(QStringLiteral(":TRIGGER:PULSE:SOURCE?")), 1);
        // Unlike a refused reply, a missing one drops the link and shows the user exactly one
        // message.
        QVERIFY(!app().link.LinkConnected);
        QCOMPARE(f.fakeUi.messages().size(), 1);
    }

    // Replies that are what their query can answer, as the rows take them
    // (the simulator answers the rest): the download runs to its end.
    void validReplies_data()
    {
        // Each entry replaces the simulator's answer to one query; every other query gets the
        // simulator's normal reply.
        QTest::addColumn<QStringList>("replies"); // "query=reply"
        QTest::addColumn<QStringList>("expect");  // "Member=value", "?" for unchanged
        QTest::newRow("run and stop")
            << QStringList{":TRIGGER:STATUS?=STOP", ":CHANNEL1:COUPLING?=LF", ":ACQUIRE:MODE?=EQUAL_TIME"}
            << QStringList{"RunStop=STOP", "CH1Coupling=LF", "AcqSamplingMode=EQUAL_TIME"};
        // Blanks around a number and exponent forms are read as plain values: " 5e-1 " is stored
        // as "0.50div", ".0005" s/div as "500.0us", and 1.000E+02 as probe "100X".
        QTest::newRow("numbers with blanks and exponents")
            << QStringList{":TRIGGER:EDGE:SENSITIVITY?= 5e-1 ", ":TIMEBASE:SCALE?=.0005", ":CHANNEL2:PROBE?=1.000E+02"}
            << QStringList{"EdgeSensitivity=0.50div", "TimeDiv=500.0us", "CH2Probe=100X"};
        // The AC-line source makes the level row drop its reply, so EdgeLevel keeps the scrambled
        // "?" although 0.5 came back.
        QTest::newRow("the ac line keeps the level")
            << QStringList{":TRIGGER:EDGE:SOURCE?=ACLINE", ":TRIGGER:EDGE:LEVEL?=0.5"}
            << QStringList{"EdgeSource=AC", "EdgeLevel=?"};
        // 65535 sets all 16 bits, so every channel and both groups read ON.
        QTest::newRow("logic status")
            << QStringList{":LA:STATUS?=65535"}
            << QStringList{"LAChanOn[1]=ON", "LAChanOn[16]=ON", "LAGroupHi=ON", "LAGroupLo=ON"};
        // The first number holds channels 0 to 7 and the second channels 8 to 15, four bits each.
        // Index 16 - channel receives each nibble.
        QTest::newRow("location of every position")
            << QStringList{":LA:LOCATION?=1985229328,4275878552"}
            << QStringList{"LAChanPos[16]=0", "LAChanPos[9]=7", "LAChanPos[8]=8", "LAChanPos[1]=15"};
        // The word forms "Chan6" and "Positive" are read like the numbers 6 and 1. Duration mask
        // 255 covers bits 0 to 7 with none high, so index 16 is "L" and index 1 "X".
        QTest::newRow("pattern with an edge")
            << QStringList{":TRIGGER:PATTERN:PATTERN?=128,192,Chan6,Positive", ":TRIGGER:DURATION:PATTERN?=0,255"}
            << QStringList{"PatCode[9]=H", "PatCode[10]=RISING", "PatCode[1]=X", "DurCode[1]=X", "DurCode[16]=L"};
        // A user threshold of 0.5 V is stored in millivolts as "500mV", and probe 2 as "2X".
        QTest::newRow("probe and threshold")
            << QStringList{":CHANNEL2:PROBE?=2", ":LA:THRESHOLD?=User 0.5"}
            << QStringList{"CH2Probe=2X", "LAThreshold=500mV"};
        // "STOP" is stopped and any other word running: a running instrument
        // reports its trigger state ("RUN" is only one example of it).
        for (const char *running : {"WAIT", "AUTO", "T'D", "RUN"})
            QTest::addRow("run state word %s", running)
                << QStringList{QStringLiteral(":TRIGGER:STATUS?=") + QLatin1String(running)}
                << QStringList{"RunStop=RUN"};
        // Blanks around a reply and a line ended by CR LF are the same answer,
        // a word's as much as a number's.
        QTest::newRow("blanks and CR around words and numbers")
            << QStringList{":CHANNEL1:COUPLING?= DC ", ":TIMEBASE:FORMAT?=Y-T\r", ":ACQUIRE:AVERAGES?=64 ",
                           ":TRIGGER:EDGE:SLOPE?=NEGATIVE\r", ":TIMEBASE:SCALE?= 5.000e-04\r"}
            << QStringList{"CH1Coupling=DC", "TimebaseFormat=Y-T", "AcqAverages=64", "EdgeSlope=FALLING",
                           "TimeDiv=500.0us"};
        // The other video standard as the set token, and a user threshold
        // whose separator is no blank: forms the documents allow.
        QTest::newRow("standard token and user threshold")
            << QStringList{":TRIGGER:VIDEO:STANDARD?=PALSECAM", ":LA:THRESHOLD?=User:1.4",
                           ":TRIGGER:ALTERNATION:VIDEO:STANDARD?=PALSECAM"}
            << QStringList{"VideoStandard=PAL/SECAM", "LAThreshold=1.40V", "AltCH2VideoStandard=PAL/SECAM"};
    }

    // Over VISA. Each "query=reply" row is split at the first "=", so a reply may itself hold "=".
    // A written backslash-r becomes a carriage return, while rows that already hold a real CR pass
    // unchanged.
    void validReplies()
    {
        QFETCH(QStringList, replies);
        QFETCH(QStringList, expect);
        UpDownFixture f(Link::Visa);
        Qm4100Sim::Faults x;
        for (const QString &r : replies)
            x.textReplyTo.insert(r.section(QLatin1Char('='), 0, 0).toLatin1(),
                                 r.section(QLatin1Char('='), 1).replace(QStringLiteral("\\r"), QStringLiteral("\r")).toLatin1());
        f.sim.setFaults(x);
        scramble(app().Settings);
        DownloadSettings();
        // An empty RefusedSetting means no row refused its reply, so the download ran through
        // every row.
        QCOMPARE(app().updown.RefusedSetting, QString());
        const CtrlSettings &s = app().Settings;
        for (const QString &e : expect) {
            const QString name = e.section(QLatin1Char('='), 0, 0);
            const QString value = e.section(QLatin1Char('='), 1);
            QString got;
            for (const CtrlSettingsField &fl : ctrlSettingsFields()) {
                if (fl.text && name == QLatin1String(fl.name))
                    got = s.*(fl.text);
                else if (fl.array && name.startsWith(QLatin1String(fl.name) + QLatin1Char('[')))
                    got = (s.*(fl.array))[name.section(QLatin1Char('['), 1).chopped(1).toInt()];
            }
            QVERIFY2(got == value, qPrintable(name + ": " + got + " != " + value));
        }
        // The simulator was left on its own active channel, CHANNEL1, which the download gives
        // back as its last line.
        QCOMPARE(f.simLines().last(), QStringLiteral(":CHANNEL:ACTIVE CHANNEL1"));
    }

    // A reply that is not one its query can answer ends the download there:
    // no later line goes out (the active channel is not given back), every
    // member keeps its text, the tree is not rebuilt, the link stays, and the
    // setting is named as the tree shows it.
    void invalidRepliesRefuseTheDownload_data()
    {
        // Each row gives one query, the single reply the simulator returns for it, and the setting
        // name the download must report as refused.
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("name");
        const auto row = [](const char *tag, const char *query, const char *reply, const char *name) {
            QTest::newRow(tag) << QByteArray(query) << QByteArray(reply) << QString::fromUtf8(name);
        };
        // (A running word, "WAIT" among them, is a valid run state: validReplies.)
        row("empty run state", ":TRIGGER:STATUS?", "", "Running Control Run|Stop");
        row("marked run state", ":TRIGGER:STATUS?", "****", "Running Control Run|Stop");
        row("run state of two words", ":TRIGGER:STATUS?", "RUN NOW", "Running Control Run|Stop");
        row("active channel junk", ":CHANNEL:ACTIVE?", "junk", "Active Channel");
        // A 200-letter reply to the active channel query must be refused, as must the short
        // "junk".
        row("active channel of 200 letters", ":CHANNEL:ACTIVE?", QByteArray(200, 'A').constData(), "Active Channel");
        row("scale with a unit", ":CHANNEL1:SCALE?", "500mV", "CH1 Volt/Div");
        row("scale with junk after it", ":CHANNEL1:SCALE?", "5.000e-01xyz", "CH1 Volt/Div");
        row("negative scale", ":CHANNEL1:SCALE?", "-5.000e-01", "CH1 Volt/Div");
        row("offset with a decimal comma", ":CHANNEL1:OFFSET?", "0,5", "CH1 Offset");
        row("delay with junk after it", ":TIMEBASE:OFFSET?", "12abc", "Time Base Delay");
        // A leading zero is refused here, while "64 " with a trailing blank is accepted in
        // validReplies.
        row("averages with a leading zero", ":ACQUIRE:AVERAGES?", "064", "Acquire Averages");
        row("logic status with a leading zero", ":LA:STATUS?", "0255", "LA Channel");
        row("fallback coupling", ":CHANNEL1:COUPLING?", "XYZ", "CH1 Coupling");
        row("method", ":TRIGGER:MODE?", "none", "Trigger Method");
        row("sampling mode set token", ":ACQUIRE:MODE?", "RTIME", "Acquire Sampling Mode");
        row("lower-case on", ":CHANNEL1:BWLIMIT?", "on", "CH1 BW Limit");
        row("sensitivity without a number", ":TRIGGER:EDGE:SENSITIVITY?", "abc", "Trigger EDGE Sensitivity");
        row("negative sensitivity", ":TRIGGER:PULSE:SENSITIVITY?", "-.5", "Trigger PULSE Sensitivity");
        row("sensitivity off the list", ":TRIGGER:SLOPE:SENSITIVITY?", " 2", "Trigger SLOPE Sensitivity");
        // Zero is refused for a channel scale that a trigger source needs. The setup puts the
        // pulse source on CH2, so both channel scales are asked.
        row("zero scale of a trigger source", ":CHANNEL1:SCALE?", "0", "CH1 Volt/Div");
        row("unreadable scale", ":CHANNEL2:SCALE?", "volts", "CH2 Volt/Div");
        // These numbers parse but lie far outside any value a screen or list holds, and each is
        // refused rather than stored.
        row("level no screen shows", ":TRIGGER:EDGE:LEVEL?", "1e307", "Trigger EDGE Level");
        row("time beyond any typed", ":TRIGGER:HOLDOFF?", "-1e40", "Trigger Holdoff");
        row("time/div beyond the list", ":TIMEBASE:SCALE?", "1e39", "Time Base Time/Div");
        row("alternate time/div", ":TRIGGER:ALTERNATION:TIMESCALE?", "4e38", "Time Base CH1 Time/Div");
        row("logic video source", ":TRIGGER:VIDEO:SOURCE?", "D3", "Trigger VIDEO Source");
        row("unknown slope source", ":TRIGGER:SLOPE:SOURCE?", "nothing", "Trigger SLOPE Source");
        row("video line zero", ":TRIGGER:VIDEO:LINE?", "0", "Trigger VIDEO Line number");
        row("video line with a sign", ":TRIGGER:VIDEO:LINE?", "+5", "Trigger VIDEO Line number");
        row("video standard", ":TRIGGER:VIDEO:STANDARD?", "SECAM", "Trigger VIDEO Video Standard");
        row("probe off the list", ":CHANNEL2:PROBE?", "3", "CH2 Probe");
        row("logic status beyond 16 bits", ":LA:STATUS?", "1e20", "LA Channel");
        row("location without comma", ":LA:LOCATION?", "4275878552", "LA Position");
        // A negative first part and a second part beyond 64 bits are both refused.
        row("location hostile", ":LA:LOCATION?", "-1,99999999999999999999", "LA Position");
        row("pattern with five parts", ":TRIGGER:PATTERN:PATTERN?", "1,2,Chan3,Positive,x", "Trigger PATTERN Code");
        // Pattern edge channels map to index 16 - channel, as the pattern rows show, so channel 16
        // has no position and is refused.
        row("pattern edge on D16", ":TRIGGER:DURATION:PATTERN?", "1,2,Chan16,Negative", "Trigger DURATION Code");
        row("threshold without a number", ":LA:THRESHOLD?", "User abc", "LA Threshold");
        row("alternate trigger type", ":TRIGGER:ALTERNATION:TYPE?", "PATTERN", "Trigger CH1 Trig type");
    }

    // Every row runs over VISA with one reply replaced. It checks the refused name, the unchanged
    // settings and tree, that the refused query was the last line sent, and that the link is kept.
    void invalidRepliesRefuseTheDownload()
    {
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, reply);
        QFETCH(QString, name);
        UpDownFixture f(Link::Visa);
        // Sources that make the scale and level rows run.
        f.simSet(":TRIGGER:PULSE:SOURCE CHANNEL2");
        f.sim.clearLog();
        Qm4100Sim::Faults x;
        x.textReplyTo.insert(query, reply);
        f.sim.setFaults(x);
        scramble(app().Settings);
        const CtrlSettings before = app().Settings;
        const QStringList treeBefore = f.treeMismatches();

        DownloadSettings();

        QCOMPARE(app().updown.RefusedSetting, name);
        QVERIFY(app().Settings == before);
        QCOMPARE(f.treeMismatches(), treeBefore); // not rebuilt
        // The refused query is the last line sent: no later row runs and the active channel is not
        // restored.
        QCOMPARE(f.simLines().last(), QString::fromLatin1(query));
        QVERIFY(app().link.LinkConnected);
        QVERIFY(f.fakeUi.messages().isEmpty()); // the caller tells
    }

    // Whatever number every reply holds, no member becomes "inf" or "nan".
    // (Rows that store the reply unchanged store a literal "nan" as it came.)
    void hostileRepliesNeverWriteInfOrNan_data()
    {
        // The replies mix values that overflow to infinity (1e999), sit near the double's limit
        // (1e308), or fall below its normal range (1e-320). They also use the comma, "User" and
        // "Chan" forms the multi-part rows read.
        QTest::addColumn<QString>("reply");
        for (const char *r : {"1e308", "-1e308", "1e-320", "1e999", "-1e999", "9e307,9e307", "User 1e308",
                              "User -1e999", "Chan1e308,Positive", "1e308,Chan1e308,Negative"})
            QTest::newRow(r) << QString::fromLatin1(r);
    }

    // TableLines replaces the simulator and gives this one reply to every query. Whether the
    // download finishes or refuses is not checked, only what ends up in the members.
    void hostileRepliesNeverWriteInfOrNan()
    {
        QFETCH(QString, reply);
        UpDownFixture f(Link::Visa);
        TableLines table;
        table.replyAll = reply;
        setInstrumentLines(&table);
        DownloadSettings();
        // Every element of each array is checked, element 0 included. Any member containing the
        // letters "inf" or "nan" in any case fails, whatever their position in the text.
        for (const CtrlSettingsField &fl : ctrlSettingsFields()) {
            QStringList texts;
            if (fl.text)
                texts << app().Settings.*(fl.text);
            else
                for (const QString &t : app().Settings.*(fl.array))
                    texts << t;
            for (const QString &t : texts)
                QVERIFY2(!t.contains(QLatin1String("inf"), Qt::CaseInsensitive)
                             && !t.contains(QLatin1String("nan"), Qt::CaseInsensitive),
                         qPrintable(QString::fromLatin1(fl.name) + ": " + t));
        }
    }
};

QTEST_MAIN(TstDownloadFromDso)
#include "tst_downloadfromdso.moc"
