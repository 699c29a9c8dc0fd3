/*
 * Maps the program's shown texts for time base, logic threshold, trigger source, video standard,
 * probe and AC line to and from the instrument's tokens, turns a trigger level in divisions into
 * volts, and packs and unpacks the sixteen logic-channel pattern or duration codes. The code
 * arrays share one layout: element i (1..16) holds channel 16 - i, so element 1 is D15 and bit 15
 * of value and mask, and element 16 is D0 and bit 0. PatternTriggerLine writes that layout into a
 * command, ParsePatternReply reads a reply back into it, and PatternEdgeToClear picks the edge
 * that must give way.
 */
#include "values/triggerhelpers.h"


#include "texts/stringres.h"
#include "values/normvalue.h"
#include "values/numbertext.h"
#include "values/rounding.h"
#include "values/valuereply.h"

#include <QStringList>

#include <cmath>

namespace {

// Blanks (spaces only) removed at both ends.
QString trimBlanks(const QString &s)
{
    // The two indexes close in from both ends, and b < e keeps them from crossing, so an empty or
    // all-blank text gives the empty text.
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && s.at(e - 1) == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

// Every blank removed.
QString withoutBlanks(QString s)
{
    s.remove(QLatin1Char(' '));
    return s;
}

// A read number rounded half to even into a 64-bit integer; numbers outside
// its range give 0 (a reply never carries such a code).
qint64 roundedInteger(double x)
{
    // The negated comparison also sends NaN to 0, and both bounds lie inside the qint64 range, so
    // the cast that follows always has a value it can hold.
    const double r = RoundHalfEven(x);
    if (!(r > -9.2e18 && r < 9.2e18))
        return 0;
    return static_cast<qint64>(r);
}

bool isRising(const QString &code)
{
    return code == word(Word::ItemRising) || code == word(Word::WordRising);
}

} // namespace

QString TimebaseFormatToken(const QString &shown)
{
    const QString t = trimBlanks(shown);
    if (t == QLatin1String("Y-T"))
        return QStringLiteral("YT");
    if (t == QLatin1String("X-Y"))
        return QStringLiteral("XY");
    return QStringLiteral("SCANNING");
}

QString TimebaseFormatDisplay(const QString &reply)
{
    if (reply == QLatin1String("SCANNING"))
        return QStringLiteral("Roll");
    return reply;
}

QString LAThresholdDisplay(const QString &reply)
{
    if (reply == QLatin1String("TTL") || reply == QLatin1String("CMOS") || reply == QLatin1String("ECL"))
        return reply;
    // qMin keeps mid's start inside the text: a reply shorter than five characters gives
    // FormatVolt an empty view.
    return FormatVolt(QStringView(reply).mid(qMin<qsizetype>(5, reply.size())));
}

QString LAUserThreshold(const QString &reply)
{
    if (reply.startsWith(QLatin1String("User")))
        return FormatVolt(QStringView(reply).mid(qMin<qsizetype>(5, reply.size())));
    return reply;
}

QString SourceToken(const QString &shown)
{
    if (shown == QLatin1String("CH1"))
        return QStringLiteral("CHANNEL1");
    if (shown == QLatin1String("CH2"))
        return QStringLiteral("CHANNEL2");
    if (shown == word(Word::WordACLine))
        return QStringLiteral("ACLINE");
    if (shown == QLatin1String("EXT"))
        return QStringLiteral("EXT");
    if (shown == QLatin1String("EXT5"))
        return QStringLiteral("EXT5");
    return QStringLiteral("DIGITAL") + shown.mid(1);
}

QString VideoStandardToken(const QString &shown)
{
    if (shown == QLatin1String("PAL/SECAM"))
        return QStringLiteral("PALSECAM");
    return shown;
}

QString VideoStandardDisplay(const QString &reply)
{
    if (reply == QLatin1String("PALSECAM"))
        return QStringLiteral("PAL/SECAM");
    return reply;
}

QString ProbeRatioDisplay(const QString &reply)
{
    const double r = ReadNumber(reply);
    // The reading is compared exactly: a reply reading 10 gives "10X", while one reading 20 falls
    // through to "1000X".
    for (int ratio : {1, 2, 5, 10, 50, 100, 500}) {
        if (r == ratio)
            return QString::number(ratio) + QLatin1Char('X');
    }
    return QStringLiteral("1000X");
}

QString AcLineDisplay(const QString &reply)
{
    if (reply == QLatin1String("ACLINE"))
        return word(Word::WordACLine);
    return reply;
}

QString LevelVoltsText(const QString &level, const QString &scale, const QString &offset)
{
    const double divisions = ReadNumber(level);
    // Example: level "1.50div", scale 0.5 and offset 0.35 give 1.5 x 0.5 - 0.35 = 0.4 volts.
    const double volts = divisions * ReadNumber(scale) - ReadNumber(offset);
    // Written as !(x < bound) so that a NaN from the reading fails too and gives the empty text.
    if (!(std::fabs(divisions) < MaxShownDivisions) || !(std::fabs(volts) < 1e15))
        return QString();
    return withoutBlanks(NumberText(volts));
}

bool IsPatternEdgeCode(const QString &code)
{
    return code == word(Word::ItemRising) || code == word(Word::ItemFalling)
        || code == word(Word::WordRising) || code == word(Word::WordFalling);
}

int PatternEdgeToClear(const CtrlSettings::LAArray &codes, int own)
{
    // Example: own 5 holds an edge, and elements 3 and 9 hold edges too: the result is 3, the
    // lowest other index and so the highest channel (D13).
    if (own < 0 || own > 16 || !IsPatternEdgeCode(codes[own]))
        return 0;
    for (int i = 1; i <= 16; ++i)
        if (i != own && IsPatternEdgeCode(codes[i]))
            return i;
    return 0;
}

QString PatternTriggerLine(const CtrlSettings &s, int n)
{
    // n = 0..15 maps to element 16..1. n = 16 gives element 0, which the channel loop below never
    // reads.
    const int own = 16 - n;
    const bool pattern = s.TrigMethod == word(Word::WordPattern);
    const CtrlSettings::LAArray &codes = pattern ? s.PatCode : s.DurCode;
    const QString mode = pattern ? QStringLiteral("PATTERN") : QStringLiteral("DURATION");

    QString edge;
    // The changed channel's own edge comes first. Only when it holds none does the loop take the
    // first edge it meets from D15 down.
    if (own >= 0 && own <= 16 && IsPatternEdgeCode(codes[own]))
        edge = QString::number(n) + (isRising(codes[own]) ? QStringLiteral(",1") : QStringLiteral(",0"));

    qint64 value = 0;
    // All sixteen mask bits start set. An "X" clears its bit, while an "L" or an edge code leaves
    // value 0 and mask 1 at that bit.
    qint64 mask = 65535;
    for (int c = 15; c >= 0; --c) {
        const QString &code = codes[16 - c];
        if (code == QLatin1String("H"))
            value |= qint64(1) << c;
        else if (code == QLatin1String("X"))
            mask &= ~(qint64(1) << c);
        else if (IsPatternEdgeCode(code) && edge.isEmpty())
            edge = QString::number(c) + (isRising(code) ? QStringLiteral(",1") : QStringLiteral(",0"));
    }

    // Example: D15 "H", D0 "X", the rest "L" and no edge give ":TRIGGER:PATTERN:PATTERN
    // 32768,65534".
    QString cmd = QStringLiteral(":TRIGGER:") + mode + QStringLiteral(":PATTERN ") + QString::number(value)
        + QLatin1Char(',') + QString::number(mask);
    if (!edge.isEmpty())
        cmd += QLatin1Char(',') + edge;
    return cmd;
}

QString ParsePatternReply(const QString &reply, CtrlSettings::LAArray &codes)
{
    const QStringList parts = reply.split(QLatin1Char(','));
    // A missing part reads as the empty text, so a short reply still fills all sixteen elements.
    const auto part = [&parts](int k) { return k < parts.size() ? parts.at(k) : QString(); };

    const qint64 value = roundedInteger(ReadNumber(part(0)));
    for (int i = 1; i <= 16; ++i)
        codes[i] = (value >> (16 - i)) & 1 ? QStringLiteral("H") : QStringLiteral("L");

    const qint64 mask = roundedInteger(ReadNumber(part(1)));
    // The mask is applied after the value, so an "X" overrides the H or L read from the same bit.
    for (int i = 1; i <= 16; ++i) {
        if (!((mask >> (16 - i)) & 1))
            codes[i] = QStringLiteral("X");
    }

    if (parts.size() >= 3 && part(2) != QLatin1String("None")) {
        // The channel is bounded before it picks an element: a reply naming
        // no channel 0..15 marks no edge.
        const double k = RoundHalfEven(ReadNumber(QStringView(part(2)).mid(qMin<qsizetype>(4, part(2).size()))));
        if (k >= 0 && k <= 15) {
            const int i = int(16 - k);
            // Blanks are removed, so " Positive" matches too. Any other slope text leaves the
            // element as the value and mask set it.
            const QString slope = withoutBlanks(part(3));
            if (slope == QLatin1String("Positive"))
                codes[i] = word(Word::WordRising);
            else if (slope == QLatin1String("Negative"))
                codes[i] = word(Word::WordFalling);
        }
    }
    return QString();
}
