/*
 * Judges whether a line from the instrument answers the query that asked for it, and reads its
 * number when the answer is numeric. ReplyFormOf maps the query text before its "?" to a
 * ReplyForm. ReplyRuleOf looks that form up in a rule table built once, on first use. ReplyValid
 * reduces the reply to its answer (cut at the first CR or LF, blanks and tabs trimmed) and checks
 * it by the rule's kind. ReplyValidFor and ReplyNumberFor chain these steps, and BlockSizeValid
 * separately checks a binary block's size against the shape that was asked for.
 */
#include "values/replycheck.h"

#include "platform/replysizes.h"
#include "values/numbertext.h"
#include "values/valuereply.h"

#include <QList>
#include <QString>

#include <cmath>
#include <initializer_list>
#include <limits>

namespace {

// Returns the text before the first LF or CR, or the whole text when it has neither: "1.5\r\n"
// keeps "1.5".
QStringView cut(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' || text[i] == u'\r')
            return text.left(i);
    }
    return text;
}

// Exactly one of the words.
bool oneOf(QStringView reply, const QStringList &words)
{
    for (const QString &w : words) {
        if (reply == w)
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

// Only spaces and tabs are trimmed; an all-blank text becomes empty, which ReplyValid refuses.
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
    // Worked cases: "-1.5e-3" and ".5" pass; "." has no digit, "1e" has no exponent digit, and
    // "1.5V" leaves a character unread, so all three fail.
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
    // The length cap of 12 digits comes before the loop, so v stays at most 999999999999 and
    // cannot overflow. "007" fails, "0" passes.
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
    // NaN fails every comparison in within, and QList::contains never finds it because NaN equals
    // nothing, so a non-number fails both Number and Choice rules.
    return IsNumberReply(reply) ? ReadNumber(answer(reply)) : std::nan("");
}

// A whole number of [rule.low, rule.high].
bool wholeWithin(QStringView s, const ReplyRule &rule)
{
    // Digits alone are never negative, so the lower bound is read only when it is above zero. For
    // VideoLine, "0" passes the digit test but fails 0 >= 1.
    if (!digitsUpTo(s, quint64(rule.high)))
        return false;
    return rule.low <= 0 || ReadNumber(s) >= rule.low;
}

// Within the rule's range, allowing the rounding of a reply written with
// four significant digits.
bool within(double v, const ReplyRule &rule)
{
    // With lowOpen the low value itself is refused: SampleRate refuses "0", while any positive
    // rate goes on to the edge test.
    if (rule.lowOpen && !(v > rule.low))
        return false;
    return v >= ReplyRangeLowEdge(rule.low) && v <= ReplyRangeHighEdge(rule.high);
}

// Any other word than "STOP" is the instrument running: one word of
// printable characters without a mark of no value.
bool runStateWord(QStringView r)
{
    // The answer is already trimmed, so an inner blank fails, because the blank is not in the
    // printable range: "RUN NOW" is refused, "WAIT" passes.
    for (QChar c : r) {
        if (!isPrintable(c) || isMark(c))
            return false;
    }
    return true;
}

// "User", one separating character and a number of volts: the reader drops
// the first five characters unread.
bool userThreshold(QStringView r, const ReplyRule &rule)
{
    // "User 1.5" passes, and so does "User\t 2", because numberOf trims the rest again. A digit,
    // sign or point as the fifth character is refused, so the number is always read from the sixth
    // character on.
    if (r.size() < 6 || !r.startsWith(u"User"))
        return false;
    const QChar sep = r[4];
    if (sep != u' ' && sep != u'\t'
        && (!isPrintable(sep) || isMark(sep) || isAsciiDigit(sep) || sep == u'+' || sep == u'-' || sep == u'.'))
        return false;
    return within(numberOf(r.mid(5)), rule);
}

bool patternForm(QStringView r, const ReplyRule &rule)
{
    // Worked cases: "255,15" and "255,15,None" pass, and so does "255,15,Chan6, Positive", because
    // the edge word is trimmed. "255,15,Chan16,Negative" fails, since 16 is above 15.
    const QList<QStringView> parts = r.split(u',');
    if (parts.size() < 2 || parts.size() > 4)
        return false;
    // Blanks inside the answer are no part of a code (the edge word's aside).
    for (qsizetype i = 0; i < qMin<qsizetype>(parts.size(), 3); ++i) {
        if (parts[i].isEmpty())
            return false;
    }
    if (!wholeWithin(parts[0], rule) || !wholeWithin(parts[1], rule))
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
    // "Maker,Model,123,1.0" passes; "255,15,Chan6,Positive" also has three commas but no letter
    // before its first one, so it fails.
    const qsizetype first = r.indexOf(u',');
    if (first < 0 || r.count(u',') < 3)
        return false;
    for (QChar c : r.left(first)) {
        if (c.isLetter())
            return true;
    }
    return false;
}

bool locationForm(QStringView r, const ReplyRule &rule)
{
    // Only the first comma splits the text, and the second part must be digits alone: "12,34"
    // passes, while "1,2,3" fails because "2,3" holds a comma.
    const qsizetype comma = r.indexOf(u',');
    if (comma < 0)
        return false;
    return wholeWithin(r.left(comma), rule) && wholeWithin(r.mid(comma + 1), rule);
}

QStringList sourceWords(bool acLine, bool logic)
{
    // With both flags the list holds 21 words: the four analog sources, ACLINE, and D0 to D15.
    // With neither flag it holds only the four.
    QStringList words{QStringLiteral("CH1"), QStringLiteral("CH2"), QStringLiteral("EXT"), QStringLiteral("EXT5")};
    if (acLine)
        words << QStringLiteral("ACLINE");
    for (int k = 0; logic && k <= 15; ++k)
        words << QStringLiteral("D%1").arg(k);
    return words;
}

// The rules of every form, in the order of ReplyForm.
QList<ReplyRule> makeRules()
{
    using K = ReplyRule::Kind;
    using F = ReplyForm;
    // Each helper builds a full ReplyRule; fields that its kind does not read are left zero or
    // empty.
    const auto words = [](std::initializer_list<const char *> list) {
        QStringList out;
        for (const char *w : list)
            out << QString::fromLatin1(w);
        return ReplyRule{K::Words, out, 0, 0, false, {}};
    };
    const auto number = [](double low, double high, bool lowOpen = false) {
        return ReplyRule{K::Number, {}, low, high, lowOpen, {}};
    };
    const auto whole = [](K kind, double low, double high) { return ReplyRule{kind, {}, low, high, false, {}}; };
    constexpr double any = std::numeric_limits<double>::infinity();
    // The list is indexed by the form's value and holds Identity's value plus one entries; each
    // set call below fills the slot of its own form.
    QList<ReplyRule> rules(int(F::Identity) + 1);
    const auto set = [&rules](F form, const ReplyRule &rule) { rules[int(form)] = rule; };
    set(F::RunState, ReplyRule{K::Running, {QStringLiteral("STOP")}, 0, 0, false, {}});
    set(F::ActiveChannel, words({"CHANNEL1", "CHANNEL2", "CH1", "CH2"}));
    set(F::OnOff, words({"ON", "OFF"}));
    set(F::LaSize, words({"BIG", "SMALL"}));
    set(F::AcqMode, words({"REAL_TIME", "EQUAL_TIME"}));
    set(F::AcqType, words({"NORMAL", "PEAKDETECT", "AVERAGE"}));
    set(F::DisplayType, words({"VECTORS", "DOTS"}));
    set(F::Grid, words({"FULL", "HALF", "NONE"}));
    set(F::TrigMethod, words({"EDGE", "PULSE", "VIDEO", "SLOPE", "ALTERNATION", "PATTERN", "DURATION"}));
    set(F::AltTrigType, words({"EDGE", "PULSE", "VIDEO", "SLOPE"}));
    set(F::Sweep, words({"AUTO", "NORMAL", "SINGLE"}));
    set(F::ChannelCoupling, words({"AC", "DC", "GND", "LF", "HF"}));
    set(F::TriggerCoupling, words({"AC", "DC", "LF", "HF"}));
    set(F::EdgeSlope, words({"POSITIVE", "NEGATIVE", "ALTERNATION"}));
    set(F::Condition, words({"+LESS THAN", "-LESS THAN", "+GREATER THAN", "-GREATER THAN", "+EQUAL", "-EQUAL"}));
    set(F::VideoPolarity, words({"POSITIVE", "NEGATIVE"}));
    set(F::VideoSync, words({"ALL LINES", "LINE", "ODD FIELD", "EVEN FIELD"}));
    set(F::DurationQualifier, words({"LESS THAN", "GREATER THAN", "EQUAL"}));
    set(F::TimebaseFormat, words({"Y-T", "X-Y", "SCANNING"}));
    set(F::EdgeSource, ReplyRule{K::Words, sourceWords(true, true), 0, 0, false, {}});
    set(F::PulseSource, ReplyRule{K::Words, sourceWords(true, true), 0, 0, false, {}});
    set(F::AnalogSource, ReplyRule{K::Words, sourceWords(false, false), 0, 0, false, {}});
    set(F::VideoStandard, words({"NTSC", "PAL/SECAM", "PALSECAM"}));
    // The user's threshold within the typed time limit, as the program sends it.
    set(F::LaThreshold, ReplyRule{K::Threshold, {QStringLiteral("TTL"), QStringLiteral("CMOS"), QStringLiteral("ECL")},
                                  -1e20, 1e20, false, {}});
    set(F::Volts, number(-any, any));
    set(F::VoltsPerDiv, number(2e-3, 10.0 * 1000.0));
    set(F::Offset, number(-400000.0, 400000.0));
    set(F::TimePerDiv, number(1e-9, 50.0));
    set(F::Time, number(-1e20, 1e20));
    set(F::Sensitivity, number(0.1, 1.0));
    set(F::Probe, ReplyRule{K::Choice, {}, 0, 0, false, {1.0, 2.0, 5.0, 10.0, 50.0, 100.0, 500.0, 1000.0}});
    set(F::Averages, words({"2", "4", "8", "16", "32", "64", "128", "256"}));
    set(F::VideoLine, whole(K::Whole, 1, 625));
    set(F::SampleRate, number(0, any, true));
    set(F::Measurement, number(-any, any));
    set(F::LaStatus, whole(K::Whole, 0, 65535));
    set(F::LaLocation, whole(K::WholePair, 0, 4294967295.0));
    set(F::LaPosition, whole(K::Whole, 0, 15));
    set(F::Pattern, whole(K::Pattern, 0, 65535));
    set(F::Identity, ReplyRule{K::Identity, {}, 0, 0, false, {}});
    return rules;
}

} // namespace

// A Line shape never carries a block, and a negative size is always refused. Otherwise atMost
// accepts any size up to count; with a count of 601, 600 passes only when atMost is set.
bool BlockSizeValid(const ReplyShape &asked, qint64 size)
{
    if (asked.kind == ReplyShape::Line || size < 0)
        return false;
    return asked.atMost ? size <= asked.count : size == asked.count;
}

bool ReplyTooLong(QStringView reply)
{
    // Length is counted only up to the LF, so a CR inside the line counts toward it. A line whose
    // length equals LongestTextReply already counts as too long.
    const qsizetype lf = reply.indexOf(u'\n');
    return (lf < 0 ? reply.size() : lf) >= LongestTextReply;
}

QString ReplyAnswer(QStringView reply)
{
    return answer(reply).toString();
}

bool IsNumberReply(QStringView reply)
{
    // A text with a valid number shape still fails when its value is not finite or its magnitude
    // reaches MaxValueMagnitude.
    const QStringView s = answer(reply);
    if (!numberShape(s))
        return false;
    const double v = ReadNumber(s);
    return std::isfinite(v) && std::fabs(v) < MaxValueMagnitude;
}

const ReplyRule &ReplyRuleOf(ReplyForm form)
{
    // The table is built on the first call and then shared; C++ makes the initialization of a
    // function-local static run once, even with concurrent callers.
    static const QList<ReplyRule> rules = makeRules();
    return rules[int(form)];
}

bool ReplyValid(ReplyForm form, QStringView reply)
{
    // A line longer than the longest text reply is no reply of any form,
    // whatever its first characters say (a CR inside it ends only its answer).
    if (ReplyTooLong(reply))
        return false;
    // An empty line, "\r\n" or a line of blanks has an empty answer and is refused.
    const QStringView r = answer(reply);
    if (r.isEmpty())
        return false;
    const ReplyRule &rule = ReplyRuleOf(form);
    using K = ReplyRule::Kind;
    // Each kind checks the trimmed answer. The false after the switch is reached only for a kind
    // value that no case names.
    switch (rule.kind) {
    case K::Words: return oneOf(r, rule.words);
    case K::Running: return oneOf(r, rule.words) || runStateWord(r);
    case K::Threshold: return oneOf(r, rule.words) || userThreshold(r, rule);
    case K::Number: return within(numberOf(r), rule);
    case K::Choice: return rule.values.contains(numberOf(r));
    case K::Whole: return wholeWithin(r, rule);
    case K::WholePair: return locationForm(r, rule);
    case K::Pattern: return patternForm(r, rule);
    case K::Identity: return identityForm(r);
    }
    return false;
}

bool ReplyFormOf(QStringView query, ReplyForm *form)
{
    // A query without "?" has no form. Anything after the "?", even a line end, is refused unless
    // the query is a measure or the sample-rate query.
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
    // Channel prefixes are tested first, so ":CHANNEL2:SCALE" becomes VoltsPerDiv; a channel query
    // with any other ending is refused outright.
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
    // form is written only when ReplyFormOf succeeds, and the && ensures ReplyValid reads it only
    // in that case.
    ReplyForm form;
    return ReplyFormOf(query, &form) && ReplyValid(form, reply);
}

bool ReplyNumberFor(QStringView query, QStringView reply, double *value)
{
    ReplyForm form;
    if (!ReplyFormOf(query, &form) || !ReplyValid(form, reply))
        return false;
    // Only numeric forms give a value. Averages is a word rule, but all its words are digits, so
    // it reads as a number; ":ACQUIRE:AVERAGES?" answered "64\n" gives 64. Any other valid form
    // returns false and leaves value untouched.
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
