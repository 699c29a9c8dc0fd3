// Replies judged against what their query can answer: every row of the shared
// table of valid and invalid replies, blanks and line ends around a reply,
// whole numbers and number replies, and the form each query line of the
// program has.

#include "values/replycheck.h"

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
};

QTEST_MAIN(TestReplyCheck)
#include "tst_replycheck.moc"
