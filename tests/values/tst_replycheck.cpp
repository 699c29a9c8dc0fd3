// Replies judged against what their query can answer: each form's words and
// ranges, the marks and shapes that make a reply invalid, the logic
// channels' own forms, and the form each query line of the program has.

#include "values/replycheck.h"

#include <QtTest>

Q_DECLARE_METATYPE(ReplyForm)

class TestReplyCheck : public QObject {
    Q_OBJECT

private slots:
    void replyValid_data()
    {
        QTest::addColumn<ReplyForm>("form");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("valid");
        using F = ReplyForm;
        const auto row = [](const char *tag, F form, const QString &reply, bool valid) {
            QTest::newRow(tag) << form << reply << valid;
        };
        // Words: exactly the instrument's reply words.
        row("coupling DC", F::ChannelCoupling, "DC", true);
        row("coupling DC, LF ending", F::ChannelCoupling, "DC\n", true);
        row("channel grounded", F::ChannelCoupling, "GND", true);
        row("coupling XX", F::ChannelCoupling, "XX", false);
        row("trigger never grounded", F::TriggerCoupling, "GND", false);
        row("trigger coupling HFR", F::TriggerCoupling, "HFR", false);
        row("coupling lower case", F::ChannelCoupling, "dc", false);
        row("coupling with a blank", F::ChannelCoupling, "DC ", false);
        row("slope #~POSITIVE", F::EdgeSlope, "#~POSITIVE", false);
        row("slope ALTERNATION", F::EdgeSlope, "ALTERNATION", true);
        row("run", F::RunState, "RUN", true);
        row("run state WAIT", F::RunState, "WAIT", false);
        row("empty word", F::OnOff, "", false);
        row("LF alone", F::OnOff, "\n", false);
        row("sampling mode set token", F::AcqMode, "RTIME", false);
        row("sampling mode", F::AcqMode, "REAL_TIME", true);
        row("condition with its blank", F::Condition, "+LESS THAN", true);
        row("condition as sent", F::Condition, "+LESSTHAN", false);
        row("video sync", F::VideoSync, "ODD FIELD", true);
        row("qualifier", F::DurationQualifier, "GREATER THAN", true);
        row("alternate type PATTERN", F::AltTrigType, "PATTERN", false);
        row("method ALTERNATION", F::TrigMethod, "ALTERNATION", true);
        row("sweep empty", F::Sweep, "", false);
        row("format roll", F::TimebaseFormat, "SCANNING", true);
        row("format YT as sent", F::TimebaseFormat, "YT", false);
        row("edge source D15", F::EdgeSource, "D15", true);
        row("edge source D16", F::EdgeSource, "D16", false);
        row("edge source D05", F::EdgeSource, "D05", false);
        row("edge source AC line", F::EdgeSource, "ACLINE", true);
        row("edge source as sent", F::EdgeSource, "CHANNEL1", false);
        row("video source D3", F::AnalogSource, "D3", false);
        row("video source EXT5", F::AnalogSource, "EXT5", true);
        row("standard", F::VideoStandard, "PAL/SECAM", true);
        row("standard SECAM", F::VideoStandard, "SECAM", false);
        row("threshold TTL", F::LaThreshold, "TTL", true);
        row("threshold user", F::LaThreshold, "User 1.4", true);
        row("threshold user marked", F::LaThreshold, "User >1.4", false);
        row("threshold user no number", F::LaThreshold, "User abc", false);
        // Numbers: one number and nothing else, within what the program sends.
        row("volts/div", F::VoltsPerDiv, "5.000e-01", true);
        row("volts/div at 1000X", F::VoltsPerDiv, "1.000e+04", true);
        row("volts/div abc", F::VoltsPerDiv, "abc", false);
        row("volts/div zero", F::VoltsPerDiv, "0", false);
        row("volts/div marked", F::VoltsPerDiv, ">1.000e+00", false);
        row("volts/div beyond", F::VoltsPerDiv, "2e4", false);
        row("volts/div with a unit", F::VoltsPerDiv, "500mV", false);
        row("time/div after NUL FF 13 9C", F::TimePerDiv, QString::fromLatin1("\0\xff\x13\x9c#5.000e-04", 15), false);
        row("time/div", F::TimePerDiv, "5.000e-04", true);
        row("time/div 1 ns", F::TimePerDiv, "1.000e-09", true);
        row("time/div zero", F::TimePerDiv, "0.000e+00", false);
        row("time/div 100 s", F::TimePerDiv, "100", false);
        row("holdoff junk", F::Time, "junk", false);
        row("holdoff", F::Time, " 1.000e-07 ", true);
        row("time beyond typed", F::Time, "-1e40", false);
        row("time with a star", F::Time, "1.0e-6*", false);
        row("offset", F::Offset, "-2.500e+01", true);
        row("offset beyond typed", F::Offset, "5e5", false);
        row("level 1e308", F::Volts, "1e308", false);
        row("level 1e600", F::Volts, "1e600", false);
        row("level", F::Volts, "-.25", true);
        row("level without digits", F::Volts, ".", false);
        row("level exponent only", F::Volts, "e5", false);
        row("sensitivity", F::Sensitivity, "1.000e-01", true);
        row("sensitivity negative", F::Sensitivity, "-.5", false);
        row("sensitivity 2", F::Sensitivity, "2", false);
        row("probe ?", F::Probe, "?", false);
        row("probe 10", F::Probe, "1.000e+01", true);
        row("probe 3", F::Probe, "3", false);
        row("probe 20", F::Probe, "20", false);
        row("averages x64", F::Averages, "x64", false);
        row("averages 64", F::Averages, "64", true);
        row("averages 64.0", F::Averages, "64.0", false);
        row("averages 3", F::Averages, "3", false);
        row("video line 625", F::VideoLine, "625", true);
        row("video line 626", F::VideoLine, "626", false);
        row("video line 0", F::VideoLine, "0", false);
        row("video line 10x", F::VideoLine, "10x", false);
        // The logic channels' forms.
        row("status 255", F::LaStatus, "255", true);
        row("status >255", F::LaStatus, ">255", false);
        row("status 65536", F::LaStatus, "65536", false);
        row("status negative", F::LaStatus, "-1", false);
        row("location", F::LaLocation, "1985229328,4275878552", true);
        row("location LF", F::LaLocation, "0,0\n", true);
        row("location garbage", F::LaLocation, "garbage", false);
        row("location marked", F::LaLocation, ">1985229328,0", false);
        row("location without comma", F::LaLocation, "4275878552", false);
        row("location beyond 32 bits", F::LaLocation, "4294967296,0", false);
        row("position 15", F::LaPosition, "15", true);
        row("position 16", F::LaPosition, "16", false);
        row("pattern none", F::Pattern, "65535,65535,None", true);
        row("pattern edge", F::Pattern, "128,192,Chan6,Positive", true);
        row("pattern two parts", F::Pattern, "0,255", true);
        row("pattern marked", F::Pattern, ">128,192,Chan6,Positive", false);
        row("pattern star", F::Pattern, "*", false);
        row("pattern channel 16", F::Pattern, "1,2,Chan16,Negative", false);
        row("pattern edge word", F::Pattern, "1,2,Chan3,Rising", false);
        row("pattern five parts", F::Pattern, "1,2,Chan3,Positive,x", false);
        row("pattern value beyond", F::Pattern, "65536,0", false);
        // The identity: maker, model, serial and firmware; who they are is
        // the connect's to judge. Late replies to other queries are none.
        row("identity", F::Identity, "KARVO TECHNOLOGIES,QM4102CD,SN000001,00.04.01\n", true);
        row("identity of another maker", F::Identity, "ACME,QM4102CD,SN1,1", true);
        row("identity with empty fields", F::Identity, "KARVO TECHNOLOGIES,QM4D,,", true);
        row("identity of three fields", F::Identity, "KARVO TECHNOLOGIES,QM4102CD,SN000001", false);
        row("identity without comma", F::Identity, "KARVO TECHNOLOGIES", false);
        row("identity, a value", F::Identity, "5.000e-04", false);
        row("identity, a word", F::Identity, "RUN", false);
        row("identity, a pattern", F::Identity, "128,192,Chan6,Positive", false);
        row("identity, a location", F::Identity, "1985229328,4275878552", false);
        row("identity, empty", F::Identity, "\n", false);
    }

    void replyValid()
    {
        QFETCH(ReplyForm, form);
        QFETCH(QString, reply);
        QFETCH(bool, valid);
        QCOMPARE(ReplyValid(form, reply), valid);
    }

    // Every query line the setting readers send has the form its reply
    // takes; lines that read no setting have none.
    void formOfQuery_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("form"); // -1: none
        using F = ReplyForm;
        const auto row = [](const char *q, int f) { QTest::newRow(q) << QString::fromLatin1(q) << f; };
        row(":CHANNEL1:COUPLING?", int(F::ChannelCoupling));
        row(":CHANNEL2:SCALE?", int(F::VoltsPerDiv));
        row(":CHANNEL2:OFFSET?", int(F::Offset));
        row(":CHANNEL1:PROBE?", int(F::Probe));
        row(":CHANNEL1:BWLIMIT?", int(F::OnOff));
        row(":TRIGGER:STATUS?", int(F::RunState));
        row(":TIMEBASE:SCALE?", int(F::TimePerDiv));
        row(":TRIGGER:ALTERNATION:TIMESCALE?", int(F::TimePerDiv));
        row(":TRIGGER:ALTERNATION:TIMEOFFSET?", int(F::Time));
        row(":TRIGGER:HOLDOFF?", int(F::Time));
        row(":TRIGGER:PULSE:WIDTH?", int(F::Time));
        row(":TRIGGER:ALTERNATION:PULSE:TIME?", int(F::Time));
        row(":TRIGGER:EDGE:COUPLING?", int(F::TriggerCoupling));
        row(":TRIGGER:ALTERNATION:SLOPE:COUPLING?", int(F::TriggerCoupling));
        row(":TRIGGER:EDGE:SLOPE?", int(F::EdgeSlope));
        row(":TRIGGER:ALTERNATION:EDGE:SLOPE?", int(F::EdgeSlope));
        row(":TRIGGER:SLOPE:LEVELB?", int(F::Volts));
        row(":TRIGGER:VIDEO:SENSITIVITY?", int(F::Sensitivity));
        row(":TRIGGER:PULSE:SOURCE?", int(F::PulseSource));
        row(":TRIGGER:SLOPE:SOURCE?", int(F::AnalogSource));
        row(":TRIGGER:SLOPE:MODE?", int(F::Condition));
        row(":TRIGGER:VIDEO:MODE?", int(F::VideoSync));
        row(":TRIGGER:ALTERNATION:VIDEO:LINE?", int(F::VideoLine));
        row(":TRIGGER:ALTERNATION:TYPE?", int(F::AltTrigType));
        row(":TRIGGER:MODE?", int(F::TrigMethod));
        row(":TRIGGER:DURATION:PATTERN?", int(F::Pattern));
        row(":TRIGGER:DURATION:QUALIFIER?", int(F::DurationQualifier));
        row(":LA:STATUS?", int(F::LaStatus));
        row(":LA:LOCATION?", int(F::LaLocation));
        row(":LA:GROUP1:SIZE?", int(F::LaSize));
        row(":DIGITAL7:POSITION?", int(F::LaPosition));
        row(":LA:THRESHOLD?", int(F::LaThreshold));
        row(":ACQUIRE:MODE?", int(F::AcqMode));
        row(":ACQUIRE:AVERAGES?", int(F::Averages));
        row(":DISPLAY:GRID?", int(F::Grid));
        row(":DISPLAY:PERSIST?", int(F::OnOff));
        row(":CHANNEL:ACTIVE?", -1);
        row("*IDN?", -1);
        row(":MEASURE:VMAX? CHANNEL1", -1);
        row(":TRIGGER:EDGE:COUPLING DC", -1); // a command, no query
    }

    void formOfQuery()
    {
        QFETCH(QString, query);
        QFETCH(int, form);
        ReplyForm got = ReplyForm::Volts;
        const bool known = ReplyFormOf(query, &got);
        QCOMPARE(known, form >= 0);
        if (known)
            QCOMPARE(int(got), form);
    }

    // A query of no known form takes any reply that holds a value.
    void validForUnknownQuery()
    {
        QVERIFY(ReplyValidFor(u":CHANNEL1:COUPLING?", u"AC"));
        QVERIFY(!ReplyValidFor(u":CHANNEL1:COUPLING?", u"XX"));
        QVERIFY(ReplyValidFor(u":SOMETHING:NEW?", u"1.5"));
        QVERIFY(!ReplyValidFor(u":SOMETHING:NEW?", u">1.5"));
        QVERIFY(!ReplyValidFor(u":SOMETHING:NEW?", u""));
    }
};

QTEST_MAIN(TestReplyCheck)
#include "tst_replycheck.moc"
