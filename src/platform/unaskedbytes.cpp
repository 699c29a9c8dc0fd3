/*
 * Records which block a serial link took last, and in which exchange, so that bytes found on the
 * line afterwards can refuse that block as too long.
 */
#include "platform/unaskedbytes.h"

#include "platform/exchange.h"

void LineLeftovers::tookBlock(const QString &name)
{
    block_ = true;
    name_ = name;
    exchange_ = exchangeSerial();
}

bool LineLeftovers::blockMadeLonger(qint64 bytes) const
{
    return bytes > 0 && block_ && exchange_ != 0 && exchange_ == exchangeSerial();
}

bool JudgeLineLeftovers(LineLeftovers &taken, qint64 found)
{
    const bool longer = taken.blockMadeLonger(found);
    // Copied, not bound by reference, because forget() on the next line clears the member that
    // blockName() refers to.
    const QString name = taken.blockName();
    taken.forget();
    if (!longer)
        return true;
    noteBlockInvalid(name);
    return false;
}
