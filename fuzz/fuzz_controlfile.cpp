// Reads arbitrary bytes as a control file. Any input must be read without
// touching memory outside it; a refused file changes nothing; no value read
// holds a line break; and a record read from a file is written and read back
// to the same record (values holding a double quote aside, which the format
// cannot store). A record read is uploaded as the controller uploads it, in
// the language byte 0 picks (bit 0: English, else Chinese), and again under
// another trigger method, or under the alternate trigger with other types,
// that the file's length picks, so that fuzzing reaches every block from any
// file, to an instrument that names CH1 as every trigger source and answers
// 1 V/div for CH1, 2 V/div for CH2 and no offset, unless bit 1 of byte 0
// says the input gives its read-backs: then bytes 1-2 are the little-endian
// length of a section of replies, separated by NUL bytes, that answer the
// upload's queries in their order (the instrument's own answers after the
// last). The file is the rest.
//
// Invariants: no line sent holds a line break, and the trigger block that
// goes out is the one of the record's trigger method in that language (the
// edge, pulse, video and slope blocks ask for their source, the alternate
// trigger names each channel once more; the pattern and duration blocks,
// whose lines may all lack a value, only never run for another); every
// trigger level is in volts of its own channel's scale (its block's source,
// as the instrument named it; its group's channel under the alternate
// trigger). The read-backs are judged as their forms allow (replyforms.h):
// at the first one its form does not allow the upload ends, held with that
// setting named, and no line goes out after it; an upload whose read-backs
// were all allowed is not held at one, and every setting of the block in
// force (of each channel's group, under the alternate trigger) goes out
// once, as the record's value in the instrument's form, unless that value
// makes none.
// Inputs go up to 64 KiB.
//
// Seeds: run with KELVO_FUZZ_SEEDS=<folder> to write a New Control File of
// each trigger method (and each alternate trigger type) in each language,
// and some with read-backs of their own (the instrument's, a source word
// with more after it, a scale beyond the Volt/Div range).
#include "maxlen.h"
#include "replyforms.h"

#include "app/appstate.h"
#include "controller/ctrlfile.h"
#include "link/cmdfunc.h"
#include "platform/clock.h"
#include "platform/exchange.h"
#include "texts/loadlanguage.h"
#include "texts/stringres.h"
#include "transfer/triggerlines.h"
#include "transfer/uploadtodso.h"
#include "values/tokenpairs.h"
#include "values/triggerhelpers.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <span>

namespace {

// The instrument of the upload: keeps every line that goes out, and the
// reply each query got; answers from the input's read-backs while they last, then as the
// instrument: every trigger block's source is CH1; CH1 is at 1 V/div, CH2 at
// 2 V/div, both without offset; other queries get no reply.
class KeptLines final : public InstrumentLines {
public:
    QStringList sent;
    QStringList got; // for each line sent: the reply of a query (a null text for a command)
    std::deque<QString> readBacks;
    // As the link: once the exchange has failed or was abandoned, nothing
    // more goes out.
    void sendCommand(const QString &line) override
    {
        if (exchangeFailed() || exchangeAbandoned())
            return;
        sent << line;
        got << QString();
    }
    QString queryString(const QString &line) override
    {
        if (exchangeFailed() || exchangeAbandoned())
            return QString();
        QString reply;
        if (!readBacks.empty()) {
            reply = readBacks.front();
            readBacks.pop_front();
        } else {
            reply = instrument(line);
        }
        sent << line;
        got << (reply.isNull() ? QStringLiteral("") : reply);
        return reply;
    }

private:
    static QString instrument(const QString &line)
    {
        if (line.startsWith(QLatin1String(":TRIGGER:")) && line.endsWith(QLatin1String(":SOURCE?")))
            return QStringLiteral("CH1\n");
        if (line == QLatin1String(":CHANNEL1:SCALE?"))
            return QStringLiteral("1.000e+00\n");
        if (line == QLatin1String(":CHANNEL1:OFFSET?") || line == QLatin1String(":CHANNEL2:OFFSET?"))
            return QStringLiteral("0.000e+00\n");
        if (line == QLatin1String(":CHANNEL2:SCALE?"))
            return QStringLiteral("2.000e+00\n");
        return QString();
    }
};

VirtualClock *gClock = nullptr;

void check(bool bad, const char *what)
{
    if (bad) {
        std::fprintf(stderr, "invariant: %s\n", what);
        std::abort();
    }
}

// The trigger blocks of the upload, and how a line shows that one ran.
struct TriggerBlock {
    Word method;
    const char *mark;   // a line only this block sends
    bool alwaysMarked;  // the block sends its mark whatever the record's values
};
const TriggerBlock Blocks[] = {
    {Word::WordEdge, ":TRIGGER:EDGE:SOURCE?", true},
    {Word::WordPulse, ":TRIGGER:PULSE:SOURCE?", true},
    {Word::WordVideo, ":TRIGGER:VIDEO:SOURCE?", true},
    {Word::WordSlope, ":TRIGGER:SLOPE:SOURCE?", true},
    {Word::WordAlternative, ":TRIGGER:ALTERNATION:SOURCE CHANNEL", true},
    {Word::WordPattern, ":TRIGGER:PATTERN:", false},
    {Word::WordDuration, ":TRIGGER:DURATION:", false},
};

using Form = QString (*)(const QString &);

QString asIs(const QString &v)
{
    return v;
}

QString upper(const QString &v)
{
    return v.toUpper();
}

QString videoSync(const QString &v)
{
    return VideoSyncToken(v).toUpper();
}

// A setting of a trigger block: the line's header, and the member whose value
// goes after it in the form the instrument takes.
struct Setting {
    const char *header;
    QString CtrlSettings::*member;
    Form form;
};

const Setting EdgeSettings[] = {
    {":TRIGGER:EDGE:SOURCE", &CtrlSettings::EdgeSource, SourceToken},
    {":TRIGGER:EDGE:SLOPE", &CtrlSettings::EdgeSlope, EdgeSlopeToken},
    {":TRIGGER:EDGE:SWEEP", &CtrlSettings::EdgeSweep, SweepToken},
    {":TRIGGER:EDGE:COUPLING", &CtrlSettings::EdgeCoupling, CouplingToken},
    {":TRIGGER:EDGE:SENSITIVITY", &CtrlSettings::EdgeSensitivity, asIs},
};
const Setting PulseSettings[] = {
    {":TRIGGER:PULSE:SOURCE", &CtrlSettings::PulseSource, SourceToken},
    {":TRIGGER:PULSE:MODE", &CtrlSettings::PulseMode, PulseModeToken},
    {":TRIGGER:PULSE:WIDTH", &CtrlSettings::PulseWidth, upper},
    {":TRIGGER:PULSE:SWEEP", &CtrlSettings::PulseSweep, SweepToken},
    {":TRIGGER:PULSE:COUPLING", &CtrlSettings::PulseCoupling, CouplingToken},
    {":TRIGGER:PULSE:SENSITIVITY", &CtrlSettings::PulseSensitivity, asIs},
};
const Setting VideoSettings[] = {
    {":TRIGGER:VIDEO:SOURCE", &CtrlSettings::VideoSource, SourceToken},
    {":TRIGGER:VIDEO:POLARITY", &CtrlSettings::VideoPolarity, VideoPolarityToken},
    {":TRIGGER:VIDEO:MODE", &CtrlSettings::VideoSync, videoSync},
    {":TRIGGER:VIDEO:STANDARD", &CtrlSettings::VideoStandard, VideoStandardToken},
    {":TRIGGER:VIDEO:LINE", &CtrlSettings::VideoLine, asIs},
    {":TRIGGER:VIDEO:SENSITIVITY", &CtrlSettings::VideoSensitivity, asIs},
};
const Setting SlopeSettings[] = {
    {":TRIGGER:SLOPE:SOURCE", &CtrlSettings::SlopeSource, SourceToken},
    {":TRIGGER:SLOPE:MODE", &CtrlSettings::SlopeMode, SlopeModeToken},
    {":TRIGGER:SLOPE:TIME", &CtrlSettings::SlopeTime, upper},
    {":TRIGGER:SLOPE:WINDOW", &CtrlSettings::SlopeWindow, asIs},
    {":TRIGGER:SLOPE:SWEEP", &CtrlSettings::SlopeSweep, SweepToken},
    {":TRIGGER:SLOPE:COUPLING", &CtrlSettings::SlopeCoupling, CouplingToken},
    {":TRIGGER:SLOPE:SENSITIVITY", &CtrlSettings::SlopeSensitivity, asIs},
};
const struct {
    Word method;
    std::span<const Setting> settings;
} MethodSettings[] = {{Word::WordEdge, EdgeSettings},
                      {Word::WordPulse, PulseSettings},
                      {Word::WordVideo, VideoSettings},
                      {Word::WordSlope, SlopeSettings}};

// A setting of a channel's group in the alternate trigger: the member of
// each channel.
struct AltSetting {
    const char *header;
    QString CtrlSettings::*ch1, CtrlSettings::*ch2;
    Form form;
};

#define KELVO_ALT(header, member, form) {header, &CtrlSettings::AltCH1##member, &CtrlSettings::AltCH2##member, form}
const AltSetting AltEdgeSettings[] = {
    KELVO_ALT(":TRIGGER:ALTERNATION:EDGE:SLOPE", EdgeSlope, EdgeSlopeToken),
    KELVO_ALT(":TRIGGER:ALTERNATION:EDGE:COUPLING", EdgeCoupling, CouplingToken),
    KELVO_ALT(":TRIGGER:ALTERNATION:EDGE:SENSITIVITY", EdgeSensitivity, asIs),
    KELVO_ALT(":TRIGGER:ALTERNATION:EDGE:HOLDOFF", EdgeHoldoff, upper),
};
const AltSetting AltPulseSettings[] = {
    KELVO_ALT(":TRIGGER:ALTERNATION:PULSE:MODE", PulseMode, PulseModeToken),
    KELVO_ALT(":TRIGGER:ALTERNATION:PULSE:TIME", PulseWidth, upper),
    KELVO_ALT(":TRIGGER:ALTERNATION:PULSE:COUPLING", PulseCoupling, CouplingToken),
    KELVO_ALT(":TRIGGER:ALTERNATION:PULSE:SENSITIVITY", PulseSensitivity, asIs),
    KELVO_ALT(":TRIGGER:ALTERNATION:PULSE:HOLDOFF", PulseHoldoff, upper),
};
const AltSetting AltVideoSettings[] = {
    KELVO_ALT(":TRIGGER:ALTERNATION:VIDEO:POLARITY", VideoPolarity, VideoPolarityToken),
    KELVO_ALT(":TRIGGER:ALTERNATION:VIDEO:MODE", VideoSync, videoSync),
    KELVO_ALT(":TRIGGER:ALTERNATION:VIDEO:STANDARD", VideoStandard, VideoStandardToken),
    KELVO_ALT(":TRIGGER:ALTERNATION:VIDEO:LINE", VideoLine, asIs),
    KELVO_ALT(":TRIGGER:ALTERNATION:VIDEO:SENSITIVITY", VideoSensitivity, asIs),
    KELVO_ALT(":TRIGGER:ALTERNATION:VIDEO:HOLDOFF", VideoHoldoff, upper),
};
const AltSetting AltSlopeSettings[] = {
    KELVO_ALT(":TRIGGER:ALTERNATION:SLOPE:MODE", SlopeMode, SlopeModeToken),
    KELVO_ALT(":TRIGGER:ALTERNATION:SLOPE:TIME", SlopeTime, upper),
    KELVO_ALT(":TRIGGER:ALTERNATION:SLOPE:SENSITIVITY", SlopeSensitivity, asIs),
    KELVO_ALT(":TRIGGER:ALTERNATION:SLOPE:HOLDOFF", SlopeHoldoff, upper),
    KELVO_ALT(":TRIGGER:ALTERNATION:SLOPE:COUPLING", SlopeCoupling, CouplingToken),
};
#undef KELVO_ALT
const struct {
    Word type;
    std::span<const AltSetting> settings;
} AltTypeSettings[] = {{Word::WordEdge, AltEdgeSettings},
                       {Word::WordPulse, AltPulseSettings},
                       {Word::WordVideo, AltVideoSettings},
                       {Word::WordSlope, AltSlopeSettings}};

// The setting's line went out once as the record's value makes it, or not at
// all when the value makes none.
void checkSetting(const QStringList &lines, const char *header, const QString &value)
{
    const QString prefix = QLatin1String(header) + u' ';
    QStringList sent;
    for (const QString &l : lines)
        if (l.startsWith(prefix))
            sent << l;
    const QString line = prefix + value;
    if (lacksArgument(line))
        check(!sent.isEmpty(), "a trigger setting went out without its value");
    else
        check(sent != QStringList{line}, "a trigger setting did not go out once, as the record holds it");
}

// The settings of the trigger block in force: the main block of the method,
// or each channel's group of the alternate trigger (the lines from its
// source line to the next).
void checkTriggerSettings(const CtrlSettings &s, const QStringList &lines)
{
    for (const auto &m : MethodSettings)
        if (s.TrigMethod == word(m.method))
            for (const Setting &x : m.settings)
                checkSetting(lines, x.header, x.form(s.*x.member));

    const QString altSource = QStringLiteral(":TRIGGER:ALTERNATION:SOURCE ");
    QList<qsizetype> sourceAt;
    QStringList sources;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith(altSource)) {
            sourceAt << i;
            sources << lines[i].mid(altSource.size());
        }
    }
    const bool alternate = s.TrigMethod == word(Word::WordAlternative);
    const QStringList ch1ch2{QStringLiteral("CHANNEL1"), QStringLiteral("CHANNEL2")};
    // The common part names each channel, then each channel's group its own.
    check(sources != (alternate ? ch1ch2 + ch1ch2 : ch1ch2), "the alternation sources named");
    if (!alternate)
        return;
    for (int n = 1; n <= 2; ++n) {
        const qsizetype from = sourceAt[n + 1];
        const qsizetype to = n == 1 ? sourceAt[3] : lines.size();
        const QStringList group = lines.mid(from, to - from);
        const QString &type = n == 1 ? s.AltCH1Type : s.AltCH2Type;
        checkSetting(group, ":TRIGGER:ALTERNATION:TYPE", TrigMethodToken(type));
        for (const auto &t : AltTypeSettings)
            if (type == word(t.type))
                for (const AltSetting &x : t.settings)
                    checkSetting(group, x.header, x.form(s.*(n == 1 ? x.ch1 : x.ch2)));
    }
}

// Every trigger level goes out in volts of its own channel: the scale asked
// last before it is its source's (the channel the block's source query
// named, none for another source), or the channel's of its group in the
// alternate trigger.
void checkLevelScales(const KeptLines &lines)
{
    int group = 0, asked = 0, source = 0;
    for (qsizetype i = 0; i < lines.sent.size(); ++i) {
        const QString &l = lines.sent[i];
        if (l.startsWith(QLatin1String(":TRIGGER:ALTERNATION:SOURCE CHANNEL"))) {
            group = l.back().digitValue();
        } else if (l.startsWith(QLatin1String(":TRIGGER:")) && l.endsWith(QLatin1String(":SOURCE?"))) {
            const QString named = ReplyAnswer(lines.got[i]);
            source = named == QLatin1String("CH1") ? 1 : named == QLatin1String("CH2") ? 2 : 0;
        } else if (l == QLatin1String(":CHANNEL1:SCALE?")) {
            asked = 1;
        } else if (l == QLatin1String(":CHANNEL2:SCALE?")) {
            asked = 2;
        } else if (l.startsWith(QLatin1String(":TRIGGER:")) && l.contains(QLatin1String(":LEVEL")) && l.contains(u' ')) {
            check(asked != (l.startsWith(QLatin1String(":TRIGGER:ALTERNATION:")) ? group : source),
                  "a trigger level in volts of another channel's scale");
            asked = 0;
        }
    }
}

// The read-backs against the judge's rules: the first one its form does not
// allow holds the upload, named, with no line after it. True when one held it.
bool checkReadBacks(const KeptLines &lines)
{
    for (qsizetype i = 0; i < lines.sent.size(); ++i) {
        if (lines.got[i].isNull())
            continue;
        if (replyforms::allowsFor(lines.sent[i], lines.got[i]))
            continue;
        if (i + 1 != lines.sent.size())
            replyforms::fail("a line went out after a read-back its form does not allow", lines.sent[i], lines.got[i]);
        check(app().updown.UploadInvalidSetting.isEmpty(), "an upload held at a read-back names no setting");
        return true;
    }
    check(!app().updown.UploadInvalidSetting.isEmpty(), "an upload held at a read-back its form allows");
    return false;
}

void checkUpload(const CtrlSettings &s, int language, const std::deque<QString> &readBacks)
{
    resetApp();
    ApplyLanguage(language);
    setAppClock(gClock);
    app().Settings = s;
    app().link.LaPresent = -1;
    KeptLines lines;
    lines.readBacks = readBacks;
    setInstrumentLines(&lines);
    {
        // One exchange, as the transfer that runs it.
        const LinkExchange exchange;
        UploadSettings();
    }
    setInstrumentLines(nullptr);
    setAppClock(nullptr);
    for (const QString &line : lines.sent)
        check(line.contains(u'\n') || line.contains(u'\r'), "a line sent holds a line break");
    for (const TriggerBlock &b : Blocks) {
        const QString mark = QLatin1String(b.mark);
        // The common part names each channel as the alternation source once.
        const qsizetype common = b.method == Word::WordAlternative ? 2 : 0;
        const qsizetype marked = std::count_if(lines.sent.begin(), lines.sent.end(),
                                               [&mark](const QString &l) { return l.startsWith(mark); });
        const bool ran = marked > common;
        const bool inForce = s.TrigMethod == word(b.method);
        check(ran && !inForce, "a trigger block ran for another trigger method");
        check(b.alwaysMarked && inForce && !ran, "the trigger method's block did not run");
    }
    const bool held = checkReadBacks(lines);
    if (!held)
        checkTriggerSettings(s, lines.sent);
    checkLevelScales(lines);
}

void writeSeeds(const QString &folder);

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    defaultMaxLen(argc, argv, 64 * 1024 + 1);
    gClock = new VirtualClock;
    const QString seeds = qEnvironmentVariable("KELVO_FUZZ_SEEDS");
    if (!seeds.isEmpty()) {
        writeSeeds(seeds);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int language = data[0] & 1 ? LanguageEnglish : LanguageChinese;
    QByteArrayView rest(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    std::deque<QString> readBacks;
    if (data[0] & 2) {
        if (rest.size() < 2)
            return 0;
        const qsizetype n = std::min<qsizetype>(quint8(rest[0]) | quint8(rest[1]) << 8, rest.size() - 2);
        for (const QByteArray &r : rest.sliced(2, n).toByteArray().split('\0'))
            readBacks.push_back(QString::fromLatin1(r));
        rest = rest.sliced(2 + n);
    }
    const QByteArray input = rest.toByteArray();
    // The record's defaults are the words of the language in force.
    resetApp();
    ApplyLanguage(language);
    CtrlSettings s;
    s.RunStop = QStringLiteral("before");
    const CtrlSettings before = s;
    int fields = -1;
    const ControlFileRead r = ParseControlFile(input, s, &fields);
    if (r == ControlFileRead::BadHeader) {
        if (!(s == before) || fields != 0)
            std::abort();
        return 0;
    }
    if (r != ControlFileRead::Ok || fields < 0 || fields > ControlFileLines - 1)
        std::abort();

    bool quote = false;
    for (const CtrlSettingsField &f : ctrlSettingsFields()) {
        auto check = [&quote](const QString &v) {
            if (v.contains(u'\n') || v.contains(u'\r'))
                std::abort();
            quote = quote || v.contains(u'"');
        };
        if (f.text)
            check(s.*f.text);
        else
            for (const QString &v : s.*f.array)
                check(v);
    }
    // The upload of the record as read, then of the record under another
    // trigger method, or under the alternate trigger with other types, that
    // the file's length picks: a file one byte longer or shorter reaches
    // another block (every upload of every variant costs seven times the
    // fuzzing speed).
    checkUpload(s, language, readBacks);
    static constexpr Word Methods[] = {Word::WordEdge, Word::WordPulse, Word::WordVideo, Word::WordSlope,
                                       Word::WordPattern, Word::WordDuration};
    static constexpr Word AltTypes[] = {Word::WordEdge, Word::WordPulse, Word::WordVideo, Word::WordSlope};
    constexpr size_t methods = std::size(Methods), types = std::size(AltTypes);
    const size_t variant = size_t(input.size()) % (methods + types);
    CtrlSettings up = s;
    if (variant < methods) {
        up.TrigMethod = word(Methods[variant]);
    } else {
        up.TrigMethod = word(Word::WordAlternative);
        up.AltCH1Type = word(AltTypes[variant - methods]);
        up.AltCH2Type = word(AltTypes[(variant - methods + 1) % types]);
    }
    if (!(up == s))
        checkUpload(up, language, readBacks);
    if (quote)
        return 0;

    const QByteArray written = ControlFileBytes(s);
    CtrlSettings back;
    back.LASizeHi = s.LASizeHi;
    back.LASizeLo = s.LASizeLo;
    for (auto arr : {&CtrlSettings::LAChanOn, &CtrlSettings::LAChanPos, &CtrlSettings::PatCode, &CtrlSettings::DurCode}) {
        (back.*arr)[0] = (s.*arr)[0];
        (back.*arr)[17] = (s.*arr)[17];
    }
    if (ParseControlFile(written, back) != ControlFileRead::Ok || !(back == s))
        std::abort();
    return 0;
}

namespace {

void writeSeeds(const QString &folder)
{
    struct Seed {
        const char *name;
        Word method, alt1, alt2;
    };
    const Seed seeds[] = {
        {"edge", Word::WordEdge, Word::WordEdge, Word::WordEdge},
        {"pulse", Word::WordPulse, Word::WordEdge, Word::WordEdge},
        {"video", Word::WordVideo, Word::WordEdge, Word::WordEdge},
        {"slope", Word::WordSlope, Word::WordEdge, Word::WordEdge},
        {"alternate_edge_pulse", Word::WordAlternative, Word::WordEdge, Word::WordPulse},
        {"alternate_video_slope", Word::WordAlternative, Word::WordVideo, Word::WordSlope},
        {"pattern", Word::WordPattern, Word::WordEdge, Word::WordEdge},
        {"duration", Word::WordDuration, Word::WordEdge, Word::WordEdge},
    };
    QDir().mkpath(folder);
    for (int language : {LanguageChinese, LanguageEnglish}) {
        for (const Seed &seed : seeds) {
            resetApp();
            ApplyLanguage(language);
            CtrlSettings s;
            s.reset();
            s.TrigMethod = word(seed.method);
            s.AltCH1Type = word(seed.alt1);
            s.AltCH2Type = word(seed.alt2);
            if (s.TrigMethod.isEmpty() || s.AltCH1Type.isEmpty() || s.AltCH2Type.isEmpty()) {
                std::fprintf(stderr, "seed %s: a trigger word is empty\n", seed.name);
                std::abort();
            }
            const QString name = QLatin1String(seed.name) + QLatin1String(language == LanguageEnglish ? "_en" : "_zh");
            QFile f(folder + u'/' + name + QStringLiteral(".rmt"));
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                std::abort();
            f.write(QByteArray(1, char(language == LanguageEnglish ? 1 : 0)) + ControlFileBytes(s));
        }
    }
    // Files with read-backs of their own: the instrument's (the source, then
    // a level's scale and offset), a source word with more after it, a
    // scale beyond the Volt/Div range.
    struct ReadBackSeed {
        const char *name;
        Word method;
        QList<QByteArray> replies;
    };
    const ReadBackSeed readBackSeeds[] = {
        {"edge_readbacks", Word::WordEdge, {"CH2\n", "5.000e-01\n", "1.000e-01\n"}},
        {"edge_source_and_more", Word::WordEdge, {"CH1X\n"}},
        {"alternate_scale_out_of_range", Word::WordAlternative, {"2.000e+05\n", "0.000e+00\n"}},
    };
    for (const ReadBackSeed &seed : readBackSeeds) {
        resetApp();
        ApplyLanguage(LanguageEnglish);
        CtrlSettings s;
        s.reset();
        s.TrigMethod = word(seed.method);
        const QByteArray replies = seed.replies.join('\0');
        QFile f(folder + u'/' + QLatin1String(seed.name) + QStringLiteral("_en.rmt"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(QByteArray(1, char(1 | 2)) + char(replies.size() & 0xFF) + char(replies.size() >> 8) + replies
                + ControlFileBytes(s));
    }
}

} // namespace
