#include "link/connectfunc.h"

#include "app/appstate.h"
#include "link/cmdfunc.h"
#include "link/linkindicator.h"
#include "link/rs232func.h"
#include "link/visafunc.h"
#include "platform/clock.h"
#include "platform/pump.h"
#include "platform/settingsnotice.h"
#include "texts/stringres.h"
#include "values/numbertext.h"
#include "values/replycheck.h"
#include "values/tokenpairs.h"
#include "values/valuereply.h"

#include <QScopeGuard>

#include <optional>

namespace {
constexpr int KeyLockPauseMs = 50;
}

int bandwidthClassOf(double number)
{
    if (number == 2)
        return 0;
    if (number == 4)
        return 1;
    if (number == 6)
        return 2;
    if (number == 10 || number == 15)
        return 3;
    if (number == 20)
        return 4;
    return 5;
}

bool identifyInstrument(const QString &r, LinkState &l)
{
    // A reply without a comma has no maker field: it cannot match.
    const qsizetype first = r.indexOf(QLatin1Char(','));
    const QString maker = first >= 0 ? r.left(first) : QString();
    if (maker != QLatin1String(InstrumentMaker))
        return false;
    // Without a second comma there is no model field.
    const qsizetype second = r.indexOf(QLatin1Char(','), first + 1);
    const QString model = second >= 0 ? r.mid(first + 1, second - first - 1) : QString();
    l.LaPresent = -1;
    l.LaModel = model.endsWith(QLatin1String("D")) || model.endsWith(QLatin1String("D-EDU")) ? 1 : 0;
    l.BandwidthClass = quint8(bandwidthClassOf(ReadNumber(QStringView(model).mid(3, 2))));
    if (l.LaModel != 1)
        return false;
    l.ScreenTop = 25;
    return true;
}

void ConnectInstrument()
{
    // The user sees that something happens meanwhile: an instrument that
    // does not answer is waited for up to a reply's time-out.
    noteConnecting(true);
    const auto said = qScopeGuard([] { noteConnecting(false); });
    LinkState &l = app().link;
    l.LinkConnecting = -1;
    l.LinkOpened = -1;
    if (l.IoType == IoTypeSerial)
        OpenComPort();
    else
        OpenVisaDevice();

    // The sequence is one exchange: once a line fails (a pulled cable), the
    // rest goes nowhere, and the transport's message shows once. That message
    // waits until the keys the connect locked are unlocked.
    std::optional<LinkMessageHold> hold;
    std::optional<LinkExchange> exchange;
    bool identified = false;
    bool locked = false; // the key lock went out
    bool abandoned = false;
    const int faults = linkFaults();
    if (l.LinkOpened) {
        hold.emplace();
        exchange.emplace();
        locked = SendCommand(QStringLiteral(":KEY:LOCK ENABLE"));
        appClock().pause(KeyLockPauseMs);
        SendCommand(QStringLiteral(":WAVeform:POINts:MODE NORmal"));
        // The reply is judged by its form: a late reply to a query of an
        // earlier connection, which the link no longer awaits, is no
        // identity and is passed over.
        const QString r = QueryStringOfForm(QStringLiteral("*IDN?"), [](QStringView reply) {
                              return ReplyValid(ReplyForm::Identity, reply);
                          }).toUpper();
        identified = identifyInstrument(r, l);
        abandoned = exchangeAbandoned();
    }

    if (identified) {
        setLinkLamps(true);
        l.LinkConnected = -1;
        // MATH counts as off unless the instrument validly says it is on.
        const QString math = QueryString(QStringLiteral(":MATH:DISPLAY?"));
        app().Settings.MathDisplay = ReplyValidFor(u":MATH:DISPLAY?", math) ? OnOffDisplay(ReplyAnswer(math))
                                                                           : word(Word::WordOff);
        // A reply that did not come lost the link (its transport has marked
        // it lost): the connection is not made.
    }
    const bool connected = identified && l.LinkConnected;
    exchange.reset();
    if (!connected) {
        // The keys locked for a connection that is not made are unlocked, on
        // a link that still takes lines, before anything is said.
        if (locked && linkFaults() == faults)
            SendCommand(QStringLiteral(":KEY:LOCK DISABLE"));
        setLinkLamps(false);
        l.LinkConnected = 0;
        // Outside any exchange: the windows are told of it themselves.
        app().Settings.MathDisplay = word(Word::WordOff);
        noteSettingsChanged();
    }
    // What the link had to say, now.
    hold.reset();
    // A wait the user gave up (Disconnect, closing the program) found
    // nothing out about the instrument: nothing is said.
    if (!identified && l.LinkOpened && !abandoned)
        showLinkMessage(Msg::MsgDeviceNotFound, Msg::MsgConnectTitle);
    l.LinkConnecting = 0;
}

void DisconnectInstrument()
{
    LinkState &l = app().link;
    if (l.LinkConnected)
        SendCommand(QStringLiteral(":KEY:LOCK DISABLE"));
    setLinkLamps(false);
    l.LinkConnected = 0;
}

bool IsColorDisplay()
{
    if (!app().link.LinkOpened)
        return false;
    // The model's letter at its place in an identity; a reply that is no
    // identity (a late reply of another query, junk) tells nothing of the
    // screen, which is then taken for a monochrome one.
    const QString r = QueryString(QStringLiteral("*IDN?"));
    return ReplyValidFor(u"*IDN?", r) && r.size() >= 26 && r.at(25) == QLatin1Char('C');
}
