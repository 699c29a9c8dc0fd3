#pragma once
// The event pump of the program's waits and progress steps, the pause after
// a command, and the busy notices. Tests replace the pump so that a turn
// delivers simulator bytes and moves the virtual clock on.
//
// - pumpEvents(): one non-blocking turn: the events pending now are handled
//   and the call returns at once (a progress step, a repaint).
// - waitEvents(maxMs): one turn of a wait loop: sleeps in the event loop until
//   an event arrives (a timer, a serial port's bytes, a window message) or
//   maxMs have passed, then handles what came. A loop around it never keeps a
//   core busy.
// Under a replacement pump both call it once.
//
// Every turn handles every event as it comes: the user's input is never held
// back, replayed, reordered or dropped here. During an exchange's pauses and
// waits a press, a move, a release and a key reach their control when the
// window system gives them, so that holds, drags, double clicks and repeats
// work as the toolkit makes them work. What keeps one exchange at a time is
// where an exchange begins (beginExchange(), platform/exchange.h): a command
// given meanwhile that would talk to the instrument is refused or queued
// there. What needs no instrument acts at once; Stop, Disconnect and closing
// abandon the running exchange (abandonExchange(), abandonExchangeOf()).

#include "platform/exchange.h"
#include "platform/modalwindows.h"

#include <functional>

class Clock;

void pumpEvents();
void waitEvents(int maxMs);
// Installs a replacement pump; an empty function restores the real one.
void setPump(std::function<void()> pump);
// The replacement pump in force (empty: the real one).
std::function<void()> replacementPump();

// Handles the events pending now, as a turn of this moment does. Replacement
// pumps call it to let the windows' own events through.
void handlePendingEvents();

// The instrument's pause after a command (the real clock's pause): waits ms
// milliseconds, measured on clock, in the event loop (an exchange runs
// meanwhile), so the windows repaint and take the user's input, and Stop,
// Disconnect and closing act. A wait sleeps until an event or the deadline;
// it never keeps a core busy. The pause lasts its full time, so the
// instrument gets all of it after every line. Once the exchange is abandoned
// it lasts at most AbandonedPauseMs from its start: a command's own pause
// (100 ms serial, 200 ms VISA) is still kept whole, so the link is left sound
// for the next line, while the longer waits for the instrument to settle
// (the upload's 500 and 1000 ms, Auto Set's 4000 ms) end early, as nothing
// that needs them follows.
//
// Nothing arrives from the instrument during a pause as far as the link can
// tell: a serial port's receive events held meanwhile (runAfterPause) come in
// the first turn of the event loop after the outermost pause, as they would
// after a sleep, so a reply or block that arrives while its query is being
// paced is taken by the wait that follows.
inline constexpr int AbandonedPauseMs = 200;
void pauseInEventLoop(int ms, const Clock &clock);
// True while such a pause runs.
bool pauseRunning();
// Runs fn in a turn of the event loop after the outermost pause has ended (at
// once when no pause runs), in the order given.
void runAfterPause(std::function<void()> fn);

// Waiting on the link, and how long a wait waited.
//
// While a LinkWaitScope lives, the code beneath waits for the instrument: a
// reply, a block, what is left of a reply given up, a command's pause. Waits
// nest: a scope begun while another lives is a wait inside that one (a wait
// of a read that an outer scope covers, a wait run by a handler of one of its
// turns); one read may also be made of several waits one after another.
//
// A modal window (a dialog, a message box, a file dialog, the virtual panel,
// a setting editor; platform/modalwindows.h) holds a wait only because it
// opened inside that wait: opened while the wait lived (a handler of one of
// the wait's turns opened it), it runs its own loop on top of the wait, which
// cannot look at the link until the window has closed. So:
// - a window opened holds every wait living at that moment, and no wait
//   begun after: never the waits that run inside it (the panel's mirror
//   reads, an editor's Apply), even where it holds a wait outside them;
// - its spell lasts from its opening until it closes (hidden by the program)
//   or is destroyed. Minimising, restoring, a window manager's hide or a
//   desktop switch change nothing of what it holds;
// - a wait is held while at least one window that holds it is open (spells
//   that overlap count once).
//
// Held time belongs to each wait. The links judge a wait by what they
// received, and measure its time-outs and bounds on waitClockMs(), the clock
// of the wait that asks (the innermost LinkWaitScope living): the clock in
// force less every moment that wait was held, and less what the clock it
// began under had counted as held by then. A wait begins with the reading of
// the clock it began under, so that a moment taken just before a wait begins
// (its start, its deadline) is a moment of that wait; its own time, from its
// start to its end on waitClockMs(), is the time it waited, the time held not
// counted. A reply that came whole while a dialog was open is taken; a silent
// instrument is told one time-out after the wait could go on.
//
// Between waits (outside any wait, or inside a window that holds the
// innermost wait living, once a wait begun there has ended) the clock goes on
// from where the last wait that ended there left it, and runs: a deadline kept
// from one wait for a later one (a reply given up, finished before the next
// line; the waits one read is made of) reads the same on both, and counts no
// time either of them was held. A handler that runs inside a window holding a
// wait before any wait begun there has ended (a serial port's bytes coming
// meanwhile) reads the held wait's own clock, stopped while it is held.
class LinkWaitScope {
public:
    LinkWaitScope();
    ~LinkWaitScope();
    LinkWaitScope(const LinkWaitScope &) = delete;
    LinkWaitScope &operator=(const LinkWaitScope &) = delete;

private:
    quint64 serial_;
};
// True while a LinkWaitScope lives: the link is inside a wait, not between
// two (a pause, a progress step or nothing at all).
bool linkWaitRunning();
// How long the wait that asks has waited, as a clock (see LinkWaitScope):
// the clock in force less the time held beneath modal windows that counts
// for that wait.
qint64 waitClockMs();
// True while the wait that asks is held beneath a modal window.
bool waitHeld();

// A modal window's spell over the waits (ModalWatch and ModalWindowScope,
// platform/modalwindows.cpp): holdLinkWaits() as it opens, which holds every
// wait living and returns the mark to give releaseLinkWaits() as it closes.
quint64 holdLinkWaits();
void releaseLinkWaits(quint64 mark);

// The signs a user sees of an exchange, in the main window's status bar:
// - Stopping: on when an exchange is abandoned, off when it has ended;
// - Refused: a command that would have begun a second exchange was refused
//   (refuseWhileBusy(); also beeps): the instrument is busy, try again;
//   shown for a moment, never switched off;
// - RefreshPaused: a continuous refresh waits while a dialog is open on top
//   of it;
// - LateReply: the link waits for the end of a reply it gave up (a time-out,
//   a Stop) before the next line goes out; off when that wait ends;
// - Connecting: the program opens the link and identifies the instrument
//   (up to a reply's time-out when it does not answer); off when it is done.
// A command queued for the end of an exchange shows nothing: it runs then.
enum class BusyNotice { Stopping, Refused, RefreshPaused, LateReply, Connecting };
void setBusyNotice(std::function<void(BusyNotice notice, bool on)> notice);
void refuseWhileBusy();
void noteRefreshPaused(bool on);
void noteLateReplyAwaited(bool on);
// The link's wait for a reply given up: on shows LateReply and keeps it on,
// through the lines and pauses between two such waits of one exchange, until
// off (the reply is finished, or the exchange abandoned) or the end of the
// outermost exchange, whichever comes first. Repeated ons are one.
void showLateReplyAwaited(bool on);
void noteConnecting(bool on);
