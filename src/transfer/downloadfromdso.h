#pragma once
// The settings download (transfer request kind 23): asks the instrument for
// every setting, whatever trigger type is in force, writes each reply into
// app().Settings as the display text of the current language, rebuilds the
// controller tree (BuildCtrlTree) and gives the instrument its active channel
// back (":CHANNEL:ACTIVE <saved reply>").
//
// All or nothing: the replies are read into a copy of the settings, which
// replaces app().Settings, and the tree is rebuilt, only when every reply
// came and every reply is one its query can answer (values/replycheck.h),
// and then at the transfer's commit point (CommitAtTransferEnd), after the
// restoring line and the closing pause.
// The first one that does not come (a time-out, a lost link, a Stop) or that
// is not valid ends the download: no further line goes out, and the
// settings, the tree and the instrument's active channel stay as they were.
// An invalid reply leaves the link as it is and names its setting, as the
// tree shows it, in app().updown.RefusedSetting, for the caller to tell.
//
// Rules of the replies:
// - Each row judges its reply with the form of its setting: a word setting
//   takes only its own reply words (no fallback word stands in for a reply
//   that is none), a value setting a number within what the program itself
//   sends for it, the logic channels' status, positions and codes their own
//   forms. An empty reply holds neither and is invalid too.
// - Levels are read as volts / the source's scale ("0.50div"), the scale
//   being the source channel's Volt/Div reply, itself judged first; an AC
//   line source (no scale) keeps the level. A logic trigger source of the
//   EDGE and PULSE blocks reads the logic threshold into the level instead.
// - A reply the row's converter makes no text of (a level no screen shows)
//   is not read either. No member ever becomes "inf" or "nan".
// The download is not the inverse of the upload: the level comes back without
// the channel offset the upload subtracted, and texts come back re-formatted.
//
// Lines go through instrumentLines() (transfer/triggerlines.h). Progress:
// 100 / 76 per step, 75 steps.

inline constexpr float DownloadProgressStep = 100.0f / 76.0f;

void DownloadSettings();
