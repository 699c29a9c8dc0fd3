#include "transfer/triggerlines.h"

#include "app/appstate.h"
#include "controller/ctrltreenodes.h"
#include "link/cmdfunc.h"
#include "texts/stringres.h"
#include "values/normvalue.h"
#include "values/numbertext.h"
#include "transfer/askreply.h"
#include "values/triggerhelpers.h"

namespace {

// The link's own command channel.
class LinkLines final : public InstrumentLines {
public:
    void sendCommand(const QString &line) override { SendCommand(line); }
    bool sendLine(const QString &line) override { return SendCommand(line); }
    QString queryString(const QString &line) override { return QueryString(line); }
};

// The exchange has ended: nothing more goes out.
bool exchangeEnded()
{
    return exchangeFailed() || exchangeAbandoned();
}

InstrumentLines *g_lines = nullptr;

} // namespace

bool InstrumentLines::sendLine(const QString &line)
{
    const bool ended = exchangeEnded();
    sendCommand(line);
    return !ended && !exchangeFailed();
}

InstrumentLines &instrumentLines()
{
    static LinkLines link;
    return g_lines ? *g_lines : link;
}

void setInstrumentLines(InstrumentLines *lines)
{
    g_lines = lines;
}

QString TrigLevelToVolts(const QString &level, const QString &source)
{
    QString scale = QStringLiteral("0");
    QString offset = QStringLiteral("0");
    if (source == QLatin1String("CH1") || source == QLatin1String("CH2")) {
        const QString ch = source == QLatin1String("CH1") ? QStringLiteral(":CHANNEL1") : QStringLiteral(":CHANNEL2");
        // A reply that did not come or is not valid gives no level at all: a
        // level of 0 V in place of the one asked for would be one the user
        // never chose (transfer/askreply.h ends the exchange there).
        const std::optional<QString> scaleReply = AskReply(ch + QStringLiteral(":SCALE?"));
        if (!scaleReply)
            return QString();
        const std::optional<QString> offsetReply = AskReply(ch + QStringLiteral(":OFFSET?"));
        if (!offsetReply)
            return QString();
        scale = *scaleReply;
        offset = *offsetReply;
    } else if (source == QLatin1String("EXT")) {
        scale = QStringLiteral("0.2");
    } else if (source == QLatin1String("EXT5")) {
        scale = QStringLiteral("1");
    }
    return LevelVoltsText(level, scale, offset);
}

QString QuerySourceScale(const QString &source)
{
    if (source == QLatin1String("CH1"))
        return AskReply(QStringLiteral(":CHANNEL1:SCALE?")).value_or(QString());
    if (source == QLatin1String("CH2"))
        return AskReply(QStringLiteral(":CHANNEL2:SCALE?")).value_or(QString());
    if (source == QLatin1String("EXT"))
        return NumberText(0.2);
    if (source == QLatin1String("EXT5"))
        return NumberText(1.0);
    if (source == QLatin1String("AC"))
        return QStringLiteral("0");
    return QString();
}

bool SendPatternTrigger(int n)
{
    if (n < 0 || n > 16)
        return false;
    CtrlSettings &s = app().Settings;

    // One edge only: the first other pattern edge gives way (the duration
    // trigger has no edge).
    const int i = s.TrigMethod == word(Word::WordPattern) ? PatternEdgeToClear(s.PatCode, 16 - n) : 0;
    if (i) {
        s.PatCode[i] = word(Word::ItemX);
        const QString label = word(static_cast<Word>(static_cast<int>(Word::ItemD15) + i - 1));
        SetCtrlNodeText(21, 4 + i, label + QStringLiteral(" [") + s.PatCode[i] + QStringLiteral("]"));
    }
    return instrumentLines().sendLine(PatternTriggerLine(s, n));
}
