// The measurement request (kinds 1, 2): the eighteen automatic measurements of
// one channel into app().xfer.MeasSlot, and its info line into MeasInfo.

#include "transfer/transferrunner.h"

#include "app/appstate.h"
#include "platform/pump.h"
#include "link/cmdfunc.h"
#include "values/normvalue.h"
#include "values/replycheck.h"

namespace {
enum class Fmt { Freq, Volt, Time, Percent };

struct MeasRow {
    const char *keyword;
    int item;
    Fmt format;
};

// In query order.
constexpr MeasRow measRows[] = {
    {":FREQUENCY", MeasFrequency, Fmt::Freq},  {":VPP", MeasVpp, Fmt::Volt},
    {":VMAX", MeasVmax, Fmt::Volt},            {":VMIN", MeasVmin, Fmt::Volt},
    {":VTOP", MeasVtop, Fmt::Volt},            {":VAVERAGE", MeasVavg, Fmt::Volt},
    {":VBASE", MeasVbase, Fmt::Volt},          {":VRMS", MeasVrms, Fmt::Volt},
    {":VAMPLITUDE", MeasVamp, Fmt::Volt},      {":PDUTYCYCLE", MeasDutyPos, Fmt::Percent},
    {":NDUTYCYCLE", MeasDutyNeg, Fmt::Percent}, {":PERIOD", MeasPeriod, Fmt::Time},
    {":RISETIME", MeasRiseTime, Fmt::Time},    {":FALLTIME", MeasFallTime, Fmt::Time},
    {":PWIDTH", MeasPWidthPos, Fmt::Time},     {":NWIDTH", MeasPWidthNeg, Fmt::Time},
    {":OVERSHOOT", MeasVover, Fmt::Percent},   {":PRESHOOT", MeasVpre, Fmt::Percent},
};

// What a reading or an info value shows when it has no valid number: the
// program's one invalid mark.
QString invalidMark()
{
    return InvalidMark.toString();
}

// A formatted text that holds no number (the volt ladder's overflow text, a
// frequency the hertz ladder does not write) shows the mark.
QString shownOrMark(const QString &text)
{
    return text.isEmpty() || text.startsWith(QLatin1String("??")) || text.contains(QLatin1Char('*')) ? invalidMark()
                                                                                                     : text;
}

// A reply made of the instrument's marks of no value alone ("****").
bool onlyStars(const QString &answer)
{
    for (QChar c : answer) {
        if (c != QLatin1Char('*'))
            return false;
    }
    return !answer.isEmpty();
}

// A reading as the window shows it: a valid reply formatted; a reply that is
// not valid (no number, a mark, anything after its number: "12abc") shows
// the invalid mark, never a number read from it. The percentages show the
// instrument's own mark of no value ("****") as it came.
QString formatted(Fmt f, const QString &query, const QString &reply)
{
    if (!ReplyValidFor(query, reply)) {
        const QString answer = ReplyAnswer(reply);
        return f == Fmt::Percent && onlyStars(answer) ? answer : invalidMark();
    }
    const QString answer = ReplyAnswer(reply);
    switch (f) {
    case Fmt::Freq: return shownOrMark(FormatFreq(answer));
    case Fmt::Volt: return shownOrMark(FormatVolt(answer));
    case Fmt::Time: return shownOrMark(FormatTime4(answer));
    case Fmt::Percent: return shownOrMark(FormatPercent(answer));
    }
    return invalidMark();
}

// A value of the info line: the valid reply formatted, or the invalid mark.
template <typename Format>
QString infoValue(const QString &query, const QString &reply, Format format)
{
    return ReplyValidFor(query, reply) ? shownOrMark(format(ReplyAnswer(reply))) : invalidMark();
}

QString volts(const QString &reply)
{
    return FormatVolt(reply);
}

QString time4(const QString &reply)
{
    return FormatTime4(reply);
}

// The request has been stopped, or a reply did not come: nothing more is asked.
bool cutShort()
{
    return exchangeFailed() || exchangeAbandoned();
}
} // namespace

void TransferRunner::RequestMeasureValues(const QString &source)
{
    const TransferData &x = app().xfer;
    const bool ch1 = source == QLatin1String("CH1");
    const QString channel = ch1 ? QStringLiteral("CHANNEL1") : QStringLiteral("CHANNEL2");
    // The measurement window keeps its own way with a reply that is not
    // valid: it shows the invalid mark in its place, and the readings go on.
    auto ask = [](const QString &line) { return QueryString(line); };

    if (!cutShort())
        appClock().pause(200);
    const QString modeQuery = QStringLiteral(":TRIGGER:MODE?");
    const QString mode = ask(modeQuery);
    const QString scaleQuery = QLatin1Char(':') + channel + QStringLiteral(":SCALE?");
    QString info = (ch1 ? QStringLiteral("CH1 ") : QStringLiteral("CH2 ")) + infoValue(scaleQuery, ask(scaleQuery), volts);
    const QString rateQuery = QStringLiteral(":ACQUIRE:SAMP? ") + channel;
    const QString rate = ask(rateQuery);
    QString time;
    if (ReplyValidFor(modeQuery, mode) && ReplyAnswer(mode) == QLatin1String("ALTERNATION")) {
        SendCommand(QStringLiteral(":TRIGGER:ALTERNATION:SOURCE ") + channel);
        const QString timeQuery = QStringLiteral(":TRIGGER:ALTERNATION:TIMESCALE?");
        time = infoValue(timeQuery, ask(timeQuery), time4);
    } else {
        const QString timeQuery = QStringLiteral(":TIMEBASE:SCALE?");
        time = infoValue(timeQuery, ask(timeQuery), time4);
        // A mode that is no trigger mode leaves unknown whether the channel
        // runs on the main time base or on one of its own.
        if (!ReplyValidFor(modeQuery, mode))
            time = invalidMark();
    }
    info += QStringLiteral("  ") + time;
    info += QLatin1Char(' ') + infoValue(rateQuery, rate, SampleRateText) + QStringLiteral("  [Date:")
        + TransferDateText() + QLatin1Char(']');

    // The readings go into a copy: the request's results change only when
    // every reply came.
    MeasTable slot = x.MeasSlot;
    SendCommand(QStringLiteral(":MEASURE:SOURCE ") + channel);
    const int rows = int(std::size(measRows));
    for (int r = 0; r < rows && !cutShort(); ++r) {
        const MeasRow &row = measRows[r];
        const QString query = QStringLiteral(":MEASURE") + QLatin1String(row.keyword) + QStringLiteral("? ") + channel;
        const QString reply = ask(query);
        setBar(double(bar_ + 5.6f));
        repaint();
        pumpEvents();
        slot[row.item].Value = formatted(row.format, query, reply);
        if (r + 1 < rows && !cutShort())
            appClock().pause(100);
    }
    if (cutShort())
        return;
    CommitAtTransferEnd([slot, info] {
        app().xfer.MeasSlot = slot;
        app().xfer.MeasInfo = info;
    });
}
