// Feeds arbitrary instrument replies to the program's reply readers, through a
// VISA USB resource that answers every query with the next reply of the input:
//
//   byte 0: the reader (its value modulo 4)
//     0  the connect's identification ("*IDN?" and the MATH display query)
//     1  the measurement request of CH1 or CH2 (bit 2 of byte 0)
//     2  the settings download
//     3  the pattern reply parser, on each reply
//   then the replies, separated by NUL bytes, each given as it stands (no
//   line feed is added); an empty reply is a time-out, and so is every query
//   after the last reply. Readers 1 and 2 connect to an instrument that
//   identifies itself properly first.
//
// Invariants: no settings member, measurement text, info line or pattern
// code holds a line break, or the text "inf" or "nan" when no reply held it;
// the sanitizers watch every read and write. What the judge of replies
// decided agrees with its own rules (replyforms.h): a measurement that
// shows a value came from a reply its form allows (else it shows the invalid
// mark), and so did the info line's sample rate; a download that was
// committed believed only replies their forms allow; one the judge refused
// was refused at its last reply, one its form does not allow (or a level no
// screen shows); one that neither lacked a reply nor refused one completes,
// as every download of the simulator's own replies does; and one given only
// replies their forms allow goes in, whatever the judge decided on the way
// (the pattern codes and the identity held against shapes of their own).
//
// Seeds: run with KELVO_FUZZ_SEEDS=<folder> to write the replies the
// simulator gives to the settings download (of its own settings, and under
// the alternate trigger) and to the measurements of each channel, and the
// same with one reply the judge must refuse (a word with more after it, a
// number beyond every reply's magnitude), one file per transfer, and stop.
// Dictionary: run with KELVO_FUZZ_DICT=<file> to write fuzz/replies.dict,
// every word of every reply form by the judge's own rules, for the targets
// that answer as an instrument (-dict=); with KELVO_FUZZ_DICT_CHECK set too,
// to check the file holds exactly those (CTest does).

#include "app/appstate.h"
#include "common/ctrlsettings.h"
#include "transfer/transferrunner.h"
#include "transfer/uploaddownload.h"
#include "values/triggerhelpers.h"

#include "replyforms.h"
#include "scriptedlink.h"

#include "common/measdoc.h"
#include "values/normvalue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using fuzzlink::Script;

void check(const QString &t, bool infNanAllowed)
{
    if (fuzzlink::badText(t, infNanAllowed))
        std::abort();
}

void checkSettings(bool infNanAllowed)
{
    const CtrlSettings &s = app().Settings;
    for (const CtrlSettingsField &f : ctrlSettingsFields()) {
        if (f.text) {
            check(s.*(f.text), infNanAllowed);
        } else {
            for (const QString &t : s.*(f.array))
                check(t, infNanAllowed);
        }
    }
}

// Each measurement that shows a value (not the invalid mark, nor the
// instrument's own mark of a percentage) came from a reply its form allows;
// so did the info line's sample rate.
void checkMeasurements(const Script &script, bool ch2)
{
    const QString channel = ch2 ? QStringLiteral("CHANNEL2") : QStringLiteral("CHANNEL1");
    const auto replyTo = [&script](const QString &query) -> const QString * {
        for (const auto &[q, r] : script.asked)
            if (q == query)
                return &r;
        return nullptr;
    };
    for (int i = 0; i < MeasCount; ++i) {
        const QString query = QStringLiteral(":MEASURE:") + QLatin1String(measDefinition(i)->instrumentWord)
            + QStringLiteral("? ") + channel;
        const QString &value = app().xfer.MeasSlot[size_t(i)].Value;
        const QString *reply = replyTo(query);
        if (!reply || value.isEmpty() || value.count(u'*') == value.size())
            continue;
        if (!replyforms::allowsFor(query, *reply))
            replyforms::fail("a measurement shows a value of a reply its form does not allow", query, *reply);
    }
    const QString rateQuery = QStringLiteral(":ACQUIRE:SAMP? ") + channel;
    const QString *rate = replyTo(rateQuery);
    const QString &info = app().xfer.MeasInfo;
    const qsizetype date = info.indexOf(QLatin1String("  [Date:"));
    if (rate && date > 0 && !replyforms::allowsFor(rateQuery, *rate)
        && info.left(date).section(QLatin1Char(' '), -1) != InvalidMark)
        replyforms::fail("the info line shows a sample rate of a reply its form does not allow", rateQuery, *rate);
}

// The download's end against the judge's rules.
void checkDownload(const Script &script)
{
    // The connect's own queries come first: the download's begin with its
    // run state query.
    QList<replyforms::Asked> asked;
    bool begun = false;
    for (const auto &a : script.asked) {
        begun = begun || a.first == QLatin1String(":TRIGGER:STATUS?");
        if (begun)
            asked << a;
    }
    // Given only replies their forms allow, it goes in, whatever the judge
    // decided on the way.
    replyforms::checkValidGoesIn(asked, app().xfer.Committed, replyforms::Lines::MayLackLf);
    if (app().xfer.Committed) {
        replyforms::checkCommitted(asked);
    } else if (!app().updown.RefusedSetting.isEmpty() || !exchangeInvalidReply().isEmpty()) {
        // Refused by the download's rows, or by the transfer's own first
        // run state query before them.
        replyforms::checkRefusedAt(asked);
    } else if (!exchangeFailed() && !exchangeAbandoned()) {
        std::fprintf(stderr, "invariant: a download that lacked no reply and refused none did not complete\n");
        std::abort();
    }
}

VirtualClock *gClock = nullptr;
ScriptedUi *gUi = nullptr;

void writeSeeds(const QString &folder);

// The libFuzzer dictionary of every word a reply form takes (the judge's
// own rules), so that fuzzing offers the words no mutation guesses
// ("SCANNING"). Written to path, or, with check, compared with the file
// there: true when it holds exactly these entries.
bool dictionaryOfWords(const QString &path, bool check)
{
    QStringList words;
    for (int f = 0; f <= int(ReplyForm::Identity); ++f)
        for (const QString &w : ReplyRuleOf(ReplyForm(f)).words)
            if (!words.contains(w))
                words << w;
    // The parts of the threshold and the pattern codes that are words.
    words << QStringLiteral("User ") << QStringLiteral("None") << QStringLiteral("Chan") << QStringLiteral("Positive")
          << QStringLiteral("Negative");
    QByteArray text = "# Every word a reply form takes (written by fuzz_replies with KELVO_FUZZ_DICT=<file>).\n";
    for (const QString &w : std::as_const(words)) {
        QByteArray entry;
        for (char c : w.toLatin1()) {
            if (c == '"' || c == '\\')
                entry += '\\';
            entry += c;
        }
        text += '"' + entry + "\"\n";
    }
    QFile f(path);
    if (check) {
        if (!f.open(QIODevice::ReadOnly) || f.readAll() != text) {
            std::fprintf(stderr, "%s does not hold every word of the reply forms: write it again with KELVO_FUZZ_DICT\n",
                         qPrintable(path));
            return false;
        }
        return true;
    }
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(text) == text.size();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication qapp(*argc, *argv);
    gClock = new VirtualClock;
    gUi = new ScriptedUi;
    if (!fuzzlink::seedFolder().isEmpty()) {
        writeSeeds(fuzzlink::seedFolder());
        std::exit(0);
    }
    const QString dictionary = qEnvironmentVariable("KELVO_FUZZ_DICT");
    if (!dictionary.isEmpty())
        std::exit(dictionaryOfWords(dictionary, qEnvironmentVariableIsSet("KELVO_FUZZ_DICT_CHECK")) ? 0 : 1);
    return 0;
}

namespace {

// Runs reader 0, 1 or 2 on a fresh link to the script's instrument, then
// its checks.
void runReader(int reader, bool ch2, Script *script, bool infNanAllowed)
{
    resetApp();
    setAppClock(gClock);
    gUi->clear();
    setUi(gUi);
    ApplyLanguage(1);
    app().Settings.reset();
    setPump([] { gClock->advance(10); });
    resetVisa();
    unregisterVisaBackend(QStringLiteral("usbtmc"));
    unregisterVisaBackend(QStringLiteral("asrl"));
    registerVisaBackend(std::make_shared<fuzzlink::ScriptedBackend>(script));
    app().link.IoType = 0;
    OpenVisaRM();

    script->ownIdentity = reader == 0;
    ConnectInstrument();
    if (reader == 0) {
        checkSettings(infNanAllowed);
    } else if (app().link.LinkConnected) {
        InstallSettingsTransfer();
        app().transfer.RequestKind = reader == 1 ? (ch2 ? 2 : 1) : 23;
        TransferRunner runner;
        runner.load();
        runner.dispatch();
        if (reader == 1) {
            for (const MeasItem &m : app().xfer.MeasSlot)
                check(m.Value, infNanAllowed);
            check(app().xfer.MeasInfo, infNanAllowed);
            checkMeasurements(*script, ch2);
        } else {
            checkSettings(infNanAllowed);
            checkDownload(*script);
        }
    }
    fuzzlink::disconnect();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int reader = data[0] % 4;
    const bool ch2 = (data[0] & 4) != 0;
    const QByteArray body(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const bool infNanAllowed = fuzzlink::mentionsInfNan(body);

    Script script;
    fuzzlink::takeReplies(body, &script);

    if (reader == 3) {
        for (const QByteArray &r : script.replies) {
            CtrlSettings::LAArray codes{};
            const QString rest = ParsePatternReply(QString::fromLatin1(r), codes);
            for (const QString &c : codes)
                check(c, infNanAllowed);
            (void)rest;
        }
        return 0;
    }

    runReader(reader, ch2, &script, infNanAllowed);
    return 0;
}

namespace {

void writeSeeds(const QString &folder)
{
    struct Seed {
        const char *name;
        uint8_t b0;
        QList<QByteArray> setup; // lines the simulator takes first
        // Replies put in place of the simulator's (to the first asking of
        // the query that begins so): one the judge must refuse, or one it
        // must take that the simulator never gives, while the rest of the
        // transfer goes on as it would.
        QList<std::pair<QByteArray, QByteArray>> altered;
    };
    const Seed seeds[] = {
        {"download", 2, {}, {}},
        {"download_alternation", 2, {":TRIGGER:MODE ALTERNATION"}, {}},
        // A word with more after it: no word of its form.
        {"download_word_and_more", 2, {}, {{":CHANNEL1:COUPLING?", "DCX\n"}}},
        // A level beyond the magnitude of any number reply, on the AC line
        // (whose level the download judges and drops).
        {"download_level_beyond_magnitude", 2, {":TRIGGER:EDGE:SOURCE ACLINE"},
         {{":TRIGGER:EDGE:LEVEL?", "1.0e+25\n"}}},
        // A running instrument's own trigger state: any word but "STOP".
        {"download_running_word", 2, {}, {{":TRIGGER:STATUS?", "WAIT\n"}}},
        // Numbers at the edges of their ranges as four significant digits
        // give them: 10 kV/div and a thousandth, the offset's 400 kV and a
        // thousandth below zero.
        {"download_numbers_at_their_edges", 2, {},
         {{":CHANNEL1:SCALE?", "1.001e+04\n"}, {":CHANNEL2:OFFSET?", "-4.004e+05\n"}}},
        {"measure_ch1", 1, {}, {}},
        {"measure_ch2", 5, {}, {}},
        {"measure_beyond_magnitude", 1, {},
         {{":MEASURE:PERIOD?", "1.0e+25\n"}, {":ACQUIRE:SAMP?", "2.5e+22\n"}}},
    };
    QDir().mkpath(folder);
    for (const Seed &seed : seeds) {
        Qm4100Sim sim;
        fuzzlink::setUpSimulator(sim, seed.name, seed.setup);
        Script script;
        script.sim = &sim;
        runReader(seed.b0 % 4, seed.b0 & 4, &script, true);
        if (!app().xfer.RequestComplete) {
            std::fprintf(stderr, "seed %s: the simulator's transfer did not complete\n", seed.name);
            std::abort();
        }
        // The script answers the identification itself: its reply is no
        // reply of the input.
        QList<QByteArray> replies;
        QList<std::pair<QByteArray, QByteArray>> altered = seed.altered;
        qsizetype next = 0;
        for (const QByteArray &line : std::as_const(script.written)) {
            if (!line.contains('?'))
                continue;
            if (next >= script.recorded.size())
                std::abort();
            QByteArray reply = script.recorded[next++];
            for (qsizetype i = 0; i < altered.size(); ++i) {
                if (line.startsWith(altered[i].first)) {
                    reply = altered.takeAt(i).second;
                    break;
                }
            }
            if (!line.startsWith("*IDN?"))
                replies << reply;
        }
        if (!altered.isEmpty()) {
            std::fprintf(stderr, "seed %s: the query \"%s\" was not asked\n", seed.name, altered.front().first.constData());
            std::abort();
        }
        for (const QByteArray &r : std::as_const(replies)) {
            if (r.isEmpty() || r.contains('\0')) {
                std::fprintf(stderr, "seed %s: a reply is empty or holds a NUL byte\n", seed.name);
                std::abort();
            }
        }
        QFile f(folder + QLatin1Char('/') + QLatin1String(seed.name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(QByteArray(1, char(seed.b0)) + replies.join('\0'));
    }
}

} // namespace
