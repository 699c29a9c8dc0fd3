#pragma once
// The exchange with the instrument: every rule of its life is here.
//
// One exchange with the instrument at a time. An exchange is a query and its
// reply, a transfer, a direct action, a dialog's apply: it lives while an
// ExchangeScope (or a LinkExchange) lives. Scopes nest; the outermost one is
// the exchange, the inner ones join it.
//
// - Owner: who began the exchange (an item window loading its item), or
//   nobody; the outermost scope's owner is the exchange's.
// - Abandon: Stop, Disconnect or closing end the exchange early. Every wait
//   for the instrument then ends at once as its time-out does, and no further
//   command is sent until the outermost exchange has ended. A Stop ends only
//   the exchange its window began (abandonExchangeOf()). After the end, the
//   last exchange is known to have been abandoned until the next one begins:
//   what it did not bring in was given up by the user, not lost.
// - Failure: a reply or block that did not come fails the exchange, and the
//   running exchange sends nothing more. So does a reply that came but is not
//   valid (values/replycheck.h): the link stays, and the exchange keeps the
//   name of what that reply was to answer, for the one message that tells it. The outermost LinkExchange begins
//   without failure; between exchanges the failure of the last one stands.
// - What a reply given up still owes the link: see "The reply owed" below.
// - The commit point of a transfer: once its last reply has come (a
//   download's line that puts the active channel back, that line's pause and
//   the closing pause come after it: an abandon there undoes nothing), still
//   inside its exchange, judged by one rule for every transfer
//   (a request that got all it needed, in an exchange neither failed nor
//   abandoned); what the transfer and its requester take changes there all
//   together or not at all (CommitTransfer, transfer/transferrunner.h).
//
// - Beginning: every command that talks to the instrument begins its
//   exchange through beginExchange() below, which alone decides what becomes
//   of a command given while another exchange runs.
//
// The user's input is never held: during an exchange's pauses and waits the
// event loop turns (platform/pump.h), and every click and key reaches its
// control at once.

#include "platform/replysizes.h"

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <functional>

class ExchangeScope {
public:
    // owner: who begins the exchange (an item window loading its item), or
    // nobody. The outermost scope's owner is the exchange's.
    explicit ExchangeScope(const void *owner = nullptr);
    ~ExchangeScope();
    ExchangeScope(const ExchangeScope &) = delete;
    ExchangeScope &operator=(const ExchangeScope &) = delete;
};
// True while an ExchangeScope lives.
bool exchangeRunning();
// The running exchange's number: a new one each time an outermost scope
// begins; 0 while none runs. What a link took in one exchange is told apart
// from what it takes in a later one by it.
quint64 exchangeSerial();

// Abandoning the exchange in progress (Stop, Disconnect, a window closed):
// every wait for the instrument ends at once as its time-out does, and no
// further command is sent until the outermost exchange has ended. Nothing
// happens when no exchange runs.
void abandonExchange();
// Abandons the running exchange only when owner began it (the Stop of the
// window whose load it is); true when it did. An exchange somebody else began
// runs to its end.
bool abandonExchangeOf(const void *owner);
// Who began the running exchange (nullptr: nobody, or none runs).
const void *exchangeOwner();
bool exchangeAbandoned();
// The last exchange that ended was abandoned (until the next one begins): what
// it did not bring in was given up by the user, not lost.
bool lastExchangeAbandoned();

// One exchange with the instrument, of one line or of many (a transfer, a
// dialog's apply, a direct action): an ExchangeScope under which the first
// reply that does not come ends the exchange. The outermost one starts with
// no failure; nested ones join the exchange around them.
class LinkExchange {
public:
    // owner: what began the exchange (see ExchangeScope).
    explicit LinkExchange(const void *owner = nullptr);
    LinkExchange(const LinkExchange &) = delete;
    LinkExchange &operator=(const LinkExchange &) = delete;

private:
    bool outermost_;
    ExchangeScope scope_;
};

// True when a reply or block of the exchange running (or, between exchanges,
// of the last one) did not come.
bool exchangeFailed();
// The transports and block reads call this when they give up a reply or a
// block: the running exchange sends nothing more.
void noteReplyMissing();
// A reader calls this for a reply that came but is not valid: the running
// exchange fails as for a reply that did not come (nothing more goes out and
// nothing of it is committed), and what keeps the first such reply's name
// (the setting or reading as the user knows it) until the outermost exchange
// ends, and between exchanges for the last one.
void noteReplyInvalid(const QString &name);
// The same for a block that came whole but holds another count than the one
// asked (shorter or longer): named name (the block as the user knows it); its
// message says a block of another size came (exchangeInvalidBlock()).
void noteBlockInvalid(const QString &name);
// The name given for the first invalid reply of the running exchange (or,
// between exchanges, of the last one); empty when there was none.
const QString &exchangeInvalidReply();
// That first invalid reply was a block of another size than asked.
bool exchangeInvalidBlock();

// ---------------------------------------------------------------------------
// Beginning an exchange. A command that talks to the instrument runs at once
// when no exchange runs. When one runs, the command was given inside that
// exchange's pause or wait (which turns the event loop), and must not start a
// second exchange there; the table says what becomes of it:
// - Refuse: it does not run, and the status bar says the instrument is busy,
//   to try again (refuseWhileBusy(), platform/pump.h). Nothing of it is kept.
// - Queue: it runs once the running exchange has ended, in a later turn of
//   the event loop, after every command queued before it, in the order given
//   (each one then begins its exchange at once, and what is queued during it
//   waits for its end). A command given while none runs but some still wait
//   lets them run first, so that none overtakes another.
// - AbandonFirst: the running exchange is abandoned (abandonExchange()), what
//   is queued for the instrument (panel keys, knob steps, mirror frames,
//   refresh turns) is dropped, and the command runs first once the exchange
//   has unwound (behind the AbandonFirst commands given before it); asked
//   again before it runs, it abandons again and still runs once. Until it
//   has run, a command given for the instrument is dropped at once: no line
//   goes out after the link is closed. This table alone owns "abandon, then
//   act": Disconnect and closing keep no state of their own for it.
// Commands that change what a running exchange reads or will commit (the
// control file, Settings, the data sheet and its windows, the words of the
// language) are refused in the same way: they go through here too.
enum class ExchangeCommand {
    Refresh,      // an item window's Refresh (button or F5) that starts a load
    RefreshTurn,  // the next load of a continuous refresh
    Transfer,     // the controller pane's Upload and Download
    Connect,      // connecting to the instrument
    Edit,         // a setting editor: opening it, its Apply and read-back
    DirectAction, // Auto Set, 50 %, Force, LA reset, Clear, opening the virtual panel
    PanelKey,     // the line of a key of the virtual panel or keyboard (one per click)
    KnobStep,     // a knob arrow's line (at its press, and its repeats while held)
    MirrorFrame,  // the screen mirror's next frame
    Options,      // the options dialog, and its OK
    Document,     // New and Open of the control file or the data sheet; closing the sheet or removing an item
    Language,     // the language switch (the words the loads compare and show)
    Disconnect,   // closing the link
    CloseProgram, // closing the main window (which unlocks the instrument's keys)
};

enum class WhileBusy { Refuse, Queue, AbandonFirst };

constexpr WhileBusy whileBusy(ExchangeCommand command)
{
    switch (command) {
    case ExchangeCommand::PanelKey:
    case ExchangeCommand::KnobStep:
    case ExchangeCommand::RefreshTurn:
    case ExchangeCommand::MirrorFrame: return WhileBusy::Queue;
    case ExchangeCommand::Disconnect:
    case ExchangeCommand::CloseProgram: return WhileBusy::AbandonFirst;
    case ExchangeCommand::Refresh:
    case ExchangeCommand::Transfer:
    case ExchangeCommand::Connect:
    case ExchangeCommand::Edit:
    case ExchangeCommand::DirectAction:
    case ExchangeCommand::Options:
    case ExchangeCommand::Document:
    case ExchangeCommand::Language: break;
    }
    return WhileBusy::Refuse;
}

// Begins command: calls run at once, before returning, when no exchange runs
// (after the queued commands still waiting); otherwise does what the table
// says. True when run has run. A queued run is kept as given:
// what it needs must outlive it, or be looked up again when it runs.
// dropped (for a command queued for the instrument) is called instead of run
// when the command is dropped (see AbandonFirst), so that its caller stops
// waiting for it.
bool beginExchange(ExchangeCommand command, std::function<void()> run, std::function<void()> dropped = {});

// Runs fn once no exchange runs: at once when none does, otherwise with the
// queued commands when the running one has ended (a window closed during its
// own load is destroyed so, once the load has unwound).
void afterExchange(std::function<void()> fn);
// Commands waiting for the running exchange to end.
bool commandsQueued();

// ---------------------------------------------------------------------------
// The reply owed. Every link (the serial-port control, a VISA serial
// resource, a USB-TMC session) follows the same rule, and keeps one account
// of it while it is open (an OwedReply; a USB-TMC session, its operations):
//
// 1. A reply is owed from the moment its query has gone out, and only then:
//    the account is told from the line the link actually wrote. A line that
//    never went out (the write was refused, or a Stop kept it back, a second
//    Stop among them) is owed nothing: no later wait waits for it, and a read
//    given up after it leaves the account as it was.
// 2. What is owed is known from the line that asks (the table of reply sizes,
//    platform/replysizes.h): a text line, which ends at its first LF, or a
//    block of a known byte count, which ends after exactly that many bytes,
//    whatever they hold (an LF in a block is data). The serial control's
//    block says its count in its 4-byte length prefix; a USB-TMC reply is one
//    message.
// 3. A wait that ends before the reply is whole (its time-out, its overall
//    bound, a reply longer than its longest size, a Stop) gives it up, and
//    the link finishes exactly what is left of it before the next line goes
//    out: those bytes are read and dropped, never taken for a later reply,
//    and nothing after them is taken for them. A USB-TMC session finishes it
//    with a read given up: the read the Stop ended goes on, and after a
//    time-out (the driver leaves a late reply with the instrument) a read
//    given up takes it; the lines after it are queued behind that read.
// 4. Within a bound: the finishing ends at the reply's end or once the reply
//    has been awaited as long as it would have been. On both serial links
//    that is the overall bound of its wait (replysizes.h: its time-out and
//    twice its longest size's line time, from the start of that wait),
//    whether or not any of it had come; of a reply that had begun, sooner
//    its silence (the serial control: its time-out since its last byte; a
//    VISA serial resource: as long again as the read waited after a
//    time-out, as long as the read would have waited after a Stop). A
//    USB-TMC session: the deadline of the read given up (as long again after
//    a time-out). A VISA serial resource's device clear ends it: nothing
//    flushed is owed after it. A line that asks nothing waits for it
//    FinishBeforeLineMs at the most; the rest is then still finished before
//    the next line that asks (USB-TMC: the line is queued behind the read
//    given up). The link says so while it waits (the LateReply notice of
//    pump.h).
// 5. A Stop while a reply is being finished ends that wait, and the line does
//    not go out; the reply stays owed, with the bound it had.
//
// OwedReply keeps the account of one owed reply for a link that reads a
// stream of bytes.

// The longest a line that asks nothing waits for a reply given up.
inline constexpr int FinishBeforeLineMs = 500;

class OwedReply {
public:
    // A query went out whose reply has this form: it is owed whole.
    void asked(ReplyShape form)
    {
        owed_ = true;
        form_ = form;
        taken_ = 0;
        header_ = 0;
        announced_ = 0;
        if (form.kind == ReplyShape::Block && form.count == 0)
            owed_ = false;
    }
    // Nothing is owed (the reply came whole, or there is no longer a link
    // to finish it on).
    void forget() { owed_ = false; }
    bool owed() const { return owed_; }
    ReplyShape form() const { return form_; }
    // Bytes of the reply taken so far (a prefixed block: its prefix too).
    qint64 taken() const { return taken_; }
    // A prefixed block whose prefix is in: the count it announced.
    bool announcedKnown() const { return form_.kind == ReplyShape::PrefixedBlock && header_ == 4; }
    qint64 announced() const { return announced_; }

    // Takes bytes that came: returns how many of them, from the start, belong
    // to the reply owed (all of them up to its end; none when nothing is owed).
    qsizetype take(QByteArrayView bytes)
    {
        if (!owed_)
            return 0;
        qsizetype n = bytes.size();
        if (form_.kind == ReplyShape::Line) {
            const qsizetype lf = bytes.indexOf('\n');
            if (lf >= 0) {
                n = lf + 1;
                owed_ = false;
            }
            taken_ += n;
            return n;
        }
        qsizetype i = 0;
        if (form_.kind == ReplyShape::PrefixedBlock) {
            for (; header_ < 4 && i < n; ++i, ++header_)
                announced_ += qint64(quint8(bytes[i])) << (8 * header_);
            taken_ += i;
            if (header_ < 4)
                return n;
        }
        const qint64 whole = form_.kind == ReplyShape::PrefixedBlock ? 4 + announced_ : form_.count;
        if (whole - taken_ <= n - i) {
            n = i + qsizetype(whole - taken_);
            owed_ = false;
        }
        taken_ += n - i;
        return n;
    }

private:
    bool owed_ = false;
    ReplyShape form_;
    qint64 taken_ = 0;
    int header_ = 0;
    qint64 announced_ = 0;
};

// The limit of the finishing of a reply owed until `until`, before a line
// that asks (a query) or one that asks nothing, at `now` (same clock).
inline qint64 finishOwedReplyUntil(qint64 until, bool asks, qint64 now)
{
    return asks ? until : qMin(until, now + FinishBeforeLineMs);
}
