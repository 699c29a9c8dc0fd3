/*
 * Turns a query line the program sends into the name a user reads for what it asks: a setting, a
 * reading or a block, in the current language. ReplyName cuts the query at its "?", splits the
 * header at colons and matches the parts against fixed shapes. The names are built from Word
 * entries through word(), joined with blanks; own() supplies the phrases that have no Word. The
 * three lookup tables map header tokens to Words for channel items, trigger types and each trigger
 * type's items. A query matching no shape is named by its own text.
 */
#include "values/replynames.h"

#include "texts/loadlanguage.h"
#include "texts/stringres.h"

#include <QStringList>

#include <initializer_list>

namespace {

using W = Word;

QString join(std::initializer_list<Word> words)
{
    QStringList out;
    for (Word w : words)
        out << word(w);
    // Each word is looked up in the current language and separated by one blank, so {ItemTrigger,
    // ItemHoldoff} reads as the two item words side by side.
    return out.join(QLatin1Char(' '));
}

QString own(const char *english, const char *chinese)
{
    // Language index 0 takes the Chinese text and any other index the English one; both arguments
    // are UTF-8 literals.
    return QString::fromUtf8(languageIndex() == 0 ? chinese : english);
}

// The item of a setting under a trigger type, by the end of its header.
bool triggerItem(QStringView type, QStringView item, Word *out)
{
    struct Row {
        const char16_t *type; // nullptr: any type
        const char16_t *item;
        Word word;
    };
    static const Row rows[] = {
        {nullptr, u"SOURCE", W::ItemSource},
        {nullptr, u"COUPLING", W::ItemCoupling},
        {nullptr, u"LEVEL", W::ItemLevel},
        {nullptr, u"LEVELA", W::ItemLevelA},
        {nullptr, u"LEVELB", W::ItemLevelB},
        {nullptr, u"SENSITIVITY", W::ItemSensitivity},
        {nullptr, u"SWEEP", W::ItemMode},
        {nullptr, u"HOLDOFF", W::ItemHoldoff},
        {u"EDGE", u"SLOPE", W::ItemSlope},
        {u"PULSE", u"MODE", W::ItemPulseMode},
        {u"PULSE", u"WIDTH", W::ItemPulseWidth},
        {u"PULSE", u"TIME", W::ItemPulseWidth},
        {u"VIDEO", u"POLARITY", W::ItemPolarity},
        {u"VIDEO", u"MODE", W::ItemSync},
        {u"VIDEO", u"LINE", W::ItemLineNumber},
        {u"VIDEO", u"STANDARD", W::ItemVideoStandard},
        {u"SLOPE", u"MODE", W::ItemSlopeMode},
        {u"SLOPE", u"TIME", W::ItemSlopeTime},
        {u"PATTERN", u"PATTERN", W::ItemCode},
        {u"DURATION", u"PATTERN", W::ItemCode},
        {u"DURATION", u"QUALIFIER", W::ItemQualifier},
        {u"DURATION", u"TIME", W::ItemDurationTime},
    };
    for (const Row &r : rows) {
        // A row with a null type serves every trigger type. Typed rows keep tokens apart that mean
        // different items: "MODE" names the pulse mode under PULSE, the sync under VIDEO and the
        // slope mode under SLOPE. Both WIDTH and TIME under PULSE give the pulse width.
        if ((!r.type || type == QStringView(r.type)) && item == QStringView(r.item)) {
            *out = r.word;
            return true;
        }
    }
    return false;
}

bool typeWord(QStringView type, Word *out)
{
    struct Row {
        const char16_t *token;
        Word word;
    };
    static const Row rows[] = {
        {u"EDGE", W::WordEdge},       {u"PULSE", W::WordPulse},     {u"VIDEO", W::WordVideo},
        {u"SLOPE", W::WordSlope},     {u"PATTERN", W::WordPattern}, {u"DURATION", W::WordDuration},
    };
    for (const Row &r : rows) {
        if (type == QStringView(r.token)) {
            *out = r.word;
            return true;
        }
    }
    return false;
}

bool channelItem(QStringView item, Word *out)
{
    struct Row {
        const char16_t *token;
        Word word;
    };
    static const Row rows[] = {
        {u"SCALE", W::ItemVoltDiv},     {u"OFFSET", W::ItemOffset}, {u"COUPLING", W::ItemCoupling},
        {u"BWLIMIT", W::ItemBWLimit},   {u"PROBE", W::ItemProbe},   {u"DISPLAY", W::ItemDisplay},
        {u"INVERT", W::ItemInvert},
    };
    for (const Row &r : rows) {
        if (item == QStringView(r.token)) {
            *out = r.word;
            return true;
        }
    }
    return false;
}

} // namespace

QString ReplyName(QStringView query, int altChannel)
{
    const qsizetype mark = query.indexOf(u'?');
    const QStringView q = mark < 0 ? query : query.left(mark);
    // One leading colon is dropped before splitting, so ":CHANNEL1:COUPLING?" and
    // "CHANNEL1:COUPLING?" both give the parts ["CHANNEL1", "COUPLING"], with n = 2.
    const QList<QStringView> parts = q.mid(q.startsWith(u':') ? 1 : 0).split(u':');
    // The index is bounds-checked, so a shape test may ask about a part the header lacks and
    // simply fails.
    const auto is = [&](qsizetype i, const char16_t *text) { return i < parts.size() && parts[i] == QStringView(text); };
    const qsizetype n = parts.size();
    // a and b are left unset. Each is read only after a lookup helper, reached through &&, has
    // returned true and written it.
    Word a, b;

    // The blocks.
    if (n == 2 && is(0, u"SYSTEM") && is(1, u"DATA"))
        return own("Setup Data", "设置数据");
    if (n == 2 && is(0, u"LCD") && is(1, u"DATA"))
        return own("Screen Image", "屏幕图像");
    // The source comes after the "?", so this shape needs a mark. MATH and FFT show as their own
    // token. An unknown source leaves who empty and falls through, ending as the query text.
    if (n == 2 && is(0, u"WAVEFORM") && is(1, u"DATA") && mark >= 0) {
        const QStringView source = query.mid(mark + 1).trimmed();
        QString who;
        if (source == u"CHANNEL1")
            who = word(W::ItemCH1);
        else if (source == u"CHANNEL2")
            who = word(W::ItemCH2);
        else if (source == u"DIGITAL")
            who = word(W::ItemLA);
        else if (source == u"MATH" || source == u"FFT")
            who = source.toString();
        if (!who.isEmpty())
            return who + own(" Waveform Data", " 波形数据");
    }
    if (n == 2 && is(0, u"TRIGGER") && is(1, u"STATUS"))
        return join({W::ItemRunningControl, W::ItemRunStop});
    if (n == 2 && is(0, u"CHANNEL") && is(1, u"ACTIVE"))
        return own("Active Channel", "当前通道");
    if (n == 2 && (is(0, u"CHANNEL1") || is(0, u"CHANNEL2")) && channelItem(parts[1], &a))
        return join({is(0, u"CHANNEL1") ? W::ItemCH1 : W::ItemCH2, a});
    if (n == 2 && (is(0, u"MATH") || is(0, u"FFT")) && is(1, u"DISPLAY"))
        return parts[0].toString() + QLatin1Char(' ') + word(W::ItemDisplay);
    if (n == 2 && is(0, u"TIMEBASE")) {
        if (is(1, u"FORMAT"))
            return join({W::ItemTimeBase, W::ItemFormat});
        if (is(1, u"SCALE"))
            return join({W::ItemTimeBase, W::ItemTimeDiv});
        if (is(1, u"OFFSET"))
            return join({W::ItemTimeBase, W::ItemDelay});
    }
    // Only altChannel 1 or 2 puts a channel word into an alternate trigger name. Any other value
    // leaves ch empty, and channel's CH1 default goes unread.
    const Word channel = altChannel == 2 ? W::ItemCH2 : W::ItemCH1;
    const bool named = altChannel == 1 || altChannel == 2;
    if (n >= 3 && is(0, u"TRIGGER") && is(1, u"ALTERNATION")) {
        const QString ch = named ? QLatin1Char(' ') + word(channel) : QString();
        if (n == 3 && is(2, u"TIMESCALE"))
            return word(W::ItemTimeBase) + ch + QLatin1Char(' ') + word(W::ItemTimeDiv);
        if (n == 3 && is(2, u"TIMEOFFSET"))
            return word(W::ItemTimeBase) + ch + QLatin1Char(' ') + word(W::ItemDelay);
        if (n == 3 && is(2, u"TYPE"))
            return word(W::ItemTrigger) + ch + QLatin1Char(' ') + word(W::ItemTrigType);
        // A four-part header such as ":TRIGGER:ALTERNATION:EDGE:COUPLING?" with altChannel 2 gives
        // the Trigger word, " ", the CH2 word, " ", then the Edge and Coupling words. The type is
        // checked by typeWord before triggerItem looks up the item under it.
        if (n == 4 && typeWord(parts[2], &a) && triggerItem(parts[2], parts[3], &b))
            return word(W::ItemTrigger) + ch + QLatin1Char(' ') + join({a, b});
    }
    if (n == 2 && is(0, u"TRIGGER")) {
        if (is(1, u"MODE"))
            return join({W::ItemTrigger, W::ItemMethod});
        if (is(1, u"HOLDOFF"))
            return join({W::ItemTrigger, W::ItemHoldoff});
    }
    // The trigger without ALTERNATION takes three parts. ":TRIGGER:PULSE:MODE?" gives Trigger,
    // Pulse and Pulse Mode joined.
    if (n == 3 && is(0, u"TRIGGER") && typeWord(parts[1], &a) && triggerItem(parts[1], parts[2], &b))
        return join({W::ItemTrigger, a, b});
    if (n == 2 && is(0, u"LA")) {
        if (is(1, u"DISPLAY"))
            return join({W::ItemLA, W::ItemDisplay});
        if (is(1, u"STATUS"))
            return join({W::ItemLA, W::ItemChannel});
        if (is(1, u"LOCATION"))
            return join({W::ItemLA, W::ItemPosition});
        if (is(1, u"THRESHOLD"))
            return join({W::ItemLA, W::ItemThreshold});
    }
    if (n == 3 && is(0, u"LA") && is(2, u"SIZE") && (is(1, u"GROUP1") || is(1, u"GROUP2")))
        return join({W::ItemLA, W::ItemSize, is(1, u"GROUP2") ? W::ItemD15D8 : W::ItemD7D0});
    if (n == 2 && parts[0].startsWith(u"DIGITAL") && is(1, u"POSITION")) {
        bool ok = false;
        // "DIGITAL" is seven characters, so mid(7) leaves the channel number: "DIGITAL12" gives
        // D12. "DIGITAL16" is outside 0..15, and a bare "DIGITAL" fails to parse. Both fall
        // through to the query text.
        const int k = parts[0].mid(7).toInt(&ok);
        if (ok && k >= 0 && k <= 15)
            return join({W::ItemLA, W::ItemPosition}) + QStringLiteral(" D") + QString::number(k);
    }
    if (n == 2 && is(0, u"ACQUIRE")) {
        if (is(1, u"MODE"))
            return join({W::ItemAcquire, W::ItemSamplingMode});
        if (is(1, u"TYPE"))
            return join({W::ItemAcquire, W::ItemAcquisition});
        if (is(1, u"AVERAGES"))
            return join({W::ItemAcquire, W::ItemAverages});
        if (is(1, u"SAMP"))
            return word(W::ItemAcquire) + QLatin1Char(' ') + own("Sample Rate", "采样率");
    }
    if (n == 2 && is(0, u"DISPLAY")) {
        if (is(1, u"TYPE"))
            return join({W::ItemDisplaySystem, W::ItemType});
        if (is(1, u"PERSIST"))
            return join({W::ItemDisplaySystem, W::ItemPersist});
        if (is(1, u"GRID"))
            return join({W::ItemDisplaySystem, W::ItemGrid});
    }
    if (n == 2 && is(0, u"MEASURE")) {
        // A reading of one channel: ":MEASURE:VPP? CHANNEL1".
        struct Row {
            const char16_t *keyword;
            Word name;
        };
        static const Row rows[] = {
            {u"VPP", W::MeasNameVpp},           {u"VMAX", W::MeasNameVmax},         {u"VMIN", W::MeasNameVmin},
            {u"VAVERAGE", W::MeasNameVavg},     {u"VAMPLITUDE", W::MeasNameVamp},   {u"VRMS", W::MeasNameVrms},
            {u"VTOP", W::MeasNameVtop},         {u"VBASE", W::MeasNameVbase},       {u"PRESHOOT", W::MeasNameVpre},
            {u"OVERSHOOT", W::MeasNameVover},   {u"FREQUENCY", W::MeasNameFrequency}, {u"PERIOD", W::MeasNamePeriod},
            {u"RISETIME", W::MeasNameRiseTime}, {u"FALLTIME", W::MeasNameFallTime}, {u"PWIDTH", W::MeasNamePWidthPos},
            {u"NWIDTH", W::MeasNamePWidthNeg},  {u"PDUTYCYCLE", W::MeasNameDutyPos}, {u"NDUTYCYCLE", W::MeasNameDutyNeg},
        };
        // The argument after the "?" picks the channel. With no mark, or an argument other than
        // CHANNEL1 or CHANNEL2, the reading is named without a channel.
        const QStringView arg = mark < 0 ? QStringView() : query.mid(mark + 1).trimmed();
        for (const Row &r : rows) {
            // A keyword that matches no row leaves the loop and falls through to the query text.
            if (parts[1] != QStringView(r.keyword))
                continue;
            if (arg == u"CHANNEL1" || arg == u"CHANNEL2")
                return join({arg == u"CHANNEL1" ? W::ItemCH1 : W::ItemCH2, r.name});
            return word(r.name);
        }
    }
    // The fallback is the whole line as given, its "?" and any argument included, so an unknown
    // query is still shown by something the user can recognize.
    return query.toString();
}
