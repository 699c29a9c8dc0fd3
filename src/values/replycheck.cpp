#include "values/replycheck.h"

#include "values/numbertext.h"
#include "values/valuereply.h"

#include <QList>
#include <QString>

#include <cmath>
#include <initializer_list>

namespace {

QStringView cut(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' || text[i] == u'\r')
            return text.left(i);
    }
    return text;
}

bool oneOf(QStringView reply, std::initializer_list<const char16_t *> words)
{
    for (const char16_t *w : words) {
        if (reply == QStringView(w))
            return true;
    }
    return false;
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimBlanks(QStringView s)
{
    while (!s.isEmpty() && isBlank(s.front()))
        s = s.mid(1);
    while (!s.isEmpty() && isBlank(s.back()))
        s.chop(1);
    return s;
}

// The answer of a reply: cut at its line end, blanks around it removed.
QStringView answer(QStringView reply)
{
    return trimBlanks(cut(reply));
}

bool isMark(QChar c)
{
    return c == u'>' || c == u'<' || c == u'*';
}

// A printable ASCII character other than the blank.
bool isPrintable(QChar c)
{
    return c > u' ' && c <= u'~';
}

// One number and nothing else: [sign] digits [. digits] | . digits, then an
// optional exponent e|E [sign] digits.
bool numberShape(QStringView s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && isAsciiDigit(s[i])) {
        ++i;
        ++digits;
    }
    if (i < n && s[i] == u'.') {
        ++i;
        while (i < n && isAsciiDigit(s[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            ++i;
        qsizetype exp = 0;
        while (i < n && isAsciiDigit(s[i])) {
            ++i;
            ++exp;
        }
        if (exp == 0)
            return false;
    }
    return i == n;
}

// A whole number written in digits alone, without a sign, a point or a
// leading zero ("0" itself aside), at most max.
bool digitsUpTo(QStringView s, quint64 max)
{
    if (s.isEmpty() || s.size() > 12 || (s.size() > 1 && s.front() == u'0'))
        return false;
    quint64 v = 0;
    for (QChar c : s) {
        if (!isAsciiDigit(c))
            return false;
        v = v * 10 + quint64(c.unicode() - u'0');
    }
    return v <= max;
}

// The number of a valid number reply, or NaN.
double numberOf(QStringView reply)
{
    return IsNumberReply(reply) ? ReadNumber(answer(reply)) : std::nan("");
}

// Within [lo, hi], allowing the rounding of a reply written with four
// significant digits.
bool within(double v, double lo, double hi)
{
    constexpr double slack = 1e-3;
    const double low = lo < 0 ? lo * (1 + slack) : lo * (1 - slack);
    const double high = hi < 0 ? hi * (1 - slack) : hi * (1 + slack);
    return v >= low && v <= high;
}

bool sourceWord(QStringView r, bool acLine, bool logic)
{
    if (oneOf(r, {u"CH1", u"CH2", u"EXT", u"EXT5"}))
        return true;
    if (acLine && r == u"ACLINE")
        return true;
    return logic && r.size() >= 2 && r.front() == u'D' && digitsUpTo(r.mid(1), 15);
}

// Any other word than "STOP" is the instrument running: one word of
// printable characters without a mark of no value.
bool runStateWord(QStringView r)
{
    for (QChar c : r) {
        if (!isPrintable(c) || isMark(c))
            return false;
    }
    return true;
}

// "User", one separating character and a number of volts: the reader drops
// the first five characters unread.
bool userThreshold(QStringView r)
{
    if (r.size() < 6 || !r.startsWith(u"User"))
        return false;
    const QChar sep = r[4];
    if (sep != u' ' && sep != u'\t'
        && (!isPrintable(sep) || isMark(sep) || isAsciiDigit(sep) || sep == u'+' || sep == u'-' || sep == u'.'))
        return false;
    return within(numberOf(r.mid(5)), -1e20, 1e20);
}

bool patternForm(QStringView r)
{
    const QList<QStringView> parts = r.split(u',');
    if (parts.size() < 2 || parts.size() > 4)
        return false;
    // Blanks inside the answer are no part of a code (the edge word's aside).
    for (qsizetype i = 0; i < qMin<qsizetype>(parts.size(), 3); ++i) {
        if (parts[i].isEmpty())
            return false;
    }
    if (!digitsUpTo(parts[0], 65535) || !digitsUpTo(parts[1], 65535))
        return false;
    if (parts.size() == 2)
        return true;
    if (parts.size() == 3)
        return parts[2] == u"None";
    // "<prefix><k>": the instrument names the channel after a prefix of four
    // characters ("Chan6"), which the reader drops unread.
    const QStringView channel = parts[2];
    if (channel.size() < 5)
        return false;
    for (qsizetype i = 0; i < 4; ++i) {
        const QChar c = channel[i];
        if (!isPrintable(c) || isMark(c) || isAsciiDigit(c))
            return false;
    }
    if (!digitsUpTo(channel.mid(4), 15))
        return false;
    const QStringView edge = trimBlanks(parts[3]);
    return edge == u"Positive" || edge == u"Negative";
}

// An identity: maker, model, serial number and firmware, split at commas; a
// maker is a name, never a number (a late reply of the pattern or the
// logic channels' location, which also hold commas, is no identity).
bool identityForm(QStringView r)
{
    const qsizetype first = r.indexOf(u',');
    if (first < 0 || r.count(u',') < 3)
        return false;
    for (QChar c : r.left(first)) {
        if (c.isLetter())
            return true;
    }
    return false;
}

bool locationForm(QStringView r)
{
    const qsizetype comma = r.indexOf(u',');
    if (comma < 0)
        return false;
    return digitsUpTo(r.left(comma), 0xFFFFFFFFull) && digitsUpTo(r.mid(comma + 1), 0xFFFFFFFFull);
}

} // namespace

QString ReplyAnswer(QStringView reply)
{
    return answer(reply).toString();
}

bool IsNumberReply(QStringView reply)
{
    const QStringView s = answer(reply);
    if (!numberShape(s))
        return false;
    const double v = ReadNumber(s);
    return std::isfinite(v) && std::fabs(v) < MaxValueMagnitude;
}

bool ReplyValid(ReplyForm form, QStringView reply)
{
    const QStringView r = answer(reply);
    if (r.isEmpty())
        return false;
    switch (form) {
    case ReplyForm::RunState: return r == u"STOP" || runStateWord(r);
    case ReplyForm::ActiveChannel: return oneOf(r, {u"CHANNEL1", u"CHANNEL2", u"CH1", u"CH2"});
    case ReplyForm::OnOff: return oneOf(r, {u"ON", u"OFF"});
    case ReplyForm::LaSize: return oneOf(r, {u"BIG", u"SMALL"});
    case ReplyForm::AcqMode: return oneOf(r, {u"REAL_TIME", u"EQUAL_TIME"});
    case ReplyForm::AcqType: return oneOf(r, {u"NORMAL", u"PEAKDETECT", u"AVERAGE"});
    case ReplyForm::DisplayType: return oneOf(r, {u"VECTORS", u"DOTS"});
    case ReplyForm::Grid: return oneOf(r, {u"FULL", u"HALF", u"NONE"});
    case ReplyForm::TrigMethod:
        return oneOf(r, {u"EDGE", u"PULSE", u"VIDEO", u"SLOPE", u"ALTERNATION", u"PATTERN", u"DURATION"});
    case ReplyForm::AltTrigType: return oneOf(r, {u"EDGE", u"PULSE", u"VIDEO", u"SLOPE"});
    case ReplyForm::Sweep: return oneOf(r, {u"AUTO", u"NORMAL", u"SINGLE"});
    case ReplyForm::ChannelCoupling: return oneOf(r, {u"AC", u"DC", u"GND", u"LF", u"HF"});
    case ReplyForm::TriggerCoupling: return oneOf(r, {u"AC", u"DC", u"LF", u"HF"});
    case ReplyForm::EdgeSlope: return oneOf(r, {u"POSITIVE", u"NEGATIVE", u"ALTERNATION"});
    case ReplyForm::Condition:
        return oneOf(r, {u"+LESS THAN", u"-LESS THAN", u"+GREATER THAN", u"-GREATER THAN", u"+EQUAL", u"-EQUAL"});
    case ReplyForm::VideoPolarity: return oneOf(r, {u"POSITIVE", u"NEGATIVE"});
    case ReplyForm::VideoSync: return oneOf(r, {u"ALL LINES", u"LINE", u"ODD FIELD", u"EVEN FIELD"});
    case ReplyForm::DurationQualifier: return oneOf(r, {u"LESS THAN", u"GREATER THAN", u"EQUAL"});
    case ReplyForm::TimebaseFormat: return oneOf(r, {u"Y-T", u"X-Y", u"SCANNING"});
    case ReplyForm::EdgeSource:
    case ReplyForm::PulseSource: return sourceWord(r, true, true);
    case ReplyForm::AnalogSource: return sourceWord(r, false, false);
    case ReplyForm::VideoStandard: return oneOf(r, {u"NTSC", u"PAL/SECAM", u"PALSECAM"});
    case ReplyForm::LaThreshold: return oneOf(r, {u"TTL", u"CMOS", u"ECL"}) || userThreshold(r);
    case ReplyForm::Volts: return IsNumberReply(r);
    case ReplyForm::VoltsPerDiv: return within(numberOf(r), 2e-3, 10.0 * 1000.0);
    case ReplyForm::Offset: return within(numberOf(r), -400000.0, 400000.0);
    case ReplyForm::TimePerDiv: return within(numberOf(r), 1e-9, 50.0);
    case ReplyForm::Time: return within(numberOf(r), -1e20, 1e20);
    case ReplyForm::Sensitivity: return within(numberOf(r), 0.1, 1.0);
    case ReplyForm::Probe: {
        const double v = numberOf(r);
        for (double p : {1.0, 2.0, 5.0, 10.0, 50.0, 100.0, 500.0, 1000.0}) {
            if (v == p)
                return true;
        }
        return false;
    }
    case ReplyForm::Averages: return oneOf(r, {u"2", u"4", u"8", u"16", u"32", u"64", u"128", u"256"});
    case ReplyForm::VideoLine: return r != u"0" && digitsUpTo(r, 625);
    case ReplyForm::SampleRate: return numberOf(r) > 0;
    case ReplyForm::Measurement: return IsNumberReply(r);
    case ReplyForm::LaStatus: return digitsUpTo(r, 65535);
    case ReplyForm::LaLocation: return locationForm(r);
    case ReplyForm::LaPosition: return digitsUpTo(r, 15);
    case ReplyForm::Pattern: return patternForm(r);
    case ReplyForm::Identity: return identityForm(r);
    }
    return false;
}

bool ReplyFormOf(QStringView query, ReplyForm *form)
{
    const qsizetype mark = query.indexOf(u'?');
    if (mark < 0)
        return false;
    const QStringView q = query.left(mark);
    // Only the query families that take an argument have anything after
    // their "?".
    if (mark + 1 < query.size() && !q.startsWith(u":MEASURE:") && q != u":ACQUIRE:SAMP")
        return false;
    const auto ends = [&](const char16_t *tail) { return q.endsWith(QStringView(tail)); };
    const bool channel = q.startsWith(u":CHANNEL1:") || q.startsWith(u":CHANNEL2:");
    const bool trigger = q.startsWith(u":TRIGGER:");
    using F = ReplyForm;
    F f;
    if (channel) {
        if (ends(u":COUPLING"))
            f = F::ChannelCoupling;
        else if (ends(u":SCALE"))
            f = F::VoltsPerDiv;
        else if (ends(u":OFFSET"))
            f = F::Offset;
        else if (ends(u":PROBE"))
            f = F::Probe;
        else if (ends(u":BWLIMIT") || ends(u":DISPLAY") || ends(u":INVERT"))
            f = F::OnOff;
        else
            return false;
    } else if (q == u"*IDN") {
        f = F::Identity;
    } else if (q == u":TRIGGER:STATUS") {
        f = F::RunState;
    } else if (q == u":CHANNEL:ACTIVE") {
        f = F::ActiveChannel;
    } else if (q.startsWith(u":MEASURE:") && q.size() > 9) {
        f = F::Measurement;
    } else if (q == u":ACQUIRE:SAMP") {
        f = F::SampleRate;
    } else if (q == u":TIMEBASE:FORMAT") {
        f = F::TimebaseFormat;
    } else if (q == u":TIMEBASE:SCALE" || q == u":TRIGGER:ALTERNATION:TIMESCALE") {
        f = F::TimePerDiv;
    } else if (q == u":TIMEBASE:OFFSET" || q == u":TRIGGER:ALTERNATION:TIMEOFFSET") {
        f = F::Time;
    } else if (q == u":TRIGGER:MODE") {
        f = F::TrigMethod;
    } else if (q == u":TRIGGER:ALTERNATION:TYPE") {
        f = F::AltTrigType;
    } else if (trigger && (ends(u":HOLDOFF") || ends(u":WIDTH") || ends(u":TIME"))) {
        f = F::Time;
    } else if (trigger && (ends(u":LEVEL") || ends(u":LEVELA") || ends(u":LEVELB"))) {
        f = F::Volts;
    } else if (trigger && ends(u":SENSITIVITY")) {
        f = F::Sensitivity;
    } else if (q == u":TRIGGER:EDGE:SOURCE") {
        f = F::EdgeSource;
    } else if (q == u":TRIGGER:PULSE:SOURCE") {
        f = F::PulseSource;
    } else if (q == u":TRIGGER:VIDEO:SOURCE" || q == u":TRIGGER:SLOPE:SOURCE") {
        f = F::AnalogSource;
    } else if (trigger && ends(u":EDGE:SLOPE")) {
        f = F::EdgeSlope;
    } else if (trigger && ends(u":COUPLING")) {
        f = F::TriggerCoupling;
    } else if (trigger && ends(u":SWEEP")) {
        f = F::Sweep;
    } else if (trigger && (ends(u":PULSE:MODE") || ends(u":SLOPE:MODE"))) {
        f = F::Condition;
    } else if (trigger && ends(u":VIDEO:MODE")) {
        f = F::VideoSync;
    } else if (trigger && ends(u":POLARITY")) {
        f = F::VideoPolarity;
    } else if (trigger && ends(u":VIDEO:LINE")) {
        f = F::VideoLine;
    } else if (trigger && ends(u":VIDEO:STANDARD")) {
        f = F::VideoStandard;
    } else if (q == u":TRIGGER:DURATION:QUALIFIER") {
        f = F::DurationQualifier;
    } else if (q == u":TRIGGER:PATTERN:PATTERN" || q == u":TRIGGER:DURATION:PATTERN") {
        f = F::Pattern;
    } else if (q == u":LA:DISPLAY" || q == u":MATH:DISPLAY" || q == u":FFT:DISPLAY" || q == u":DISPLAY:PERSIST") {
        f = F::OnOff;
    } else if (q == u":LA:STATUS") {
        f = F::LaStatus;
    } else if (q == u":LA:LOCATION") {
        f = F::LaLocation;
    } else if (q == u":LA:THRESHOLD") {
        f = F::LaThreshold;
    } else if (q == u":LA:GROUP1:SIZE" || q == u":LA:GROUP2:SIZE") {
        f = F::LaSize;
    } else if (q.startsWith(u":DIGITAL") && ends(u":POSITION")) {
        f = F::LaPosition;
    } else if (q == u":ACQUIRE:MODE") {
        f = F::AcqMode;
    } else if (q == u":ACQUIRE:TYPE") {
        f = F::AcqType;
    } else if (q == u":ACQUIRE:AVERAGES") {
        f = F::Averages;
    } else if (q == u":DISPLAY:TYPE") {
        f = F::DisplayType;
    } else if (q == u":DISPLAY:GRID") {
        f = F::Grid;
    } else {
        return false;
    }
    *form = f;
    return true;
}

bool ReplyValidFor(QStringView query, QStringView reply)
{
    ReplyForm form;
    return ReplyFormOf(query, &form) && ReplyValid(form, reply);
}

bool ReplyNumberFor(QStringView query, QStringView reply, double *value)
{
    ReplyForm form;
    if (!ReplyFormOf(query, &form) || !ReplyValid(form, reply))
        return false;
    switch (form) {
    case ReplyForm::Volts:
    case ReplyForm::VoltsPerDiv:
    case ReplyForm::Offset:
    case ReplyForm::TimePerDiv:
    case ReplyForm::Time:
    case ReplyForm::Sensitivity:
    case ReplyForm::Probe:
    case ReplyForm::SampleRate:
    case ReplyForm::Measurement:
    case ReplyForm::Averages:
    case ReplyForm::VideoLine:
    case ReplyForm::LaStatus:
    case ReplyForm::LaPosition:
        *value = ReadNumber(answer(reply));
        return true;
    default:
        return false;
    }
}
