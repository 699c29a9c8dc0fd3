// The waveform and data table transfers on arbitrary replies, through a VISA
// resource that answers every query with the next reply of the input (the
// setup block and the waveform blocks included), and what uses their results:
// the waveform picture and the data table's export file.
//
// Input: byte 0 picks the transfer (bit 0: the data table, else the
// waveforms) and the link (bit 2: the serial-port control, whose blocks come
// with a 4-byte length first, in the pieces bits 4-6 choose: whole, or 1, 2,
// 3, 7, 64, 601 or 4096 bytes each, and with bit 7 a dialog that opens in
// each wait of the link's and holds it 0.5 s; else VISA, bit 1 choosing a
// serial resource, whose blocks are read to their exact size, or USB), and
// may put the instrument in X-Y (bit 3) whatever the reply to the format
// query says. The serial resource is the in-process stand-in, or with bit 4
// the asrl backend's on a pseudo-terminal, the instrument on its master side,
// which reads a reply to its line feed (a text reply's bytes after it are
// bytes nobody asked for) and a block to its count and the silence after
// it; there, with bit 5, a block's bytes past the count the documents give
// come once the program's read of the block has ended, before its next line.
// Over USB, bits 4-6 (n, 1 to 7) have the instrument refuse the write of the
// transfer's n-th line: the write fails, none of the line taken.
// Byte 1 the
// sources (waveforms: bits
// 0-3 show CH1, CH2, MATH, LA; the data table: CH1, CH2 or LA by its value
// modulo 3); then the replies, each a 2-byte little-endian length and that
// many bytes (length 0: no reply; every query after the last has none).
//
// Invariants: no text stored holds a line break, nor "inf" or "nan" unless a
// reply did; every row decoded lies on the screen (0..200; FFT 0..199), a
// logic trace keeps its size; a source whose block did not come keeps the
// rows it had; a refresh goes into the item whole (a block of its own for
// every source it reads: both channels in X-Y, MATH's being the FFT block
// while the FFT is on; the MATH and FFT levels on their trace's scale) or
// leaves the item as it was, and shows the format the instrument named (the
// roll mode for "SCANNING"); a data table has at most 600 rows and none
// without a block, and its export holds one line per row; the picture keeps
// its size, is painted whole and is the same each time it is drawn. What the
// judge of replies decided agrees with its own rules (replyforms.h): a
// transfer committed believed only replies their forms allow, and one it
// refused ended at its last reply, one its form does not allow; one given
// only replies their forms allow and the blocks of the documents' sizes on
// its road goes in, whatever the judge decided on the way. A block of
// another size than the documents give on its road (shorter or longer) that
// came whole (over VISA any reply, one message; on the pseudo-terminal one
// that reached its count, or a shorter one that ends in an LF; over the
// serial control one whose length prefix says its own size or less: what came
// after its count, before the next line went out, makes it longer than asked)
// is never committed: the transfer ends at it, the link stays up, and it is
// refused by the name of its query, whether the bytes past its count came
// with it, in a receive event while a dialog held its wait, or after its read
// had ended. Bytes after a text reply's line feed are dropped: a transfer
// given only replies their forms allow goes in whatever follows them. A
// transfer whose line's write failed is not committed, its link is lost and
// the user told once that the program cannot reach the instrument, and no
// line goes out after it.
//
// Seeds: run with KELVO_FUZZ_SEEDS=<folder> to write the replies the
// simulator gives to each kind of request (the roll mode's among them), and
// the same with one reply the judge must refuse (a word with more after it,
// a number beyond every reply's magnitude, a block of another size than
// asked on each road), one file per request, and stop.

#include "maxlen.h"
#include "replyforms.h"
#include "scriptedlink.h"

#include "common/constants.h"
#include "common/wavedoc.h"
#include "texts/messagetable.h"
#include "texts/stringres.h"
#include "transfer/transferrunner.h"
#include "values/replynames.h"
#include "values/rounding.h"
#include "wave/dataexport.h"
#include "wave/wavecanvas.h"
#include "wave/wavegrid.h"
#include "wave/wavetraces.h"

#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

VirtualClock *gClock = nullptr;
ScriptedUi *gUi = nullptr;

const QList<qint32> Earlier{-5, 7, 7}; // what an earlier refresh left in a source's rows

void writeSeeds(const QString &folder);

void check(bool bad)
{
    if (bad)
        std::abort();
}

void checkRows(const QList<qint32> &rows, int top)
{
    for (qint32 v : rows)
        check(v < 0 || v > top);
}

void checkWaveforms(const WaveDoc &before, const WaveDoc &doc, bool infNan)
{
    for (const QString *t : {&doc.CH1Offset, &doc.CH2Offset, &doc.CH1VoltDiv, &doc.CH2VoltDiv, &doc.TimeDiv,
                             &doc.Delay, &doc.AltTimeDivCH1, &doc.AltTimeDivCH2, &doc.AltDelayCH1, &doc.AltDelayCH2,
                             &doc.MathDisplay, &doc.FFTDisplay})
        check(fuzzlink::badText(*t, infNan));
    const bool yt = doc.YTFormat || doc.RollMode;
    struct Source {
        bool shown, drawn;
        const QList<qint32> &rows, &old;
        int top;
    };
    const Source sources[] = {{before.ShowCH1, doc.DrawCH1, doc.CH1Rows, before.CH1Rows, 200},
                              {before.ShowCH2, doc.DrawCH2, doc.CH2Rows, before.CH2Rows, 200},
                              {before.ShowMath, doc.DrawMath, doc.MathRows, before.MathRows, 200},
                              {before.ShowMath, doc.DrawMath, doc.FFTRows, before.FFTRows, 199}};
    for (const Source &s : sources) {
        if (s.rows != s.old)
            checkRows(s.rows, s.top);
        // Without its block a source keeps the rows it had.
        if (yt && s.shown && !s.drawn)
            check(s.rows != s.old);
    }
    if (doc.LAWords != before.LAWords)
        check(doc.LAWords.size() != TransferData::WorkPtsSize);
    if (yt && before.ShowLA && !doc.DrawLA)
        check(doc.LAWords != before.LAWords);
    check(doc.DrawCH1 && !doc.ShowCH1);
    check(doc.DrawCH2 && !doc.ShowCH2);
    check(doc.DrawLA && !doc.ShowLA);

    // A refresh goes into the item whole or not at all. One that did not go
    // in (the item's date is the one it had) left the item as it was. One
    // that went in holds a whole block of its own for every source it read
    // (in X-Y the two channels; else each source drawn, MATH's being the FFT
    // block while the FFT is on), and a source it did not read keeps its rows.
    if (doc.DateText == before.DateText) {
        check(!(doc == before));
    } else {
        const bool xy = doc.XYFormat;
        const bool fft = doc.FFTDisplay == word(Word::WordOn);
        struct Read {
            const QList<qint32> &rows, &old;
            bool read;
        };
        const Read reads[] = {{doc.CH1Rows, before.CH1Rows, xy || (yt && doc.DrawCH1)},
                              {doc.CH2Rows, before.CH2Rows, xy || (yt && doc.DrawCH2)},
                              {doc.MathRows, before.MathRows, yt && doc.DrawMath && !fft},
                              {doc.FFTRows, before.FFTRows, yt && doc.DrawMath && fft},
                              {doc.LAWords, before.LAWords, yt && doc.DrawLA}};
        for (const Read &r : reads)
            check(r.read ? r.rows.size() != TransferData::WorkPtsSize : r.rows != r.old);
        // The MATH or FFT block, when no logic block came after it, is still
        // in the link's buffer: each of its levels L is on the trace's scale,
        // MATH's and the full-screen FFT's L - 25, the split-screen FFT's
        // L - 12.5 rounded (halves to even), limited to 0..199.
        if (yt && doc.DrawMath && !doc.DrawLA) {
            const std::vector<qint32> &levels = app().link.WorkPts;
            const QList<qint32> &rows = fft ? doc.FFTRows : doc.MathRows;
            const qsizetype n = std::min<qsizetype>({app().xfer.WorkCount, rows.size() - 1, qsizetype(levels.size()) - 1});
            for (qsizetype i = 1; i <= n; ++i) {
                const double level = levels[size_t(i)];
                const double v = fft && doc.SplitScreen ? RoundHalfEven(level - 12.5) : level - RawLevel::Top;
                check(rows[i] != qint32(std::clamp(v, 0.0, double(RawLevel::RowMax))));
            }
        }
    }

    // The picture the window draws of it: whole, and the same every time.
    const auto draw = [&doc](QRgb before) {
        QImage img(350, 250, QImage::Format_RGB32);
        img.fill(before);
        {
            WaveCanvas c(&img);
            DrawScrGrid(c, {1.0, doc.ColorMode, doc.GridShown, doc.SplitScreen});
            DrawOSC(c, doc, WaveDrawEnv{1.0, 1});
        }
        return img;
    };
    const QImage img = draw(qRgb(0x12, 0x34, 0x56));
    check(img.size() != QSize(350, 250));
    check(draw(qRgb(0xED, 0xCB, 0xA9)) != img);
}

void checkDataTable(int kind, bool infNan)
{
    const TransferData &x = app().xfer;
    check(x.PointCount < 0 || x.PointCount > 600);
    check(!x.RequestWhole && x.PointCount != 0);
    check(fuzzlink::badText(x.MeasInfo, true));
    check(x.PointCount > 0 && (x.TimeText.size() <= x.PointCount || x.ValueText.size() <= x.PointCount));
    for (int k = 1; k <= x.PointCount; ++k) {
        check(x.TimeText[k].isEmpty() || fuzzlink::badText(x.TimeText[k], infNan));
        if (kind != 5)
            check(fuzzlink::badText(x.ValueText[k], infNan));
    }
    if (!x.RequestWhole)
        return;
    // The item as the data window keeps it, and its export file.
    DataDoc doc;
    doc.HasData = true;
    doc.RowCount = x.PointCount;
    doc.InfoLine = x.MeasInfo;
    doc.TimeTexts = x.TimeText;
    doc.ValueTexts = kind == 5 ? QStringList(x.TimeText.size()) : x.ValueText;
    const QByteArray file = DataTableExportText(doc);
    check(file.count("\r\n") != 9 + doc.RowCount);
    check(file.count('\n') != file.count("\r\n"));
}

// A refresh that went in shows the format the instrument named: "Y-T",
// "X-Y", or the roll mode ("SCANNING").
void checkFormat(const WaveDoc &doc, const QList<replyforms::Asked> &asked)
{
    for (const auto &[query, reply] : asked) {
        if (query != QLatin1String(":TIMEBASE:FORMAT?"))
            continue;
        const QString format = ReplyAnswer(reply);
        if (format == QLatin1String("Y-T"))
            check(!doc.YTFormat || doc.XYFormat);
        else if (format == QLatin1String("X-Y"))
            check(!doc.XYFormat || doc.YTFormat || doc.RollMode);
        else
            check(!doc.RollMode || doc.YTFormat || doc.XYFormat);
        return;
    }
}

// The roads a transfer may take.
enum class Road { Control, VisaSerial, VisaSerialPty, Usb };

// Whether a block reply is the one its query asks for, by the instrument's
// documents (written here, not taken from the link's table of sizes): the
// setup block's 116 bytes (113 in its form over a VISA serial resource),
// 600 levels and LF of an analog trace, 512 and LF of the FFT, 1200 and LF
// of the logic channels; over the serial control after a 4-byte
// little-endian length that announces exactly that many.
qsizetype documentedCount(QStringView query, Road road)
{
    struct Block {
        const char *query;
        int bytes, visaSerialBytes;
    };
    static const Block blocks[] = {
        {":SYSTEM:DATA?", 116, 113},
        {":WAVEFORM:DATA? CHANNEL1", 601, 601},
        {":WAVEFORM:DATA? CHANNEL2", 601, 601},
        {":WAVEFORM:DATA? MATH", 601, 601},
        {":WAVEFORM:DATA? FFT", 513, 513},
        {":WAVEFORM:DATA? DIGITAL", 1201, 1201},
    };
    for (const Block &b : blocks) {
        if (query == QLatin1String(b.query))
            return road == Road::VisaSerial || road == Road::VisaSerialPty ? b.visaSerialBytes : b.bytes;
    }
    return -1;
}
bool documentedBlock(const replyforms::Asked &a, Road road)
{
    const qsizetype count = documentedCount(a.first, road);
    if (count < 0)
        return false;
    const QByteArray reply = a.second.toLatin1();
    if (road != Road::Control)
        return reply.size() == count;
    if (reply.size() != 4 + count)
        return false;
    const quint32 n = quint32(quint8(reply[0])) | quint32(quint8(reply[1])) << 8 | quint32(quint8(reply[2])) << 16
        | quint32(quint8(reply[3])) << 24;
    return n == quint32(count);
}

// A query whose reply is a block.
bool blockQuery(const QString &query)
{
    return query == QLatin1String(":SYSTEM:DATA?") || query.startsWith(QLatin1String(":WAVEFORM:DATA?"));
}

// Whether the reply asked came whole to the program: over VISA the
// instrument hands each reply over as one message, at once (an empty one is
// none); over the serial control the bytes that reached the program while
// its query was the last line are exactly the reply, its length prefix
// saying its own size or less (the line read dry before the next line takes
// the rest).
bool cameWhole(const fuzzlink::Script &script, qsizetype i, Road road)
{
    const QByteArray reply = script.asked[i].second.toLatin1();
    if (road == Road::VisaSerialPty)
        return reply.size() >= documentedCount(script.asked[i].first, road) || reply.endsWith('\n');
    if (road != Road::Control)
        return !reply.isEmpty();
    const auto heard = script.heard.find(i);
    if (heard == script.heard.end() || heard->second != reply || reply.size() < 4)
        return false;
    const quint32 n = quint32(quint8(reply[0])) | quint32(quint8(reply[1])) << 8 | quint32(quint8(reply[2])) << 16
        | quint32(quint8(reply[3])) << 24;
    return qint64(n) + 4 <= reply.size();
}

// A block of another size than asked that came whole ends the transfer
// there: it is the last reply asked, nothing of the transfer is committed,
// the link stays up, and the block is refused by the name of its query.
void checkBlocksOfAnotherSize(const fuzzlink::Script &script, Road road)
{
    const QList<replyforms::Asked> &asked = script.asked;
    for (qsizetype i = 0; i < asked.size(); ++i) {
        const replyforms::Asked &a = asked[i];
        if (!blockQuery(a.first) || documentedBlock(a, road) || !cameWhole(script, i, road))
            continue;
        check(i != asked.size() - 1);
        check(app().xfer.Committed);
        check(!app().link.LinkConnected);
        check(!exchangeInvalidBlock() || exchangeInvalidReply() != ReplyName(a.first));
        return;
    }
}

// What the judge decided, against its own rules; a transfer given only
// replies their forms allow and the blocks its queries ask for goes in,
// unless the write of one of its lines failed (failedWrite). On the
// pseudo-terminal a text reply is what came up to its line feed: the bytes
// after it are nobody's.
void checkJudged(const fuzzlink::Script &script, Road road, bool failedWrite)
{
    QList<replyforms::Asked> asked = script.asked;
    if (road == Road::VisaSerialPty) {
        for (replyforms::Asked &a : asked) {
            const qsizetype lf = a.second.indexOf(QLatin1Char('\n'));
            if (documentedCount(a.first, road) < 0 && lf >= 0)
                a.second.truncate(lf + 1);
        }
    }
    const bool lf = road == Road::Control || road == Road::VisaSerialPty;
    if (!failedWrite)
        replyforms::checkValidGoesIn(asked, app().xfer.Committed,
                                     lf ? replyforms::Lines::EndInLf : replyforms::Lines::MayLackLf,
                                     [road](const replyforms::Asked &a) { return documentedBlock(a, road); });
    if (app().xfer.Committed) {
        replyforms::checkCommitted(asked);
        return;
    }
    ReplyForm form;
    if (exchangeInvalidReply().isEmpty() || asked.isEmpty() || !replyforms::formOf(asked.back().first, &form))
        return;
    // The reply refused is what reached the program: over the serial
    // control, a late tail of the reply before it (bytes after its line
    // end, come once the next line went out) goes in front of it; what came
    // before the line is read dry and dropped.
    QList<replyforms::Asked> got = asked;
    const auto heard = script.heard.find(got.size() - 1);
    if (heard != script.heard.end())
        got.back().second = QString::fromLatin1(heard->second);
    replyforms::checkRefusedAt(got);
}

} // namespace

// The font system keeps its caches for the life of the process.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    defaultMaxLen(argc, argv, 8 * 1024); // a transfer of every source with its setup block, length prefixes and texts
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication qapp(*argc, *argv); // the picture's texts need the font system
    gClock = new VirtualClock;
    gUi = new ScriptedUi;
    if (!fuzzlink::seedFolder().isEmpty()) {
        writeSeeds(fuzzlink::seedFolder());
        std::exit(0);
    }
    return 0;
}

namespace {

// One request on a connected link whose script is set, then its checks.
void runRequest(uint8_t b0, uint8_t b1, fuzzlink::Script &script, const QByteArray &replies, bool infNan)
{
    const bool table = b0 & 1;
    const bool control = b0 & 4;
    const Road road = control ? Road::Control
        : (b0 & 2)            ? ((b0 & 0x10) ? Road::VisaSerialPty : Road::VisaSerial)
                              : Road::Usb;
    fuzzlink::ScriptedPort port(&script);
    std::optional<fuzzlink::PtyResource> line;
    if (control) {
        fuzzlink::connectSerial(&script, &port, gClock, gUi);
    } else if (road == Road::VisaSerialPty) {
        line.emplace(&script);
        // A block's bytes past its count come once its read has ended.
        if (b0 & 0x20)
            line->lateFrom = [](const QByteArray &query) {
                return documentedCount(QString::fromLatin1(query), Road::VisaSerialPty);
            };
        fuzzlink::connectPty(&script, &*line, gClock, gUi);
    } else {
        if (b0 & 2)
            script.resource = QStringLiteral("ASRL1::INSTR");
        fuzzlink::connect(&script, gClock, gUi);
    }
    if (!app().link.LinkConnected)
        std::abort();
    script.recorded.clear();
    script.asked.clear();
    script.heard.clear();
    // Over USB the instrument may refuse the write of one line of the
    // transfer (its number, from 1): refusedAt is then what had gone out
    // before it.
    const int refusedLine = road == Road::Usb ? (b0 >> 4) & 7 : 0;
    int lines = 0;
    qsizetype refusedAt = -1;
    if (refusedLine > 0) {
        script.refuse = [&](const QByteArray &) {
            if (++lines != refusedLine)
                return false;
            refusedAt = script.written.size();
            return true;
        };
    }
    fuzzlink::takeSizedReplies(replies, &script);
    if (control) {
        static constexpr int chunks[8] = {0, 1, 2, 3, 7, 64, 601, 4096};
        const int holdMs = (b0 & 0x80) ? 500 : 0;
        script.deliveries.assign(script.replies.size(), fuzzlink::Delivery{chunks[(b0 >> 4) & 7], 0, 0, holdMs});
    }
    // The instrument in X-Y: "X-Y" in place of the script's reply to the
    // format query.
    if (b0 & 8) {
        script.answer = [&script](const QByteArray &line, QByteArray *reply) {
            if (!line.startsWith(":TIMEBASE:FORMAT?"))
                return false;
            if (!script.replies.empty())
                script.replies.pop_front();
            if (!script.deliveries.empty())
                script.deliveries.pop_front();
            *reply = "X-Y\n";
            return true;
        };
    }

    const int slot = 3;
    WaveDoc &doc = app().Sheet.WaveDocs[size_t(slot)];
    doc.HasData = true;
    doc.ShowCH1 = b1 & 1;
    doc.ShowCH2 = b1 & 2;
    doc.ShowMath = b1 & 4;
    doc.ShowLA = b1 & 8;
    doc.CH1Rows = doc.CH2Rows = doc.MathRows = doc.FFTRows = doc.LAWords = Earlier;
    doc.DateText = QStringLiteral("earlier"); // a refresh that goes into the item dates it anew
    const WaveDoc before = doc;
    const int kind = table ? 3 + b1 % 3 : 6;

    app().transfer.RequestKind = kind;
    app().transfer.CurrentDoc = slot;
    {
        TransferRunner runner;
        runner.load();
        runner.dispatch();
    }
    checkBlocksOfAnotherSize(script, road);
    if (refusedAt >= 0) {
        // The line did not go out: the transfer failed there, lost its link
        // and said so once; nothing more went out.
        const QList<RecordedMessage> &shown = gUi->messages();
        check(app().xfer.Committed);
        check(app().link.LinkConnected);
        check(script.written.size() != refusedAt);
        check(shown.size() != 1 || shown.last().title != message(Msg::MsgDeviceSendTitle)
              || shown.last().text != message(Msg::MsgCannotConnect));
    }
    if (table)
        checkDataTable(kind, infNan);
    else
        checkWaveforms(before, doc, infNan);
    checkJudged(script, road, refusedAt >= 0);
    if (!table && app().xfer.Committed)
        checkFormat(doc, script.asked);
    fuzzlink::disconnect();
}

// Levels as the instrument sends them (LF bytes among them), the last byte
// an LF.
QByteArray levels(int n)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b.append(char(i % 23 == 5 ? 0x0A : 25 + (i * 37) % 200));
    b.back() = '\n';
    return b;
}

// A block after the serial control's length prefix, which says its size.
QByteArray prefixed(const QByteArray &payload)
{
    QByteArray out(4, '\0');
    const quint32 n = quint32(payload.size());
    for (int i = 0; i < 4; ++i)
        out[i] = char((n >> (8 * i)) & 0xFF);
    return out + payload;
}

void writeSeeds(const QString &folder)
{
    // What the set-up lines must have made of the simulator.
    enum Made { Plain = 0, Math = 1, Fft = 2, Xy = 4, Alternation = 8, Roll = 16 };
    struct Seed {
        const char *name;
        uint8_t b0, b1;
        QList<QByteArray> setup; // lines the simulator takes first
        int made;
        // Replies put in place of the simulator's (to the first asking of
        // the query that begins so): one the judge must refuse, or one it
        // must take that the simulator never gives, while the rest of the
        // transfer goes on as it would.
        QList<std::pair<QByteArray, QByteArray>> altered;
    };
    // ":KEY:MATH" steps MATH off -> MATH on -> FFT on (":MATH:DISPLAY" is a query only).
    const QByteArray math = ":KEY:MATH";
    const QByteArray alternation = ":TRIGGER:MODE ALTERNATION";
    const QByteArray roll = ":TIMEBASE:FORMAT SCANNING";
    // Byte 0: a dialog holding each wait of the serial control; the VISA
    // serial resource on a pseudo-terminal, and there a block's bytes past
    // its count once its read has ended.
    constexpr uint8_t Held = 0x80, Pty = 0x10, Late = 0x20;
    const Seed seeds[] = {
        {"wave_ch1_ch2", 0, 3, {}, Plain, {}},
        {"wave_all_math", 0, 15, {math}, Math, {}},
        {"wave_fft", 0, 5, {math, math}, Math | Fft, {}},
        {"wave_xy", 0, 3, {":TIMEBASE:FORMAT XY"}, Xy, {}},
        {"wave_alternation_serial", 2, 3, {alternation}, Alternation, {}},
        {"table_ch1", 1, 0, {}, Plain, {}},
        {"table_ch2_alternation", 1, 1, {alternation}, Alternation, {}},
        {"table_la", 1, 2, {}, Plain, {}},
        {"table_ch1_serial", 3, 0, {}, Plain, {}},
        {"wave_ch1_ch2_control", 4, 3, {}, Plain, {}},
        {"wave_all_control_pieces", 4 | (5 << 4), 15, {math}, Math, {}},
        {"wave_fft_control", 4, 5, {math, math}, Math | Fft, {}},
        {"wave_xy_serial", 2, 3, {":TIMEBASE:FORMAT XY"}, Xy, {}},
        {"wave_alternation_control_bytes", 4 | (1 << 4), 3, {alternation}, Alternation, {}},
        {"table_ch2_control", 5, 1, {}, Plain, {}},
        {"table_la_control_pieces", 5 | (6 << 4), 2, {}, Plain, {}},
        // The roll mode: the instrument's format word "SCANNING".
        {"wave_roll", 0, 3, {roll}, Roll, {}},
        {"wave_roll_math_control", 4, 7, {roll, math}, Roll | Math, {}},
        // A word with more after it, no word of its form.
        {"wave_mode_word_and_more", 0, 3, {}, Plain, {{":TRIGGER:MODE?", "EDGEX\n"}}},
        // A sample rate beyond the magnitude of any number reply.
        {"table_ch1_rate_beyond_magnitude", 1, 0, {}, Plain, {{":ACQUIRE:SAMP?", "2.5e+22\n"}}},
        // A running instrument's own trigger state (any word but "STOP"),
        // over the serial control.
        {"wave_running_word_control", 4, 3, {}, Plain, {{":TRIGGER:STATUS?", "AUTO\n"}}},
        // Blocks of another size than asked, whole, on each road (over the
        // serial control their length prefix says their size): longer and
        // shorter waveform blocks, longer and shorter setup blocks.
        {"wave_ch1_too_long_usb", 0, 3, {}, Plain, {{":WAVEFORM:DATA? CHANNEL1", levels(611)}}},
        {"wave_ch1_too_long_serial", 2, 3, {}, Plain, {{":WAVEFORM:DATA? CHANNEL1", levels(611)}}},
        {"wave_ch1_too_long_control", 4, 3, {}, Plain, {{":WAVEFORM:DATA? CHANNEL1", prefixed(levels(611))}}},
        {"wave_setup_too_long_usb", 0, 3, {}, Plain, {{":SYSTEM:DATA?", QByteArray(120, '\x01')}}},
        {"wave_setup_too_long_serial", 2, 3, {}, Plain, {{":SYSTEM:DATA?", levels(120)}}},
        {"wave_setup_too_long_control", 4, 3, {}, Plain, {{":SYSTEM:DATA?", prefixed(QByteArray(120, '\x01'))}}},
        {"wave_la_too_long_control_pieces", 4 | (5 << 4), 8, {}, Plain,
         {{":WAVEFORM:DATA? DIGITAL", prefixed(levels(1300))}}},
        {"wave_ch2_too_short_usb", 0, 3, {}, Plain, {{":WAVEFORM:DATA? CHANNEL2", levels(500)}}},
        {"table_ch1_too_short_control", 5, 0, {}, Plain, {{":WAVEFORM:DATA? CHANNEL1", prefixed(levels(500))}}},
        {"table_la_too_short_serial", 3, 2, {}, Plain, {{":WAVEFORM:DATA? DIGITAL", levels(1100)}}},
        {"table_setup_too_short_usb", 1, 0, {}, Plain, {{":SYSTEM:DATA?", QByteArray(100, '\x01')}}},
        // Blocks followed by a line nobody asked for over the serial control
        // (their length prefix saying their own size): in the read of their
        // last bytes, or in pieces of their own before the next line (the
        // setup block, CH1's with a query after it, and CH1's the data
        // table's last, its commit point after it).
        {"wave_setup_then_a_line_control", 4, 3, {}, Plain, {{":SYSTEM:DATA?", prefixed(QByteArray(116, '\x01')) + "ALTERNATION\n"}}},
        {"wave_ch1_then_a_line_control_pieces", 4 | (5 << 4), 3, {}, Plain,
         {{":WAVEFORM:DATA? CHANNEL1", prefixed(levels(601)) + "ON\n"}}},
        {"wave_ch1_then_a_line_control_bytes", 4 | (1 << 4), 3, {}, Plain,
         {{":WAVEFORM:DATA? CHANNEL1", prefixed(levels(601)) + "ON\n"}}},
        {"table_ch1_then_a_line_control_bytes", 5 | (1 << 4), 0, {}, Plain,
         {{":WAVEFORM:DATA? CHANNEL1", prefixed(levels(601)) + "STOP\n"}}},
        // The same while a dialog holds each wait: the line comes in a
        // receive event once the block is whole, before its wait ends.
        {"wave_ch1_then_a_line_control_held", 4 | (5 << 4) | Held, 3, {}, Plain,
         {{":WAVEFORM:DATA? CHANNEL1", prefixed(levels(601)) + "ON\n"}}},
        {"table_ch1_then_a_line_control_held", 5 | (4 << 4) | Held, 0, {}, Plain,
         {{":WAVEFORM:DATA? CHANNEL1", prefixed(levels(601)) + "STOP\n"}}},
        {"wave_setup_then_a_line_control_held", 4 | (1 << 4) | Held, 3, {}, Plain,
         {{":SYSTEM:DATA?", prefixed(QByteArray(116, '\x01')) + "ALTERNATION\n"}}},
        // The VISA serial resource on a pseudo-terminal: whole transfers;
        // blocks followed by a line, with them (read on past their count) or
        // once their read has ended (counted on the line before the next
        // line goes out, or before the commit point); a text reply followed
        // by a line nobody asked for (dropped: the transfer goes in).
        {"wave_ch1_ch2_pty", 2 | Pty, 3, {}, Plain, {}},
        {"wave_all_pty", 2 | Pty, 15, {math}, Math, {}},
        {"table_ch1_pty", 3 | Pty, 0, {}, Plain, {}},
        {"wave_ch1_then_a_line_pty", 2 | Pty, 3, {}, Plain, {{":WAVEFORM:DATA? CHANNEL1", levels(601) + "ON\n"}}},
        {"wave_ch1_then_a_line_pty_late", 2 | Pty | Late, 3, {}, Plain,
         {{":WAVEFORM:DATA? CHANNEL1", levels(601) + "ON\n"}}},
        {"wave_setup_then_a_line_pty_late", 2 | Pty | Late, 3, {}, Plain,
         {{":SYSTEM:DATA?", levels(113) + "ALTERNATION\n"}}},
        {"table_ch1_then_a_line_pty_late", 3 | Pty | Late, 0, {}, Plain,
         {{":WAVEFORM:DATA? CHANNEL1", levels(601) + "STOP\n"}}},
        {"wave_scale_then_a_line_pty", 2 | Pty | Late, 3, {}, Plain, {{":TIMEBASE:SCALE?", "5.000e-04\nOFF\n"}}},
        // Over USB, the instrument refuses the write of the transfer's third
        // line (bits 4-6 of byte 0), or of its first.
        {"wave_ch1_ch2_third_write_refused_usb", 3 << 4, 3, {}, Plain, {}},
        {"table_ch1_first_write_refused_usb", 1 | 1 << 4, 0, {}, Plain, {}},
    };
    QDir().mkpath(folder);
    for (const Seed &seed : seeds) {
        Qm4100Sim sim;
        fuzzlink::setUpSimulator(sim, seed.name, seed.setup);
        const int made = (sim.mathDisplay() ? Math : 0) | (sim.fftDisplay() ? Fft : 0)
            | (sim.setting(":TIMEBASE:FORMAT") == "X-Y" ? Xy : 0)
            | (sim.setting(":TRIGGER:MODE") == "ALTERNATION" ? Alternation : 0)
            | (sim.setting(":TIMEBASE:FORMAT") == "SCANNING" ? Roll : 0);
        if (made != seed.made) {
            qCritical("seed %s: the set-up lines left the simulator in state %d, not %d", seed.name, made, seed.made);
            std::abort();
        }
        fuzzlink::Script script;
        script.sim = &sim;
        runRequest(seed.b0, seed.b1, script, {}, false);
        const bool refusing = !(seed.b0 & 6) && (seed.b0 & 0x70);
        if (app().xfer.Committed == refusing) {
            qCritical("seed %s: the simulator's transfer was %scommitted", seed.name, refusing ? "" : "not ");
            std::abort();
        }
        QList<QByteArray> replies = script.recorded;
        QList<std::pair<QByteArray, QByteArray>> altered = seed.altered;
        for (qsizetype i = 0; i < script.asked.size() && i < replies.size(); ++i) {
            for (qsizetype k = 0; k < altered.size(); ++k) {
                if (script.asked[i].first.startsWith(QLatin1String(altered[k].first))) {
                    replies[i] = altered.takeAt(k).second;
                    break;
                }
            }
        }
        if (!altered.isEmpty()) {
            qCritical("seed %s: the query \"%s\" was not asked", seed.name, altered.front().first.constData());
            std::abort();
        }
        QFile f(folder + QLatin1Char('/') + QLatin1String(seed.name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(QByteArray(1, char(seed.b0)) + char(seed.b1) + fuzzlink::sizedReplies(replies));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QByteArray body(reinterpret_cast<const char *>(data) + 2, qsizetype(size - 2));
    fuzzlink::Script script;
    runRequest(data[0], data[1], script, body, fuzzlink::mentionsInfNan(body));
    return 0;
}
