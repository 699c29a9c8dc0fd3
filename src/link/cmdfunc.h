#pragma once
// The command channel: the one road by which every part of the program talks
// to the instrument. SendCommand writes one command line and pauses;
// QueryString writes one line and returns the text reply. Each dispatches to
// the serial-port link (IoType 2, rs232func.h) or the VISA link (any other
// IoType, visafunc.h).
//
// The gate: lines pass only while app().link.LinkConnected or LinkConnecting
// is true; otherwise a write sends nothing and a read returns the empty text at
// once, silently. No failure reaches the caller: the transports show their
// message and mark the link lost themselves; nothing is retried.
//
// A line holding CR or LF is refused, and so is a line whose header is
// followed by a blank and nothing more (a command without its argument):
// nothing is written, SendCommand still takes its pause, QueryString returns
// the empty text; no message.
//
// Once the exchange in progress is abandoned (Stop, Disconnect, a window
// closed: see abandonExchange()), neither writes anything nor pauses until the
// outermost exchange has ended; QueryString returns the empty text.
//
// The first reply that does not come ends the exchange. A reply or block
// given up (its time-out or overall deadline, a failed read, a link that is
// not open, a Stop) marks the exchange failed: from then until the outermost
// exchange has ended, SendCommand and QueryString send nothing and take no
// pause, and the block reads read nothing. An instrument that falls silent
// thus costs one time-out per exchange, however many lines it was to hold.
// A command line after which the link is not open (its write failed, or the
// link was lost before it) fails the exchange the same way: it takes its own
// pause, the lines after it none.
// A reply that came empty (its line end alone) is a reply.

#include "platform/exchange.h"
#include "platform/pump.h"
#include "texts/textstate.h"

#include <QString>
#include <QStringView>

#include <functional>

// Pause after a command line: over the serial-port control and over VISA (ms).
inline constexpr int SerialCommandPauseMs = 100;
inline constexpr int VisaCommandPauseMs = 200;

// Writes cmd as one line, then pauses (100 ms serial, 200 ms VISA) on
// appClock() without processing events; the pause is taken even when nothing
// was written. True when the line went out: it was written to the port, or
// handed to the VISA driver (a write the user gave up there may still go
// out); false when nothing was written (a line refused, the exchange ended
// before it, a write that failed).
bool SendCommand(const QString &cmd);

// Writes cmd as one line and returns the reply: over the serial-port control
// the text before its line feed (empty after 40 ticks without completion);
// over VISA what one read of at most 256 bytes returned, line feed included.
// Empty when the link is closed or the read failed. No pause.
QString QueryString(const QString &cmd);

// QueryString for a reply of a known form (the identity): a line that is not
// of it (a late reply to an earlier query, which the link can no longer tell
// from this one's) is dropped, and the reply awaited on within its own
// time-out and bound. Empty when none of its form came.
QString QueryStringOfForm(const QString &cmd, const std::function<bool(QStringView)> &form);

// At a transfer's commit point, the line of the link in use is read dry as
// before a write (bytes nobody asked for, platform/unaskedbytes.h): false when
// bytes found there made a block of the running exchange longer than asked
// (refused by its name: the exchange has failed, and nothing of it is to be
// committed).
bool LineDryBeforeCommit();

// Returns its argument unchanged.
QString CmdText(const QString &text);

// LinkExchange, exchangeFailed() and noteReplyMissing(): platform/exchange.h.

// True while the gate lets lines pass (LinkConnected or LinkConnecting).
bool linkGateOpen();

// The failures of the link itself, counted: a line its transport could not
// write, a read that failed other than by its time-out or a Stop, the serial
// device gone. A sequence that sees the count change knows that its link no
// longer takes lines (the transport has said so).
int linkFaults();
void noteLinkFault();

// True when a command text holds a CR or an LF.
bool holdsLineBreak(const QString &cmd);
// True when a command text has a blank after its header and nothing but
// blanks after that: its argument is missing.
bool lacksArgument(const QString &cmd);

// The link's message box: exclamation icon, OK button, title and text from
// the message table of the current language. While a LinkMessageNote lives,
// its text follows the message's own on a line of its own.
void showLinkMessage(Msg text, Msg title);
// The same with a text of its own (a serial control's error description).
void showLinkMessage(const QString &text, Msg title);
// Runs before the link tells the user of a failure (showLinkMessage): the
// failure has ended the exchange it came in, and whatever shows that
// exchange's progress goes before the message shows. One at a time; empty:
// nothing runs.
void setLinkFailureNotice(std::function<void()> notice);

// While one lives, the link's messages (showLinkMessage) wait, and show in
// their order once the last one ends: what must still go out before the user
// is told of a failure (the key unlock of a connect that failed) goes first.
class LinkMessageHold {
public:
    LinkMessageHold();
    ~LinkMessageHold();
    LinkMessageHold(const LinkMessageHold &) = delete;
    LinkMessageHold &operator=(const LinkMessageHold &) = delete;
};

// What a failure of the link did to the work in progress, said in the link's
// own message of that failure, so that one message tells the whole story (the
// settings upload: "the instrument now holds only part of the settings"
// after "Can't Read data from Device!"). While it lives, every message of
// showLinkMessage ends with the text note gives, unless that is empty (the
// work was done before the link failed). Not nested: the innermost one holds.
class LinkMessageNote {
public:
    explicit LinkMessageNote(std::function<QString()> note);
    ~LinkMessageNote();
    LinkMessageNote(const LinkMessageNote &) = delete;
    LinkMessageNote &operator=(const LinkMessageNote &) = delete;
    // True once a message of the link carried the note.
    bool shown() const { return shown_; }

private:
    friend void showLinkMessage(const QString &text, Msg title);
    std::function<QString()> note_;
    LinkMessageNote *outer_;
    bool shown_ = false;
};
