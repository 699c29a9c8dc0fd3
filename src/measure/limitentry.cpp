#include "measure/limitentry.h"

#include "values/numbertext.h"

#include <cmath>
#include <limits>

namespace {

// A unit scales by multiplying by factor, or, for the units below the base
// unit, by dividing by it (so "1.5" mV is 1.5 / 1000 exactly as the readings
// are parsed).
struct Unit {
    const char *text;
    double factor;
    bool divide;
};

constexpr Unit kVolt[] = {{"MV", 1e6, false}, {"kV", 1e3, false}, {"V", 1.0, false}, {"mV", 1e3, true}, {"uV", 1e6, true}};
constexpr Unit kFreq[] = {{"GHz", 1e9, false}, {"MHz", 1e6, false}, {"kHz", 1e3, false}, {"Hz", 1.0, false},
                          {"mHz", 1e3, true}};
constexpr Unit kTime[] = {{"ps", 1e12, true}, {"ns", 1e9, true}, {"us", 1e6, true}, {"ms", 1e3, true}, {"s", 1.0, false}};
constexpr Unit kPercent[] = {{"%", 100.0, true}};

struct UnitList {
    const Unit *units;
    int count;
};

UnitList unitsOf(MeasKind kind)
{
    switch (kind) {
    case MeasKind::Volt: return {kVolt, 5};
    case MeasKind::Frequency: return {kFreq, 5};
    case MeasKind::Time: return {kTime, 5};
    case MeasKind::Percent: return {kPercent, 1};
    }
    return {kVolt, 5};
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

QStringList limitUnits(MeasKind kind)
{
    const UnitList list = unitsOf(kind);
    QStringList out;
    for (int i = 0; i < list.count; ++i)
        out << QString::fromLatin1(list.units[i].text);
    return out;
}

double limitUnitFactor(MeasKind kind, int pos)
{
    const UnitList list = unitsOf(kind);
    if (pos < 0 || pos >= list.count)
        return 0.0;
    return list.units[pos].divide ? 1.0 / list.units[pos].factor : list.units[pos].factor;
}

namespace {

// How far a plain number reaches from the start of text: an optional sign
// (where allowed), digits with at most one point, then, only after a digit,
// an exponent marker with an optional sign and its digits.
struct NumberScan {
    int digits = 0;       // digits before the exponent
    bool exponent = false; // an exponent marker follows them
    int expDigits = 0;    // digits of the exponent
    qsizetype end = 0;    // where the scan stopped
};

NumberScan scanNumber(QStringView text, bool allowSign)
{
    NumberScan s;
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto sign = [&] {
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
    };
    if (allowSign)
        sign();
    bool point = false;
    for (; i < n; ++i) {
        if (isDigit(text[i]))
            ++s.digits;
        else if (text[i] == u'.' && !point)
            point = true;
        else
            break;
    }
    if (s.digits > 0 && i < n && (text[i] == u'e' || text[i] == u'E')) {
        s.exponent = true;
        ++i;
        sign();
        for (; i < n && isDigit(text[i]); ++i)
            ++s.expDigits;
    }
    s.end = i;
    return s;
}

} // namespace

bool IsLimitNumber(QStringView text, bool allowSign)
{
    const NumberScan s = scanNumber(text, allowSign);
    return s.digits > 0 && (!s.exponent || s.expDigits > 0) && s.end == text.size();
}

bool IsLimitNumberPrefix(QStringView text, bool allowSign)
{
    // Whatever the scan took whole can still grow into a number.
    return scanNumber(text, allowSign).end == text.size();
}

LimitInput ClassifyLimitInput(const QString &text)
{
    if (text.isEmpty())
        return LimitInput::Ignore;
    if (text.startsWith(u'-')) {
        const QStringView rest = QStringView(text).mid(1);
        if (rest.isEmpty())
            return LimitInput::Ignore;
        return IsLimitNumber(rest, false) ? LimitInput::Store : LimitInput::Invalid;
    }
    return IsLimitNumber(text) ? LimitInput::Store : LimitInput::Invalid;
}

double ConvertLimitText(MeasKind kind, const QString &number, int pos)
{
    if (!IsLimitNumber(number))
        return 0.0;
    const UnitList list = unitsOf(kind);
    if (pos < 0 || pos >= list.count)
        return 0.0;
    const Unit &u = list.units[pos];
    const double n = ReadNumber(number);
    const double v = u.divide ? n / u.factor : n * u.factor;
    if (!std::isfinite(v))
        return v > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
    return v;
}

LimitInput ClassifyLimitTyping(const QString &text)
{
    const LimitInput whole = ClassifyLimitInput(text);
    if (whole != LimitInput::Invalid)
        return whole;
    // After a leading "-" the rest goes on without a sign of its own, as the
    // whole-text rule reads it.
    const bool negative = text.startsWith(u'-');
    const QStringView rest = negative ? QStringView(text).mid(1) : QStringView(text);
    return IsLimitNumberPrefix(rest, !negative) ? LimitInput::Ignore : LimitInput::Invalid;
}
