#include "transfer/downloadfromdso.h"

#include "app/appstate.h"
#include "link/cmdfunc.h"
#include "controller/ctrltreenodes.h"
#include "texts/stringres.h"
#include "transfer/transferrunner.h"
#include "transfer/uploaddownload.h"
#include "values/normvalue.h"
#include "values/numbertext.h"
#include "values/tokenpairs.h"
#include "transfer/triggerlines.h"
#include "values/triggerhelpers.h"
#include "values/replycheck.h"
#include "values/replynames.h"

#include <QStringList>

#include <initializer_list>
#include <optional>

namespace {

// A setting's name as the controller tree shows it: the words of its group,
// sub-group and item, in the language in force ("CH1 Coupling").
using Name = std::initializer_list<Word>;

QString nameText(Name name)
{
    QStringList words;
    for (Word w : name)
        words << word(w);
    return words.join(QLatin1Char(' '));
}

// The trigger type words as the tree names the types.
constexpr Word kEdge = Word::WordEdge;
constexpr Word kPulse = Word::WordPulse;
constexpr Word kVideo = Word::WordVideo;
constexpr Word kSlope = Word::WordSlope;
constexpr Word kTrigger = Word::ItemTrigger;

// One run of the download: the rows ask through it. The first reply that
// does not come, a Stop, or the first reply that is not one its query can
// answer ends the run: from then on no row sends anything.
class Reader {
public:
    // True once the run has ended before its last row.
    bool over() const { return !refused_.isEmpty() || exchangeFailed() || exchangeAbandoned(); }
    // The setting whose reply was invalid, or empty.
    const QString &refused() const { return refused_; }

    void step() const
    {
        // A download cut short sends nothing more: the bar no longer moves.
        if (over())
            return;
        SettingsProgressStep(DownloadProgressStep);
    }

    void send(const QString &line) const
    {
        if (!over())
            instrumentLines().sendCommand(line);
    }

    // The answer of the reply to query (values/replycheck.h) when it came
    // and is one form allows; otherwise nothing (and, for an invalid reply,
    // the run ends naming the setting).
    std::optional<QString> ask(const QString &query, ReplyForm form, Name name)
    {
        return ask(query, form, nameText(name));
    }
    std::optional<QString> ask(const QString &query, ReplyForm form, const QString &name)
    {
        if (over())
            return std::nullopt;
        const QString reply = instrumentLines().queryString(query);
        if (exchangeFailed() || exchangeAbandoned())
            return std::nullopt;
        if (!ReplyValid(form, reply)) {
            refuse(name);
            return std::nullopt;
        }
        return ReplyAnswer(reply);
    }

    // Asks query and writes convert(reply) into member; a reply its
    // converter makes no text of (a time no single number holds, a level no
    // screen shows) is not read either.
    template <typename Convert>
    void row(const QString &query, ReplyForm form, QString &member, Convert convert, Name name)
    {
        const std::optional<QString> reply = ask(query, form, name);
        if (!reply)
            return;
        const QString text = convert(*reply);
        if (text.isEmpty()) {
            refuse(name);
            return;
        }
        member = text;
    }

    void refuse(Name name) { refuse(nameText(name)); }
    // The run ends here, as every exchange ends at a reply that is not valid.
    void refuse(const QString &name)
    {
        if (refused_.isEmpty()) {
            refused_ = name;
            noteReplyInvalid(name);
        }
    }

private:
    QString refused_;
};

QString same(const QString &reply)
{
    return reply;
}

// "STOP" is the instrument stopped; any other run state it reports is
// running.
QString runState(const QString &reply)
{
    return RunStopDisplay(reply == QLatin1String("STOP") ? QStringLiteral("STOP") : QStringLiteral("RUN"));
}

QString time3(const QString &reply)
{
    return FormatTime3(reply);
}

QString time4(const QString &reply)
{
    return FormatTime4(reply);
}

QString volts(const QString &reply)
{
    return FormatVolt(reply);
}

QString divisions(const QString &reply)
{
    return FormatDivisions(ReadNumber(reply));
}

// A level in divisions: the volts of the reply over the source scale. The
// AC line has no scale (zero): its level reply is judged and dropped, and the
// member keeps its text.
void levelRow(Reader &r, const QString &query, QString &member, const QString &scale, Name name)
{
    const std::optional<QString> reply = r.ask(query, ReplyForm::Volts, name);
    if (!reply || ReadNumber(scale) == 0.0)
        return;
    const QString text = FormatPerDiv(*reply, scale);
    if (text.isEmpty()) {
        r.refuse(name);
        return;
    }
    member = text;
}

// The volts per division of channel n, judged as a Volt/Div reply: a level
// is never reckoned with a scale that is not one.
QString channelScale(Reader &r, int n)
{
    const std::optional<QString> reply = r.ask(QStringLiteral(":CHANNEL") + QString::number(n)
                                                   + QStringLiteral(":SCALE?"),
                                               ReplyForm::VoltsPerDiv,
                                               {n == 1 ? Word::ItemCH1 : Word::ItemCH2, Word::ItemVoltDiv});
    return reply ? *reply : QString();
}

// The source scale of a trigger block for the source member (rule of the
// block: logic sources keep the scale and, for EDGE and PULSE, set the flag).
void sourceScale(Reader &r, const QString &source, QString &scale, bool *digital, bool acLineKnown)
{
    if (source == QLatin1String("CH1"))
        scale = channelScale(r, 1);
    else if (source == QLatin1String("CH2"))
        scale = channelScale(r, 2);
    else if (source == QLatin1String("EXT"))
        scale = QStringLiteral("0.2");
    else if (source == QLatin1String("EXT5"))
        scale = QStringLiteral("1");
    else if (acLineKnown && source == word(Word::WordACLine))
        scale = QStringLiteral("0");
    else if (digital)
        *digital = true;
}

// The on state of each logic channel and of the two groups, from a status
// that is a whole number 0..65535 (bit k: Dk on).
void laStatusRow(Reader &r, CtrlSettings &s)
{
    const std::optional<QString> reply
        = r.ask(QStringLiteral(":LA:STATUS?"), ReplyForm::LaStatus, {Word::ItemLA, Word::ItemChannel});
    if (!reply)
        return;
    const qint64 status = static_cast<qint64>(ReadNumber(*reply));
    const QString on = word(Word::WordOn);
    const QString off = word(Word::WordOff);
    for (int i = 1; i <= 16; ++i)
        s.LAChanOn[i] = (status & (qint64(1) << (16 - i))) ? on : off;
    const auto group = [&](int first) {
        for (int i = first; i < first + 8; ++i) {
            if (s.LAChanOn[i] != on)
                return off;
        }
        return on;
    };
    s.LAGroupHi = group(1);
    s.LAGroupLo = group(9);
}

// The display position of each logic channel, from "<left>,<right>", each
// a whole number that packs eight 4-bit positions.
void laLocationRow(Reader &r, CtrlSettings &s)
{
    const std::optional<QString> reply
        = r.ask(QStringLiteral(":LA:LOCATION?"), ReplyForm::LaLocation, {Word::ItemLA, Word::ItemPosition});
    if (!reply)
        return;
    const qsizetype comma = reply->indexOf(QLatin1Char(','));
    const auto bits = [](QStringView text) { return static_cast<quint32>(ReadNumber(text)); };
    const quint32 left = bits(QStringView(*reply).left(comma));
    const quint32 right = bits(QStringView(*reply).mid(comma + 1));
    for (int c = 0; c < 8; ++c) {
        s.LAChanPos[16 - c] = QString::number((left >> (4 * c)) & 15u);      // D0..D7
        s.LAChanPos[8 - c] = QString::number((right >> (4 * c)) & 15u);      // D8..D15
    }
}

void patternRow(Reader &r, const QString &query, CtrlSettings::LAArray &codes, Word type)
{
    const std::optional<QString> reply = r.ask(query, ReplyForm::Pattern, {kTrigger, type, Word::ItemCode});
    if (reply)
        ParsePatternReply(*reply, codes);
}

struct AltRefs {
    QString &type;
    QString &edgeSlope, &edgeCoupling, &edgeLevel, &edgeHoldoff, &edgeSensitivity;
    QString &pulseMode, &pulseTime, &pulseCoupling, &pulseLevel, &pulseHoldoff, &pulseSensitivity;
    QString &videoPolarity, &videoSync, &videoLine, &videoStandard, &videoLevel, &videoSensitivity;
    QString &slopeCoupling, &slopeMode, &slopeTime, &slopeLevelA, &slopeLevelB, &slopeSensitivity;
};

void alternateChannel(Reader &r, int n, const AltRefs &m)
{
    const QString ch = QString::number(n);
    const Word c = n == 1 ? Word::ItemCH1 : Word::ItemCH2;
    // The working scale is this channel's own.
    const QString scale = channelScale(r, n);
    r.send(QStringLiteral(":TRIGGER:ALTERNATION:SOURCE CHANNEL") + ch);
    const QString alt = QStringLiteral(":TRIGGER:ALTERNATION:");
    using F = ReplyForm;
    using W = Word;
    r.row(alt + QStringLiteral("TYPE?"), F::AltTrigType, m.type, TrigMethodDisplay, {kTrigger, c, W::ItemTrigType});
    r.row(alt + QStringLiteral("EDGE:SLOPE?"), F::EdgeSlope, m.edgeSlope, EdgeSlopeDisplay,
          {kTrigger, c, kEdge, W::ItemSlope});
    r.row(alt + QStringLiteral("EDGE:COUPLING?"), F::TriggerCoupling, m.edgeCoupling, CouplingDisplay,
          {kTrigger, c, kEdge, W::ItemCoupling});
    levelRow(r, alt + QStringLiteral("EDGE:LEVEL?"), m.edgeLevel, scale, {kTrigger, c, kEdge, W::ItemLevel});
    r.row(alt + QStringLiteral("EDGE:HOLDOFF?"), F::Time, m.edgeHoldoff, time3, {kTrigger, c, kEdge, W::ItemHoldoff});
    r.row(alt + QStringLiteral("EDGE:SENSITIVITY?"), F::Sensitivity, m.edgeSensitivity, divisions,
          {kTrigger, c, kEdge, W::ItemSensitivity});
    r.step();
    r.row(alt + QStringLiteral("PULSE:MODE?"), F::Condition, m.pulseMode, PulseModeDisplay,
          {kTrigger, c, kPulse, W::ItemPulseMode});
    r.row(alt + QStringLiteral("PULSE:TIME?"), F::Time, m.pulseTime, time3, {kTrigger, c, kPulse, W::ItemPulseWidth});
    r.row(alt + QStringLiteral("PULSE:COUPLING?"), F::TriggerCoupling, m.pulseCoupling, CouplingDisplay,
          {kTrigger, c, kPulse, W::ItemCoupling});
    levelRow(r, alt + QStringLiteral("PULSE:LEVEL?"), m.pulseLevel, scale, {kTrigger, c, kPulse, W::ItemLevel});
    r.row(alt + QStringLiteral("PULSE:HOLDOFF?"), F::Time, m.pulseHoldoff, time3,
          {kTrigger, c, kPulse, W::ItemHoldoff});
    r.row(alt + QStringLiteral("PULSE:SENSITIVITY?"), F::Sensitivity, m.pulseSensitivity, divisions,
          {kTrigger, c, kPulse, W::ItemSensitivity});
    r.step();
    r.row(alt + QStringLiteral("VIDEO:POLARITY?"), F::VideoPolarity, m.videoPolarity, VideoPolarityDisplay,
          {kTrigger, c, kVideo, W::ItemPolarity});
    r.row(alt + QStringLiteral("VIDEO:MODE?"), F::VideoSync, m.videoSync, VideoSyncDisplay,
          {kTrigger, c, kVideo, W::ItemSync});
    r.row(alt + QStringLiteral("VIDEO:LINE?"), F::VideoLine, m.videoLine, same, {kTrigger, c, kVideo, W::ItemLineNumber});
    r.row(alt + QStringLiteral("VIDEO:STANDARD?"), F::VideoStandard, m.videoStandard, VideoStandardDisplay,
          {kTrigger, c, kVideo, W::ItemVideoStandard});
    levelRow(r, alt + QStringLiteral("VIDEO:LEVEL?"), m.videoLevel, scale, {kTrigger, c, kVideo, W::ItemLevel});
    r.row(alt + QStringLiteral("VIDEO:SENSITIVITY?"), F::Sensitivity, m.videoSensitivity, divisions,
          {kTrigger, c, kVideo, W::ItemSensitivity});
    r.step();
    r.row(alt + QStringLiteral("SLOPE:COUPLING?"), F::TriggerCoupling, m.slopeCoupling, CouplingDisplay,
          {kTrigger, c, kSlope, W::ItemCoupling});
    r.row(alt + QStringLiteral("SLOPE:MODE?"), F::Condition, m.slopeMode, SlopeModeDisplay,
          {kTrigger, c, kSlope, W::ItemSlopeMode});
    r.row(alt + QStringLiteral("SLOPE:TIME?"), F::Time, m.slopeTime, time3, {kTrigger, c, kSlope, W::ItemSlopeTime});
    levelRow(r, alt + QStringLiteral("SLOPE:LEVELA?"), m.slopeLevelA, scale, {kTrigger, c, kSlope, W::ItemLevelA});
    levelRow(r, alt + QStringLiteral("SLOPE:LEVELB?"), m.slopeLevelB, scale, {kTrigger, c, kSlope, W::ItemLevelB});
    r.row(alt + QStringLiteral("SLOPE:SENSITIVITY?"), F::Sensitivity, m.slopeSensitivity, divisions,
          {kTrigger, c, kSlope, W::ItemSensitivity});
    r.step();
}

} // namespace

void DownloadSettings()
{
    // One exchange: the first reply that does not come, or that is not one
    // its query can answer, ends it, and the settings are read into a copy,
    // taken only when every reply came and was valid.
    const LinkExchange exchange;
    CtrlSettings s = app().Settings;
    SettingsTransferState &p = app().updown;
    p.ProgressValue = 0.0f;
    p.ProgressSteps = 0;
    p.ProgressApplied = 0;
    p.RefusedSetting.clear();
    Reader r;
    using F = ReplyForm;
    using W = Word;

    const bool la = app().link.LaPresent != 0;
    // The instrument's active channel, put back at the end: judged as every
    // reply is, since it goes back to the instrument as it came.
    const QString activeQuery = QStringLiteral(":CHANNEL:ACTIVE?");
    const std::optional<QString> activeChannel = r.ask(activeQuery, F::ActiveChannel, ReplyName(activeQuery));

    // Run state: "STOP" gives the stop word, any other the run word.
    r.row(QStringLiteral(":TRIGGER:STATUS?"), F::RunState, s.RunStop, runState,
          {W::ItemRunningControl, W::ItemRunStop});
    r.step();
    for (int n = 1; n <= 2; ++n) {
        const W c = n == 1 ? W::ItemCH1 : W::ItemCH2;
        r.send(QStringLiteral(":TRIGGER:ALTERNATION:SOURCE CHANNEL") + QString::number(n));
        r.row(QStringLiteral(":TRIGGER:ALTERNATION:TIMESCALE?"), F::TimePerDiv, n == 1 ? s.CH1TimeDiv : s.CH2TimeDiv,
              time4, {W::ItemTimeBase, c, W::ItemTimeDiv});
        r.step();
        r.row(QStringLiteral(":TRIGGER:ALTERNATION:TIMEOFFSET?"), F::Time, n == 1 ? s.CH1Delay : s.CH2Delay, time4,
              {W::ItemTimeBase, c, W::ItemDelay});
        r.step();
    }
    r.row(QStringLiteral(":TIMEBASE:FORMAT?"), F::TimebaseFormat, s.TimebaseFormat, TimebaseFormatDisplay,
          {W::ItemTimeBase, W::ItemFormat});
    r.step();
    r.row(QStringLiteral(":TIMEBASE:SCALE?"), F::TimePerDiv, s.TimeDiv, time4, {W::ItemTimeBase, W::ItemTimeDiv});
    r.step();
    r.row(QStringLiteral(":TIMEBASE:OFFSET?"), F::Time, s.Delay, time4, {W::ItemTimeBase, W::ItemDelay});
    r.step();
    for (int n = 1; n <= 2; ++n) {
        const bool one = n == 1;
        const W c = one ? W::ItemCH1 : W::ItemCH2;
        const QString ch = QStringLiteral(":CHANNEL") + QString::number(n);
        r.row(ch + QStringLiteral(":PROBE?"), F::Probe, one ? s.CH1Probe : s.CH2Probe, ProbeRatioDisplay,
              {c, W::ItemProbe});
        r.step();
        r.row(ch + QStringLiteral(":SCALE?"), F::VoltsPerDiv, one ? s.CH1VoltDiv : s.CH2VoltDiv, volts,
              {c, W::ItemVoltDiv});
        r.step();
        r.row(ch + QStringLiteral(":COUPLING?"), F::ChannelCoupling, one ? s.CH1Coupling : s.CH2Coupling,
              CouplingDisplay, {c, W::ItemCoupling});
        r.step();
        r.row(ch + QStringLiteral(":BWLIMIT?"), F::OnOff, one ? s.CH1BWLimit : s.CH2BWLimit, OnOffDisplay,
              {c, W::ItemBWLimit});
        r.step();
        r.row(ch + QStringLiteral(":DISPLAY?"), F::OnOff, one ? s.CH1Display : s.CH2Display, OnOffDisplay,
              {c, W::ItemDisplay});
        r.step();
        r.row(ch + QStringLiteral(":OFFSET?"), F::Offset, one ? s.CH1Offset : s.CH2Offset, volts, {c, W::ItemOffset});
        r.step();
    }
    r.row(QStringLiteral(":TRIGGER:MODE?"), F::TrigMethod, s.TrigMethod, TrigMethodDisplay, {kTrigger, W::ItemMethod});
    r.step();
    r.row(QStringLiteral(":TRIGGER:HOLDOFF?"), F::Time, s.Holdoff, time3, {kTrigger, W::ItemHoldoff});
    r.step();

    QString scale; // volts per division of the current trigger source
    bool digital = false;

    // EDGE.
    r.row(QStringLiteral(":TRIGGER:EDGE:SOURCE?"), F::EdgeSource, s.EdgeSource, AcLineDisplay,
          {kTrigger, kEdge, W::ItemSource});
    r.step();
    sourceScale(r, s.EdgeSource, scale, &digital, true);
    r.row(QStringLiteral(":TRIGGER:EDGE:SLOPE?"), F::EdgeSlope, s.EdgeSlope, EdgeSlopeDisplay,
          {kTrigger, kEdge, W::ItemSlope});
    r.step();
    r.row(QStringLiteral(":TRIGGER:EDGE:SWEEP?"), F::Sweep, s.EdgeSweep, SweepDisplay, {kTrigger, kEdge, W::ItemMode});
    r.step();
    r.row(QStringLiteral(":TRIGGER:EDGE:COUPLING?"), F::TriggerCoupling, s.EdgeCoupling, CouplingDisplay,
          {kTrigger, kEdge, W::ItemCoupling});
    r.step();
    if (digital)
        r.row(QStringLiteral(":LA:THRESHOLD?"), F::LaThreshold, s.EdgeLevel, LAThresholdDisplay,
              {kTrigger, kEdge, W::ItemLevel});
    else
        levelRow(r, QStringLiteral(":TRIGGER:EDGE:LEVEL?"), s.EdgeLevel, scale, {kTrigger, kEdge, W::ItemLevel});
    r.step();
    r.row(QStringLiteral(":TRIGGER:EDGE:SENSITIVITY?"), F::Sensitivity, s.EdgeSensitivity, divisions,
          {kTrigger, kEdge, W::ItemSensitivity});
    r.step();

    // PULSE (the AC line counts as a logic source here).
    digital = false;
    r.row(QStringLiteral(":TRIGGER:PULSE:SOURCE?"), F::PulseSource, s.PulseSource, same,
          {kTrigger, kPulse, W::ItemSource});
    r.step();
    sourceScale(r, s.PulseSource, scale, &digital, false);
    r.row(QStringLiteral(":TRIGGER:PULSE:MODE?"), F::Condition, s.PulseMode, PulseModeDisplay,
          {kTrigger, kPulse, W::ItemPulseMode});
    r.step();
    r.row(QStringLiteral(":TRIGGER:PULSE:WIDTH?"), F::Time, s.PulseWidth, time3, {kTrigger, kPulse, W::ItemPulseWidth});
    r.step();
    r.row(QStringLiteral(":TRIGGER:PULSE:SWEEP?"), F::Sweep, s.PulseSweep, SweepDisplay,
          {kTrigger, kPulse, W::ItemMode});
    r.step();
    r.row(QStringLiteral(":TRIGGER:PULSE:COUPLING?"), F::TriggerCoupling, s.PulseCoupling, CouplingDisplay,
          {kTrigger, kPulse, W::ItemCoupling});
    r.step();
    if (digital)
        r.row(QStringLiteral(":LA:THRESHOLD?"), F::LaThreshold, s.PulseLevel, LAThresholdDisplay,
              {kTrigger, kPulse, W::ItemLevel});
    else
        levelRow(r, QStringLiteral(":TRIGGER:PULSE:LEVEL?"), s.PulseLevel, scale, {kTrigger, kPulse, W::ItemLevel});
    r.step();
    r.row(QStringLiteral(":TRIGGER:PULSE:SENSITIVITY?"), F::Sensitivity, s.PulseSensitivity, divisions,
          {kTrigger, kPulse, W::ItemSensitivity});
    r.step();

    // VIDEO (an analog source, whose scale the level takes).
    r.row(QStringLiteral(":TRIGGER:VIDEO:SOURCE?"), F::AnalogSource, s.VideoSource, same,
          {kTrigger, kVideo, W::ItemSource});
    r.step();
    sourceScale(r, s.VideoSource, scale, nullptr, false);
    r.row(QStringLiteral(":TRIGGER:VIDEO:POLARITY?"), F::VideoPolarity, s.VideoPolarity, VideoPolarityDisplay,
          {kTrigger, kVideo, W::ItemPolarity});
    r.step();
    r.row(QStringLiteral(":TRIGGER:VIDEO:MODE?"), F::VideoSync, s.VideoSync, VideoSyncDisplay,
          {kTrigger, kVideo, W::ItemSync});
    r.step();
    r.row(QStringLiteral(":TRIGGER:VIDEO:LINE?"), F::VideoLine, s.VideoLine, same,
          {kTrigger, kVideo, W::ItemLineNumber});
    r.step();
    r.row(QStringLiteral(":TRIGGER:VIDEO:STANDARD?"), F::VideoStandard, s.VideoStandard, VideoStandardDisplay,
          {kTrigger, kVideo, W::ItemVideoStandard});
    r.step();
    levelRow(r, QStringLiteral(":TRIGGER:VIDEO:LEVEL?"), s.VideoLevel, scale, {kTrigger, kVideo, W::ItemLevel});
    r.step();
    r.row(QStringLiteral(":TRIGGER:VIDEO:SENSITIVITY?"), F::Sensitivity, s.VideoSensitivity, divisions,
          {kTrigger, kVideo, W::ItemSensitivity});
    r.step();

    // SLOPE (an analog source, as VIDEO).
    r.row(QStringLiteral(":TRIGGER:SLOPE:SOURCE?"), F::AnalogSource, s.SlopeSource, same,
          {kTrigger, kSlope, W::ItemSource});
    r.step();
    sourceScale(r, s.SlopeSource, scale, nullptr, false);
    r.row(QStringLiteral(":TRIGGER:SLOPE:COUPLING?"), F::TriggerCoupling, s.SlopeCoupling, CouplingDisplay,
          {kTrigger, kSlope, W::ItemCoupling});
    r.step();
    r.row(QStringLiteral(":TRIGGER:SLOPE:SWEEP?"), F::Sweep, s.SlopeSweep, SweepDisplay,
          {kTrigger, kSlope, W::ItemMode});
    r.step();
    r.row(QStringLiteral(":TRIGGER:SLOPE:MODE?"), F::Condition, s.SlopeMode, SlopeModeDisplay,
          {kTrigger, kSlope, W::ItemSlopeMode});
    r.step();
    r.row(QStringLiteral(":TRIGGER:SLOPE:TIME?"), F::Time, s.SlopeTime, time3, {kTrigger, kSlope, W::ItemSlopeTime});
    r.step();
    levelRow(r, QStringLiteral(":TRIGGER:SLOPE:LEVELA?"), s.SlopeLevelA, scale, {kTrigger, kSlope, W::ItemLevelA});
    r.step();
    levelRow(r, QStringLiteral(":TRIGGER:SLOPE:LEVELB?"), s.SlopeLevelB, scale, {kTrigger, kSlope, W::ItemLevelB});
    r.step();
    r.row(QStringLiteral(":TRIGGER:SLOPE:SENSITIVITY?"), F::Sensitivity, s.SlopeSensitivity, divisions,
          {kTrigger, kSlope, W::ItemSensitivity});
    r.step();

    // PATTERN and DURATION (on models with logic channels).
    if (la) {
        patternRow(r, QStringLiteral(":TRIGGER:PATTERN:PATTERN?"), s.PatCode, W::WordPattern);
        r.step();
        r.row(QStringLiteral(":TRIGGER:PATTERN:SWEEP?"), F::Sweep, s.PatSweep, SweepDisplay,
              {kTrigger, W::WordPattern, W::ItemMode});
        r.step();
        patternRow(r, QStringLiteral(":TRIGGER:DURATION:PATTERN?"), s.DurCode, W::WordDuration);
        r.step();
        r.row(QStringLiteral(":TRIGGER:DURATION:QUALIFIER?"), F::DurationQualifier, s.DurQualifier,
              DurationQualifierDisplay, {kTrigger, W::WordDuration, W::ItemQualifier});
        r.step();
        r.row(QStringLiteral(":TRIGGER:DURATION:TIME?"), F::Time, s.DurTime, time3,
              {kTrigger, W::WordDuration, W::ItemDurationTime});
        r.step();
        r.row(QStringLiteral(":TRIGGER:DURATION:SWEEP?"), F::Sweep, s.DurSweep, SweepDisplay,
              {kTrigger, W::WordDuration, W::ItemMode});
        r.step();
    }

    // The alternate trigger, every type of both channels.
    alternateChannel(r, 1, AltRefs{s.AltCH1Type,
        s.AltCH1EdgeSlope, s.AltCH1EdgeCoupling, s.AltCH1EdgeLevel, s.AltCH1EdgeHoldoff, s.AltCH1EdgeSensitivity,
        s.AltCH1PulseMode, s.AltCH1PulseWidth, s.AltCH1PulseCoupling, s.AltCH1PulseLevel, s.AltCH1PulseHoldoff,
        s.AltCH1PulseSensitivity,
        s.AltCH1VideoPolarity, s.AltCH1VideoSync, s.AltCH1VideoLine, s.AltCH1VideoStandard, s.AltCH1VideoLevel,
        s.AltCH1VideoSensitivity,
        s.AltCH1SlopeCoupling, s.AltCH1SlopeMode, s.AltCH1SlopeTime, s.AltCH1SlopeLevelA, s.AltCH1SlopeLevelB,
        s.AltCH1SlopeSensitivity});
    alternateChannel(r, 2, AltRefs{s.AltCH2Type,
        s.AltCH2EdgeSlope, s.AltCH2EdgeCoupling, s.AltCH2EdgeLevel, s.AltCH2EdgeHoldoff, s.AltCH2EdgeSensitivity,
        s.AltCH2PulseMode, s.AltCH2PulseWidth, s.AltCH2PulseCoupling, s.AltCH2PulseLevel, s.AltCH2PulseHoldoff,
        s.AltCH2PulseSensitivity,
        s.AltCH2VideoPolarity, s.AltCH2VideoSync, s.AltCH2VideoLine, s.AltCH2VideoStandard, s.AltCH2VideoLevel,
        s.AltCH2VideoSensitivity,
        s.AltCH2SlopeCoupling, s.AltCH2SlopeMode, s.AltCH2SlopeTime, s.AltCH2SlopeLevelA, s.AltCH2SlopeLevelB,
        s.AltCH2SlopeSensitivity});

    // The logic channels.
    if (la) {
        r.row(QStringLiteral(":LA:DISPLAY?"), F::OnOff, s.LADisplay, OnOffDisplay, {W::ItemLA, W::ItemDisplay});
        laStatusRow(r, s);
        r.step();
        r.row(QStringLiteral(":LA:GROUP2:SIZE?"), F::LaSize, s.LASizeHi, LaSizeDisplay,
              {W::ItemLA, W::ItemSize, W::ItemD15D8});
        r.step();
        r.row(QStringLiteral(":LA:GROUP1:SIZE?"), F::LaSize, s.LASizeLo, LaSizeDisplay,
              {W::ItemLA, W::ItemSize, W::ItemD7D0});
        r.step();
        laLocationRow(r, s);
        r.step();
        r.row(QStringLiteral(":LA:THRESHOLD?"), F::LaThreshold, s.LAThreshold, LAUserThreshold,
              {W::ItemLA, W::ItemThreshold});
        r.step();
    }

    r.row(QStringLiteral(":ACQUIRE:MODE?"), F::AcqMode, s.AcqSamplingMode, AcqModeDisplay,
          {W::ItemAcquire, W::ItemSamplingMode});
    r.step();
    r.row(QStringLiteral(":ACQUIRE:TYPE?"), F::AcqType, s.AcqType, AcqTypeDisplay, {W::ItemAcquire, W::ItemAcquisition});
    r.step();
    r.row(QStringLiteral(":ACQUIRE:AVERAGES?"), F::Averages, s.AcqAverages, same, {W::ItemAcquire, W::ItemAverages});
    r.step();
    r.row(QStringLiteral(":DISPLAY:TYPE?"), F::DisplayType, s.DispType, DisplayTypeDisplay,
          {W::ItemDisplaySystem, W::ItemType});
    r.step();
    r.row(QStringLiteral(":DISPLAY:PERSIST?"), F::OnOff, s.DispPersist, OnOffDisplay,
          {W::ItemDisplaySystem, W::ItemPersist});
    r.step();
    r.row(QStringLiteral(":DISPLAY:GRID?"), F::Grid, s.DispGrid, GridDisplay, {W::ItemDisplaySystem, W::ItemGrid});
    r.step();

    // Stopped, a reply did not come, or one was not valid: the settings and
    // the tree stay as they were, and nothing more goes to the instrument.
    if (r.over()) {
        p.RefusedSetting = r.refused();
        return;
    }
    // Every setting came and is valid: this is the download's commit point.
    // The settings, the tree, the inverts and the control file's state change
    // here together; what follows (the active channel put back, its pause
    // and the closing pause) undoes nothing of it when a Disconnect or close
    // comes there.
    CommitAtTransferEnd([s] {
        app().Settings = s;
        BuildCtrlTree();
    });
    CommitTransfer();
    // Put the instrument's active channel back.
    if (activeChannel)
        instrumentLines().sendCommand(QStringLiteral(":CHANNEL:ACTIVE ") + *activeChannel);
}
