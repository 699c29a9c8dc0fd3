/*
 * Holds the fixed table of the panel's keys and looks keys up by control name. Each entry gives
 * the key's control name, the line it sends, whether it sends once on a click or repeats as a
 * knob, its frame and its face. For knob keys, KnobRepeater sends one line when the key is
 * pressed. Once that line has gone out through an exchange, it re-arms a single-shot timer whose
 * tick sends the command again, with a step that grows with the number of repeats. A release stops
 * the timer and swaps the hold token, so exchanges still queued from that hold no longer re-arm
 * it.
 */
#include "panel/keytable.h"

#include "link/cmdfunc.h"
#include "platform/clock.h"
#include "platform/pump.h"

#include <algorithm>
#include <array>

namespace {

constexpr KeySends C = KeySends::Click;
constexpr KeySends K = KeySends::Knob;

// Each entry is, in order: control name, command line, how it sends, the frame it sits in, and its
// face.
constexpr std::array<VirtualKeyDef, 42> Keys{{
    {"VK_Menu_Off", ":KEY:MNUOFF", C, "ONOFF", "ON/OFF"},
    {"VK_F_DEC", ":KEY:-FUNCTION", K, "Frame4", "\u25C0"},
    {"VK_F_F", ":KEY:FUNCTION", C, "Frame4", "\u25A0"},
    {"VK_F_INC", ":KEY:+FUNCTION", K, "Frame4", "\u25B6"},
    {"VK_F1", ":KEY:F1", C, "Soft", "F1"},
    {"VK_F2", ":KEY:F2", C, "Soft", "F2"},
    {"VK_F3", ":KEY:F3", C, "Soft", "F3"},
    {"VK_F4", ":KEY:F4", C, "Soft", "F4"},
    {"VK_F5", ":KEY:F5", C, "Soft", "F5"},
    {"VK_Measure", ":KEY:MEASURE", C, "MENU", "Measure"},
    {"VK_Acquire", ":KEY:ACQUIRE", C, "MENU", "Acquire"},
    {"VK_Storage", ":KEY:STORAGE", C, "MENU", "Storage"},
    {"VK_Cursor", ":KEY:CURSOR", C, "MENU", "Cursor"},
    {"VK_Display", ":KEY:DISPLAY", C, "MENU", "Display"},
    {"VK_Utility", ":KEY:UTILITY", C, "MENU", "Utility"},
    {"VK_Auto", ":KEY:AUTO", C, "RUN", "AUTO"},
    {"VK_Run", ":KEY:RUN", C, "RUN", "RUN/STOP"},
    {"VK_CH1", ":KEY:CHANNEL1", C, "Vertical", "CH1"},
    {"VK_CH2", ":KEY:CHANNEL2", C, "Vertical", "CH2"},
    {"VK_Math", ":KEY:MATH", C, "Vertical", "MATH"},
    {"VK_Ref", ":KEY:REF", C, "Vertical", "REF"},
    {"VK_La", ":KEY:LA", C, "Vertical", "LA"},
    {"VK_CH_Off", ":KEY:OFF", C, "Vertical", "OFF"},
    {"VK_V_Pos_Inc", ":KEY:V_POS_INC", K, "Vertical", "\u25B2"},
    {"VK_P_V_P", ":KEY:PROMPT_V_POS", C, "Vertical", "\u25A0"},
    {"VK_V_Pos_Dec", ":KEY:V_POS_DEC", K, "Vertical", "\u25BC"},
    {"VK_V_Inc", ":KEY:V_SCALE_INC", C, "Vertical", "\u25B2"},
    {"VK_P_V", ":KEY:PROMPT_V", C, "Vertical", "\u25A0"},
    {"VK_V_Dec", ":KEY:V_SCALE_DEC", C, "Vertical", "\u25BC"},
    {"VK_TimeMenu", ":KEY:MNUTIME", C, "Horizontal", "MENU"},
    // The horizontal position pair is crossed on purpose: the left arrow
    // sends INC and the right arrow DEC, as the instrument expects.
    {"VK_H_Pos_Dec", ":KEY:H_POS_INC", K, "Horizontal", "\u25C0"},
    {"VK_P_H_P", ":KEY:PROMPT_H_POS", C, "Horizontal", "\u25A0"},
    {"VK_H_Pos_Inc", ":KEY:H_POS_DEC", K, "Horizontal", "\u25B6"},
    {"VK_H_Dec", ":KEY:H_SCALE_DEC", C, "Horizontal", "\u25C0"},
    {"VK_P_H", ":KEY:PROMPT_H", C, "Horizontal", "\u25A0"},
    {"VK_H_Inc", ":KEY:H_SCALE_INC", C, "Horizontal", "\u25B6"},
    {"VK_Trig_Lvl_Inc", ":KEY:TRIG_LVL_INC", K, "Trigger", "\u25B2"},
    {"VK_P_L", ":KEY:PROMPT_TRIG_LVL", C, "Trigger", "\u25A0"},
    {"VK_Trig_Lvl_Dec", ":KEY:TRIG_LVL_DEC", K, "Trigger", "\u25BC"},
    {"VK_Trig_Menu", ":KEY:MNUTRIG", C, "Trigger", "MENU"},
    {"VK_Trig_50", ":KEY:TRIG%50", C, "Trigger", "50%"},
    {"VK_Trig_Force", ":FORCETRIG", C, "Trigger", "FORCE"},
}};

} // namespace

std::span<const VirtualKeyDef> virtualKeys()
{
    return Keys;
}

// Searches the table in order for an exact control name and returns the first match, or null when
// none matches.
const VirtualKeyDef *virtualKey(const QString &control)
{
    for (const VirtualKeyDef &k : Keys)
        if (control == QLatin1String(k.control))
            return &k;
    return nullptr;
}

// Thresholds are checked from the largest down. A count of 12 fails >50, >20 and >15, then passes
// >10 and gives 5. Counts up to 5 give 0, so the first five repeats send a step of 0.
int knobStep(int count)
{
    if (count > 50)
        return 50;
    if (count > 20)
        return 20;
    if (count > 15)
        return 10;
    if (count > 10)
        return 5;
    if (count > 5)
        return 2;
    return 0;
}

// For example, ":KEY:-FUNCTION" with 5 gives ":KEY:-FUNCTION 5".
QString knobLine(const QString &command, int step)
{
    return command + QLatin1Char(' ') + QString::number(step);
}

KnobRepeater::KnobRepeater(std::function<void(const QString &)> send)
    : send_(std::move(send)), ButtonPressTimer(appClock().makeTimer())
{
    ButtonPressTimer->setSingleShot(true);
    ButtonPressTimer->onTimeout = [this] { tick(); };
}

KnobRepeater::~KnobRepeater()
{
    ButtonPressTimer->stop();
}

// Ends any earlier hold first, so its pending exchanges lose their token. The press line always
// carries a step of 0.
void KnobRepeater::press(const QString &command)
{
    release();
    KnobCommand = command;
    KnobRepeatCount = 0;
    pressed_ = true;
    step(knobLine(KnobCommand, 0), true);
}

// Clearing pressed_ here makes a tick that is already queued return without sending.
void KnobRepeater::release()
{
    pressed_ = false;
    waiting_ = false;
    ButtonPressTimer->stop();
    // A line waiting for an exchange belongs to the hold that has ended.
    hold_ = std::make_shared<int>(0);
}

// A line still waiting for its exchange counts as running, even though the timer is stopped at
// that point.
bool KnobRepeater::running() const
{
    return ButtonPressTimer->isActive() || waiting_;
}

// Without a send function given at construction, lines go through SendCommand. waiting_ stays set
// until the exchange either sends or drops the line for the current hold.
void KnobRepeater::step(const QString &line, bool atPress)
{
    const std::function<void(const QString &)> send =
        send_ ? send_ : std::function<void(const QString &)>([](const QString &l) { SendCommand(l); });
    waiting_ = true;
    beginExchange(ExchangeCommand::KnobStep,
                  [this, send, line, atPress, self = std::weak_ptr<int>(alive_), hold = std::weak_ptr<int>(hold_)] {
                      const bool held = !self.expired() && !hold.expired();
                      // A line from an ended hold is dropped, except the press line, which still
                      // goes out so that every press sends at least one step.
                      if (!held && !atPress)
                          return;
                      if (held)
                          waiting_ = false;
                      send(line);
                      // The hold may have ended, or the window closed, while
                      // the line was being sent (its pause turns the event loop).
                      if (!self.expired() && !hold.expired() && pressed_)
                          ButtonPressTimer->start(KnobRepeatMs);
                  },
                  // Dropped by a Disconnect or a close: the step never goes out.
                  [this, self = std::weak_ptr<int>(alive_), hold = std::weak_ptr<int>(hold_)] {
                      if (!self.expired() && !hold.expired())
                          waiting_ = false;
                  });
}

void KnobRepeater::tick()
{
    if (!pressed_)
        return;
    // The count stops at KnobRepeatMax, so the step stops growing there.
    KnobRepeatCount = std::min(KnobRepeatCount + 1, KnobRepeatMax);
    step(knobLine(KnobCommand, knobStep(KnobRepeatCount)), false);
}
