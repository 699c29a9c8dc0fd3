#include "platform/exchange.h"

#include "platform/exchangegate.h"

namespace {
int gExchangeDepth = 0;
const void *gOwner = nullptr;
bool gAbandoned = false;
bool gLastAbandoned = false;
// A reply or block of the exchange running (or of the last one) did not come.
bool gExchangeFailed = false;
// What the first invalid reply of the exchange was to answer.
QString gInvalidReply;
ReplyShape gAwaitedReply;
} // namespace

ExchangeScope::ExchangeScope(const void *owner)
{
    if (gExchangeDepth++ == 0) {
        gOwner = owner;
        gLastAbandoned = false;
        gateExchangeBegins();
    }
}

ExchangeScope::~ExchangeScope()
{
    if (--gExchangeDepth > 0)
        return;
    gOwner = nullptr;
    gLastAbandoned = gAbandoned;
    const bool abandoned = gAbandoned;
    gAbandoned = false;
    gateExchangeEnded(abandoned);
}

bool exchangeRunning()
{
    return gExchangeDepth > 0;
}

void abandonExchange()
{
    if (gExchangeDepth == 0 || gAbandoned)
        return;
    gAbandoned = true;
    gateExchangeAbandoned();
}

bool abandonExchangeOf(const void *owner)
{
    if (!owner || gExchangeDepth == 0 || gOwner != owner)
        return false;
    abandonExchange();
    return true;
}

const void *exchangeOwner()
{
    return gExchangeDepth > 0 ? gOwner : nullptr;
}

bool exchangeAbandoned()
{
    return gAbandoned;
}

bool lastExchangeAbandoned()
{
    return gLastAbandoned;
}

LinkExchange::LinkExchange(const void *owner) : outermost_(!exchangeRunning()), scope_(owner)
{
    if (outermost_) {
        gExchangeFailed = false;
        gInvalidReply.clear();
    }
}

bool exchangeFailed()
{
    return gExchangeFailed;
}

void noteReplyMissing()
{
    gExchangeFailed = true;
}

void noteReplyInvalid(const QString &name)
{
    if (!gExchangeFailed && gInvalidReply.isEmpty())
        gInvalidReply = name.isEmpty() ? QStringLiteral("?") : name;
    gExchangeFailed = true;
}

const QString &exchangeInvalidReply()
{
    return gInvalidReply;
}

AwaitedReply::AwaitedReply(ReplyShape form) : outer_(gAwaitedReply)
{
    gAwaitedReply = form;
}

AwaitedReply::~AwaitedReply()
{
    gAwaitedReply = outer_;
}

ReplyShape awaitedReplyShape()
{
    return gAwaitedReply;
}
