#include "link/cmdfunc.h"

#include "app/appstate.h"
#include "link/rs232func.h"
#include "link/visafunc.h"
#include "platform/clock.h"
#include "platform/pump.h"
#include "platform/ui/ui.h"
#include "texts/messagetable.h"

#include <QList>

#include <utility>

namespace {
std::function<void()> &linkFailureNotice()
{
    static std::function<void()> notice;
    return notice;
}
// The note in force (LinkMessageNote), or nullptr.
LinkMessageNote *gNote = nullptr;
int gLinkFaults = 0;
// LinkMessageHold: how many live, and the messages they hold back.
int gHolds = 0;
struct HeldMessage {
    QString text;
    Msg title;
};
QList<HeldMessage> gHeld;
} // namespace

int linkFaults()
{
    return gLinkFaults;
}

void noteLinkFault()
{
    ++gLinkFaults;
}

bool linkGateOpen()
{
    const LinkState &l = app().link;
    return l.LinkConnected != 0 || l.LinkConnecting != 0;
}

bool holdsLineBreak(const QString &cmd)
{
    return cmd.contains(QLatin1Char('\r')) || cmd.contains(QLatin1Char('\n'));
}

bool lacksArgument(const QString &cmd)
{
    const qsizetype blank = cmd.indexOf(QLatin1Char(' '));
    return blank >= 0 && QStringView(cmd).mid(blank + 1).trimmed().isEmpty();
}

namespace {

bool unsendable(const QString &cmd)
{
    return holdsLineBreak(cmd) || lacksArgument(cmd);
}

} // namespace

bool SendCommand(const QString &cmd)
{
    const LinkExchange exchange;
    // An abandoned or failed exchange sends nothing more.
    if (exchangeAbandoned() || exchangeFailed())
        return false;
    const bool serial = app().link.IoType == IoTypeSerial;
    bool out = false;
    if (!unsendable(cmd)) {
        if (serial) {
            // A Stop given while an earlier reply was being finished: the
            // line never went out, and no pause is owed for it. A line that
            // could not be written fails the exchange (during a connect too,
            // where the gate stays open): nothing more of it goes out.
            out = ComWriteLine(cmd);
            if (!out) {
                if (exchangeAbandoned())
                    return false;
                noteReplyMissing();
            }
        } else {
            out = VisaWriteLine(cmd);
        }
    }
    // A link lost by this line or before it: nothing more of the exchange
    // can go out, and the lines after it take no pause.
    if (!linkGateOpen())
        noteReplyMissing();
    appClock().pause(serial ? SerialCommandPauseMs : VisaCommandPauseMs);
    return out;
}

QString QueryString(const QString &cmd)
{
    return QueryStringOfForm(cmd, {});
}

QString QueryStringOfForm(const QString &cmd, const std::function<bool(QStringView)> &form)
{
    if (unsendable(cmd))
        return QString();
    const LinkExchange exchange;
    if (exchangeAbandoned() || exchangeFailed())
        return QString();
    if (!linkGateOpen()) {
        noteReplyMissing();
        return QString();
    }
    LinkState &l = app().link;
    QString reply;
    bool came = false;
    if (l.IoType == IoTypeSerial) {
        if (ComWriteLine(cmd, true))
            came = ComReadReply(&reply, form);
    } else {
        VisaWriteLine(cmd);
        came = VisaReadLine(&reply, form);
    }
    if (!came)
        noteReplyMissing();
    return reply;
}

bool LineDryBeforeCommit()
{
    return app().link.IoType == IoTypeSerial ? ComLineDry() : VisaLineDry();
}

QString CmdText(const QString &text)
{
    return text;
}

void showLinkMessage(Msg text, Msg title)
{
    showLinkMessage(message(text), title);
}

void setLinkFailureNotice(std::function<void()> notice)
{
    linkFailureNotice() = std::move(notice);
}

void showLinkMessage(const QString &text, Msg title)
{
    if (gHolds > 0) {
        gHeld.append(HeldMessage{text, title});
        return;
    }
    if (const auto &notice = linkFailureNotice())
        notice();
    QString shown = text;
    if (LinkMessageNote *n = gNote) {
        const QString note = n->note_ ? n->note_() : QString();
        if (!note.isEmpty()) {
            shown += QLatin1Char('\n') + note;
            n->shown_ = true;
        }
    }
    ui().message(MsgIcon::Exclamation, message(title), shown, MsgButtons::Ok);
}

LinkMessageHold::LinkMessageHold()
{
    ++gHolds;
}

LinkMessageHold::~LinkMessageHold()
{
    if (--gHolds > 0)
        return;
    const QList<HeldMessage> held = std::exchange(gHeld, {});
    for (const HeldMessage &m : held)
        showLinkMessage(m.text, m.title);
}

LinkMessageNote::LinkMessageNote(std::function<QString()> note) : note_(std::move(note)), outer_(gNote)
{
    gNote = this;
}

LinkMessageNote::~LinkMessageNote()
{
    gNote = outer_;
}
