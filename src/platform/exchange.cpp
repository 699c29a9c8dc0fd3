#include "platform/exchange.h"

#include "platform/exchangegate.h"
#include "platform/settingsnotice.h"

namespace {
int gExchangeDepth = 0;
const void *gOwner = nullptr;
bool gAbandoned = false;
bool gLastAbandoned = false;
// A reply or block of the exchange running (or of the last one) did not come.
bool gExchangeFailed = false;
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
    // What the exchange brought in (settings, an item's record) is taken up
    // by the windows that show it.
    noteSettingsChanged();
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
    if (outermost_)
        gExchangeFailed = false;
}

bool exchangeFailed()
{
    return gExchangeFailed;
}

void noteReplyMissing()
{
    gExchangeFailed = true;
}
