#pragma once
// The serial-port link: the transport of the command channel while IoType is
// 2. It drives the serial-port control (a CommPort, installed by the main
// window with setCommControl), writes paced command lines, assembles replies
// from the control's receive events and waits for them.
//
// Receive state lives in app().link (RxWaiting, BinaryReply, RxStarted,
// RxText, RxBuffer, RxWritePos, RxReceived, RxCount). The tick counter RxTicks
// counts 100 ms ticks of the link's wait clock (waitClockMs(), platform/pump.h:
// time held beneath a dialog opened during a wait is not counted) since the
// wait began or the last chunk came (ComRxTicks); the waits sleep in the
// event loop (waitEvents()) until bytes come or the time-out falls due. A
// wait is judged by what came: a reply that came whole is taken, however
// long ago its last byte came.
//
// A text reply ends at its first LF; its text stops at the first CR or LF
// (a CR LF line end leaves no CR in it). A binary reply (BinaryReply true) is a
// length-prefixed block: 4 bytes of little-endian length N, then N bytes; its
// header may come split over several receive events. The block is complete
// when N + 4 bytes have come; bytes beyond RxBuffer are dropped (and
// counted: such a block is longer than any block asked, and refused). Bytes
// after its end, in the read that ended it (RxOverrun) or later, make it
// longer than asked (bytes nobody asked for, platform/unaskedbytes.h).

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>

class CommPort;

// Ticks a text reply is awaited, and a block (the transfer engine's wait).
inline constexpr int TextReplyTicks = 40;
inline constexpr int BlockReplyTicks = 100;
// Silence ends a reply: its time-out counts from the start of its wait and
// again from each chunk. Bytes that keep coming end it at its overall bound,
// its time-out and twice its longest size's line time at the baud rate (the
// table of reply sizes, platform/replysizes.h: the longest text reply, or the
// block its query asked for, prefix included). A block whose length prefix
// announces another count than the block its query asked for (shorter or
// longer) is awaited to the end its prefix says, within the same time-out
// and bound: once whole, it is refused by name (ComWaitBlock), the link
// kept; one whose end does not come in time fails as any reply that does
// not come. A text line longer
// than the longest text reply is awaited to its LF within the same time-out
// and bound: once that came, it is a reply, handed on as its first 256 bytes
// without a line end, which the reply judge refuses (values/replycheck.h); one
// whose LF does not come in time fails as any reply that does not come.
// A reply given up is finished within the same bound, from the start of its
// wait, whether or not any of it had come. A block whose prefix announces a
// count that cannot come within that bound (what is left of it takes longer
// on the line at the baud rate than is left of the bound) is given up at
// once, as one that did not come in time.

// Installs the serial-port control the link drives (not owned; nullptr: none)
// and routes its receive events to ComOnComm and the loss of its device to
// ComDeviceLost.
void setCommControl(CommPort *control);
CommPort *commControl();

// Opens the port with BaudRateText (blanks trimmed) + ",n,8,1" and
// ComPortNumber, closing it first when open. On any failure: message 30 with
// title 29 and LinkOpened false.
void OpenComPort();

// Writes cmd and an LF in one output, then sleeps the pacing delay. A line
// first finishes, silently, the wait of a reply that was given up, so that its
// late bytes are never taken for a later reply. A query (a line holding "?")
// waits for the reply's end, or for as long as that reply would still have
// been awaited: its overall bound (a reply of which nothing had come when it
// was stopped or its time-out passed: the whole of it may still be on its
// way), or sooner its time-out since its last byte (a reply of which bytes
// had come). Any other line waits half
// a second at the most. A Stop given meanwhile ends that wait at once, and
// the line is not written. Then the line is read dry: whatever the port and
// the system hold that no reply took is dropped (bytes nobody asked for,
// platform/unaskedbytes.h); found after a block the running exchange read, it
// makes that block longer than asked: refused by its name (noteBlockInvalid),
// and the line is not written. Once the line has gone out its reply is owed
// (by what it asks for: a text line, or a block of the table's count).
// (max(3, 30000 / baud) ms per character, times length + 1, halves to even).
// Only while the gate is open. Empties RxText and clears RxStarted first. A
// refused output: the link lost when it was connected (the lamp turns before
// the message), the control's error text with title 31 (once for a lost
// device, see ComDeviceLost), no pacing.
// textReply: the line is a query whose text reply is read next (BinaryReply
// false and RxWaiting true from the moment it goes out). True when the line
// went out.
bool ComWriteLine(const QString &cmd, bool textReply = false);

// The pacing delay of a line of len characters at the baud text given (ms).
int ComPacingMs(const QString &baudText, int len);

// Waits, handling events, until the text reply is complete or 40 ticks pass
// without a byte (or until the exchange is abandoned; for bytes that keep
// coming and a reply too long, see TextReplyTicks). True
// when the reply came: *reply is RxText (empty for a reply that was its line
// end alone; a line longer than the longest text reply, its first 256 bytes
// without a line end: an invalid reply, the link kept). Otherwise *reply is
// empty and the exchange has failed; a reply that did not come in time (its
// end not within its bound) while the link was connected
// is a failed exchange with the instrument: message 23 with title 21, and the
// link lost (as a failed VISA read). A reply the user stopped shows nothing
// and keeps the link. Only while the gate is open; otherwise false at once.
// form, when given, says what the reply looks like: a line that is not of
// it (a late reply to an earlier query) is dropped, and the reply is awaited
// on, within the same time-out and bound.
bool ComReadReply(QString *reply, const std::function<bool(QStringView)> &form = {});

// The block wait of the transfer engine, after the block query was written
// with SendCommand: sets RxWaiting and BinaryReply, starts the ticks, waits
// until the block is complete or tickLimit ticks pass without a byte (or
// until the exchange is abandoned; for bytes that keep coming, see
// TextReplyTicks: a 1201-byte block at 300 baud comes). A block
// that does not come in time fails as a text reply does (ComReadReply). A
// block given up is finished before the next query is written. True when the
// block came (its payload in RxBuffer from index 0, its length in RxCount)
// holding the count its query asked (BlockSizeValid, values/replycheck.h):
// one that came whole with another count, shorter or longer, or followed by
// more bytes in the read that ended it (finished at its count), is no reply:
// false, the exchange failed with the block's name (noteBlockInvalid; its
// reader tells the user), nothing of it left for the next reply, the link
// kept.
// After a Stop that came once the query had gone out (in its pacing or the
// pause after it), this wait and ComReadReply's give the reply up at once,
// as a wait stopped at its start: it is finished before the next query.
bool ComWaitBlock(int tickLimit = BlockReplyTicks);

// The receive handlers: assemble one receive event's bytes into the current
// reply.
void ComReceiveText(const QByteArray &data);
void ComReceiveBinary(const QByteArray &data);

// The receive-event handler: on a receive event takes all pending input from
// the control and passes it to ComReceiveBinary (BinaryReply) or
// ComReceiveText, and to the account of the reply owed; while a reply given
// up is finished, its bytes and what follows them are dropped. With no reply
// awaited or owed they are nobody's: dropped, and counted for the next write
// (or commit point) to judge what they followed.
void ComOnComm(int commEvent);

// RxTicks: ticks since the last reset; ComResetTicks sets it to 0.
int ComRxTicks();
void ComResetTicks();
// Milliseconds (at least 1) until RxTicks reaches tickLimit.
int ComWaitLeftMs(int tickLimit);

// Reads the line dry, as before a write (ComWriteLine), at a transfer's
// commit point: false when bytes found there made a block of the running
// exchange longer than asked (refused by its name: the exchange has failed).
// True at once while the gate is shut.
bool ComLineDry();

// Marks the link lost: picLED_ON hidden, picLED_OFF shown, LinkConnected false.
void ComLinkLost();

// The serial device went away while the port was open. While the link is in
// use (connected or connecting): the loss's description with title 31, shown
// once for the loss (a write that then fails shows nothing more), and the
// link marked lost at once. A reply awaited then is given up at once.
void ComDeviceLost();
