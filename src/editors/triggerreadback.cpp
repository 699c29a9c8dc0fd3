#include "editors/triggerreadback.h"

#include "editors/numberentry.h"
#include "texts/stringres.h"
#include "transfer/triggerlines.h"
#include "values/normvalue.h"
#include "values/numbertext.h"
#include "values/triggerhelpers.h"
#include "values/replycheck.h"
#include "values/valuereply.h"

namespace {

QString ask(const QString &query)
{
    return CutAtLF(instrumentLines().queryString(query));
}

// The channel's volts per division, or the empty text when its reply is no
// Volt/Div the program sends: no level is ever formed with it.
QString channelScale(int n)
{
    const QString reply = ask(QStringLiteral(":CHANNEL") + QString::number(n) + QStringLiteral(":SCALE?"));
    return ReplyValid(ReplyForm::VoltsPerDiv, reply) ? reply : QString();
}

} // namespace

TrigSource ReadTrigSource(const QString &query, bool acLine, bool logic)
{
    TrigSource s;
    const QString reply = ask(query);
    // A reply that names no source of this trigger is no source: nothing is
    // stored and no level can be formed (with logic, the threshold is asked
    // as for any source that is not analog, and not stored).
    if (!ReplyValidFor(query, reply)) {
        s.digital = logic;
        return s;
    }
    s.known = true;
    s.text = acLine ? AcLineDisplay(reply) : reply;
    if (s.text == QLatin1String("CH1"))
        s.scale = channelScale(1);
    else if (s.text == QLatin1String("CH2"))
        s.scale = channelScale(2);
    else if (s.text == QLatin1String("EXT"))
        s.scale = QStringLiteral("0.2");
    else if (s.text == QLatin1String("EXT5"))
        s.scale = QStringLiteral("1");
    else if (acLine && s.text == word(Word::WordACLine))
        s.scale = QStringLiteral("0");
    else if (logic)
        s.digital = true;
    return s;
}

void ReadTrigLevel(const QString &query, const QString &scale, QString &member)
{
    // A level reply that is no number, or a scale that is none, keeps the
    // member, as no reply does.
    const QString reply = ask(query);
    if (!ReplyValid(ReplyForm::Volts, reply) || !IsNumberReply(scale))
        return;
    const QString text = FormatPerDiv(reply, scale);
    if (!text.isEmpty())
        member = text;
}

void ReadSourceLevel(const TrigSource &source, const QString &levelQuery, QString &level)
{
    if (source.digital) {
        const QString reply = ask(QStringLiteral(":LA:THRESHOLD?"));
        // The threshold stands for the level only when the instrument named
        // the (logic) source; an unanswered source query stores nothing.
        if (source.known && ReplyValid(ReplyForm::LaThreshold, reply)) {
            const QString text = LAThresholdDisplay(reply);
            if (!text.isEmpty())
                level = text;
        }
        return;
    }
    ReadTrigLevel(levelQuery, source.scale, level);
}

QString TrigSensitivityText(const QString &reply)
{
    double x = 0;
    if (!IsNumberReply(reply) || !ReadTypedNumber(reply, &x))
        return QString();
    return FormatDivisions(x);
}
