// Replies judged against what their query can answer: every row of the shared
// table of valid and invalid replies, blanks and line ends around a reply,
// whole numbers and number replies, and the form each query line of the
// program has.

#include "values/replycheck.h"

#include "platform/replysizes.h"

#include "support/replyrows.h"

#include <QtTest>

#include <cmath>

Q_DECLARE_METATYPE(ReplyForm)

class TestReplyCheck : public QObject {
    Q_OBJECT

private slots:
    // Every row of the shared table: the replies the documents allow are
    // valid, the others not.
    void replyValid_data()
    {
        QTest::addColumn<ReplyForm>("form");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("valid");
        for (const ReplyRows &r : replyRows()) {
            for (const QByteArray &v : r.valid)
                QTest::addRow("form %d, valid '%s'", int(r.form), v.toPercentEncoding(" ").constData())
                    << r.form << QString::fromLatin1(v) << true;
            for (const QByteArray &v : r.invalid + invalidForEveryForm())
                QTest::addRow("form %d, invalid '%s'", int(r.form), v.toPercentEncoding(" ").constData())
                    << r.form << QString::fromLatin1(v) << false;
        }
    }

    void replyValid()
    {
        QFETCH(ReplyForm, form);
        QFETCH(QString, reply);
        QFETCH(bool, valid);
        QCOMPARE(ReplyValid(form, reply), valid);
        // A reply ends at its line end: what follows it is no part of it.
        QCOMPARE(ReplyValid(form, reply + QStringLiteral("\njunk")), valid);
    }

    // Blanks around a reply and a line that ends in CR LF are the same answer
    // for every form, words included; the answer is the reply without them.
    void blanksAndCarriageReturn_data()
    {
        QTest::addColumn<ReplyForm>("form");
        QTest::addColumn<QString>("reply");
        for (const ReplyRows &r : replyRows())
            for (const QByteArray &v : r.valid)
                QTest::addRow("form %d, '%s'", int(r.form), v.constData()) << r.form << QString::fromLatin1(v);
    }
    void blanksAndCarriageReturn()
    {
        QFETCH(ReplyForm, form);
        QFETCH(QString, reply);
        for (const QString &around : {QStringLiteral(" %1"), QStringLiteral("%1 "), QStringLiteral("\t%1 \r"),
                                      QStringLiteral("%1\r\n"), QStringLiteral("  %1\t\r")}) {
            const QString framed = around.arg(reply);
            QVERIFY2(ReplyValid(form, framed), qPrintable(framed));
            QCOMPARE(ReplyAnswer(framed), reply);
        }
        QCOMPARE(ReplyAnswer(reply), reply);
    }

    // A line longer than the longest text reply (256 bytes with its LF) is
    // valid in no form, whatever it starts with: every valid row padded with
    // blanks to 255 characters before its line end is still valid, to 256
    // (with or without a line end after them, a CR among them or not) it is
    // not.
    void aLineLongerThanAnyReplyIsInvalid_data()
    {
        QTest::addColumn<ReplyForm>("form");
        QTest::addColumn<QString>("reply");
        for (const ReplyRows &r : replyRows())
            for (const QByteArray &v : r.valid)
                if (v.size() < 250)
                    QTest::addRow("form %d, '%s'", int(r.form), v.constData()) << r.form << QString::fromLatin1(v);
    }
    void aLineLongerThanAnyReplyIsInvalid()
    {
        QFETCH(ReplyForm, form);
        QFETCH(QString, reply);
        const auto padded = [&reply](qsizetype to) { return reply + QString(to - reply.size(), QLatin1Char(' ')); };
        for (const QString &fits : {padded(255), padded(255) + QLatin1Char('\n'), reply + QLatin1Char('\n') + padded(300)}) {
            QVERIFY2(!ReplyTooLong(fits), qPrintable(fits));
            QVERIFY2(ReplyValid(form, fits), qPrintable(fits));
        }
        const QString crAt = reply + QLatin1Char('\r');
        for (const QString &tooLong : {padded(256), padded(256) + QLatin1Char('\n'), padded(4000),
                                       crAt + QString(256 - crAt.size(), QLatin1Char('x'))}) {
            QVERIFY2(ReplyTooLong(tooLong), qPrintable(tooLong));
            QVERIFY2(!ReplyValid(form, tooLong), qPrintable(tooLong));
        }
    }

    // The whole numbers treat a sign and leading zeros alike, whatever the
    // form: none takes either.
    void wholeNumbersOneWay()
    {
        using F = ReplyForm;
        for (F form : {F::Averages, F::VideoLine, F::LaStatus, F::LaPosition}) {
            QVERIFY(ReplyValid(form, u"8"));
            QVERIFY(!ReplyValid(form, u"08"));
            QVERIFY(!ReplyValid(form, u"+8"));
            QVERIFY(!ReplyValid(form, u"8.0"));
        }
        QVERIFY(!ReplyValid(F::LaLocation, u"08,8"));
        QVERIFY(!ReplyValid(F::LaLocation, u"8,+8"));
        QVERIFY(!ReplyValid(F::Pattern, u"08,8"));
        QVERIFY(!ReplyValid(F::Pattern, u"8,+8"));
        QVERIFY(ReplyValid(F::Pattern, u"8,8"));
    }

    // Every form has its rows in the shared table, so that every reader
    // is walked with valid and invalid replies of its form.
    void everyFormHasRows()
    {
        for (int f = int(ReplyForm::RunState); f <= int(ReplyForm::Identity); ++f) {
            const ReplyRows *r = replyRowsOf(ReplyForm(f));
            QVERIFY2(r, qPrintable(QStringLiteral("form %1").arg(f)));
            QVERIFY(!r->valid.isEmpty() && !r->invalid.isEmpty());
        }
    }

    // A number reader takes the whole valid reply, never a leading number.
    void numbers()
    {
        double v = -1;
        QVERIFY(ReplyNumberFor(u":CHANNEL1:SCALE?", u" 5.000e-01\r", &v));
        QCOMPARE(v, 0.5);
        v = -1;
        QVERIFY(!ReplyNumberFor(u":CHANNEL1:SCALE?", u"5.000e-01xyz", &v));
        QVERIFY(!ReplyNumberFor(u":CHANNEL1:SCALE?", u"500mV", &v));
        QVERIFY(!ReplyNumberFor(u":TIMEBASE:OFFSET?", u"12abc", &v));
        QVERIFY(!ReplyNumberFor(u":CHANNEL1:COUPLING?", u"DC", &v)); // a word is no number
        QCOMPARE(v, -1.0);
        QVERIFY(ReplyNumberFor(u":ACQUIRE:SAMP? CHANNEL2", u"3.333e+07", &v));
        QCOMPARE(v, 3.333e7);
        QVERIFY(ReplyNumberFor(u":MEASURE:VRMS? CHANNEL1", u"-2.5e-01", &v));
        QCOMPARE(v, -0.25);
        QVERIFY(!ReplyNumberFor(u":MEASURE:VRMS? CHANNEL1", u"12abc", &v));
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
        row(":CHANNEL:ACTIVE?", int(F::ActiveChannel));
        row("*IDN?", int(F::Identity));
        row(":MATH:DISPLAY?", int(F::OnOff));
        row(":FFT:DISPLAY?", int(F::OnOff));
        row(":CHANNEL2:INVERT?", int(F::OnOff));
        row(":TIMEBASE:FORMAT?", int(F::TimebaseFormat));
        row(":ACQUIRE:SAMP? CHANNEL1", int(F::SampleRate));
        row(":MEASURE:VMAX? CHANNEL1", int(F::Measurement));
        row(":MEASURE:PDUTYCYCLE? CHANNEL2", int(F::Measurement));
        row(":TRIGGER:VIDEO:STANDARD?", int(F::VideoStandard));
        row(":TRIGGER:ALTERNATION:VIDEO:STANDARD?", int(F::VideoStandard));
        row(":TRIGGER:EDGE:SOURCE?", int(F::EdgeSource));
        row(":TRIGGER:VIDEO:SOURCE?", int(F::AnalogSource));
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
        row(":TRIGGER:EDGE:COUPLING DC", -1); // a command, no query
        row(":SYSTEM:DATA?", -1);              // a block
        row(":WAVEFORM:DATA? CHANNEL1", -1);
        row(":TRIGGER:MODE? EDGE", -1);        // no argument after this query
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

    // Each form's rule is what the judge applies: every word it lists is
    // valid, and no word with more before or after it; every number within
    // its range (the bounds included) is valid and none beyond the range's
    // slack or the magnitude of every number reply; a whole number's bounds
    // are its own.
    void rulesAreWhatTheJudgeApplies()
    {
        using K = ReplyRule::Kind;
        for (int f = int(ReplyForm::RunState); f <= int(ReplyForm::Identity); ++f) {
            const ReplyForm form = ReplyForm(f);
            const ReplyRule &rule = ReplyRuleOf(form);
            const QString name = QStringLiteral("form %1").arg(f);
            for (const QString &w : rule.words) {
                QVERIFY2(ReplyValid(form, w), qPrintable(name + u' ' + w));
                if (rule.kind != K::Running) {
                    QVERIFY2(!ReplyValid(form, w + u'X'), qPrintable(name + u' ' + w));
                    QVERIFY2(!ReplyValid(form, u'X' + w), qPrintable(name + u' ' + w));
                }
            }
            switch (rule.kind) {
            case K::Words:
                QVERIFY2(!rule.words.isEmpty(), qPrintable(name));
                break;
            case K::Number: {
                const double edge = 1 + 2 * ReplyRangeSlack;
                const auto text = [](double v) { return QString::number(v, 'g', 17); };
                if (std::isfinite(rule.low) && !rule.lowOpen) {
                    QVERIFY2(ReplyValid(form, text(rule.low)), qPrintable(name));
                    QVERIFY2(!ReplyValid(form, text(rule.low < 0 ? rule.low * edge : rule.low / edge - 1e-12)),
                             qPrintable(name));
                }
                if (rule.lowOpen)
                    QVERIFY2(!ReplyValid(form, text(rule.low)), qPrintable(name));
                if (std::isfinite(rule.high)) {
                    QVERIFY2(ReplyValid(form, text(rule.high)), qPrintable(name));
                    QVERIFY2(!ReplyValid(form, text(rule.high * edge)), qPrintable(name));
                } else {
                    QVERIFY2(ReplyValid(form, u"1e20"), qPrintable(name));
                    QVERIFY2(!ReplyValid(form, u"1e21"), qPrintable(name));
                    QVERIFY2(!ReplyValid(form, u"2.5e+22"), qPrintable(name));
                }
                if (!std::isfinite(rule.low)) {
                    QVERIFY2(ReplyValid(form, u"-1e20"), qPrintable(name));
                    QVERIFY2(!ReplyValid(form, u"-1e21"), qPrintable(name));
                }
                break;
            }
            case K::Choice:
                for (double v : rule.values) {
                    QVERIFY2(ReplyValid(form, QString::number(v)), qPrintable(name));
                    QVERIFY2(!ReplyValid(form, QString::number(v + 0.5)), qPrintable(name));
                }
                break;
            case K::Whole:
                QVERIFY2(ReplyValid(form, QString::number(qint64(rule.low))), qPrintable(name));
                QVERIFY2(ReplyValid(form, QString::number(qint64(rule.high))), qPrintable(name));
                QVERIFY2(!ReplyValid(form, QString::number(qint64(rule.high) + 1)), qPrintable(name));
                if (rule.low > 0)
                    QVERIFY2(!ReplyValid(form, QString::number(qint64(rule.low) - 1)), qPrintable(name));
                break;
            case K::WholePair: {
                const QString high = QString::number(qint64(rule.high));
                QVERIFY2(ReplyValid(form, high + u',' + high), qPrintable(name));
                QVERIFY2(!ReplyValid(form, high + u',' + QString::number(qint64(rule.high) + 1)), qPrintable(name));
                break;
            }
            case K::Threshold:
                QVERIFY2(ReplyValid(form, QStringLiteral("User 1e20")), qPrintable(name));
                QVERIFY2(!ReplyValid(form, QStringLiteral("User 1.01e20")), qPrintable(name));
                break;
            case K::Running:
            case K::Pattern:
            case K::Identity:
                break;
            }
        }
        // The roll mode's format word, which no mutation of another guesses.
        QVERIFY(ReplyRuleOf(ReplyForm::TimebaseFormat).words.contains(QStringLiteral("SCANNING")));
    }

    // The replies the instrument's documents give for each query, written
    // here from them (not from the judge's lists): every word of every word
    // setting valid and its neighbours' words not; each number range at its
    // bounds, at its edges as four significant digits give them (a bound and
    // a thousandth of it: "1.001e+04" V/div, "-4.004e+05" V offset) and just
    // beyond; every whole number at its bounds and one past them.
    void documentedReplies_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("valid");
        struct Case {
            QStringList queries;
            QStringList valid;
            QStringList invalid;
        };
        const auto list = [](std::initializer_list<const char *> l) {
            QStringList out;
            for (const char *s : l)
                out << QString::fromLatin1(s);
            return out;
        };
        QList<Case> cases{
            // Words.
            {list({":TRIGGER:STATUS?"}), list({"STOP", "RUN", "WAIT", "AUTO", "T'D", "SCANNING"}),
             list({"RUN STOP", "***", "RUN*", ""})},
            {list({":CHANNEL:ACTIVE?"}), list({"CHANNEL1", "CHANNEL2", "CH1", "CH2"}), list({"CHANNEL3", "MATH"})},
            {list({":CHANNEL1:COUPLING?", ":CHANNEL2:COUPLING?"}), list({"AC", "DC", "GND", "LF", "HF"}),
             list({"XX", "gnd", "GROUND"})},
            {list({":TRIGGER:EDGE:COUPLING?", ":TRIGGER:PULSE:COUPLING?", ":TRIGGER:SLOPE:COUPLING?",
                   ":TRIGGER:ALTERNATION:EDGE:COUPLING?", ":TRIGGER:ALTERNATION:PULSE:COUPLING?",
                   ":TRIGGER:ALTERNATION:SLOPE:COUPLING?"}),
             list({"AC", "DC", "LF", "HF"}), list({"GND", "XX"})},
            {list({":CHANNEL1:BWLIMIT?", ":CHANNEL2:INVERT?", ":CHANNEL1:DISPLAY?", ":MATH:DISPLAY?", ":FFT:DISPLAY?",
                   ":LA:DISPLAY?", ":DISPLAY:PERSIST?"}),
             list({"ON", "OFF"}), list({"on", "1", "OF"})},
            {list({":TIMEBASE:FORMAT?"}), list({"Y-T", "X-Y", "SCANNING"}), list({"YT", "XY", "ROLL"})},
            {list({":TRIGGER:MODE?"}), list({"EDGE", "PULSE", "VIDEO", "SLOPE", "ALTERNATION", "PATTERN", "DURATION"}),
             list({"ALTERNATE", "edge"})},
            {list({":TRIGGER:ALTERNATION:TYPE?"}), list({"EDGE", "PULSE", "VIDEO", "SLOPE"}),
             list({"PATTERN", "DURATION", "ALTERNATION"})},
            {list({":TRIGGER:EDGE:SOURCE?", ":TRIGGER:PULSE:SOURCE?"}),
             list({"CH1", "CH2", "EXT", "EXT5", "ACLINE", "D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "D8", "D9",
                   "D10", "D11", "D12", "D13", "D14", "D15"}),
             list({"CHANNEL1", "D16", "DIGITAL0", "D01"})},
            {list({":TRIGGER:VIDEO:SOURCE?", ":TRIGGER:SLOPE:SOURCE?"}), list({"CH1", "CH2", "EXT", "EXT5"}),
             list({"ACLINE", "D0", "CHANNEL1"})},
            {list({":TRIGGER:EDGE:SLOPE?", ":TRIGGER:ALTERNATION:EDGE:SLOPE?"}),
             list({"POSITIVE", "NEGATIVE", "ALTERNATION"}), list({"RISING", "positive"})},
            {list({":TRIGGER:EDGE:SWEEP?", ":TRIGGER:PULSE:SWEEP?", ":TRIGGER:SLOPE:SWEEP?", ":TRIGGER:VIDEO:SWEEP?",
                   ":TRIGGER:PATTERN:SWEEP?", ":TRIGGER:DURATION:SWEEP?"}),
             list({"AUTO", "NORMAL", "SINGLE"}), list({"AUTOMATIC", "auto"})},
            {list({":TRIGGER:PULSE:MODE?", ":TRIGGER:SLOPE:MODE?", ":TRIGGER:ALTERNATION:PULSE:MODE?",
                   ":TRIGGER:ALTERNATION:SLOPE:MODE?"}),
             list({"+LESS THAN", "-LESS THAN", "+GREATER THAN", "-GREATER THAN", "+EQUAL", "-EQUAL"}),
             list({"+LESSTHAN", "-GREATERTHAN", "EQUAL"})},
            {list({":TRIGGER:VIDEO:POLARITY?", ":TRIGGER:ALTERNATION:VIDEO:POLARITY?"}), list({"POSITIVE", "NEGATIVE"}),
             list({"ALTERNATION"})},
            {list({":TRIGGER:VIDEO:MODE?", ":TRIGGER:ALTERNATION:VIDEO:MODE?"}),
             list({"ALL LINES", "LINE", "ODD FIELD", "EVEN FIELD"}), list({"ALLLINES", "ODDFIELD", "EVENFIELD"})},
            {list({":TRIGGER:VIDEO:STANDARD?", ":TRIGGER:ALTERNATION:VIDEO:STANDARD?"}), list({"NTSC", "PAL/SECAM"}),
             list({"PAL", "SECAM"})},
            {list({":TRIGGER:DURATION:QUALIFIER?"}), list({"LESS THAN", "GREATER THAN", "EQUAL"}),
             list({"LESSTHAN", "+EQUAL"})},
            {list({":LA:GROUP1:SIZE?", ":LA:GROUP2:SIZE?"}), list({"BIG", "SMALL"}), list({"MEDIUM"})},
            {list({":ACQUIRE:MODE?"}), list({"REAL_TIME", "EQUAL_TIME"}), list({"RTIME", "ETIME"})},
            {list({":ACQUIRE:TYPE?"}), list({"NORMAL", "PEAKDETECT", "AVERAGE"}), list({"PEAK"})},
            {list({":DISPLAY:TYPE?"}), list({"VECTORS", "DOTS"}), list({"VECTOR"})},
            {list({":DISPLAY:GRID?"}), list({"FULL", "HALF", "NONE"}), list({"NO"})},
            {list({":LA:THRESHOLD?"}),
             list({"TTL", "CMOS", "ECL", "User 1.4", "User 1.000e+20", "User 1.001e+20", "User -1.001e+20"}),
             list({"User 1.0011e+20", "User -1.0011e+20", "USER 1.4"})},
            // Numbers in base units, within what the program sends.
            {list({":CHANNEL1:SCALE?", ":CHANNEL2:SCALE?"}),
             list({"2.000e-03", "1.998e-03", "5.000e-01", "1.000e+04", "1.001e+04"}),
             list({"1.9979e-03", "1.0011e+04", "0", "-5.000e-01"})},
            {list({":CHANNEL1:OFFSET?", ":CHANNEL2:OFFSET?"}),
             list({"0.000e+00", "4.000e+05", "-4.000e+05", "4.004e+05", "-4.004e+05"}),
             list({"4.0041e+05", "-4.0041e+05"})},
            {list({":TIMEBASE:SCALE?", ":TRIGGER:ALTERNATION:TIMESCALE?"}),
             list({"1.000e-09", "9.990e-10", "1.000e-05", "5.000e+01", "5.005e+01"}),
             list({"9.989e-10", "5.0051e+01", "0"})},
            {list({":TIMEBASE:OFFSET?", ":TRIGGER:ALTERNATION:TIMEOFFSET?", ":TRIGGER:HOLDOFF?", ":TRIGGER:PULSE:WIDTH?",
                   ":TRIGGER:SLOPE:TIME?", ":TRIGGER:DURATION:TIME?", ":TRIGGER:ALTERNATION:PULSE:TIME?"}),
             list({"0.000e+00", "1.000e+20", "-1.000e+20", "1.001e+20", "-1.001e+20"}),
             list({"1.0011e+20", "-1.0011e+20"})},
            {list({":TRIGGER:EDGE:SENSITIVITY?", ":TRIGGER:VIDEO:SENSITIVITY?", ":TRIGGER:ALTERNATION:SLOPE:SENSITIVITY?"}),
             list({"1.000e-01", "9.990e-02", "3.000e-01", "1.000e+00", "1.001e+00"}),
             list({"9.989e-02", "1.0011e+00"})},
            {list({":CHANNEL1:PROBE?", ":CHANNEL2:PROBE?"}),
             list({"1", "2", "5", "10", "50", "100", "500", "1000", "1.000e+00", "2.000e+00", "5.000e+00", "1.000e+01",
                   "5.000e+01", "1.000e+02", "5.000e+02", "1.000e+03"}),
             list({"3", "2.000e+01", "1.001e+03"})},
            {list({":ACQUIRE:SAMP? CHANNEL1", ":ACQUIRE:SAMP? CHANNEL2"}), list({"1.000e+09", "3.333e+07", "1.000e-03"}),
             list({"0", "0.000e+00", "-1.000e+00"})},
            {list({":TRIGGER:EDGE:LEVEL?", ":TRIGGER:SLOPE:LEVELA?", ":TRIGGER:ALTERNATION:EDGE:LEVEL?"}),
             list({".4", "-.25", "0.000e+00", "1.5"}), list({"1.5V", "1e21"})},
            // Whole numbers.
            {list({":ACQUIRE:AVERAGES?"}), list({"2", "4", "8", "16", "32", "64", "128", "256"}), list({"1", "512", "016"})},
            {list({":TRIGGER:VIDEO:LINE?", ":TRIGGER:ALTERNATION:VIDEO:LINE?"}), list({"1", "525", "625"}),
             list({"0", "626"})},
            {list({":LA:STATUS?"}), list({"0", "65535"}), list({"65536", "-1"})},
            {list({":DIGITAL0:POSITION?", ":DIGITAL15:POSITION?"}), list({"0", "15"}), list({"16", "-1"})},
            {list({":LA:LOCATION?"}), list({"0,0", "4294967295,4294967295", "4294967295,0"}),
             list({"4294967296,0", "0,4294967296"})},
            {list({":TRIGGER:PATTERN:PATTERN?", ":TRIGGER:DURATION:PATTERN?"}),
             list({"65535,65535,None", "0,0,None", "128,192,Chan6,Positive", "65535,65535,Chan15,Negative",
                   "0,0,Chan0,Positive"}),
             list({"65536,0,None", "0,65536,None", "1,2,Chan16,Positive", "1,2,Chan6,Rising"})},
            // The identity: maker, model, serial and firmware.
            {list({"*IDN?"}),
             list({"KARVO TECHNOLOGIES,QM4102CD,SN000001,00.04.01", "KARVO TECHNOLOGIES,QM4102MD,SN000001,00.04.01",
                   "Karvo Technologies,QM4102CD,SN000001,00.04.01", "ACME,QM4102CD,SN1,1"}),
             list({"KARVO TECHNOLOGIES QM4102CD SN000001 00.04.01", "KARVO TECHNOLOGIES,QM4102CD,SN000001", ""})},
        };
        for (const Case &c : cases) {
            for (const QString &q : c.queries) {
                for (const QString &r : c.valid)
                    QTest::addRow("%s '%s'", qPrintable(q), qPrintable(r)) << q << r << true;
                for (const QString &r : c.invalid)
                    QTest::addRow("%s '%s' refused", qPrintable(q), qPrintable(r)) << q << r << false;
            }
        }
    }
    void documentedReplies()
    {
        QFETCH(QString, query);
        QFETCH(QString, reply);
        QFETCH(bool, valid);
        QCOMPARE(ReplyValidFor(query, reply), valid);
        QCOMPARE(ReplyValidFor(query, reply + QStringLiteral("\n")), valid);
    }

    // A query of no known form has no valid reply; a known one is judged by
    // its form.
    void validForQuery()
    {
        QVERIFY(ReplyValidFor(u":CHANNEL1:COUPLING?", u"AC"));
        QVERIFY(!ReplyValidFor(u":CHANNEL1:COUPLING?", u"XX"));
        QVERIFY(ReplyValidFor(u":TRIGGER:STATUS?", u"WAIT"));
        QVERIFY(!ReplyValidFor(u":SOMETHING:NEW?", u"1.5"));
        QVERIFY(!ReplyValidFor(u":SOMETHING:NEW?", u""));
    }

    // A block is valid holding exactly the count its query asks on its road
    // (written here from the instrument's documents, the table's shapes
    // taken from the table itself): one byte short or one byte over is not,
    // nor is a text line taken for a block. A waveform query of a source the
    // table does not name may be any size up to the longest block.
    void blockOfItsSizeOnly_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<int>("road");
        QTest::addColumn<qint64>("count");
        struct Block {
            const char *query;
            qint64 control, usb, visaSerial;
        };
        const Block blocks[] = {
            {":SYSTEM:DATA?", 116, 116, 113},
            {":WAVEFORM:DATA? CHANNEL1", 601, 601, 601},
            {":WAVEFORM:DATA? MATH", 601, 601, 601},
            {":WAVEFORM:DATA? FFT", 513, 513, 513},
            {":WAVEFORM:DATA? DIGITAL", 1201, 1201, 1201},
            {":LCD:DATA?", 74881, 74881, 74881},
        };
        for (const Block &b : blocks) {
            QTest::addRow("%s, serial control", b.query) << QByteArray(b.query) << int(LinkRoad::SerialControl) << b.control;
            QTest::addRow("%s, usb", b.query) << QByteArray(b.query) << int(LinkRoad::VisaUsb) << b.usb;
            QTest::addRow("%s, visa serial", b.query) << QByteArray(b.query) << int(LinkRoad::VisaSerial) << b.visaSerial;
        }
    }
    void blockOfItsSizeOnly()
    {
        QFETCH(QByteArray, query);
        QFETCH(int, road);
        QFETCH(qint64, count);
        const std::optional<ReplyShape> asked = replyAskedBy(query, LinkRoad(road));
        QVERIFY(asked.has_value());
        QVERIFY(BlockSizeValid(*asked, count));
        for (qint64 other : {qint64(0), count - 1, count + 1, count - 101, count + 10, 4 * count})
            QVERIFY2(!BlockSizeValid(*asked, other), qPrintable(QString::number(other)));
    }
    void blockOfAnUnnamedSourceUpToTheLongest()
    {
        for (LinkRoad road : {LinkRoad::SerialControl, LinkRoad::VisaUsb, LinkRoad::VisaSerial}) {
            const std::optional<ReplyShape> asked = replyAskedBy(":WAVEFORM:DATA? D7", road);
            QVERIFY(asked.has_value() && asked->atMost);
            for (qint64 n : {qint64(0), qint64(1), qint64(601), qint64(1201)})
                QVERIFY(BlockSizeValid(*asked, n));
            QVERIFY(!BlockSizeValid(*asked, 1202));
        }
        // A text line is no block.
        QVERIFY(!BlockSizeValid(ReplyShape::line(), 0));
        QVERIFY(!BlockSizeValid(ReplyShape::line(), 10));
    }
};

QTEST_MAIN(TestReplyCheck)
#include "tst_replycheck.moc"
