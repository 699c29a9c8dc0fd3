#include "transfer/triggerlines.h"

#include "app/appstate.h"
#include "controller/ctrltreenodes.h"
#include "link/cmdfunc.h"
#include "texts/stringres.h"
#include "values/normvalue.h"
#include "values/numbertext.h"
#include "values/triggerhelpers.h"
#include "values/valuereply.h"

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

// A channel's volts per division as the instrument reports it: a number
// above 0 (a scale of 0 would make every level minus the offset).
bool scaleReplyValid(const QString &reply)
{
    return StartsWithNumber(reply) && !InvalidValueReply(reply) && ReadNumber(CutAtLF(reply)) > 0;
}

bool offsetReplyValid(const QString &reply)
{
    return StartsWithNumber(reply) && !InvalidValueReply(reply);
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

QString TrigLevelToVolts(const QString &level, const QString &source, QString *invalidReplyTo)
{
    if (invalidReplyTo)
        invalidReplyTo->clear();
    QString scale = QStringLiteral("0");
    QString offset = QStringLiteral("0");
    if (source == QLatin1String("CH1") || source == QLatin1String("CH2")) {
        const QString ch = source == QLatin1String("CH1") ? QStringLiteral(":CHANNEL1") : QStringLiteral(":CHANNEL2");
        // A reply that holds no value the instrument can mean gives no level
        // at all: a level of 0 V in place of the one asked for would be one
        // the user never chose. (A reply that did not come ends the exchange:
        // no level would go out after it anyway.)
        const auto ask = [&](const QString &query, bool (*valid)(const QString &), QString &into) {
            const QString reply = instrumentLines().queryString(query);
            if (exchangeEnded())
                return false;
            if (!valid(reply)) {
                if (invalidReplyTo)
                    *invalidReplyTo = query;
                return false;
            }
            into = CutAtLF(reply);
            return true;
        };
        if (!ask(ch + QStringLiteral(":SCALE?"), scaleReplyValid, scale)
            || !ask(ch + QStringLiteral(":OFFSET?"), offsetReplyValid, offset))
            return QString();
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
        return ValidValueReply(instrumentLines().queryString(QStringLiteral(":CHANNEL1:SCALE?")));
    if (source == QLatin1String("CH2"))
        return ValidValueReply(instrumentLines().queryString(QStringLiteral(":CHANNEL2:SCALE?")));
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
