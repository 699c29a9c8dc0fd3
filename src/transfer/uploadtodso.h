#pragma once
// The settings upload (transfer request kind 22): sends every setting of
// app().Settings to the instrument as a fixed sequence of set commands, each
// display text of the current language turned into its token or number.
// Only the block of the trigger type Settings.TrigMethod names is sent (and
// under the alternate trigger only each channel's own type); the six
// alternate time-base commands always go. Trigger levels, held in divisions,
// are sent in volts: level x the source's scale - its offset, both asked of
// the instrument on the way.
//
// A row whose value cannot be formed (an empty probe text) sends nothing; the
// rest runs on. The upload ends at the first line that does not go out (a
// reply that did not come, a write that failed, Disconnect or closing) and at
// a read-back that holds no value: a trigger source reply that names no
// source of its trigger type, or a channel scale or offset reply without a
// value (TrigLevelToVolts); the level that needed it and every later line stay
// unsent. app().updown tells the lines that went out, whether all did, and
// the read-back that ended it. The record is not changed, except that the
// pattern code may drop a second edge (SendPatternTrigger).
//
// Lines go through instrumentLines() (transfer/triggerlines.h); the pauses
// before the time-base scale (500 ms) and offset (1000 ms) are taken on
// appClock(). Progress: 100 / 32 per step, through SettingsProgressStep().

inline constexpr float UploadProgressStep = 100.0f / 32.0f;

void UploadSettings();
