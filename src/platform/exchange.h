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
//   running exchange sends nothing more. The outermost LinkExchange begins
//   without failure; between exchanges the failure of the last one stands.
//
// While an exchange runs, the user's input that could start a second one is
// held back by the input gate, and the signs of it are shown (see pump.h:
// the gate, the pauses and the busy notices live there).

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
