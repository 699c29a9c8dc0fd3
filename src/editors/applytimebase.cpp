// The Time Base branches of the apply routine: the main time/div, delay and
// format, and the time/div and delay of each channel's own time base under
// the alternate trigger (nodes (12 + ch, 15) and (12 + ch, 16)).

#include "editors/applybranches.h"

#include "app/appstate.h"
#include "texts/stringres.h"
#include "editors/numberentry.h"
#include "values/normvalue.h"
#include "values/tokenpairs.h"
#include "values/triggerhelpers.h"
#include "values/valueeditors.h"

namespace {

// Converts a time/div reply for readBack; when FormatTime4 gives the empty text the member keeps
// its old text.
QString formatTime4(const QString &r)
{
    return FormatTime4(r);
}

// The same for delay replies, through FormatTime5.
QString formatTime5(const QString &r)
{
    return FormatTime5(r);
}

// A typed delay as the instrument takes it ("0.5MS"), or nothing after
// MsgNumberOnly.
std::optional<QString> typedDelay(ApplyStep &step)
{
    // Nothing here means MsgNumberOnly has already been shown, and the caller then returns
    // ApplyEnd::StayOpen.
    const std::optional<double> typed = step.number();
    if (!typed)
        return std::nullopt;
    // The typed seconds are first limited by LimitBySingle against TypedTimeLimit, then written as
    // the instrument's command text in upper case.
    return TimeToCommandText(LimitBySingle(*typed, TypedTimeLimit)).toUpper();
}

void selectAlternationSource(ApplyStep &step, int ch)
{
    // Only addresses the alternate trigger's queries and commands after it, so it does not count
    // for lineSent().
    step.send(QStringLiteral(":TRIGGER:ALTERNATION:SOURCE CHANNEL") + QString::number(ch));
    step.pause(50);
}

} // namespace

// Shared by the time/div, delay and format branches; node (5, 16) is rewritten only when the delay
// reply was actually stored.
void GetTimeBaseParameter(ApplyStep &step)
{
    CtrlSettings &s = step.settings();
    if (step.readBack(QStringLiteral(":TIMEBASE:OFFSET?"), s.Delay, formatTime5))
        step.node(5, 16, Word::ItemDelay, s.Delay);
}

ApplyEnd ApplyChannelTimeDiv(ApplyStep &step, int ch)
{
    CtrlSettings &s = step.settings();
    // Channel 1 takes the CH1 members; any other ch falls to CH2.
    QString &member = ch == 1 ? s.CH1TimeDiv : s.CH2TimeDiv;
    // The source goes first so that the timescale command and query reach this channel's own time
    // base.
    selectAlternationSource(step, ch);
    step.send(QStringLiteral(":TRIGGER:ALTERNATION:TIMESCALE ") + step.choice().toUpper());
    step.pause(50);
    if (step.readBack(QStringLiteral(":TRIGGER:ALTERNATION:TIMESCALE?"), member, formatTime4))
        step.node(12 + ch, 15, Word::ItemTimeDiv, member);
    return ApplyEnd::Close;
}

ApplyEnd ApplyChannelDelay(ApplyStep &step, int ch)
{
    CtrlSettings &s = step.settings();
    QString &member = ch == 1 ? s.CH1Delay : s.CH2Delay;
    // The source is chosen before the number is checked, so even a refused number has already sent
    // the source line.
    selectAlternationSource(step, ch);
    const std::optional<QString> delay = typedDelay(step);
    if (!delay)
        return ApplyEnd::StayOpen;
    step.query(QStringLiteral(":TRIGGER:ALTERNATION:TIMESCALE?")); // asked as the instrument expects; not used
    step.send(QStringLiteral(":TRIGGER:ALTERNATION:TIMEOFFSET ") + *delay);
    step.pause(50);
    if (step.readBack(QStringLiteral(":TRIGGER:ALTERNATION:TIMEOFFSET?"), member, formatTime5))
        step.node(12 + ch, 16, Word::ItemDelay, member);
    return ApplyEnd::Close;
}

ApplyEnd ApplyTimeBaseTimeDiv(ApplyStep &step, int)
{
    CtrlSettings &s = step.settings();
    // The choice is sent as listed, upper-cased, with no token lookup.
    step.send(QStringLiteral(":TIMEBASE:SCALE ") + step.choice().toUpper());
    if (step.readBack(QStringLiteral(":TIMEBASE:SCALE?"), s.TimeDiv, formatTime4))
        step.node(5, 15, Word::ItemTimeDiv, s.TimeDiv);
    // After the scale changes, the delay is read back too.
    GetTimeBaseParameter(step);
    return ApplyEnd::Close;
}

ApplyEnd ApplyTimeBaseDelay(ApplyStep &step, int)
{
    const std::optional<QString> delay = typedDelay(step);
    if (!delay)
        return ApplyEnd::StayOpen;
    step.query(QStringLiteral(":TIMEBASE:SCALE?")); // asked as the instrument expects; the reply is not used
    step.send(QStringLiteral(":TIMEBASE:OFFSET ") + *delay);
    // The 100 ms adds to the pause every command line takes, before the offset is read back.
    step.pause(100);
    GetTimeBaseParameter(step);
    return ApplyEnd::Close;
}

ApplyEnd ApplyTimeBaseFormat(ApplyStep &step, int)
{
    CtrlSettings &s = step.settings();
    step.send(QStringLiteral(":TIMEBASE:FORMAT ") + TimebaseFormatToken(step.choice()));
    step.pause(100);
    // Only "SCANNING" goes through TimebaseFormatDisplay; any other reply, such as "X-Y", is
    // stored unchanged, which the X-Y test below depends on.
    if (step.readBack(QStringLiteral(":TIMEBASE:FORMAT?"), s.TimebaseFormat, [](const QString &r) {
            return r == QLatin1String("SCANNING") ? TimebaseFormatDisplay(r) : r;
        }))
        step.node(5, 18, Word::ItemFormat, s.TimebaseFormat);
    // In X-Y the instrument shows both channels.
    if (s.TimebaseFormat == QLatin1String("X-Y")) {
        // Set to on here without asking the instrument.
        s.CH1Display = word(Word::WordOn);
        step.node(2, 2, Word::ItemDisplay, s.CH1Display);
        s.CH2Display = word(Word::WordOn);
        step.node(3, 2, Word::ItemDisplay, s.CH2Display);
    }
    // A format change can change the LA display, so it is read back as well.
    if (step.readBack(QStringLiteral(":LA:DISPLAY?"), s.LADisplay, [](const QString &r) { return OnOffDisplay(r); }))
        step.node(4, 9, Word::ItemDisplay, s.LADisplay);
    step.pause(100);
    // Time/div is read back first and then the delay, through GetTimeBaseParameter.
    if (step.readBack(QStringLiteral(":TIMEBASE:SCALE?"), s.TimeDiv, formatTime4))
        step.node(5, 15, Word::ItemTimeDiv, s.TimeDiv);
    GetTimeBaseParameter(step);
    return ApplyEnd::Close;
}
