#pragma once
// A key held down acts once. The window system repeats a held key as a
// release and a press; a control that acts on a key's press asks here
// whether the press is such a repeat, and then does nothing.
//
// A press is a repeat of its key when:
// - the toolkit marks it so (QKeyEvent::isAutoRepeat()); or
// - it was not marked (under X the mark is set only when the press is found
//   already queued behind its release; on a busy machine it often is not),
//   and it follows a release of the same key: with the window system's time
//   stamps, when both carry one (not zero), within KeyRepeatGapMs of the
//   release's stamp; when either carries none (synthetic events of on-screen
//   keyboards and automation tools), within KeyRepeatGapMs of the program's
//   clock after the release was handled. No hand lets a key go and presses
//   it again within a few milliseconds.
// Nothing is held or changed: every key event reaches its control as given.

class QKeyEvent;

inline constexpr int KeyRepeatGapMs = 5;

// True when key (a press, or a shortcut's override of one) repeats a key
// held down.
bool keyRepeats(const QKeyEvent *key);
