#pragma once
// Asking the instrument and judging its reply in one step: the road by which
// the transfers, the setting editors and the direct actions read a reply.
// Each reply is judged by the query it answers (values/replycheck.h); no
// reader keeps a rule of its own.
//
// What a reply that is not valid does is the same for every reader that asks
// here: the exchange it came in ends there as for a reply that did not come
// (nothing more goes out, nothing of it is committed, noteReplyInvalid in
// platform/exchange.h), the link stays up, and the exchange keeps the name of
// the setting or reading for the one message that tells the user.

#include <QString>

#include <optional>

// Asks query through instrumentLines() (transfer/triggerlines.h) and gives
// the reply's answer (ReplyAnswer) when it came and is valid. Nothing
// otherwise: nothing is asked once the exchange has ended; a reply that did
// not come has ended it (the link tells the user); a reply that is not valid
// ends it here, named name, or by ReplyName(query, altChannel) when name is
// empty.
std::optional<QString> AskReply(const QString &query, const QString &name = {}, int altChannel = 0);
// The same for a reply already in hand (the answer to query).
std::optional<QString> JudgeReply(const QString &query, const QString &reply, const QString &name = {},
                                  int altChannel = 0);
// Asks a query whose reply is a number and gives its value (ReplyNumberFor).
std::optional<double> AskNumber(const QString &query, const QString &name = {}, int altChannel = 0);
