#include "editors/triggerreadback.h"

#include "editors/numberentry.h"
#include "texts/stringres.h"
#include "transfer/askreply.h"
#include "transfer/triggerlines.h"
#include "values/normvalue.h"
#include "values/numbertext.h"
#include "values/triggerhelpers.h"

namespace {

// The channel's volts per division, or the empty text when its reply did not
// come or is not valid (the exchange has then ended): no level is ever formed
// with it.
QString channelScale(int n)
{
    return AskReply(QStringLiteral(":CHANNEL") + QString::number(n) + QStringLiteral(":SCALE?")).value_or(QString());
}

} // namespace

TrigSource ReadTrigSource(const QString &query, bool acLine, bool logic)
{
    TrigSource s;
    // A reply that did not come or names no source of this trigger is no
    // source: nothing is stored and no level can be formed (and an invalid
    // one has ended the exchange).
    const std::optional<QString> reply = AskReply(query);
    if (!reply) {
        s.digital = logic;
        return s;
    }
    s.known = true;
    s.text = acLine ? AcLineDisplay(*reply) : *reply;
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

void ReadTrigLevel(const QString &query, const QString &scale, QString &member, int altChannel)
{
    // No scale (none came, or it was not valid): the level is not asked, and
    // the member keeps its text. A level reply that did not come or is not
    // valid keeps it too.
    if (scale.isEmpty())
        return;
    const std::optional<QString> reply = AskReply(query, {}, altChannel);
    if (!reply)
        return;
    const QString text = FormatPerDiv(*reply, scale);
    if (!text.isEmpty())
        member = text;
}

void ReadSourceLevel(const TrigSource &source, const QString &levelQuery, QString &level)
{
    if (source.digital) {
        // The threshold stands for the level only when the instrument named
        // the (logic) source; an unanswered source query asks nothing more.
        if (!source.known)
            return;
        if (const std::optional<QString> reply = AskReply(QStringLiteral(":LA:THRESHOLD?"))) {
            const QString text = LAThresholdDisplay(*reply);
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
    if (!ReadTypedNumber(reply, &x))
        return QString();
    return FormatDivisions(x);
}
