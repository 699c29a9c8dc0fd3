#pragma once
// The VISA link: the transport of the command channel while IoType is not 2.
// It finds the instrument among the VISA resources ("(USB0|ASRL)?*INSTR"),
// lets the user choose when there are several (resourcechooser.h), opens the
// session with a 10000 ms time-out, writes lines, reads text replies and the
// three binary blocks, and closes the session and the resource manager.
//
// Line and block routines act only while the gate is open (cmdfunc.h). A
// failed write shows message 18 with title 20, a failed read message 23 with
// title 21; both mark the link lost (VisaLinkLost) first, so that the lamp
// tells it while the message is read. A read that brings
// nothing (failed, the gate shut, the exchange abandoned or already failed)
// marks the exchange failed (noteReplyMissing()).

#include "platform/visa/visatypes.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>

struct SetupBlock;

// The search expression of the connect.
inline constexpr const char *VisaSearchExpr = "(USB0|ASRL)?*INSTR";
// Session time-out (ms), the largest text reply, the screen image read.
inline constexpr ViUInt32 VisaTimeoutMs = 10000;
inline constexpr int VisaLineMax = 256;
inline constexpr int ScreenImageBytes = 74880;
inline constexpr int ScreenReadBytes = 74881;
// The setup block form a VISA serial resource sends, and the waveform read's
// work buffer (indexes 0 to 10240).
inline constexpr int SetupFormBytes = 113;
inline constexpr int WaveWorkBytes = 10241;

// Opens the default resource manager into DefaultRM (at start-up; the status
// is not looked at).
void OpenVisaRM();

// Finds and chooses the resource, opens VisaSession and sets its time-out,
// baud rate and a device clear. Clears LinkOpened when nothing is found or the
// open fails (message 18, title 19) or the user cancels the chooser (silent).
// At most 65 resources are kept (ResourceList).
void OpenVisaDevice();

// Sets VisaInterfaceType from a resource text: 1 "USB...", 0 "ASRL..." (either
// case), 5 otherwise.
void SetVisaInterfaceKind(const QString &resource);

// Writes text and an LF with one viWrite. True when the driver took the line
// (a write the user gave up there may still go out); false when nothing was
// written (the link is closed, or the write failed: the user is told and the
// link is lost). First, what the line of a serial resource holds unread is
// judged (bytes nobody asked for, platform/unaskedbytes.h; the session drops
// it before the write): found after a block the running exchange read, it
// makes that block longer than asked, refused by its name
// (noteBlockInvalid), and nothing is written.
bool VisaWriteLine(const QString &text);
// One read of at most 256 bytes into *reply: the bytes as text (LF kept), or
// the empty text on any status other than success. True when the read
// succeeded (a reply came, however short). A line longer than the read holds
// is read on to its end within its bound and dropped: *reply is then the 256
// bytes the read held, without a line end, which the reply judge refuses (no
// end within the bound: a failed read). form, when given, says what the
// reply looks like: a line that is not of it (a late reply to an earlier
// query) is dropped and the next one read, within what is left of the
// reply's 10000 ms; when none of its form came by then, the exchange fails
// (as a reply that did not come), with no message of its own.
bool VisaReadLine(QString *reply, const std::function<bool(QStringView)> &form = {});

// The blocks. Each is read to its end whatever its size (over USB the end of
// its message, on a serial resource the silence after it: see
// blockEndSilenceMs, platform/replysizes.h), so that nothing of it is left
// for the next reply. One that came whole holding another count than the one
// asked, shorter or longer, is refused by the name of its query
// (noteBlockInvalid; values/replycheck.h BlockSizeValid): nothing is stored,
// no message is shown here (its reader tells the user), the link is kept. One
// whose end does not come within its bound is a failed read (message 23,
// the link lost).

// Reads a waveform block of count bytes into WorkPts(1..n): over USB one read
// (n = count), over other resources read to the count (n = count - 1: the
// last byte is the LF). On failure or refusal n and WorkPts are left as they
// were. count is bounded by the work buffer, n by WorkPts. Returns the empty
// text.
QString VisaReadWaveBlock(int &n, int count);

// Reads the setup block into LastSetup: over USB the formatted read "%t" (to
// the end of its message: exactly the block's 116 bytes), over other
// resources the 113-byte form read to its count, then converted by ParaConv.
// A block of another size leaves LastSetup as it was. Returns the empty text.
// received, when given, tells whether the block came.
QString VisaReadSystemData(bool *received = nullptr);

// Sends ":LCD:DATA?" (SendCommand) and reads one screen image into buffer
// (grown to 74881 bytes when smaller; a read that fails or a block of another
// size leaves it as it was), then pumps events once. Only when the gate is
// open and IoType is 0. The query and the read are one exchange (begun by
// owner, see LinkExchange): an abandon in the query's pause or during the
// read ends it at once, says nothing and keeps the link; the reply is then
// given up. True when the whole image came; count, when given, takes its
// bytes (74881).
bool ReadScreenImage(QByteArray &buffer, ViUInt32 *count = nullptr, const void *owner = nullptr);
// The one read of ReadScreenImage. True when the whole image came; count,
// when given, takes its bytes (0 otherwise).
bool VisaReadScreenBlock(QByteArray &buffer, ViUInt32 *count = nullptr);

// The conversion of the 113-byte setup form: setup bytes 0..111 from the form,
// bytes 112..115 zero. Returns 0.
int ParaConv(const quint8 *raw, SetupBlock &setup);

// viClose of VisaSession. CloseVisaAll: viClear and viClose of VisaSession,
// then viClose of DefaultRM. Statuses ignored.
void CloseVisaDevice();
void CloseVisaAll();

// What the line of a serial resource holds unread, judged at a transfer's
// commit point as before a write (VisaWriteLine): false when it made a block
// of the running exchange longer than asked (refused by its name: the
// exchange has failed). True at once while the gate is shut.
bool VisaLineDry();

// Marks the link lost: picLED_ON hidden, picLED_OFF shown, LinkConnected false.
void VisaLinkLost();
