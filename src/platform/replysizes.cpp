/*
 * Maps a query line to the reply it owes, and turns reply sizes into time bounds. replyAskedBy
 * strips the line's trailing CR and LF and owes nothing without a '?'. It then looks the whole
 * line up in the block table, falls back to an at-most waveform block for any other
 * ":WAVEFORM:DATA?" source, and otherwise owes a text line. longestReplyBytes, lineTimeMs and
 * replyBoundMs turn that shape into a wait's overall bound.
 */
#include "platform/replysizes.h"

#include <algorithm>
#include <cmath>

namespace {

// Every block the instrument sends, by the line that asks for it, and its
// byte count on each road: the serial control's payload after its prefix,
// the exact count a VISA serial resource reads, a USB-TMC message.
struct BlockEntry {
    const char *query;
    qint64 serialControl;
    qint64 visaSerial;
    qint64 usb;
};

constexpr BlockEntry kBlocks[] = {
    {":SYSTEM:DATA?", 116, 113, 116},
    {":WAVEFORM:DATA? CHANNEL1", 601, 601, 601},
    {":WAVEFORM:DATA? CHANNEL2", 601, 601, 601},
    {":WAVEFORM:DATA? MATH", 601, 601, 601},
    {":WAVEFORM:DATA? FFT", 513, 513, 513},
    {":WAVEFORM:DATA? DIGITAL", 1201, 1201, 1201},
    {":LCD:DATA?", 74881, 74881, 74881},
};

// A waveform block of a source the table does not name: the longest one.
constexpr const char *WaveQuery = ":WAVEFORM:DATA?";
constexpr qint64 LongestWaveBlock = 1201;

qint64 countOn(const BlockEntry &e, LinkRoad road)
{
    switch (road) {
    case LinkRoad::SerialControl: return e.serialControl;
    case LinkRoad::VisaSerial: return e.visaSerial;
    case LinkRoad::VisaUsb: return e.usb;
    }
    // Reached only when road holds a value outside the enum; the USB count stands in then.
    return e.usb;
}

ReplyShape blockOn(qint64 count, LinkRoad road, bool atMost = false)
{
    return road == LinkRoad::SerialControl ? ReplyShape::prefixedBlock(count, atMost)
                                           : ReplyShape::block(count, atMost);
}

bool sameText(QByteArrayView a, const char *b)
{
    const QByteArrayView v(b);
    // Lengths must match before the case-blind compare, so a longer line such as ":LCD:DATA? X"
    // matches no entry.
    return a.size() == v.size() && a.compare(v, Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<ReplyShape> replyAskedBy(QByteArrayView line, LinkRoad road)
{
    while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r'))
        line.chop(1);
    if (!line.contains('?'))
        return std::nullopt;
    for (const BlockEntry &e : kBlocks) {
        if (sameText(line, e.query))
            return blockOn(countOn(e, road), road);
    }
    const QByteArrayView wave(WaveQuery);
    // ":waveform:data? ref1" passes: its first 15 characters match in any case and the next one is
    // a space, so it owes at most 1201 bytes. ":WAVEFORM:DATA?X" fails the space test and owes a
    // text line.
    if (line.size() >= wave.size() && sameText(line.first(wave.size()), WaveQuery)
        && (line.size() == wave.size() || line[wave.size()] == ' '))
        return blockOn(LongestWaveBlock, road, true);
    return ReplyShape::line();
}

qint64 longestReplyBytes(const ReplyShape &shape)
{
    switch (shape.kind) {
    case ReplyShape::Line: return LongestTextReply;
    case ReplyShape::Block: return shape.count;
    case ReplyShape::PrefixedBlock: return BlockPrefixBytes + shape.count;
    }
    return shape.count;
}

qint64 lineTimeMs(qint64 bytes, double baud)
{
    if (!(baud > 0) || bytes <= 0)
        return 0;
    // Ten bits a byte for 1000 ms: 116 bytes at 9600 baud is 1160000 / 9600 = 120.8, rounded up to
    // 121 ms. The cap keeps the conversion to qint64 in range.
    const double ms = std::ceil(double(bytes) * 10000.0 / baud);
    return ms > 4.0e15 ? qint64(4e15) : qint64(ms);
}

qint64 replyBoundMs(const ReplyShape &shape, qint64 timeoutMs, double baud)
{
    // A negative time-out counts as 0. A text line at 9600 baud with a 1000 ms time-out: 256 bytes
    // take 267 ms, so the bound is 1000 + 534 = 1534 ms.
    return std::max<qint64>(timeoutMs, 0) + 2 * lineTimeMs(longestReplyBytes(shape), baud);
}

qint64 blockEndSilenceMs(double baud)
{
    // At 9600 baud, 8 bytes take 9 ms, so the 50 ms floor wins. The line-time term rules only
    // below 1600 baud, where 8 bytes take more than 50 ms.
    return std::max<qint64>(50, lineTimeMs(8, baud));
}
