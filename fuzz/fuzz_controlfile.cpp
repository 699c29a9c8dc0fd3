// Reads arbitrary bytes as a control file. Any input must be read without
// touching memory outside it; a refused file changes nothing; no value read
// holds a line break; and a record read from a file is written and read back
// to the same record (values holding a double quote aside, which the format
// cannot store). A record read is uploaded as the controller uploads it, in
// the language byte 0 picks (bit 0: English, else Chinese; the file is the
// rest), to an instrument that names CH1 as every trigger source and answers
// 1 V/div and no offset: no line sent holds a line break, and the trigger
// block that goes out is the one of the record's trigger method in that
// language (the edge, pulse, video and slope blocks ask for their source, the
// alternate trigger names each channel once more; the pattern and duration
// blocks, whose lines may all lack a value, only never run for another).
// Inputs go up to 64 KiB.
//
// Seeds: run with KELVO_FUZZ_SEEDS=<folder> to write a New Control File of
// each trigger method (and each alternate trigger type) in each language.
#include "maxlen.h"

#include "app/appstate.h"
#include "controller/ctrlfile.h"
#include "platform/clock.h"
#include "texts/loadlanguage.h"
#include "texts/stringres.h"
#include "transfer/triggerlines.h"
#include "transfer/uploadtodso.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The instrument of the upload: keeps every line; every trigger block's
// source is CH1, at 1 V/div and no offset; other queries get no reply.
class KeptLines final : public InstrumentLines {
public:
    QStringList sent;
    void sendCommand(const QString &line) override { sent << line; }
    QString queryString(const QString &line) override
    {
        sent << line;
        if (line.startsWith(QLatin1String(":TRIGGER:")) && line.endsWith(QLatin1String(":SOURCE?")))
            return QStringLiteral("CH1\n");
        if (line == QLatin1String(":CHANNEL1:SCALE?"))
            return QStringLiteral("1.000e+00\n");
        if (line == QLatin1String(":CHANNEL1:OFFSET?"))
            return QStringLiteral("0.000e+00\n");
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

void checkUpload(const CtrlSettings &s, int language)
{
    resetApp();
    ApplyLanguage(language);
    setAppClock(gClock);
    app().Settings = s;
    app().link.LaPresent = -1;
    KeptLines lines;
    setInstrumentLines(&lines);
    UploadSettings();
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
    const QByteArray input(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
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
    checkUpload(s, language);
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
}

} // namespace
