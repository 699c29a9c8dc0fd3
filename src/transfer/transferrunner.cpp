#include "transfer/transferrunner.h"

#include "app/appstate.h"
#include "platform/modalwindows.h"
#include "platform/pump.h"
#include "transfer/blockdecode.h"
#include "link/cmdfunc.h"
#include "link/rs232func.h"
#include "link/visafunc.h"
#include "platform/ui/ui.h"
#include "texts/busytexts.h"
#include "texts/loadlanguage.h"
#include "transfer/askreply.h"
#include "values/normvalue.h"
#include "values/rounding.h"

#include <QCoreApplication>

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <utility>

TransferRunner::TransferRunner()
    : timer1_(appClock().makeTimer()), timer2_(appClock().makeTimer())
{
    timer1_->setSingleShot(true);
    timer1_->onTimeout = [this] {
        if (modalWindowOpenSince(openingAtLoad_)) {
            timer1_->start(HeldDispatchMs);
            return;
        }
        dispatch();
    };
    timer2_->onTimeout = [this] { frameTick(); };
}

TransferRunner::~TransferRunner()
{
    timer1_->stop();
    timer2_->stop();
}

QByteArrayView SerialBlockPayload()
{
    const LinkState &l = app().link;
    const double announced = l.RxCount;
    const qsizetype n = announced > 0 ? qsizetype(std::min<double>(announced, double(l.RxBuffer.size()))) : 0;
    return QByteArrayView(reinterpret_cast<const char *>(l.RxBuffer.data()), n);
}

void TransferRunner::load()
{
    timer2_->stop();
    openingAtLoad_ = modalWindowsOpened();
    timer1_->start(DispatchDelayMs);
    bar_ = 0.0f;
    app().transfer.TransferBusy = true;
}

bool TransferRunner::mayClose()
{
    return !app().transfer.TransferBusy;
}

void TransferRunner::setBar(double value)
{
    const float v = float(value);
    if (!(v >= 0.0f && v <= float(BarMax)))
        return;
    bar_ = v;
}

void TransferRunner::repaint()
{
    if (onRepaint)
        onRepaint();
}

void TransferRunner::tickerOn()
{
    if (timer2_->isActive())
        return;
    tickerStartMs_ = appClock().nowMs();
    stepsTaken_ = 0;
    timer2_->start(std::max(paceMs_, int(FrameMs)));
}

void TransferRunner::tickerOff()
{
    if (!timer2_->isActive())
        return;
    if (catchUp())
        repaint();
    timer2_->stop();
}

void TransferRunner::setTickerInterval(int ms)
{
    const bool active = timer2_->isActive();
    tickerOff();
    paceMs_ = std::max(1, ms);
    if (active)
        tickerOn();
}

bool TransferRunner::tickerActive() const
{
    return timer2_->isActive();
}

int TransferRunner::tickerInterval() const
{
    return paceMs_;
}

bool TransferRunner::catchUp()
{
    const qint64 due = (appClock().nowMs() - tickerStartMs_) / paceMs_;
    if (due <= stepsTaken_)
        return false;
    for (; stepsTaken_ < due; ++stepsTaken_)
        step();
    return true;
}

void TransferRunner::frameTick()
{
    if (!catchUp())
        return;
    repaint();
    showPercent();
}

bool TransferRunner::dispatcherArmed() const
{
    return timer1_->isActive();
}

void TransferRunner::dispatch()
{
    TransferRequest &req = app().transfer;
    timer1_->stop();
    TransferData &x = app().xfer;
    x.RequestWhole = false; // until this request says it got everything
    x.RequestComplete = false;
    x.RequestCommit = {};
    x.Committed = false;
    {
        // The request is one exchange: its first reply that does not come
        // ends it. It is committed once its last reply has come (a download
        // commits before the line that puts the active channel back): a
        // Stop, Disconnect or close given before keeps it from being
        // committed; one given in the closing pause undoes nothing.
        const LinkExchange exchange;
        x.Dispatching = true;
        // The run state opens every transfer; its answer is not used here,
        // but it is judged as every reply is: one that is not valid ends the
        // transfer before its request runs.
        if (AskReply(QStringLiteral(":TRIGGER:STATUS?")))
            runRequest(req);
        // The waveform window's percentage goes with its load, whatever
        // ended it: one refused at its first reply leaves none drawn.
        if (req.RequestKind == 6 && req.CurrentDoc >= 0 && req.CurrentDoc < DataSheet::WaveSlots)
            if (const auto &hide = x.HideWaveProgress)
                hide(req.CurrentDoc);
        x.Dispatching = false;
        CommitTransfer();
        repaint();
        appClock().pause(EndPauseMs);
    }

    req.TransferDone = true;
    req.TransferBusy = false;
    timer2_->stop();
    if (onFinished)
        onFinished();
}

void CommitTransfer()
{
    TransferData &x = app().xfer;
    if (x.Committed)
        return;
    // The one rule: a request that got everything it needed, in an exchange
    // neither failed nor abandoned. Only then is the line read dry: bytes that
    // followed the transfer's last block, found there, make it longer than
    // asked (refused by its name), and nothing is committed. The rule is
    // asked again after the reading, which can meet the port's loss.
    const auto whole = [&x] { return x.RequestWhole && !exchangeFailed() && !exchangeAbandoned(); };
    x.RequestComplete = whole() && LineDryBeforeCommit() && whole();
    const std::function<void()> request = std::exchange(x.RequestCommit, {});
    const std::function<void()> requester = std::exchange(x.RequesterCommit, {});
    if (!x.RequestComplete)
        return;
    x.Committed = true;
    if (request)
        request();
    if (requester)
        requester();
}

void CommitAtTransferEnd(std::function<void()> commit)
{
    TransferData &x = app().xfer;
    x.RequestWhole = true;
    x.RequestCommit = std::move(commit);
    x.Committed = false;
    // A request run alone (no dialog around it) ends here: this is its
    // commit point.
    if (!x.Dispatching)
        CommitTransfer();
}

void TransferRunner::runRequest(const TransferRequest &req)
{
    switch (req.RequestKind) {
    case 1: RequestMeasureValues(QStringLiteral("CH1")); break;
    case 2: RequestMeasureValues(QStringLiteral("CH2")); break;
    case 3: RequestDataTable(QStringLiteral("CH1")); break;
    case 4: RequestDataTable(QStringLiteral("CH2")); break;
    case 5: RequestDataTable(QStringLiteral("LA")); break;
    case 6:
        if (req.CurrentDoc >= 0 && req.CurrentDoc < DataSheet::WaveSlots)
            RequestWaveforms();
        break;
    case 22:
        // The upload brings nothing in: only its exchange is judged.
        app().xfer.RequestWhole = true;
        [[fallthrough]];
    case 23:
        if (const auto &run = app().xfer.SettingsTransfer)
            run(req.RequestKind);
        break;
    default: break;
    }
}

void TransferRunner::step()
{
    TransferData &x = app().xfer;
    setBar(double(bar_ + float(x.ProgressStep)));
    const TransferRequest &req = app().transfer;
    if (req.RequestKind == 6 && req.TransferBusy) {
        int percent = qint16(x.WavePercent + x.ProgressStep);
        if (percent > x.ProgressCeiling)
            percent = int(RoundHalfEven(x.ProgressCeiling));
        if (percent > 100)
            percent = 100;
        x.WavePercent = qint16(std::max(percent, -32768));
    }
}

void TransferRunner::showPercent()
{
    const TransferRequest &req = app().transfer;
    const TransferData &x = app().xfer;
    if (req.RequestKind == 6 && req.TransferBusy && x.ShowWaveLoadPercent)
        x.ShowWaveLoadPercent(req.CurrentDoc);
}

void TransferRunner::progressTick()
{
    step();
    repaint();
    showPercent();
}

bool TransferRunner::ReadSetupBlock()
{
    TransferData &x = app().xfer;
    LinkState &l = app().link;
    bool received = false;
    if (l.IoType == IoTypeSerial) {
        SendCommand(QStringLiteral(":SYSTEM:DATA?"));
        x.ProgressStep = 1;
        tickerOn();
        // A block of another size than the setup block, shorter or longer,
        // is refused by the link (ComWaitBlock): the last one stays whole.
        received = ComWaitBlock();
        if (received)
            StoreSetupBytes(SerialBlockPayload(), &l.LastSetup);
        tickerOff();
        setTickerInterval(200); // for the rest of this showing
    } else { // VISA: any link kind but the serial port's, as for every line
        SendCommand(QStringLiteral(":SYSTEM:DATA?"));
        setTickerInterval(TickIntervalMs);
        tickerOn();
        x.ProgressStep = 1;
        VisaReadSystemData(&received);
        pumpEvents();
        tickerOff();
        setTickerInterval(TickIntervalMs);
    }
    return received;
}

void TransferRunner::finishBlockProgress(double target)
{
    TransferData &x = app().xfer;
    // The steps due until the block came go first; the next ones count from
    // here.
    if (timer2_->isActive()) {
        catchUp();
        tickerStartMs_ = appClock().nowMs();
        stepsTaken_ = 0;
    }
    setBar(target);
    repaint();
    x.WavePercent = qint16(std::clamp(RoundHalfEven(target), 0.0, 100.0));
    if (x.ShowWaveLoadPercent)
        x.ShowWaveLoadPercent(app().transfer.CurrentDoc);
}

bool TransferRunner::ReadWaveformBlock(QList<qint32> &rows, double target, const QString &source,
                                       const QString &invert, const QString &run, int expected, bool fftSplit)
{
    TransferData &x = app().xfer;
    LinkState &l = app().link;
    int count = -1; // stays -1 when no block came
    if (l.IoType == IoTypeSerial) {
        tickerOn();
        if (ComWaitBlock())
            count = StoreBlockPoints(SerialBlockPayload(), &l.WorkPts);
        finishBlockProgress(target);
        tickerOff();
    } else { // VISA: any link kind but the serial port's, as for every line
        tickerOn();
        int n = -1;
        VisaReadWaveBlock(n, expected);
        if (n >= 0)
            count = std::min(n, TransferData::MaxPoints);
        pumpEvents();
        finishBlockProgress(target);
        // The ticker stays on after a VISA read, within the ceiling.
    }
    // A block of another size than its source's (a message cut short, a
    // length prefix announcing less or more) is no picture of the trace: the
    // link has refused it by name, and the request ends there.
    if (count < 0)
        return false; // the source's rows stay as they were

    x.WorkCount = count;
    if (source == QLatin1String("LA")) {
        rows = CopyLogicRows(l.WorkPts);
    } else if (source == QLatin1String("FFT")) {
        rows = DecodeFftRows(l.WorkPts, count, fftSplit);
    } else {
        const bool inverted = invert == QLatin1String("ON") && run == QLatin1String("RUN");
        rows = DecodeAnalogRows(l.WorkPts, count, inverted);
    }
    return true;
}

QString TransferDateText()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + now.time().toString(QStringLiteral("HH:mm:ss"));
}

QString SampleRateText(const QString &rate)
{
    QString text = FormatFreq(rate);
    const qsizetype h = text.indexOf(QLatin1Char('H'));
    if (h >= 0)
        text = text.left(h) + QStringLiteral("Sa");
    return text;
}

void reportMissingBlock()
{
    // Nothing to tell when the user stopped the transfer or the link is gone
    // (a link lost by a failed exchange has told the user itself).
    if (!app().link.LinkConnected || lastExchangeAbandoned())
        return;
    // A reply that came but was not valid is named; "Can't Read data from
    // Device!" is for a reply or block that did not come.
    if (!exchangeInvalidReply().isEmpty()) {
        const QString &name = exchangeInvalidReply();
        ui().message(MsgIcon::Exclamation, QCoreApplication::applicationName(),
                     exchangeInvalidBlock() ? blockRefusedText(languageIndex(), name)
                                            : loadRefusedText(languageIndex(), name));
        return;
    }
    showLinkMessage(Msg::MsgReadFailed, Msg::MsgDeviceReadTitle);
}
