#pragma once
// What the reply judge (values/replycheck.h) decided, checked against its
// own rules (ReplyRuleOf): the fuzz targets that answer as an instrument ask
// here whether a reply their reader took, stored or refused is one its
// query's form allows. The rules are the judge's; how a reply is held
// against them is written here anew, from the forms as the judge's header
// describes them, so that a fault in the judge's own matching (a word taken
// by its first letters, a number without its magnitude bound, a whole number
// refused at its bound) shows as a disagreement. The pattern codes and the
// identity, whose shapes the rules do not spell out, have their own shapes
// here.

#include "platform/replysizes.h"
#include "values/numbertext.h"
#include "values/replycheck.h"
#include "values/valuereply.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

namespace replyforms {

// A query the program asked and the reply it was given (as the link gave it).
using Asked = std::pair<QString, QString>;

inline bool isMark(QChar c)
{
    return c == u'>' || c == u'<' || c == u'*';
}

// One number and nothing else: [sign] digits [. digits] | . digits, then an
// optional exponent.
inline bool numberText(const QString &s)
{
    static const QRegularExpression shape(QStringLiteral("\\A[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?\\z"));
    return shape.match(s).hasMatch();
}

// The number of a number text, when it is one, finite and below the
// magnitude every number reply keeps; NaN otherwise.
inline double boundedNumber(const QString &s)
{
    if (!numberText(s))
        return std::nan("");
    const double v = ReadNumber(s);
    return std::isfinite(v) && std::fabs(v) < MaxValueMagnitude ? v : std::nan("");
}

inline bool inRange(double v, const ReplyRule &rule)
{
    if (std::isnan(v))
        return false;
    if (rule.lowOpen && !(v > rule.low))
        return false;
    return v >= ReplyRangeLowEdge(rule.low) && v <= ReplyRangeHighEdge(rule.high);
}

// A whole number in digits alone (no sign, no leading zero) within the rule.
inline bool wholeNumber(const QString &s, const ReplyRule &rule)
{
    static const QRegularExpression digits(QStringLiteral("\\A(0|[1-9][0-9]{0,11})\\z"));
    if (!digits.match(s).hasMatch())
        return false;
    const double v = s.toDouble();
    return v >= rule.low && v <= rule.high;
}

inline QString trimmed(QString s)
{
    while (!s.isEmpty() && (s.front() == u' ' || s.front() == u'\t'))
        s.remove(0, 1);
    while (!s.isEmpty() && (s.back() == u' ' || s.back() == u'\t'))
        s.chop(1);
    return s;
}

// The answer of a reply: before its first CR or LF, blanks and tabs around
// it removed.
inline QString answerOf(const QString &reply)
{
    qsizetype end = reply.size();
    for (qsizetype i = 0; i < reply.size(); ++i) {
        if (reply[i] == u'\r' || reply[i] == u'\n') {
            end = i;
            break;
        }
    }
    return trimmed(reply.left(end));
}

// The pattern and duration codes as the instrument gives them:
// "<value>,<mask>", then nothing, ",None", or ",<prefix><k>,Positive" or
// ",...,Negative" (the prefix four printable characters that are no digit,
// comma or mark, "Chan" on the instrument; blanks before the edge word);
// value and mask whole numbers 0 .. 65535, k 0 .. 15.
inline bool patternCodes(const QString &a)
{
    static const QRegularExpression shape(QStringLiteral(
        "\\A(0|[1-9][0-9]{0,4}),(0|[1-9][0-9]{0,4})(,None|,[!-)+\\-./:;=?-~]{4}(0|[1-9]|1[0-5]),[ \\t]*(Positive|Negative))?\\z"));
    const QRegularExpressionMatch m = shape.match(a);
    return m.hasMatch() && m.captured(1).toInt() <= 65535 && m.captured(2).toInt() <= 65535;
}

// An identity: maker, model, serial number and firmware, at commas (more
// commas may follow), the maker a name with a letter in it.
inline bool identityText(const QString &a)
{
    static const QRegularExpression shape(QStringLiteral("\\A[^,]*\\p{L}[^,]*(,[^,]*){3,}\\z"));
    return shape.match(a).hasMatch();
}

// Whether form allows reply, by the judge's rule of that form; the pattern
// codes and the identity by their own shapes, written here.
inline bool allows(ReplyForm form, const QString &reply)
{
    const QString a = answerOf(reply);
    if (a.isEmpty())
        return false;
    const ReplyRule &rule = ReplyRuleOf(form);
    using K = ReplyRule::Kind;
    switch (rule.kind) {
    case K::Words:
        return rule.words.contains(a);
    case K::Running:
        if (rule.words.contains(a))
            return true;
        for (QChar c : a) {
            if (c <= u' ' || c > u'~' || isMark(c))
                return false;
        }
        return true;
    case K::Threshold: {
        if (rule.words.contains(a))
            return true;
        if (a.size() < 6 || !a.startsWith(QLatin1String("User")))
            return false;
        const QChar sep = a[4];
        const bool blank = sep == u' ' || sep == u'\t';
        if (!blank && (sep <= u' ' || sep > u'~' || isMark(sep) || sep.isDigit() || sep == u'+' || sep == u'-' || sep == u'.'))
            return false;
        return inRange(boundedNumber(trimmed(a.mid(5))), rule);
    }
    case K::Number:
        return inRange(boundedNumber(a), rule);
    case K::Choice: {
        const double v = boundedNumber(a);
        for (double c : rule.values) {
            if (v == c)
                return true;
        }
        return false;
    }
    case K::Whole:
        return wholeNumber(a, rule);
    case K::WholePair: {
        const QStringList parts = a.split(u',');
        return parts.size() == 2 && wholeNumber(parts[0], rule) && wholeNumber(parts[1], rule);
    }
    case K::Pattern:
        return patternCodes(a);
    case K::Identity:
        return identityText(a);
    }
    return false;
}

// The form of the reply to query by the judge's table, or false.
inline bool formOf(const QString &query, ReplyForm *form)
{
    return ReplyFormOf(query, form);
}

// Whether the reply to query is one its form allows; a query of no known
// form allows none.
inline bool allowsFor(const QString &query, const QString &reply)
{
    ReplyForm form;
    return formOf(query, &form) && allows(form, reply);
}

inline void fail(const char *what, const QString &query, const QString &reply)
{
    std::fprintf(stderr, "invariant: %s (query \"%s\", reply \"%s\")\n", what, qPrintable(query),
                 qPrintable(QString(reply).replace(QLatin1Char('\n'), QLatin1String("\\n"))));
    std::abort();
}

// A transfer that was committed believed every reply it asked: each is one
// its query's form allows.
inline void checkCommitted(const QList<Asked> &asked)
{
    for (const auto &[query, reply] : asked) {
        ReplyForm form;
        if (formOf(query, &form) && !allows(form, reply))
            fail("a transfer was committed on a reply its form does not allow", query, reply);
    }
}

// A reply longer than any text reply: as many characters before its first LF
// (or in all, without one) as the longest text reply holds with its LF. No
// form allows it, whatever its answer says.
inline bool longerThanAnyReply(const QString &reply)
{
    const qsizetype lf = reply.indexOf(u'\n');
    return (lf < 0 ? reply.size() : lf) >= LongestTextReply;
}

// An exchange the judge ended at an invalid reply ended at the last reply it
// asked: one its form does not allow (or longer than any text reply), unless
// the reader's converter refused it (a level in divisions no screen shows: a
// reply of Volts).
inline void checkRefusedAt(const QList<Asked> &asked)
{
    if (asked.isEmpty()) {
        std::fprintf(stderr, "invariant: a reply was refused, and none was asked\n");
        std::abort();
    }
    const auto &[query, reply] = asked.back();
    ReplyForm form;
    if (!formOf(query, &form))
        fail("a reply was refused whose query has no form", query, reply);
    if (allows(form, reply) && !longerThanAnyReply(reply) && form != ReplyForm::Volts)
        fail("a reply its form allows was refused", query, reply);
}

// How a link hands over a text reply that is valid whole: a line of at most
// the longest text reply, LF included, with nothing after its LF; the
// serial control's ends in its LF, a VISA reply may end at its message's end.
enum class Lines { MayLackLf, EndInLf };

inline bool wholeLine(const QString &reply, Lines lines)
{
    const qsizetype lf = reply.indexOf(u'\n');
    if (lf < 0)
        return lines == Lines::MayLackLf && reply.size() < LongestTextReply;
    return lf == reply.size() - 1 && reply.size() <= LongestTextReply;
}

// Whether every reply asked is one its query's form allows, as a whole line
// (a reply of a query of no form, a block, is judged by block): a transfer
// given only such replies has no reason to stop.
inline bool allAllowed(const QList<Asked> &asked, Lines lines, const std::function<bool(const Asked &)> &block = {})
{
    for (const Asked &a : asked) {
        ReplyForm form;
        if (formOf(a.first, &form)) {
            if (!wholeLine(a.second, lines) || !allows(form, a.second))
                return false;
        } else if (!block || !block(a)) {
            return false;
        }
    }
    return true;
}

// A transfer given only replies their forms allow goes in whole, whatever
// the judge decided on the way: one that was not committed was stopped by
// no reply but, perhaps, a level its converter refused (a level in divisions
// no screen shows: a reply of Volts, the last one asked).
inline void checkValidGoesIn(const QList<Asked> &asked, bool committed, Lines lines,
                             const std::function<bool(const Asked &)> &block = {})
{
    if (committed || asked.isEmpty() || !allAllowed(asked, lines, block))
        return;
    ReplyForm form;
    if (formOf(asked.back().first, &form) && form == ReplyForm::Volts)
        return;
    fail("a transfer given only replies their forms allow did not go in", asked.back().first, asked.back().second);
}

} // namespace replyforms
