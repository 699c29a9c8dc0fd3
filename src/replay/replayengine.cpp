/*
 * ReplayEngine drives the replay of one record item. It keeps the state of the window's controls
 * (button pictures, slider, interval label) in controls, and it reads and writes the record of its
 * slot in app().Sheet.Replays on every call. A frame clock advances the current frame while the
 * status is Replaying, and a speed timer repeats interval steps while the add or subtract button
 * is held. Every frame move goes through setSliderValue and then sliderChanged, which syncs
 * CurrentFrame, redraws and ends a single pass. The controlsChanged, dispMsg and redrawFrame
 * callbacks are each called only when set.
 */
#include "replay/replayengine.h"

#include "app/appstate.h"
#include "platform/clock.h"
#include "values/normvalue.h"
#include "values/rounding.h"

#include <algorithm>
#include <limits>

// Only Replay, Pause and Stop get a disabled picture; it is their grey picture until
// SetRecordReplayStatus latches one of them.
ReplayControls::ReplayControls()
{
    play[ReplayButton::Replay].disabled = ReplayImage::ReplayGrey;
    play[ReplayButton::Pause].disabled = ReplayImage::PauseGrey;
    play[ReplayButton::Stop].disabled = ReplayImage::StopGrey;
}

ReplayEngine::ReplayEngine(int slot)
    : slot_(slot), frameClock_(appClock().makeTimer()), speedTimer_(appClock().makeTimer())
{
    frameClock_->onTimeout = [this] { frameTick(); };
    speedTimer_->onTimeout = [this] { speedTick(); };
}

ReplayEngine::~ReplayEngine() = default;

ReplayInfo &ReplayEngine::rec() const
{
    auto &replays = app().Sheet.Replays;
    // A slot outside 0..size-1 reads the record of slot 0 instead.
    const int s = slot_ >= 0 && slot_ < int(replays.size()) ? slot_ : 0;
    return replays[size_t(s)];
}

void ReplayEngine::changed()
{
    if (controlsChanged)
        controlsChanged();
}

int ReplayEngine::clockMs(double seconds)
{
    // Rounds half to even, for example 0.0125 s gives 12.5, which rounds to 12 ms. Results below 1
    // give 1, and so does NaN, because the comparison fails. Results above 60000 give 60000.
    const double ms = RoundHalfEven(seconds * 1000.0);
    if (!(ms >= 1))
        return 1;
    return ms > 60000 ? 60000 : int(ms);
}

QString ReplayEngine::intervalText(double seconds)
{
    // The seconds are written with up to 15 significant digits before FormatTime4 formats them.
    return FormatTime4(QString::number(seconds, 'g', 15));
}

void ReplayEngine::SetRecordReplayStatus(quint8 newStatus)
{
    ReplayInfo &r = rec();
    auto &b = controls.play;
    // The first switch releases the button of the old status: it is enabled again and gets its
    // grey picture. The second switch latches and disables the button of the new status.
    switch (r.Status) {
    case ReplayInfo::Replaying:
        b[ReplayButton::Replay].disabled = ReplayImage::ReplayGrey;
        b[ReplayButton::Replay].enabled = true;
        break;
    case ReplayInfo::Paused:
        b[ReplayButton::Pause].disabled = ReplayImage::PauseGrey;
        b[ReplayButton::Pause].enabled = true;
        break;
    case ReplayInfo::Stopped:
        b[ReplayButton::Stop].disabled = ReplayImage::StopGrey;
        b[ReplayButton::Stop].enabled = true;
        break;
    default: break;
    }
    switch (newStatus) {
    case ReplayInfo::Replaying:
        b[ReplayButton::Replay].disabled = ReplayImage::ReplayLatched;
        b[ReplayButton::Replay].enabled = false;
        // The interval buttons can be used only while the replay is not running.
        controls.addEnabled = controls.subEnabled = controls.defaultTimeEnabled = false;
        break;
    case ReplayInfo::Paused:
        b[ReplayButton::Pause].disabled = ReplayImage::PauseLatched;
        b[ReplayButton::Pause].enabled = false;
        controls.addEnabled = controls.subEnabled = controls.defaultTimeEnabled = true;
        // Paused and Stopped stop the frame clock, but Replaying does not start it.
        frameClock_->stop();
        break;
    case ReplayInfo::Stopped:
        b[ReplayButton::Stop].disabled = ReplayImage::StopLatched;
        b[ReplayButton::Stop].enabled = false;
        controls.addEnabled = controls.subEnabled = controls.defaultTimeEnabled = true;
        frameClock_->stop();
        break;
    default: break;
    }
    // The frame clock runs only while Replaying: StartReplay starts it after
    // the first picture is drawn.
    r.Status = newStatus;
    changed();
}

void ReplayEngine::RecordReplayPause()
{
    frameClock_->stop();
    SetRecordReplayStatus(ReplayInfo::Paused);
    if (dispMsg)
        dispMsg();
}

void ReplayEngine::StartReplay()
{
    ReplayInfo &r = rec();
    // Nothing to replay without a file or without a frame (a damaged data
    // sheet record, or one stored before it was ever replayed: its frames
    // were not stored).
    if (!r.FileLoaded || r.FrameCount < 1 || r.Samples.size() < ReplayInfo::FrameSize)
        return;
    // A single pass that ended on its last frame restarts at frame 1. A looping replay is left as
    // it is, and frameTick wraps it to 1.
    if (r.CurrentFrame == r.FrameCount && !r.LoopReplay)
        r.CurrentFrame = 1;
    NormalizeFrameIndex(r.CurrentFrame);
    frameClock_->stop();
    SetRecordReplayStatus(ReplayInfo::Replaying);
    r.FileLoaded = true;
    r.ReplayStarted = true;
    // The slider goes to the frame the replay starts from (a single pass
    // that ended starts again at 1): left on the last frame, it would not
    // move when the replay reached that frame again, and the frame would not
    // be drawn. Moving, it draws the frame through its change event.
    const int sliderBefore = controls.sliderValue;
    setSliderValue(r.CurrentFrame);
    if (controls.sliderValue == sliderBefore && redrawFrame)
        redrawFrame();
    if (dispMsg)
        dispMsg();
    // The clock starts last, after the starting frame has been drawn.
    frameClock_->start(clockMs(r.Interval));
}

void ReplayEngine::StopReplay()
{
    frameClock_->stop();
    // The record is set before the slider, so sliderChanged finds them equal and only redraws.
    rec().CurrentFrame = 1;
    setSliderValue(1);
    SetRecordReplayStatus(ReplayInfo::Stopped);
    if (dispMsg)
        dispMsg();
}

void ReplayEngine::GoToFirstFrame()
{
    ReplayInfo &r = rec();
    // FirstFrame is brought into 1..FrameCount the same way as any other frame.
    r.CurrentFrame = r.FirstFrame;
    NormalizeFrameIndex(r.CurrentFrame);
    setSliderValue(r.CurrentFrame);
}

void ReplayEngine::GoToLastFrame()
{
    ReplayInfo &r = rec();
    r.CurrentFrame = r.FrameCount;
    NormalizeFrameIndex(r.CurrentFrame);
    setSliderValue(r.CurrentFrame);
}

void ReplayEngine::NextFrame()
{
    frameClock_->stop();
    ReplayInfo &r = rec();
    // The increment saturates at the qint16 maximum. With 10 frames, frame 10 plus 1 becomes 1
    // when looping and stays 10 otherwise.
    r.CurrentFrame = qint16(std::min<int>(r.CurrentFrame + 1, std::numeric_limits<qint16>::max()));
    NormalizeFrameIndex(r.CurrentFrame);
    setSliderValue(r.CurrentFrame);
    // Stepping by hand during a replay pauses it; the clock was already stopped above.
    if (rec().Status == ReplayInfo::Replaying)
        SetRecordReplayStatus(ReplayInfo::Paused);
    if (dispMsg)
        dispMsg();
}

void ReplayEngine::PreviousFrame()
{
    frameClock_->stop();
    ReplayInfo &r = rec();
    r.CurrentFrame = qint16(std::max<int>(r.CurrentFrame - 1, std::numeric_limits<qint16>::min()));
    NormalizeFrameIndex(r.CurrentFrame);
    setSliderValue(r.CurrentFrame);
    if (rec().Status == ReplayInfo::Replaying)
        SetRecordReplayStatus(ReplayInfo::Paused);
    if (dispMsg)
        dispMsg();
}

// Writes the bounded frame back through the reference and also returns it. Frames of 0 or below
// become 1. A record with no frames that is not looping still gives 1, through the max. dispMsg
// runs on every call, even when the frame is unchanged.
qint16 ReplayEngine::NormalizeFrameIndex(qint16 &frame)
{
    const ReplayInfo &r = rec();
    if (frame <= 0)
        frame = 1;
    else if (frame > r.FrameCount)
        frame = r.LoopReplay ? 1 : std::max<qint16>(r.FrameCount, 1);
    if (dispMsg)
        dispMsg();
    return frame;
}

void ReplayEngine::showLoopPictures()
{
    PictureButtonState &b = controls.play[ReplayButton::Loop];
    if (rec().LoopReplay) {
        // While looping, the Loop button shows its latched picture for the normal, over and down
        // states alike.
        b.normal = b.over = b.down = ReplayImage::LoopLatched;
    } else {
        b.normal = ReplayImage::LoopFlat;
        b.over = ReplayImage::LoopRaised;
        b.down = ReplayImage::LoopSunken;
    }
    changed();
}

void ReplayEngine::ToggleCirculation()
{
    ReplayInfo &r = rec();
    r.LoopReplay = !r.LoopReplay;
    showLoopPictures();
}

void ReplayEngine::playClicked(int index)
{
    // Clicks on an out-of-range index or on a disabled button are ignored, so the latched Replay
    // button cannot restart a replay that is running.
    if (index < 0 || index >= ReplayButton::Count || !controls.play[size_t(index)].enabled)
        return;
    switch (index) {
    case ReplayButton::Replay: StartReplay(); break;
    case ReplayButton::Pause: RecordReplayPause(); break;
    case ReplayButton::Stop: StopReplay(); break;
    case ReplayButton::First: GoToFirstFrame(); break;
    case ReplayButton::Last: GoToLastFrame(); break;
    case ReplayButton::Next: NextFrame(); break;
    case ReplayButton::Previous: PreviousFrame(); break;
    case ReplayButton::Loop: ToggleCirculation(); break;
    default: break;
    }
}

void ReplayEngine::frameTick()
{
    ReplayInfo &r = rec();
    // A tick that arrives after the replay left Replaying, or on a record with no frames, stops
    // the clock.
    if (r.Status != ReplayInfo::Replaying || r.FrameCount < 1) {
        frameClock_->stop();
        return;
    }
    // The frame is brought into range where it is kept, so that the status
    // line drawn on the way names the frame the slider then shows.
    r.CurrentFrame = qint16(std::min<int>(r.CurrentFrame + 1, std::numeric_limits<qint16>::max()));
    NormalizeFrameIndex(r.CurrentFrame);
    setSliderValue(r.CurrentFrame);
    // A single pass that stays on its frame (a record of one frame) moves
    // no slider, so no slider change ends it: end it here the same way.
    if (r.Status == ReplayInfo::Replaying)
        pauseAtTheEnd();
}

void ReplayEngine::setSliderValue(int value)
{
    // The upper bound is raised to sliderMin when the range is inverted, because std::clamp needs
    // lo <= hi. Setting the same value returns without calling sliderChanged, and StartReplay
    // relies on that.
    value = std::clamp(value, controls.sliderMin, std::max(controls.sliderMin, controls.sliderMax));
    if (value == controls.sliderValue)
        return;
    controls.sliderValue = value;
    changed();
    sliderChanged();
}

void ReplayEngine::setSliderRange(bool enabled, int minimum, int maximum, int value)
{
    // The maximum is set first and the value is clamped to it, then the minimum is set and the
    // value is clamped up. Each clamp calls sliderChanged, as a slider control would report it.
    controls.sliderEnabled = enabled;
    controls.sliderMax = maximum;
    if (controls.sliderMin > controls.sliderMax)
        controls.sliderMin = controls.sliderMax;
    if (controls.sliderValue > controls.sliderMax) {
        controls.sliderValue = controls.sliderMax;
        sliderChanged();
    }
    controls.sliderMin = std::min(minimum, controls.sliderMax);
    if (controls.sliderValue < controls.sliderMin) {
        controls.sliderValue = controls.sliderMin;
        sliderChanged();
    }
    changed();
    setSliderValue(value);
}

void ReplayEngine::sliderChanged()
{
    ReplayInfo &r = rec();
    // The record is written only when it differs from the slider, so a frame the code has already
    // bounded is kept.
    if (controls.sliderValue != r.CurrentFrame) {
        r.CurrentFrame = qint16(std::clamp(controls.sliderValue, -32768, 32767));
        NormalizeFrameIndex(r.CurrentFrame);
    }
    // Nothing is drawn until the replay has been started once.
    if (r.ReplayStarted && redrawFrame)
        redrawFrame();
    pauseAtTheEnd();
}

void ReplayEngine::pauseAtTheEnd()
{
    ReplayInfo &r = rec();
    // A single pass ends on its last frame, provided the record has at least one frame.
    if (r.CurrentFrame == r.FrameCount && !r.LoopReplay && r.FrameCount >= 1) {
        const bool wasPaused = r.Status == ReplayInfo::Paused;
        SetRecordReplayStatus(ReplayInfo::Paused);
        // The status line shows the pause (the frame's own redraw showed the
        // status before it).
        if (!wasPaused && dispMsg)
            dispMsg();
    }
}

void ReplayEngine::sliderClick()
{
    ReplayInfo &r = rec();
    // Unlike sliderChanged, this always copies the slider into the record, clamped to the qint16
    // range.
    r.CurrentFrame = qint16(std::clamp(controls.sliderValue, -32768, 32767));
    NormalizeFrameIndex(r.CurrentFrame);
}

void ReplayEngine::sliderMouseDown()
{
    // Dragging the slider pauses a running replay. Mouse up resumes it only if it was running at
    // mouse down.
    if (rec().Status == ReplayInfo::Replaying) {
        RecordReplayPause();
        resumeAfterSlider_ = true;
    } else {
        resumeAfterSlider_ = false;
    }
}

void ReplayEngine::sliderMouseUp()
{
    if (resumeAfterSlider_) {
        resumeAfterSlider_ = false;
        StartReplay();
    }
}

// Steps are 0.01 s above 1 s and 0.001 s otherwise. Because every tick reads this again, a held
// button changes its step size when the interval crosses 1 s.
double ReplayEngine::step() const { return rec().Interval > 1.0 ? 0.01 : 0.001; }

void ReplayEngine::intervalChanged(double value)
{
    rec().Interval = std::clamp(value, MinInterval, MaxInterval);
    updateIntervalLabel();
}

void ReplayEngine::updateIntervalLabel()
{
    controls.intervalLabel = intervalText(rec().Interval);
    changed();
}

void ReplayEngine::addMouseDown()
{
    if (!controls.addEnabled)
        return;
    // The first step is applied at once; the speed timer then repeats it, starting again from zero
    // ticks.
    speedTicks_ = 0;
    intervalChanged(rec().Interval + step());
    speedTimer_->start(SpeedTickMs);
    intervalStepUp_ = true;
}

void ReplayEngine::subMouseDown()
{
    if (!controls.subEnabled)
        return;
    speedTicks_ = 0;
    intervalChanged(rec().Interval - step());
    speedTimer_->start(SpeedTickMs);
    intervalStepUp_ = false;
}

void ReplayEngine::intervalMouseUp() { speedTimer_->stop(); }

void ReplayEngine::defaultTimeClick()
{
    if (!controls.defaultTimeEnabled)
        return;
    rec().Interval = ReplayInfo::NewItemInterval;
    updateIntervalLabel();
}

void ReplayEngine::speedTick()
{
    // The tick count saturates, so a long hold cannot overflow it.
    if (speedTicks_ < std::numeric_limits<qint16>::max())
        ++speedTicks_;
    // Ticks 1 to 5 add nothing, 6 to 10 add 2 steps, 11 to 15 add 5, 16 to 20 add 10 and 21 to 50
    // add 20; later ticks add 50. For example, tick 12 at 0.5 s adds 5 × 0.001 = 0.005 s.
    int m = 50;
    if (speedTicks_ <= 5)
        m = 0;
    else if (speedTicks_ <= 10)
        m = 2;
    else if (speedTicks_ <= 15)
        m = 5;
    else if (speedTicks_ <= 20)
        m = 10;
    else if (speedTicks_ <= 50)
        m = 20;
    const double s = step();
    intervalChanged(intervalStepUp_ ? rec().Interval + m * s : rec().Interval - m * s);
}
