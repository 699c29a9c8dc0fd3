/*
 * Builds the choice lists that the edit dialogs offer, as display strings. Time/div choices depend
 * on the format reply and a bandwidth class. Trigger level and sensitivity choices are generated
 * from integer hundredths, so that no floating step error creeps into the texts. The
 * logic-analyser sources are the sixteen names D0 to D15. Each filler appends to the caller's list
 * and does not clear it first.
 */
#include "editors/choicelists.h"

#include "app/appstate.h"
#include "transfer/askreply.h"
#include "values/triggerhelpers.h"

#include <cstdlib>

namespace {

// hundredths / 100 with two decimals and "div": 600 -> "6.00div",
// -4 -> "-0.04div", 0 -> "0.00div".
QString hundredthsDiv(int hundredths)
{
    QString text;
    // The sign is written apart because magnitude / 100 drops it for small negatives: -4 gives 0,
    // which would print "0.04div".
    if (hundredths < 0)
        text += u'-';
    const int magnitude = std::abs(hundredths);
    text += QString::number(magnitude / 100);
    text += u'.';
    // The remainder is zero-padded to two digits, so 605 gives "6.05div", not "6.5div".
    text += QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    text += QStringLiteral("div");
    return text;
}

} // namespace

QStringList TimeDivChoices(const QString &formatReply, int bandwidthClass)
{
    QStringList out;
    if (formatReply == QLatin1String("Y-T") || formatReply == QLatin1String("SCANNING")) {
        const QStringList fast{QStringLiteral("1.000ns"), QStringLiteral("2.000ns"), QStringLiteral("5.000ns"),
                               QStringLiteral("10.00ns")};
        // Classes 0 to 3 keep the last 0 to 3 of the four fastest settings, and any other class
        // keeps all four. For example, class 2 gives mid(2), so the list starts "5.000ns",
        // "10.00ns", "20.00ns".
        int count = 4;
        switch (bandwidthClass) {
        case 0: count = 0; break;
        case 1: count = 1; break;
        case 2: count = 2; break;
        case 3: count = 3; break;
        default: break;
        }
        out += fast.mid(4 - count);
        out += QStringList{
            QStringLiteral("20.00ns"), QStringLiteral("50.00ns"), QStringLiteral("100.0ns"), QStringLiteral("200.0ns"),
            QStringLiteral("500.0ns"), QStringLiteral("1.000us"), QStringLiteral("2.000us"), QStringLiteral("5.000us"),
            QStringLiteral("10.00us"), QStringLiteral("20.00us"), QStringLiteral("50.00us"), QStringLiteral("100.0us"),
            QStringLiteral("200.0us"), QStringLiteral("500.0us"), QStringLiteral("1.000ms"), QStringLiteral("2.000ms"),
            QStringLiteral("5.000ms"), QStringLiteral("10.00ms"), QStringLiteral("20.00ms"), QStringLiteral("50.00ms"),
            QStringLiteral("100.0ms"), QStringLiteral("200.0ms"), QStringLiteral("500.0ms"), QStringLiteral("1.000s"),
            QStringLiteral("2.000s"), QStringLiteral("5.000s"), QStringLiteral("10.00s"), QStringLiteral("20.00s"),
            QStringLiteral("50.00s")};
    } else if (formatReply == QLatin1String("X-Y")) {
        // X-Y offers a shorter range of 1.000us to 10.00ms, with no bandwidth dependence.
        out += QStringList{QStringLiteral("1.000us"), QStringLiteral("2.000us"), QStringLiteral("5.000us"),
                           QStringLiteral("10.00us"), QStringLiteral("20.00us"), QStringLiteral("50.00us"),
                           QStringLiteral("100.0us"), QStringLiteral("200.0us"), QStringLiteral("500.0us"),
                           QStringLiteral("1.000ms"), QStringLiteral("2.000ms"), QStringLiteral("5.000ms"),
                           QStringLiteral("10.00ms")};
    }
    // Any other format, the empty string included, yields an empty list.
    return out;
}

void SetCtrlDialogTimeDivNum(QStringList &entries)
{
    // No format (none came, or it was not valid: the edit is then refused)
    // gives no choices.
    const QString format = AskReply(QStringLiteral(":TIMEBASE:FORMAT?")).value_or(QString());
    entries += TimeDivChoices(format, app().link.BandwidthClass);
}

void SetCtrlDialogTrigLevelNum(QStringList &entries)
{
    // There are 301 entries, from "6.00div" down through "0.00div" to "-6.00div", in steps of
    // 0.04.
    for (int hundredths = 600; hundredths >= -600; hundredths -= 4)
        entries += hundredthsDiv(hundredths);
}

void SetCtrlDialogTrigSensitivityNum(QStringList &entries)
{
    // There are 91 entries, from "1.00div" down to "0.10div", in steps of 0.01.
    for (int hundredths = 100; hundredths >= 10; --hundredths)
        entries += hundredthsDiv(hundredths);
}

void AddLaSource(QStringList &entries)
{
    // There are sixteen entries, D0 to D15.
    for (int k = 0; k <= 15; ++k)
        entries += QStringLiteral("D") + QString::number(k);
}
