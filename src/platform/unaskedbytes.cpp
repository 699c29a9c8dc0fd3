#include "platform/unaskedbytes.h"

#include "platform/exchange.h"
#include "values/replynames.h"

void LineLeftovers::took(const ReplyShape &shape, const QString &query)
{
    block_ = shape.kind != ReplyShape::Line;
    query_ = query;
    exchange_ = exchangeSerial();
}

QString LineLeftovers::blockMadeLonger(qint64 bytes) const
{
    if (bytes <= 0 || !block_ || exchange_ == 0 || exchange_ != exchangeSerial())
        return QString();
    return query_;
}

bool JudgeLineLeftovers(LineLeftovers &taken, qint64 found)
{
    const QString longer = taken.blockMadeLonger(found);
    taken.forget();
    if (longer.isEmpty())
        return true;
    noteBlockInvalid(ReplyName(longer));
    return false;
}
