// The data table request (kinds 3, 4, 5): one source's trace as rows of time
// and voltage texts in app().xfer (TimeText, ValueText, PointCount, MeasInfo).

#include "transfer/transferrunner.h"

#include "app/appstate.h"
#include "platform/pump.h"
#include "transfer/blockdecode.h"
#include "link/cmdfunc.h"
#include "link/rs232func.h"
#include "link/visafunc.h"
#include "values/normvalue.h"
#include "transfer/askreply.h"

#include <optional>

namespace {
// A number the table is computed from or its info line shows, when its reply
// came and is valid (transfer/askreply.h): otherwise the table cannot be
// computed, and the request ends there.
[[nodiscard]] bool tableNumber(const QString &query, double *number, int altChannel = 0)
{
    const std::optional<double> value = AskNumber(query, {}, altChannel);
    if (!value)
        return false;
    *number = *value;
    return true;
}

} // namespace

void TransferRunner::RequestDataTable(const QString &source)
{
    TransferData &x = app().xfer;
    LinkState &l = app().link;
    const bool ch1 = source == QLatin1String("CH1");
    const bool analog = ch1 || source == QLatin1String("CH2");
    const QString channel = ch1 ? QStringLiteral("CHANNEL1") : QStringLiteral("CHANNEL2");
    const QString chWord = ch1 ? QStringLiteral("CH1") : QStringLiteral("CH2");

    // Any status but "STOP" is the instrument running.
    const std::optional<QString> statusReply = AskReply(QStringLiteral(":TRIGGER:STATUS?"));
    if (!statusReply) {
        x.PointCount = 0;
        return;
    }
    const QString &status = *statusReply;
    const bool running = status != QLatin1String("STOP");
    // The points of this request's block only: without a block the buffer
    // still holds an earlier one (another source's, perhaps), never this table's.
    x.WorkCount = 0;
    // The table's window on the screen comes from this setup block: without
    // it there is no table of this request.
    const bool setupReceived = ReadSetupBlock();
    const SetupBlock setup = l.LastSetup;
    // Every reply is judged before it is believed: without a trigger mode, a
    // scale, an offset, an invert state and a time base the instrument can
    // mean, the rows would be plausible zeros or another trace's times. The
    // first reply that did not come, or that is no answer to its query, ends
    // the request here (no block is asked for): no table of this request.
    x.PointCount = 0;
    const std::optional<QString> mode = AskReply(QStringLiteral(":TRIGGER:MODE?"));
    if (!mode)
        return;

    DataTableInput in;
    in.analog = analog;
    if (!tableNumber(QLatin1Char(':') + channel + QStringLiteral(":SCALE?"), &in.scale)
        || !tableNumber(QLatin1Char(':') + channel + QStringLiteral(":OFFSET?"), &in.offset))
        return;
    const std::optional<QString> invert = AskReply(QLatin1Char(':') + channel + QStringLiteral(":INVERT?"));
    if (!invert)
        return;
    in.invertRunning = *invert == QLatin1String("ON") && running;

    const int altChannel = ch1 ? 1 : 2;
    if (analog && *mode == QLatin1String("ALTERNATION")) {
        in.first = ch1 ? setup.CH1FirstPoint : setup.CH2FirstPoint;
        in.last = ch1 ? setup.CH1LastPoint : setup.CH2LastPoint;
        SendCommand(QStringLiteral(":TRIGGER:ALTERNATION:SOURCE ") + channel);
        if (!tableNumber(QStringLiteral(":TRIGGER:ALTERNATION:TIMESCALE?"), &in.timeDiv, altChannel)
            || !tableNumber(QStringLiteral(":TRIGGER:ALTERNATION:TIMEOFFSET?"), &in.delay, altChannel))
            return;
    } else {
        in.first = setup.FirstPoint;
        in.last = setup.LastPoint;
        if (!tableNumber(QStringLiteral(":TIMEBASE:SCALE?"), &in.timeDiv)
            || !tableNumber(QStringLiteral(":TIMEBASE:OFFSET?"), &in.delay))
            return;
    }
    if (exchangeFailed() || exchangeAbandoned())
        return;
    in.valid = !analog || (ch1 ? setup.CH1Valid != 0 : setup.CH2Valid != 0);
    x.PointCount = DataTableRowCount(in);

    setBar(5);
    x.ProgressStep = 3;

    // The info line's scale and rate are judged as the table's numbers are;
    // the logic table asks for no rate, and shows the invalid mark for it.
    QString info;
    QString rate;
    if (analog) {
        const std::optional<QString> scale = AskReply(QLatin1Char(':') + channel + QStringLiteral(":SCALE?"));
        const std::optional<QString> hertz = AskReply(QStringLiteral(":ACQUIRE:SAMP? ") + channel);
        if (!scale || !hertz) {
            x.PointCount = 0;
            return;
        }
        rate = *hertz;
        info = chWord + QLatin1Char(' ') + FormatVolt(*scale);
    } else {
        info = QStringLiteral("LA ") + status;
    }
    // The time base as the single-precision number it was read into.
    const float tdiv = float(in.timeDiv);
    info += QStringLiteral("  ") + FormatTime4(QString::number(double(tdiv), 'g', 7));
    info += QLatin1Char(' ') + SampleRateText(rate);
    info += QStringLiteral("  Size=") + QString::number(x.PointCount);
    info += QStringLiteral("  [Date:") + TransferDateText() + QLatin1Char(']');
    x.MeasInfo = info;

    const QString dataCommand = QStringLiteral(":WAVEFORM:DATA? ")
        + (analog ? channel : QStringLiteral("DIGITAL"));
    bool blockReceived = false;
    if (l.IoType == IoTypeSerial) {
        SendCommand(dataCommand);
        tickerOn();
        const bool received = ComWaitBlock();
        x.ProgressStep = 3;
        if (received) {
            x.WorkCount = StoreBlockPoints(SerialBlockPayload(), &l.WorkPts);
            blockReceived = true;
        }
        setBar(BarMax);
        repaint();
    } else { // VISA: any link kind but the serial port's, as for every line
        SendCommand(dataCommand);
        int n = -1;
        VisaReadWaveBlock(n, analog ? 601 : 1201);
        if (n >= 0) {
            x.WorkCount = std::min(n, TransferData::MaxPoints);
            blockReceived = true;
        }
        setBar(BarMax);
        repaint();
        pumpEvents();
    }

    if (x.TimeText.size() < TransferData::TextRows)
        x.TimeText.resize(TransferData::TextRows);
    if (x.ValueText.size() < TransferData::TextRows)
        x.ValueText.resize(TransferData::TextRows);
    // No block, no table: rows without the instrument's points would be
    // times of a trace that never came.
    const bool whole = setupReceived && blockReceived && !exchangeFailed() && !exchangeAbandoned();
    x.PointCount = whole ? BuildDataTable(in, l.WorkPts, x.WorkCount, &x.TimeText, &x.ValueText) : 0;
    tickerOff();
    // The table is in the transfer's buffers; the window takes it at the
    // commit point.
    if (whole)
        CommitAtTransferEnd({});
}
