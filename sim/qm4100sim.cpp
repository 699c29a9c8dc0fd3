// The simulator's command side: header matching, the settings store, set and
// query handling, reply framing, faults and the log. The data it serves
// (waveforms, setup block, measurements, screen) is in simdata.cpp.

#include "sim/qm4100sim.h"
#include "sim/simlimits.h"
#include "sim/simprivate.h"

#include "platform/clock.h"

#include <QPair>
#include <algorithm>
#include <cstring>
#include <cmath>
#include <limits>

using namespace qm4100simdetail;

// Turns each command line into a refusal, a state change or a framed reply. handle splits the line
// into header and argument, finds the header's row in the table buildDefs fills (matchHeader
// caches each lookup), then passes it to applySpecial, to a plain read of values_, or through
// parseValue and applySet. After every accepted set, keepLimits pulls dependent settings back
// inside their ranges. values_ holds each ordinary setting as reply text keyed by its long header,
// and alternation settings twice under ALT1/ALT2 prefixes chosen by altSource_. Query replies are
// framed for the chosen Framing and altered by active faults, every line is logged, and the
// constructor must build the table before reset fills values_ from it.
enum class Qm4100Sim::Kind { Enum, Volts, Time, Div, Scale, TimeScale, IntRange, Pattern, Threshold, Text, Special };

// Picks the branch of applySpecial that serves a Kind::Special row; SpNone is left on ordinary
// rows, which applySpecial would refuse through its default case.
enum Special {
    SpNone, SpIdn, SpRun, SpStop, SpAuto, SpForce, SpTrig50, SpDisplayClear, SpLaReset, SpLaGroup,
    SpDigitalTurn, SpDigitalPos, SpLocation, SpTrigStatus, SpMathDisp, SpFftDisp, SpSystemData,
    SpWaveData, SpLcdData, SpMeasure, SpSamp, SpMeasSource, SpAltSource, SpKey, SpKnob
};

using Tokens = QList<QPair<QByteArray, QByteArray>>;

// One row of the header table; its position in defs_ is the index matchHeader returns and caches.
struct Qm4100Sim::Def {
    QByteArray key;               // long header, upper case, e.g. ":CHANNEL1:SCALE"
    QList<QByteArray> mnemonics;  // its parts
    Kind kind = Kind::Special;
    // First of each pair is the upper-case token a set accepts, second is the text stored and
    // later sent back by a query.
    Tokens tokens;                // set token -> reply text
    // Stored by reset() for every non-special row, so it is also the reply to a query before any
    // set; special rows leave it empty.
    QByteArray reset;
    // handle refuses a set line when canSet is false and a query line when canQuery is false,
    // before any argument is looked at.
    bool canSet = true;
    bool canQuery = true;
    // Such a row is stored twice, under "ALT1" and "ALT2" prefixed keys, and reads and writes go
    // to the copy chosen by altSource_.
    bool perAlt = false;          // kept per alternation channel
    // Inclusive bounds checked by parseValue; a number outside them is refused, not clamped.
    long long lo = 0, hi = 0;     // IntRange bounds
    int special = SpNone;
    int index = 0;                // channel, logic channel or group of a special
    // For special rows handle also requires a query to carry an argument exactly when this is set.
    bool queryArg = false;        // the query takes an argument
};

// Concatenates the chunks in order, so a reply cut up by the split fault still gives the same
// total bytes a receiver would collect.
QByteArray Qm4100Sim::Reply::bytes() const
{
    QByteArray all;
    for (const QByteArray &c : chunks)
        all += c;
    return all;
}

namespace {

// Each entry is either a bare token, which is also its reply, or "TOKEN=reply" split at the first
// '='; "CHANNEL1=CH1" gives {"CHANNEL1","CH1"}, "ON" gives {"ON","ON"}.
Tokens toks(std::initializer_list<const char *> list)
{
    Tokens t;
    for (const char *s : list) {
        QByteArray item(s);
        int eq = item.indexOf('=');
        if (eq < 0)
            t.append({item, item});
        else
            t.append({item.left(eq), item.mid(eq + 1)});
    }
    return t;
}

// Short form of a mnemonic base: up to four characters stay whole, longer ones keep four, or three
// when the fourth is a vowel. "CHANNEL" gives "CHAN" and "TRIGGER" gives "TRIG", but "TIMEBASE"
// gives "TIM" and "ACQUIRE" gives "ACQ".
QByteArray shortForm(const QByteArray &base)
{
    if (base.size() <= 4)
        return base;
    char fourth = base.at(3);
    if (QByteArray("AEIOU").contains(fourth))
        return base.left(3);
    return base.left(4);
}

// Only upper-case letters and digits count, and empty is false, so mnemonics holding '%', '_', '-'
// or '*' can only be matched by mnemonicMatch in full.
bool isAlnum(const QByteArray &s)
{
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return !s.isEmpty();
}

// 0: no match, 1: short form, 2: long form.
int mnemonicMatch(const QByteArray &tok, const QByteArray &longForm)
{
    // An exact match is long form. Otherwise trailing digits of the long form are a suffix the
    // token must end with, and what comes before it must be the short form of the rest: "CHAN1"
    // against "CHANNEL1" splits into "CHAN" + "1" and matches as short form, "CHAN" fails for
    // lacking the "1".
    if (tok == longForm)
        return 2;
    // Mnemonics holding other characters, such as "TRIG%50", get no short form at all.
    if (!isAlnum(longForm) || !isAlnum(tok))
        return 0;
    int cut = longForm.size();
    while (cut > 0 && longForm.at(cut - 1) >= '0' && longForm.at(cut - 1) <= '9')
        --cut;
    QByteArray base = longForm.left(cut);
    QByteArray suffix = longForm.mid(cut);
    // An all-digit long form has an empty base, so it can only match exactly.
    if (base.isEmpty() || !tok.endsWith(suffix))
        return 0;
    QByteArray tb = tok.left(tok.size() - suffix.size());
    // Stops extra digits sneaking into the base: "CHAN11" ends with "1" but leaves "CHAN1", which
    // ends in a digit and is refused.
    if (tb.isEmpty() || (tb.back() >= '0' && tb.back() <= '9'))
        return 0;
    return (tb == shortForm(base)) ? 1 : 0;
}

// A text reply that is a number (a value): a sign or a digit first, and
// nothing but a number's characters.
bool isValueText(const QByteArray &text)
{
    // Decides which text replies the value fault may change. "1.000e+00" passes, while "CH1",
    // "-LESS THAN" (the 'L') and "65535,65535,None" (the comma) fail.
    if (text.isEmpty())
        return false;
    const char first = text.front();
    if (!(first == '-' || first == '+' || first == '.' || (first >= '0' && first <= '9')))
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    return true;
}

bool printable(const QByteArray &line)
{
    for (char c : line) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u > 0x7E)
            return false;
    }
    return true;
}

} // namespace

namespace qm4100simdetail {

bool parseNumber(const QByteArray &s, double &out)
{
    // [+-]? (digits [. digits*] | . digits) ([eE] [+-]? digits)?
    int i = 0, n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-'))
        ++i;
    int digits = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') { ++i; ++digits; }
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9') { ++i; ++digits; }
    }
    // Refuses a sign or a point with no digit on either side: ".5" and "5." pass, "." and "+" do
    // not.
    if (digits == 0)
        return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            ++i;
        int ed = 0;
        while (i < n && s[i] >= '0' && s[i] <= '9') { ++i; ++ed; }
        // An exponent letter needs at least one digit after its optional sign, so "1e" and "1e+"
        // are refused.
        if (ed == 0)
            return false;
    }
    // Any character left over refuses the whole text, so units must be stripped by the caller
    // first.
    if (i != n)
        return false;
    bool ok = false;
    double v = s.toDouble(&ok);
    // A syntactically valid number too large for a double, such as "1e999", becomes infinite and
    // is refused.
    if (!ok || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// Parses a number with an optional unit letter and, only when that unit is present, one prefix
// from the allowed set. "500mV" is upper-cased to "500MV", loses the V, finds 'M' (always milli,
// never mega) and gives 0.5.
bool parseUnit(const QByteArray &text, char unit, const char *prefixes, double &out)
{
    QByteArray s = text.toUpper();
    double mult = 1.0;
    if (s.endsWith(unit)) {
        s.chop(1);
        // A prefix not in the allowed list is left in place and then fails parseNumber; with
        // "PNUM" for seconds, "1KS" is refused.
        if (!s.isEmpty() && std::strchr(prefixes, s.back())) {
            switch (s.back()) {
            case 'P': mult = 1e-12; break;
            case 'N': mult = 1e-9; break;
            case 'U': mult = 1e-6; break;
            case 'M': mult = 1e-3; break;
            case 'K': mult = 1e3; break;
            default: break;
            }
            s.chop(1);
        }
    }
    double v = 0;
    if (!parseNumber(s, v))
        return false;
    v *= mult;
    // The prefix can push a finite number past the double range, as "1e308KV" does, so the product
    // is checked again.
    if (!std::isfinite(v))
        return false;
    out = v;
    return true;
}

// Scientific form with three decimals, the form all stored numeric settings use: 0.5 gives
// "5.000e-01". Zero, including negative zero, and non-finite values give the fixed zero text.
QByteArray fmt3(double v)
{
    if (v == 0 || !std::isfinite(v))
        return "0.000e+00";
    return QByteArray::number(v, 'e', 3);
}

QByteArray fmt4(double v)
{
    if (v == 0 || !std::isfinite(v))
        return "0.0000e+00";
    return QByteArray::number(v, 'e', 4);
}

QByteArray unitText(double v, const char *unit)
{
    if (!std::isfinite(v))
        return QByteArray("?") + unit;
    double a = std::fabs(v);
    // Anything below a picovolt-sized magnitude prints as an unsigned zero.
    if (a < 1e-12)
        return QByteArray("0.00") + unit;
    static const struct { double scale; const char *prefix; } steps[] = {
        {1e3, "k"}, {1, ""}, {1e-3, "m"}, {1e-6, "u"}, {1e-9, "n"}, {1e-12, "p"}};
    int i = 0;
    // The 5e-4 tolerance lets a value just under a step print as 1.00 of that step: 0.9996 stops
    // at the unit step and rounds to "1.00" instead of "999.6m".
    while (i < 5 && a < steps[i].scale * (1 - 5e-4))
        ++i;
    double x = a / steps[i].scale;
    // With i at 0 there is no larger prefix, so 2e6 stays at the k step and prints as "2000k" plus
    // the unit.
    if (x >= 999.5 && i > 0) {   // rounds up into the next prefix
        --i;
        x = a / steps[i].scale;
    }
    // The cut-offs are where rounding would add a digit: 9.996 with two decimals would read
    // "10.00", so it gets one decimal and prints "10.0".
    const int decimals = x < 9.995 ? 2 : x < 99.95 ? 1 : 0;
    return (v < 0 ? "-" : "") + QByteArray::number(x, 'f', decimals) + steps[i].prefix + unit;
}

} // namespace qm4100simdetail

// ---------------------------------------------------------------------------
// Definitions

void Qm4100Sim::buildDefs()
{
    // Table order matters: matchHeader returns and caches indices into this list, and reset walks
    // it.
    defs_ = new QList<Def>;
    QList<Def> &d = *defs_;
    // The reference returned is only good until the next add, since appending can move elements;
    // every caller below finishes with it before adding again.
    auto add = [&](const QByteArray &key, Kind kind, const QByteArray &reset = QByteArray(),
                   const Tokens &tokens = Tokens()) -> Def & {
        Def def;
        def.key = key;
        def.kind = kind;
        def.reset = reset;
        def.tokens = tokens;
        // The leading colon is dropped before splitting; "*IDN" has none and stays a single
        // mnemonic, as handle builds it for star headers.
        QByteArray body = key.startsWith(':') ? key.mid(1) : key;
        def.mnemonics = body.split(':');
        d.append(def);
        return d.last();
    };
    auto special = [&](const QByteArray &key, int sp, bool set, bool query, int index = 0) -> Def & {
        Def &def = add(key, Kind::Special);
        def.special = sp;
        def.canSet = set;
        def.canQuery = query;
        def.index = index;
        return def;
    };

    // Shared token lists; each row gets its own copy through add.
    const Tokens onoff = toks({"ON", "OFF"});
    const Tokens sweep = toks({"AUTO", "NORMAL", "SINGLE"});
    const Tokens trigCoupling = toks({"DC", "AC", "HF", "LF"});
    // Set tokens have no space because handle refuses a line whose argument starts with a blank
    // and Enum parsing needs an exact token, while the stored reply text carries the space.
    const Tokens cond = toks({"+LESSTHAN=+LESS THAN", "-LESSTHAN=-LESS THAN", "+GREATERTHAN=+GREATER THAN",
                              "-GREATERTHAN=-GREATER THAN", "+EQUAL", "-EQUAL"});
    const Tokens videoMode = toks({"ALLLINES=ALL LINES", "LINE", "ODDFIELD=ODD FIELD", "EVENFIELD=EVEN FIELD"});
    const Tokens standard = toks({"NTSC", "PALSECAM=PAL/SECAM"});
    const Tokens polarity = toks({"POSITIVE", "NEGATIVE"});
    const Tokens edgeSlope = toks({"POSITIVE", "NEGATIVE", "ALTERNATION"});
    // Sources are set by their long names and stored and replied in short form ("CHANNEL1" becomes
    // "CH1"); the short forms are what triggerLevelRange compares against.
    Tokens srcAll = toks({"CHANNEL1=CH1", "CHANNEL2=CH2", "EXT", "EXT5", "ACLINE"});
    // Logic channels 0 to 15 are sources too, set as DIGITALk and stored as Dk.
    for (int k = 0; k < 16; ++k)
        srcAll.append({"DIGITAL" + QByteArray::number(k), "D" + QByteArray::number(k)});
    const Tokens srcAnalog = toks({"CHANNEL1=CH1", "CHANNEL2=CH2", "EXT", "EXT5"});
    // Probe ratios are stored in fmt3 form so num() on a PROBE key reads the ratio directly for
    // applySet and keepLimits.
    const Tokens probe = toks({"1=1.000e+00", "2=2.000e+00", "5=5.000e+00", "10=1.000e+01", "50=5.000e+01",
                               "100=1.000e+02", "500=5.000e+02", "1000=1.000e+03"});

    // System, identification, keys
    special("*IDN", SpIdn, false, true);
    // A set-only row still has its value stored and reset; only the query is refused.
    add(":KEY:LOCK", Kind::Enum, "DISABLE", toks({"ENABLE", "DISABLE"})).canQuery = false;
    add(":WAVEFORM:POINTS:MODE", Kind::Enum, "NORMAL", toks({"NORMAL"})).canQuery = false;
    add(":RS232:BAUD", Kind::Enum, "9600", toks({"300", "2400", "4800", "9600", "19200", "38400"})).canQuery = false;
    add(":CHANNEL:ACTIVE", Kind::Enum, "CHANNEL1",
        toks({"CHANNEL1", "CHANNEL2", "CH1=CHANNEL1", "CH2=CHANNEL2"}));
    // Front panel keys take no argument; names such as "TRIG%50" or "PROMPT_V_POS" are not plain
    // alphanumeric, so only their full spelling matches.
    for (const char *key : {"MNUOFF", "FUNCTION", "F1", "F2", "F3", "F4", "F5", "MEASURE", "ACQUIRE", "STORAGE",
                            "CURSOR", "DISPLAY", "UTILITY", "AUTO", "RUN", "CHANNEL1", "CHANNEL2", "MATH", "REF",
                            "LA", "OFF", "PROMPT_V_POS", "V_SCALE_INC", "PROMPT_V", "V_SCALE_DEC", "MNUTIME",
                            "PROMPT_H_POS", "H_SCALE_DEC", "PROMPT_H", "H_SCALE_INC", "PROMPT_TRIG_LVL",
                            "MNUTRIG", "TRIG%50"})
        special(QByteArray(":KEY:") + key, SpKey, true, false);
    // Knobs take an optional step count after the header.
    for (const char *key : {"-FUNCTION", "+FUNCTION", "V_POS_INC", "V_POS_DEC", "H_POS_INC", "H_POS_DEC",
                            "TRIG_LVL_INC", "TRIG_LVL_DEC"})
        special(QByteArray(":KEY:") + key, SpKnob, true, false);

    // Run control
    special(":RUN", SpRun, true, false);
    special(":STOP", SpStop, true, false);
    special(":AUTO", SpAuto, true, false);
    special(":FORCETRIG", SpForce, true, false);
    special(":TRIG%50", SpTrig50, true, false);
    special(":TRIGGER:STATUS", SpTrigStatus, false, true);

    // Channels, MATH, FFT
    for (int n = 1; n <= 2; ++n) {
        QByteArray ch = ":CHANNEL" + QByteArray::number(n);
        add(ch + ":DISPLAY", Kind::Enum, n == 1 ? "ON" : "OFF", onoff);
        add(ch + ":SCALE", Kind::Scale, "1.000e+00");
        add(ch + ":OFFSET", Kind::Volts, "0.000e+00");
        add(ch + ":COUPLING", Kind::Enum, "AC", toks({"AC", "DC", "GND", "LF", "HF"}));
        add(ch + ":BWLIMIT", Kind::Enum, "OFF", onoff);
        add(ch + ":PROBE", Kind::Enum, "1.000e+00", probe);
        add(ch + ":INVERT", Kind::Enum, "OFF", onoff);
    }
    // MATH and FFT display are query-only here; they change through the MATH key or the set
    // methods below.
    special(":MATH:DISPLAY", SpMathDisp, false, true);
    special(":FFT:DISPLAY", SpFftDisp, false, true);

    // Time base
    add(":TIMEBASE:FORMAT", Kind::Enum, "Y-T", toks({"YT=Y-T", "XY=X-Y", "SCANNING"}));
    add(":TIMEBASE:SCALE", Kind::TimeScale, "1.000e-05");
    add(":TIMEBASE:OFFSET", Kind::Time, "0.000e+00");

    // Trigger
    add(":TRIGGER:MODE", Kind::Enum, "EDGE",
        toks({"EDGE", "PULSE", "VIDEO", "SLOPE", "ALTERNATION", "PATTERN", "DURATION"}));
    add(":TRIGGER:HOLDOFF", Kind::Time, "1.000e-07");
    add(":TRIGGER:EDGE:SOURCE", Kind::Enum, "CH1", srcAll);
    add(":TRIGGER:EDGE:SLOPE", Kind::Enum, "POSITIVE", edgeSlope);
    add(":TRIGGER:EDGE:SWEEP", Kind::Enum, "AUTO", sweep);
    add(":TRIGGER:EDGE:COUPLING", Kind::Enum, "DC", trigCoupling);
    add(":TRIGGER:EDGE:LEVEL", Kind::Volts, "0.000e+00");
    add(":TRIGGER:EDGE:SENSITIVITY", Kind::Div, "1.000e-01");
    add(":TRIGGER:PULSE:SOURCE", Kind::Enum, "CH1", srcAll);
    add(":TRIGGER:PULSE:MODE", Kind::Enum, "+LESS THAN", cond);
    add(":TRIGGER:PULSE:WIDTH", Kind::Time, "1.000e-06");
    add(":TRIGGER:PULSE:SWEEP", Kind::Enum, "AUTO", sweep);
    add(":TRIGGER:PULSE:COUPLING", Kind::Enum, "DC", trigCoupling);
    add(":TRIGGER:PULSE:LEVEL", Kind::Volts, "0.000e+00");
    add(":TRIGGER:PULSE:SENSITIVITY", Kind::Div, "1.000e-01");
    add(":TRIGGER:VIDEO:SOURCE", Kind::Enum, "CH1", srcAnalog);
    add(":TRIGGER:VIDEO:POLARITY", Kind::Enum, "POSITIVE", polarity);
    add(":TRIGGER:VIDEO:MODE", Kind::Enum, "LINE", videoMode);
    add(":TRIGGER:VIDEO:STANDARD", Kind::Enum, "NTSC", standard);
    Def &line = add(":TRIGGER:VIDEO:LINE", Kind::IntRange, "1");
    line.lo = 1;
    line.hi = 625;
    add(":TRIGGER:VIDEO:LEVEL", Kind::Volts, "0.000e+00");
    add(":TRIGGER:VIDEO:SENSITIVITY", Kind::Div, "1.000e-01");
    add(":TRIGGER:SLOPE:SOURCE", Kind::Enum, "CH1", srcAnalog);
    add(":TRIGGER:SLOPE:MODE", Kind::Enum, "+LESS THAN", cond);
    add(":TRIGGER:SLOPE:TIME", Kind::Time, "1.000e-06");
    add(":TRIGGER:SLOPE:WINDOW", Kind::Text, "PA").canQuery = false;
    add(":TRIGGER:SLOPE:SWEEP", Kind::Enum, "AUTO", sweep);
    add(":TRIGGER:SLOPE:COUPLING", Kind::Enum, "DC", trigCoupling);
    add(":TRIGGER:SLOPE:LEVELA", Kind::Volts, "0.000e+00");
    add(":TRIGGER:SLOPE:LEVELB", Kind::Volts, "2.000e-01");
    add(":TRIGGER:SLOPE:SENSITIVITY", Kind::Div, "1.000e-01");
    // The reset text is the two-field form parseValue stores, with "None" as its tail.
    add(":TRIGGER:PATTERN:PATTERN", Kind::Pattern, "65535,65535,None");
    add(":TRIGGER:PATTERN:SWEEP", Kind::Enum, "AUTO", sweep);
    add(":TRIGGER:DURATION:PATTERN", Kind::Pattern, "65535,65535,None");
    add(":TRIGGER:DURATION:QUALIFIER", Kind::Enum, "LESS THAN",
        toks({"LESSTHAN=LESS THAN", "GREATERTHAN=GREATER THAN", "EQUAL"}));
    add(":TRIGGER:DURATION:TIME", Kind::Time, "1.000e-06");
    add(":TRIGGER:DURATION:SWEEP", Kind::Enum, "AUTO", sweep);

    // Alternating trigger: kept per channel
    special(":TRIGGER:ALTERNATION:SOURCE", SpAltSource, true, false);
    // Every alternation row is marked perAlt, so reset stores each one twice.
    auto alt = [&](const QByteArray &sub, Kind kind, const QByteArray &reset, const Tokens &t = Tokens()) {
        add(":TRIGGER:ALTERNATION:" + sub, kind, reset, t).perAlt = true;
    };
    alt("TIMESCALE", Kind::TimeScale, "1.000e-05");
    alt("TIMEOFFSET", Kind::Time, "0.000e+00");
    alt("TYPE", Kind::Enum, "EDGE", toks({"EDGE", "PULSE", "VIDEO", "SLOPE"}));
    alt("EDGE:SLOPE", Kind::Enum, "POSITIVE", edgeSlope);
    for (const char *t : {"EDGE", "PULSE", "SLOPE"})
        alt(QByteArray(t) + ":COUPLING", Kind::Enum, "DC", trigCoupling);
    for (const char *l : {"EDGE:LEVEL", "PULSE:LEVEL", "VIDEO:LEVEL", "SLOPE:LEVELA", "SLOPE:LEVELB"})
        alt(l, Kind::Volts, "0.000e+00");
    for (const char *t : {"EDGE", "PULSE", "VIDEO", "SLOPE"}) {
        alt(QByteArray(t) + ":SENSITIVITY", Kind::Div, "1.000e-01");
        alt(QByteArray(t) + ":HOLDOFF", Kind::Time, "1.000e-07");
    }
    alt("PULSE:MODE", Kind::Enum, "+LESS THAN", cond);
    alt("SLOPE:MODE", Kind::Enum, "+LESS THAN", cond);
    alt("PULSE:TIME", Kind::Time, "1.000e-06");
    alt("SLOPE:TIME", Kind::Time, "1.000e-06");
    alt("VIDEO:POLARITY", Kind::Enum, "POSITIVE", polarity);
    alt("VIDEO:MODE", Kind::Enum, "LINE", videoMode);
    alt("VIDEO:STANDARD", Kind::Enum, "NTSC", standard);
    {
        Def &l = add(":TRIGGER:ALTERNATION:VIDEO:LINE", Kind::IntRange, "1");
        l.perAlt = true;
        l.lo = 1;
        l.hi = 625;
    }

    // Logic analyser
    add(":LA:DISPLAY", Kind::Enum, "OFF", onoff);
    {
        // A 16-bit mask with one bit per logic channel; the group and turn specials edit its bits.
        Def &s = add(":LA:STATUS", Kind::IntRange, "0");
        s.lo = 0;
        s.hi = 65535;
    }
    // Index 1 covers the low byte of LA:STATUS and index 2 the high byte.
    special(":LA:GROUP1", SpLaGroup, true, false, 1);
    special(":LA:GROUP2", SpLaGroup, true, false, 2);
    add(":LA:GROUP1:SIZE", Kind::Enum, "BIG", toks({"BIG", "SMALL"}));
    add(":LA:GROUP2:SIZE", Kind::Enum, "BIG", toks({"BIG", "SMALL"}));
    special(":LA:LOCATION", SpLocation, true, true);
    add(":LA:THRESHOLD", Kind::Threshold, "TTL");
    special(":LA:POSITION:RESET", SpLaReset, true, false);
    // Each logic channel gets its own turn and position header, with the channel number as index.
    for (int k = 0; k < 16; ++k) {
        QByteArray dk = ":DIGITAL" + QByteArray::number(k);
        special(dk + ":TURN", SpDigitalTurn, true, false, k);
        special(dk + ":POSITION", SpDigitalPos, true, true, k);
    }

    // Acquire, display, measure
    add(":ACQUIRE:MODE", Kind::Enum, "REAL_TIME", toks({"RTIME=REAL_TIME", "ETIME=EQUAL_TIME"}));
    add(":ACQUIRE:TYPE", Kind::Enum, "NORMAL", toks({"NORMAL", "AVERAGE", "PEAKDETECT"}));
    add(":ACQUIRE:AVERAGES", Kind::Enum, "16", toks({"2", "4", "8", "16", "32", "64", "128", "256"}));
    // The query takes a channel argument and answers with that channel's sample rate.
    special(":ACQUIRE:SAMP", SpSamp, false, true).queryArg = true;
    add(":DISPLAY:TYPE", Kind::Enum, "VECTORS", toks({"VECTORS", "DOTS"}));
    add(":DISPLAY:PERSIST", Kind::Enum, "OFF", onoff);
    add(":DISPLAY:GRID", Kind::Enum, "FULL", toks({"FULL", "HALF", "NONE"}));
    special(":DISPLAY:CLEAR", SpDisplayClear, true, false);
    special(":MEASURE:SOURCE", SpMeasSource, true, false);
    // Each keyword from measureKeywords() gets its own query-only header; the keyword reaches
    // measurement as the row's last mnemonic.
    for (const char *kw : measureKeywords())
        special(QByteArray(":MEASURE:") + kw, SpMeasure, false, true).queryArg = true;

    // Data
    special(":SYSTEM:DATA", SpSystemData, false, true);
    // The waveform query takes an argument that waveformBlock turns into a block; an empty block
    // refuses the line.
    special(":WAVEFORM:DATA", SpWaveData, false, true).queryArg = true;
    special(":LCD:DATA", SpLcdData, false, true);
}

// ---------------------------------------------------------------------------

Qm4100Sim::Qm4100Sim()
{
    // The table must exist before reset, which fills values_ from it.
    buildDefs();
    reset();
}

Qm4100Sim::~Qm4100Sim()
{
    // defs_ is owned here, allocated once by buildDefs.
    delete defs_;
}

// Returns every ordinary setting to its reset text and every piece of other state to its starting
// value; the header cache is kept because the table does not change.
void Qm4100Sim::reset()
{
    values_.clear();
    for (const Def &d : *defs_) {
        if (d.kind == Kind::Special)
            continue;
        if (d.perAlt) {
            // Both alternation copies get the reset text, whichever source is current.
            values_.insert(storageKeyFor(d.key, 1), d.reset);
            values_.insert(storageKeyFor(d.key, 2), d.reset);
        } else {
            values_.insert(d.key, d.reset);
        }
    }
    running_ = true;
    mathOn_ = false;
    fftOn_ = false;
    fftFullScreen_ = false;
    mathFunction_ = 0;
    activeChannel_ = 1;
    altSource_ = 1;
    measureSource_ = 1;
    selectedLogic_ = 0;
    counterStart_ = 0;
    // All sixteen logic channels start at position 0.
    logicPos_.fill(0);
    signals_[0] = Signal{Shape::Sine, 1000.0, 2.0, 0.0};
    signals_[1] = Signal{Shape::Square, 1000.0, 1.0, 0.0};
    // Rewrites the identity too, so an identity given earlier through setIdentity is lost on
    // reset.
    setMonochrome(false);
    faults_ = Faults();
    queriesSinceFaults_ = 0;
    deviceClears_ = 0;
    // The roll fill restarts from now; a frozen time of -1 marks it as running.
    rollStartMs_ = appClock().nowMs();
    rollFrozenMs_ = -1;
    menuTitle_.clear();
    menuLine_.clear();
    menuItem_ = 0;
    // The log is emptied, so indices given to gapMs count from the reset on.
    log_.clear();
}

// Example: ":TRIGGER:ALTERNATION:TYPE" for channel 2 becomes "ALT2:TRIGGER:ALTERNATION:TYPE".
QByteArray Qm4100Sim::storageKeyFor(const QByteArray &key, int altChannel) const
{
    return "ALT" + QByteArray::number(altChannel) + key;
}

QByteArray Qm4100Sim::storageKey(const Def &d) const
{
    return d.perAlt ? storageKeyFor(d.key, altSource_) : d.key;
}

QByteArray Qm4100Sim::setting(const QByteArray &header) const
{
    // Reads through the current alternation source, so perAlt settings come from the copy a query
    // would see.
    return altSetting(altSource_, header);
}

// Takes long headers only: the text is upper-cased and used as a key with no short-form matching.
// States not kept in values_ are derived here first.
QByteArray Qm4100Sim::altSetting(int channel, const QByteArray &header) const
{
    QByteArray key = header.toUpper();
    if (key == ":TRIGGER:ALTERNATION:SOURCE")
        return channel == 2 ? "CHANNEL2" : "CHANNEL1";
    if (key == ":MEASURE:SOURCE")
        return measureSource_ == 2 ? "CHANNEL2" : "CHANNEL1";
    if (key == ":TRIGGER:STATUS")
        return running_ ? "RUN" : "STOP";
    if (key == ":MATH:DISPLAY")
        return mathOn_ ? "ON" : "OFF";
    if (key == ":FFT:DISPLAY")
        return fftOn_ ? "ON" : "OFF";
    // Packs positions as one 4-bit nibble per channel, channel 0 lowest, channels 0-7 on the left
    // and 8-15 on the right. Positions 0,1,...,7 give left = 0x76543210 = 1985229328; SpLocation's
    // set unpacks the same way.
    if (key == ":LA:LOCATION") {
        quint64 left = 0, right = 0;
        for (int c = 7; c >= 0; --c) {
            left = left * 16 + quint64(logicPos_[c] & 15);
            right = right * 16 + quint64(logicPos_[8 + c] & 15);
        }
        return QByteArray::number(left) + "," + QByteArray::number(right);
    }
    if (key.startsWith(":DIGITAL") && key.endsWith(":POSITION")) {
        bool ok = false;
        // ":DIGITAL" is 8 characters and ":POSITION" 9, so ":DIGITAL12:POSITION" yields "12"; a
        // number outside 0-15 gives empty text.
        int k = key.mid(8, key.size() - 8 - 9).toInt(&ok);
        return ok && k >= 0 && k < 16 ? QByteArray::number(logicPos_[k]) : QByteArray();
    }
    // Every other alternation header reads the copy for the given channel; any channel but 2 reads
    // ALT1.
    if (key.startsWith(":TRIGGER:ALTERNATION:"))
        return values_.value(storageKeyFor(key, channel == 2 ? 2 : 1));
    // An unknown header gives empty text.
    return values_.value(key);
}

double Qm4100Sim::num(const QByteArray &key) const
{
    // Text that is not a number reads as 0, which callers such as keepLimits treat as missing.
    return values_.value(key).toDouble();
}

void Qm4100Sim::setValue(const QByteArray &key, double v)
{
    // Written in fmt3 form, the same text parseValue stores, so replies look the same whichever
    // path wrote them.
    values_.insert(key, fmt3(v));
}

void Qm4100Sim::clampSetting(const QByteArray &key, double lo, double hi)
{
    // A key absent from values_ is skipped, so callers may name keys that do not exist, such as an
    // EDGE ":LEVELA".
    if (!values_.contains(key))
        return;
    const double v = num(key);
    // a value at a limit, written in reply form, may lie a rounding outside it
    if (v < lo - 1e-6 * std::fabs(lo))
        setValue(key, lo);
    else if (v > hi + 1e-6 * std::fabs(hi))
        setValue(key, hi);
}

// The level may move kTriggerLevelDivs divisions either side of the screen centre, shifted by
// minus the channel offset: with offset 0.5 the window is centred on -0.5. Returns false, leaving
// lo and hi alone, for sources with no level.
bool Qm4100Sim::triggerLevelRange(const QByteArray &source, double &lo, double &hi) const
{
    using namespace qm4100simlimits;
    double scale = 0, offset = 0;
    if (source == "CH1" || source == "CH2") {
        const int ch = source == "CH2" ? 2 : 1;
        scale = channelScale(ch);
        offset = channelOffset(ch);
    } else if (source == "EXT") {
        scale = kExtVoltsPerDiv;
    } else if (source == "EXT5") {
        scale = kExt5VoltsPerDiv;
    } else {
        return false;   // the AC line and the logic channels have no level
    }
    lo = -kTriggerLevelDivs * scale - offset;
    hi = kTriggerLevelDivs * scale - offset;
    return true;
}

// Runs after every accepted set or knob step and pulls each dependent setting back inside limits
// that may have moved, such as offsets after a scale change.
void Qm4100Sim::keepLimits()
{
    using namespace qm4100simlimits;
    for (int ch = 1; ch <= 2; ++ch) {
        const QByteArray c = ":CHANNEL" + QByteArray::number(ch);
        const double p = num(c + ":PROBE");
        // Volts-per-division limits are in probe-tip units, so they scale with the probe ratio; a
        // stored ratio of 0 or less counts as 1.
        const double probe = p > 0 ? p : 1.0;
        clampSetting(c + ":SCALE", kMinVoltsPerDiv * probe, kMaxVoltsPerDiv * probe);
        // Computed after the scale is clamped, so the offset range always follows the scale just
        // kept.
        const double range = offsetLimit(channelScale(ch) / probe) * probe;
        clampSetting(c + ":OFFSET", -range, range);
    }

    const QByteArray format = values_.value(":TIMEBASE:FORMAT");
    // Each time base format has its own scale range; Y-T and any other text use the plain one.
    if (format == "SCANNING")
        clampSetting(":TIMEBASE:SCALE", kMinRollTimePerDiv, kMaxTimePerDiv);
    else if (format == "X-Y")
        clampSetting(":TIMEBASE:SCALE", kMinXyTimePerDiv, kMaxXyTimePerDiv);
    else
        clampSetting(":TIMEBASE:SCALE", kMinTimePerDiv, kMaxTimePerDiv);

    double lo = 0, hi = 0;
    // Sensitivity is clamped for each trigger type, levels only when the type's source has one;
    // the AC line and logic sources keep their levels untouched.
    for (const char *type : {"EDGE", "PULSE", "VIDEO", "SLOPE"}) {
        const QByteArray base = QByteArray(":TRIGGER:") + type;
        clampSetting(base + ":SENSITIVITY", kMinSensitivity, kMaxSensitivity);
        if (!triggerLevelRange(values_.value(base + ":SOURCE"), lo, hi))
            continue;
        for (const char *level : {":LEVEL", ":LEVELA", ":LEVELB"})
            clampSetting(base + level, lo, hi);
    }
    // Both alternation copies are clamped, each against its own channel's range, whichever source
    // is current; their time scale uses the plain Y-T limits.
    for (int ch = 1; ch <= 2; ++ch) {
        const QByteArray alt = ":TRIGGER:ALTERNATION:";
        clampSetting(storageKeyFor(alt + "TIMESCALE", ch), kMinTimePerDiv, kMaxTimePerDiv);
        // CH1 and CH2 always give a range, so the result need not be checked.
        triggerLevelRange(ch == 2 ? "CH2" : "CH1", lo, hi);
        for (const char *level : {"EDGE:LEVEL", "PULSE:LEVEL", "VIDEO:LEVEL", "SLOPE:LEVELA", "SLOPE:LEVELB"})
            clampSetting(storageKeyFor(alt + level, ch), lo, hi);
        for (const char *type : {"EDGE", "PULSE", "VIDEO", "SLOPE"})
            clampSetting(storageKeyFor(alt + type + ":SENSITIVITY", ch), kMinSensitivity, kMaxSensitivity);
    }
}

void Qm4100Sim::setRunning(bool run)
{
    // Returning early keeps a repeated RUN from restarting the roll fill.
    if (run == running_)
        return;
    running_ = run;
    // On stop the elapsed fill time is frozen; on run the fill starts over.
    if (!run)
        rollFrozenMs_ = appClock().nowMs() - rollStartMs_;
    else
        startRollFill();
}

void Qm4100Sim::startRollFill()
{
    rollStartMs_ = appClock().nowMs();
    // While stopped, the fill is frozen at zero elapsed time; this is the state a switch into
    // SCANNING leaves when the scope is stopped.
    rollFrozenMs_ = running_ ? -1 : 0;
}

// Keeps the rule that FFT is only on while math is on: turning math off turns FFT off too.
void Qm4100Sim::setMathDisplay(bool on)
{
    mathOn_ = on;
    if (!on)
        fftOn_ = false;
}

// Turning FFT on forces math on, for the same rule.
void Qm4100Sim::setFftDisplay(bool on)
{
    fftOn_ = on;
    if (on)
        mathOn_ = true;
}

// Function numbers 3 and up turn the FFT on and leave mathFunction_ as it was; negatives are
// stored as 0.
void Qm4100Sim::setMathFunction(int f)
{
    if (f >= 3)
        setFftDisplay(true);
    else
        mathFunction_ = std::max(0, f);
}

void Qm4100Sim::setSignal(int channel, const Signal &s)
{
    // Any channel other than 2 sets the first signal.
    signals_[channel == 2 ? 1 : 0] = s;
}

void Qm4100Sim::setIdentity(const QByteArray &maker, const QByteArray &model, const QByteArray &serial,
                            const QByteArray &firmware)
{
    // The four fields joined by commas form the *IDN reply.
    identity_ = maker + "," + model + "," + serial + "," + firmware;
}

void Qm4100Sim::setMonochrome(bool mono)
{
    setIdentity("KARVO TECHNOLOGIES", mono ? "QM4102MD" : "QM4102CD");
}

bool Qm4100Sim::colourScreen() const
{
    // With the maker text setMonochrome writes, the prefix up to the comma is 19 characters, so
    // index 25 is the model's seventh character: 'C' for the colour model and 'M' for the mono
    // one.
    return identity_.size() >= 26 && identity_.at(25) == 'C';
}

QList<QByteArray> Qm4100Sim::lines() const
{
    QList<QByteArray> out;
    for (const LogEntry &e : log_)
        out.append(e.line);
    return out;
}

// Counts exact matches of the whole logged line, case and spacing included.
int Qm4100Sim::count(const QByteArray &line) const
{
    int c = 0;
    for (const LogEntry &e : log_)
        if (e.line == line)
            ++c;
    return c;
}

qint64 Qm4100Sim::gapMs(int from, int to) const
{
    // Returns -1 when either index is outside the log; the result is negative when to was logged
    // before from.
    if (from < 0 || to < 0 || from >= log_.size() || to >= log_.size())
        return -1;
    return log_.at(to).atMs - log_.at(from).atMs;
}

int Qm4100Sim::refusedCount() const
{
    int c = 0;
    for (const LogEntry &e : log_)
        if (e.refused)
            ++c;
    return c;
}

// ---------------------------------------------------------------------------
// Matching and dispatch

int Qm4100Sim::matchHeader(const QList<QByteArray> &mnemonics) const
{
    // The table never changes once built: a header matches what it matched
    // before (a long session of tests sends the same few hundred headers).
    const QByteArray key = mnemonics.join(':');
    // The cache key is the joined upper-case parts, and misses (-1) are cached as well, so an
    // unknown header is not rescanned either.
    const auto known = headerMatches_.constFind(key);
    if (known != headerMatches_.constEnd())
        return *known;
    const int index = matchHeaderInTable(mnemonics);
    headerMatches_.insert(key, index);
    return index;
}

// A row matches when it has the same number of parts and each part matches in short or long form.
// One row matching entirely in long form wins; otherwise the match must be unique.
// ":TRIG:SLOP:LEV" matches LEVELA and LEVELB (both shorten to "LEV"), so it gives -1.
int Qm4100Sim::matchHeaderInTable(const QList<QByteArray> &mnemonics) const
{
    int found = -1, foundExact = -1, matches = 0, exactMatches = 0;
    for (int i = 0; i < defs_->size(); ++i) {
        const Def &d = defs_->at(i);
        if (d.mnemonics.size() != mnemonics.size())
            continue;
        bool all = true, exact = true;
        for (int m = 0; m < mnemonics.size() && all; ++m) {
            int r = mnemonicMatch(mnemonics[m], d.mnemonics[m]);
            if (r == 0)
                all = false;
            else if (r == 1)
                exact = false;
        }
        if (!all)
            continue;
        ++matches;
        found = i;
        if (exact) {
            ++exactMatches;
            foundExact = i;
        }
    }
    if (exactMatches == 1)
        return foundExact;
    if (matches == 1)
        return found;
    return -1;
}

// Checks one set argument for a row's kind and gives back the text to store, which is also what a
// query will return; false refuses the line.
bool Qm4100Sim::parseValue(const Def &d, const QByteArray &arg, QByteArray &stored) const
{
    double v = 0;
    switch (d.kind) {
    case Kind::Enum: {
        // Tokens are compared upper-cased and the mapped text is stored: "xy" for the time base
        // format becomes "X-Y".
        QByteArray up = arg.toUpper();
        for (const auto &t : d.tokens)
            if (t.first == up) {
                stored = t.second;
                return true;
            }
        return false;
    }
    case Kind::Volts:
        // Volts allow a sign and the prefixes n, u, m and k; 'M' is always milli.
        if (!parseUnit(arg, 'V', "NUMK", v))
            return false;
        stored = fmt3(v);
        return true;
    case Kind::Scale:
        // A scale must be above zero; "0V" or "-1V" is refused.
        if (!parseUnit(arg, 'V', "NUMK", v) || v <= 0)
            return false;
        stored = fmt3(v);
        return true;
    case Kind::Time:
        // Seconds take p, n, u and m but no k, so times above the plain number range need an
        // exponent.
        if (!parseUnit(arg, 'S', "PNUM", v))
            return false;
        stored = fmt3(v);
        return true;
    case Kind::TimeScale:
        if (!parseUnit(arg, 'S', "PNUM", v) || v <= 0)
            return false;
        stored = fmt3(v);
        return true;
    case Kind::Div: {
        QByteArray s = arg.toUpper();
        // An optional DIV suffix is dropped: "0.5div" gives 0.5, stored "5.000e-01"; negatives are
        // refused.
        if (s.endsWith("DIV"))
            s.chop(3);
        if (!parseNumber(s, v) || v < 0)
            return false;
        stored = fmt3(v);
        return true;
    }
    case Kind::IntRange: {
        // Digits only, so no sign; the twelve-digit cap keeps toLongLong inside its range before
        // the bounds check.
        if (arg.isEmpty() || arg.size() > 12)
            return false;
        for (char c : arg)
            if (c < '0' || c > '9')
                return false;
        long long n = arg.toLongLong();
        if (n < d.lo || n > d.hi)
            return false;
        stored = QByteArray::number(n);
        return true;
    }
    case Kind::Pattern: {
        // Two or four fields, each up to six digits, within 65535, 65535, 15 and 1. "255,15,3,1"
        // is stored as "255,15,Chan3,Positive" and "255,15" as "255,15,None".
        QList<QByteArray> parts = arg.split(',');
        if (parts.size() != 2 && parts.size() != 4)
            return false;
        long long val[4] = {0, 0, 0, 0};
        const long long lim[4] = {65535, 65535, 15, 1};
        for (int i = 0; i < parts.size(); ++i) {
            const QByteArray &p = parts[i];
            if (p.isEmpty() || p.size() > 6)
                return false;
            for (char c : p)
                if (c < '0' || c > '9')
                    return false;
            val[i] = p.toLongLong();
            if (val[i] > lim[i])
                return false;
        }
        stored = QByteArray::number(val[0]) + "," + QByteArray::number(val[1]);
        if (parts.size() == 2)
            stored += ",None";
        else
            stored += ",Chan" + QByteArray::number(val[2]) + (val[3] ? ",Positive" : ",Negative");
        return true;
    }
    case Kind::Threshold: {
        QByteArray up = arg.toUpper();
        // Named thresholds are stored upper-cased as sent; anything else must be a voltage.
        if (up == "TTL" || up == "CMOS" || up == "ECL") {
            stored = up;
            return true;
        }
        if (!parseUnit(arg, 'V', "NUMK", v))
            return false;
        // Assigning 0 turns a negative zero into a positive one, so "-0V" is stored "User 0".
        if (v == 0)
            v = 0;   // no "-0"
        // Six significant digits: "1.5V" is stored as "User 1.5".
        stored = "User " + QByteArray::number(v, 'g', 6);
        return true;
    }
    case Kind::Text:
        // A space in the argument refuses it, since handle passes everything after the first
        // blank.
        for (char c : arg)
            if (c == ' ')
                return false;
        stored = arg;
        return true;
    case Kind::Special:
        return false;
    }
    return false;
}

// Parses first, so a refused argument changes nothing; then applies the side effects a few headers
// have, then stores under the storage key, which for perAlt rows picks the current alternation
// copy.
bool Qm4100Sim::applySet(const Def &d, const QByteArray &arg)
{
    QByteArray stored;
    if (!parseValue(d, arg, stored))
        return false;
    const QByteArray key = storageKey(d);
    const QByteArray &k = d.key;

    // Changing the probe ratio rescales scale and offset by new/old: going from 1 to 10 turns a
    // scale of 1.000e+00 into 1.000e+01. keepLimits clamps the results afterwards.
    if (k.endsWith(":PROBE") && k.startsWith(":CHANNEL")) {
        // The first nine characters are ":CHANNEL1" or ":CHANNEL2".
        QByteArray ch = k.left(9);
        double p = num(k), q = stored.toDouble();
        if (p > 0 && q > 0) {
            setValue(ch + ":SCALE", num(ch + ":SCALE") * q / p);
            setValue(ch + ":OFFSET", num(ch + ":OFFSET") * q / p);
        }
    } else if (k.endsWith(":SCALE") && k.startsWith(":CHANNEL")) {
        QByteArray ch = k.left(9);
        // The offset keeps its share of the scale: old 1, new 2 and offset 0.5 give offset 1.0.
        double old = num(k), now = stored.toDouble();
        if (old > 0)
            setValue(ch + ":OFFSET", num(ch + ":OFFSET") * now / old);
    } else if (k == ":TIMEBASE:FORMAT") {
        // X-Y needs both channels, so both are turned on.
        if (stored == "X-Y") {
            values_.insert(":CHANNEL1:DISPLAY", "ON");
            values_.insert(":CHANNEL2:DISPLAY", "ON");
        }
        // Entering SCANNING from another format stores the value and restarts the roll fill, then
        // returns early; setting SCANNING again leaves the fill running.
        if (stored == "SCANNING" && values_.value(k) != "SCANNING") {
            values_.insert(key, stored);
            startRollFill();
            return true;
        }
    } else if (k == ":TRIGGER:MODE") {
        // Alternating trigger forces the time base back to Y-T.
        if (stored == "ALTERNATION")
            values_.insert(":TIMEBASE:FORMAT", "Y-T");
    } else if (k.endsWith(":VIDEO:STANDARD")) {
        if (stored == "NTSC") {
            // Matches both the plain and the alternation video rows. Dropping the 8 characters of
            // "STANDARD" from the storage key and adding "LINE" names the line in the same copy,
            // e.g. "ALT2:...:VIDEO:LINE". NTSC pulls a line above 525 down to 525.
            QByteArray lineKey = key.left(key.size() - 8) + "LINE";
            if (values_.value(lineKey).toInt() > 525)
                values_.insert(lineKey, "525");
        }
    } else if (k.endsWith(":VIDEO:LINE")) {
        // The same trick in reverse finds the standard; under NTSC a line above 525 is stored as
        // 525, not refused.
        QByteArray stdKey = key.left(key.size() - 4) + "STANDARD";
        if (values_.value(stdKey) == "NTSC" && stored.toInt() > 525)
            stored = "525";
    } else if (k == ":CHANNEL:ACTIVE") {
        // Keeps activeChannel_ in step with the stored text.
        activeChannel_ = stored == "CHANNEL2" ? 2 : 1;
    }
    values_.insert(key, stored);
    return true;
}

// Handles the special headers. Returns false when the line is refused.
bool Qm4100Sim::applySpecial(const Def &d, const QByteArray &arg, bool query, QByteArray &text,
                             QByteArray &binary, bool &hasReply, bool &isBinary)
{
    // Only the words CHANNEL1 and CHANNEL2 (any case) are accepted, not the CH1 form.
    auto channelArg = [&](int &ch) {
        QByteArray up = arg.toUpper();
        if (up == "CHANNEL1") { ch = 1; return true; }
        if (up == "CHANNEL2") { ch = 2; return true; }
        return false;
    };
    auto onOff = [&](bool &on) {
        QByteArray up = arg.toUpper();
        if (up == "ON") { on = true; return true; }
        if (up == "OFF") { on = false; return true; }
        return false;
    };

    switch (d.special) {
    case SpIdn:
        text = identity_;
        hasReply = true;
        return true;
    case SpRun:
        setRunning(true);
        return true;
    case SpStop:
        setRunning(false);
        return true;
    case SpAuto:
        autoSet();
        return true;
    case SpForce:
    // Accepted with no change to the simulated state.
    case SpDisplayClear:
        return true;
    case SpTrig50:
        setTriggerLevelsToMiddle();
        return true;
    case SpTrigStatus:
        text = running_ ? "RUN" : "STOP";
        hasReply = true;
        return true;
    case SpMathDisp:
        text = mathOn_ ? "ON" : "OFF";
        hasReply = true;
        return true;
    case SpFftDisp:
        text = fftOn_ ? "ON" : "OFF";
        hasReply = true;
        return true;
    case SpLaReset: {
        // Group 1 goes to positions 0-7. Group 2 shares positions 0-7 when its size is BIG and
        // takes 8-15 otherwise.
        bool big2 = values_.value(":LA:GROUP2:SIZE") == "BIG";
        for (int k = 0; k < 8; ++k) {
            logicPos_[k] = k;
            logicPos_[8 + k] = big2 ? k : 8 + k;
        }
        return true;
    }
    case SpLaGroup: {
        bool on = false;
        if (!onOff(on))
            return false;
        int mask = values_.value(":LA:STATUS").toInt();
        // Group 1 owns the low byte of the mask and group 2 the high byte: a mask of 0 with group
        // 2 turned on becomes 65280.
        int bits = d.index == 1 ? 0x00FF : 0xFF00;
        mask = on ? (mask | bits) : (mask & ~bits);
        values_.insert(":LA:STATUS", QByteArray::number(mask));
        return true;
    }
    case SpDigitalTurn: {
        bool on = false;
        if (!onOff(on))
            return false;
        int mask = values_.value(":LA:STATUS").toInt();
        // Sets or clears the channel's own bit and makes it the selected logic channel.
        mask = on ? (mask | (1 << d.index)) : (mask & ~(1 << d.index));
        values_.insert(":LA:STATUS", QByteArray::number(mask));
        selectedLogic_ = d.index;
        return true;
    }
    case SpDigitalPos:
        if (query) {
            text = QByteArray::number(logicPos_[d.index]);
            hasReply = true;
        } else {
            // A position is one or two digits with a value of 15 at most.
            if (arg.isEmpty() || arg.size() > 2)
                return false;
            for (char c : arg)
                if (c < '0' || c > '9')
                    return false;
            int p = arg.toInt();
            if (p > 15)
                return false;
            logicPos_[d.index] = p;
            selectedLogic_ = d.index;
        }
        return true;
    case SpLocation:
        if (query) {
            text = setting(":LA:LOCATION");
            hasReply = true;
            return true;
        } else {
            // Two numbers up to 32 bits, each unpacked one nibble per channel, the reverse of the
            // packing altSetting reports: "1985229328,0" puts channels 0-7 at 0-7 and 8-15 at 0.
            QList<QByteArray> parts = arg.split(',');
            if (parts.size() != 2)
                return false;
            quint64 v[2];
            for (int i = 0; i < 2; ++i) {
                if (parts[i].isEmpty() || parts[i].size() > 10)
                    return false;
                for (char c : parts[i])
                    if (c < '0' || c > '9')
                        return false;
                v[i] = parts[i].toULongLong();
                if (v[i] > 4294967295ULL)
                    return false;
            }
            for (int c = 0; c < 8; ++c) {
                logicPos_[c] = int((v[0] >> (4 * c)) & 15);
                logicPos_[8 + c] = int((v[1] >> (4 * c)) & 15);
            }
            return true;
        }
    case SpMeasSource: {
        int ch = 0;
        if (!channelArg(ch))
            return false;
        measureSource_ = ch;
        return true;
    }
    case SpAltSource: {
        int ch = 0;
        if (!channelArg(ch))
            return false;
        altSource_ = ch;
        return true;
    }
    case SpSamp: {
        int ch = 0;
        if (!channelArg(ch))
            return false;
        text = fmt3(sampleRate(ch));
        hasReply = true;
        return true;
    }
    case SpMeasure: {
        int ch = 0;
        if (!channelArg(ch))
            return false;
        // The keyword comes from the table row, so a short form in the sent header still gives
        // measurement the full keyword.
        text = measurement(d.mnemonics.last(), ch);
        hasReply = true;
        return true;
    }
    case SpSystemData:
        binary = setupBlock();
        hasReply = isBinary = true;
        return true;
    case SpWaveData: {
        // The argument is upper-cased before waveformBlock sees it; an empty block refuses the
        // line.
        binary = waveformBlock(arg.toUpper());
        if (binary.isEmpty())
            return false;
        hasReply = isBinary = true;
        return true;
    }
    case SpLcdData:
        // The screen image gets a newline after it, which resizedBlock keeps at the end when the
        // block is resized.
        binary = screenImage() + '\n';
        hasReply = isBinary = true;
        return true;
    case SpKey: {
        const QByteArray &w = d.mnemonics.last();
        // Only some keys change state here; every key is passed to noteKey afterwards.
        if (w == "RUN")
            setRunning(!running_);
        else if (w == "AUTO")
            autoSet();
        else if (w == "TRIG%50")
            setTriggerLevelsToMiddle();
        else if (w == "CHANNEL1" || w == "CHANNEL2") {
            activeChannel_ = w == "CHANNEL2" ? 2 : 1;
            values_.insert(":CHANNEL:ACTIVE", w);
        } else if (w == "MATH") {
            // Each press moves on one step: off, then math, then math with FFT, then off again.
            if (!mathOn_)
                setMathDisplay(true);
            else if (!fftOn_)
                setFftDisplay(true);
            else
                setMathDisplay(false);
        }
        noteKey(w);
        return true;
    }
    case SpKnob: {
        int step = 0;
        // The argument is null when the line had no blank; a step of 0 or no step at all means one
        // step.
        if (!arg.isNull()) {
            if (arg.isEmpty() || arg.size() > 6)
                return false;
            for (char c : arg)
                if (c < '0' || c > '9')
                    return false;
            step = arg.toInt();
        }
        knob(d.mnemonics.last(), std::max(1, step));
        // Clamped at once, before noteKey, so the knob can never leave a setting out of range.
        keepLimits();
        noteKey(d.mnemonics.last());
        return true;
    }
    default:
        return false;
    }
}

// Builds a block of exactly size bytes for the blockSizeTo fault, cutting or padding with 0xAA
// bytes and keeping a final newline at the end when the form has one. An LCD block resized to 10
// keeps its first 9 bytes plus '\n'; a size of 0 or less gives nothing.
QByteArray Qm4100Sim::resizedBlock(const QByteArray &payload, bool setup, Framing framing, int size) const
{
    const qsizetype n = std::max(size, 0);
    // The 113-byte form stands for the setup block on a VISA serial resource:
    // the block of that many bytes is the form resized (it is sent as it is).
    const QByteArray form = framing == Framing::VisaSerial && setup ? frame(payload, true, true, framing) : payload;
    // The setup block counts as ending in a newline only on a VISA serial resource, where its form
    // adds one.
    const bool endsInLf = form.endsWith('\n') && (!setup || framing == Framing::VisaSerial);
    QByteArray body = form;
    if (endsInLf)
        body.chop(1);
    const qsizetype room = endsInLf ? std::max<qsizetype>(n - 1, 0) : n;
    body = body.left(room);
    if (body.size() < room)
        body.append(QByteArray(room - body.size(), char(0xAA)));
    if (endsInLf && n > 0)
        body.append('\n');
    return body;
}

// Text always gets a trailing newline. Binary depends on the framing: LengthPrefix puts the length
// first as four little-endian bytes (300 bytes give 2C 01 00 00); VisaUsb sends the block as it
// is.
QByteArray Qm4100Sim::frame(const QByteArray &payload, bool binary, bool setup, Framing framing) const
{
    if (!binary)
        return payload + '\n';
    switch (framing) {
    case Framing::LengthPrefix: {
        QByteArray out;
        quint32 n = quint32(payload.size());
        for (int i = 0; i < 4; ++i)
            out.append(char((n >> (8 * i)) & 0xFF));
        return out + payload;
    }
    case Framing::VisaUsb:
        return payload;
    case Framing::VisaSerial:
        // On a VISA serial resource the setup block is cut to 112 bytes plus a newline.
        if (setup)
            return payload.left(112) + '\n';
        return payload;
    }
    return payload;
}

// Handles one line end to end: every line is logged once, and refused lines return an empty Reply.
Qm4100Sim::Reply Qm4100Sim::handle(const QByteArray &line, Framing framing)
{
    Reply reply;
    LogEntry entry;
    entry.line = line;
    entry.atMs = appClock().nowMs();
    // Splits at the first blank only; the argument keeps any later blanks, which the parsers then
    // refuse.
    int blank = line.indexOf(' ');
    QByteArray header = blank < 0 ? line : line.left(blank);
    QByteArray arg = blank < 0 ? QByteArray() : line.mid(blank + 1);
    // Keeps the argument non-null whenever a blank was present, so "HEADER " and "HEADER" stay
    // apart; SpKnob relies on the difference.
    if (blank >= 0 && arg.isNull())
        arg = QByteArray("");   // present but empty
    entry.query = header.endsWith('?');
    // Counted before any checks, so refused queries also move the silentFromQuery counter.
    if (entry.query)
        ++queriesSinceFaults_;

    auto refuse = [&]() {
        entry.refused = true;
        appendLog(entry);
        return Reply();
    };

    // Control characters, including CR and tab, and bytes above 0x7E refuse the line.
    if (line.isEmpty() || !printable(line) || header.isEmpty())
        return refuse();
    // A trailing blank or a second blank after the header refuses the line.
    if (blank >= 0 && (arg.isEmpty() || arg.startsWith(' ')))
        return refuse();
    if (entry.query)
        header.chop(1);
    header = header.toUpper();
    QList<QByteArray> mnemonics;
    // A star header is one mnemonic as it stands, so "*IDN:X" finds no row.
    if (header.startsWith('*')) {
        mnemonics.append(header);
    } else {
        QByteArray body = header.startsWith(':') ? header.mid(1) : header;
        mnemonics = body.split(':');
        // Empty parts, as in "::RUN" or "RUN:", refuse the line.
        for (const QByteArray &m : mnemonics)
            if (m.isEmpty())
                return refuse();
    }
    int idx = matchHeader(mnemonics);
    if (idx < 0)
        return refuse();
    const Def &d = defs_->at(idx);
    if (entry.query ? !d.canQuery : !d.canSet)
        return refuse();

    QByteArray text, binary;
    bool hasReply = false, isBinary = false;
    if (d.kind == Kind::Special) {
        // Queries need an argument only where the row says so; sets need one except for the
        // actions and keys listed.
        bool needsArg = entry.query ? d.queryArg
                                    : !(d.special == SpRun || d.special == SpStop || d.special == SpAuto
                                        || d.special == SpForce || d.special == SpTrig50
                                        || d.special == SpDisplayClear || d.special == SpLaReset
                                        || d.special == SpKey || d.special == SpKnob);
        if (d.special == SpKnob) {
            // the step is optional
        } else if (needsArg != (blank >= 0)) {
            return refuse();
        }
        if (!applySpecial(d, arg, entry.query, text, binary, hasReply, isBinary))
            return refuse();
    } else if (entry.query) {
        if (blank >= 0)
            return refuse();
        // Read through the storage key, so perAlt rows answer from the current alternation copy.
        text = values_.value(storageKey(d));
        hasReply = true;
    } else {
        if (blank < 0 || !applySet(d, arg))
            return refuse();
    }
    // Every accepted set, special or not, is followed by a limit check before any reply is built.
    if (!entry.query)
        keepLimits();

    if (hasReply && entry.query) {
        // Counting from the query counter: with silentFromQuery at 3 and the counter starting at
        // 0, the first two queries are answered and the third and later stay silent.
        bool silent = faults_.noReply
                      || (faults_.silentFromQuery > 0 && queriesSinceFaults_ >= faults_.silentFromQuery);
        if (!silent) {
            QByteArray bytes;
            if (faults_.garbage) {
                // A fixed linear congruential sequence seeded from the query count, so the same
                // query number always gives the same bytes. Newlines are swapped for 0xFF so the
                // only one is the final terminator; a negative length gives just that newline.
                quint32 x = 0x9E3779B9u ^ quint32(queriesSinceFaults_);
                int n = std::max(0, faults_.garbageLength);
                for (int i = 0; i < n; ++i) {
                    x = x * 1664525u + 1013904223u;
                    char c = char((x >> 24) & 0xFF);
                    if (c == '\n')
                        c = char(0xFF);
                    bytes.append(c);
                }
                bytes.append('\n');
                reply.binary = false;
                reply.chunks.append(bytes);
            } else {
                if (isBinary) {
                    QByteArray payload = binary;
                    bool setup = d.special == SpSystemData;
                    // A block resized by its fault is in its form already
                    // (the setup block's 113-byte one on a VISA serial resource).
                    const auto size = faults_.blockSizeTo.constFind(line);
                    const bool resized = size != faults_.blockSizeTo.constEnd();
                    if (resized)
                        payload = resizedBlock(payload, setup, framing, *size);
                    // A resized setup block is already in its serial form, so frame must not cut
                    // it again; LengthPrefix still prefixes the resized length.
                    QByteArray framed = frame(payload, true, setup && !resized, framing);
                    if (faults_.shortBlockBy > 0)
                        framed.chop(std::min<qsizetype>(faults_.shortBlockBy,
                                                        framed.size() - (framing == Framing::LengthPrefix ? 4 : 0)));
                    if (faults_.overlongBlockBy > 0)
                        framed.append(QByteArray(faults_.overlongBlockBy, char(0xAA)));
                    bytes = framed;
                } else {
                    if (!faults_.emptyReplyTo.isEmpty() && line == faults_.emptyReplyTo)
                        text.clear();
                    // With no valueFaultTo line every number reply is changed; absurdValue
                    // replaces the text before valueMark is put in front.
                    if (isValueText(text) && (faults_.valueFaultTo.isEmpty() || line == faults_.valueFaultTo)) {
                        if (!faults_.absurdValue.isEmpty())
                            text = faults_.absurdValue;
                        text.prepend(faults_.valueMark);
                    }
                    // A canned text reply overrides everything above, including the value fault;
                    // longText padding to 300 characters still applies after it.
                    if (const auto it = faults_.textReplyTo.constFind(line); it != faults_.textReplyTo.constEnd())
                        text = *it;
                    if (faults_.longText && text.size() < 300)
                        text += QByteArray(300 - text.size(), ' ');
                    bytes = frame(text, false, false, framing);
                    if (faults_.crLf)
                        bytes.insert(bytes.size() - 1, '\r');
                }
                reply.binary = isBinary;
                if (faults_.splitReply && isBinary && framing == Framing::LengthPrefix && bytes.size() > 4) {
                    // LengthPrefix binary replies are cut inside the length prefix itself (2 + 2 +
                    // the rest); any other reply loses its first byte to a chunk of its own.
                    reply.chunks = {bytes.left(2), bytes.mid(2, 2), bytes.mid(4)};
                } else if (faults_.splitReply && bytes.size() > 1) {
                    reply.chunks = {bytes.left(1), bytes.mid(1)};
                } else {
                    reply.chunks = {bytes};
                }
            }
            // A line nobody asked for, after this reply: in its last write,
            // or in one of its own later.
            if (const auto it = faults_.unaskedAfter.constFind(line); it != faults_.unaskedAfter.constEnd()) {
                const QByteArray unasked = *it + '\n';
                // With a delay the extra line goes out on its own; otherwise it is glued to the
                // last chunk, which every branch above has filled.
                if (faults_.unaskedAfterMs > 0) {
                    reply.unasked = unasked;
                    reply.unaskedDelayMs = faults_.unaskedAfterMs;
                } else {
                    reply.chunks.last().append(unasked);
                }
            }
            if (faults_.lateReplyTo.isEmpty() || line == faults_.lateReplyTo)
                reply.delayMs = std::max(0, faults_.delayMs);
            // Marked only when bytes were actually sent; silent queries stay unanswered in the
            // log.
            entry.answered = true;
        }
    }
    appendLog(entry);
    return reply;
}

void Qm4100Sim::appendLog(const LogEntry &entry)
{
    // At the limit the whole log is cleared rather than the oldest entry dropped, so indices for
    // gapMs start again at 0.
    if (logLimit_ > 0 && log_.size() >= logLimit_)
        log_.clear();
    log_.append(entry);
}
