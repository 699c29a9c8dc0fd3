/*
 * Every read passes through JudgeReply. It gives nothing once the exchange has failed or been
 * abandoned. It reports a reply not valid for its query under name, or under the query's own name.
 * Otherwise it gives the reply's answer part. AskReply sends the query first, and AskNumber also
 * checks that answer as a number.
 */
#include "transfer/askreply.h"

#include "platform/exchange.h"
#include "transfer/triggerlines.h"
#include "values/replycheck.h"
#include "values/replynames.h"

std::optional<QString> JudgeReply(const QString &query, const QString &reply, const QString &name, int altChannel)
{
    // Checked first, so a reply to an exchange already ended is never reported as invalid.
    if (exchangeFailed() || exchangeAbandoned())
        return std::nullopt;
    if (!ReplyValidFor(query, reply)) {
        noteReplyInvalid(name.isEmpty() ? ReplyName(query, altChannel) : name);
        return std::nullopt;
    }
    return ReplyAnswer(reply);
}

std::optional<QString> AskReply(const QString &query, const QString &name, int altChannel)
{
    if (exchangeFailed() || exchangeAbandoned())
        return std::nullopt;
    const QString reply = instrumentLines().queryString(query);
    return JudgeReply(query, reply, name, altChannel);
}

std::optional<double> AskNumber(const QString &query, const QString &name, int altChannel)
{
    const std::optional<QString> answer = AskReply(query, name, altChannel);
    double value = 0.0;
    if (!answer)
        return std::nullopt;
    // A valid answer that is not a number for this query ends the exchange the same way, under the
    // same name.
    if (!ReplyNumberFor(query, *answer, &value)) {
        noteReplyInvalid(name.isEmpty() ? ReplyName(query, altChannel) : name);
        return std::nullopt;
    }
    return value;
}
