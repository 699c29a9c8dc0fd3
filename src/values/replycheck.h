#pragma once
// Replies judged against what their query can answer, before anything is
// made of them. Every reader of an instrument reply asks here, by the query
// it sent (ReplyValidFor) or by the form of its reply (ReplyValid), and
// keeps no rule of its own; a reply that is not valid becomes nothing: no
// setting, no tree text, no table or trace, nothing sent back to the
// instrument later.
//
// The forms admit every reply the instrument may give by the documents of
// its commands, not only the one a simulator happens to give.
//
// The answer a reply holds is the text before its first CR or LF with the
// blanks and tabs around it removed (ReplyAnswer): blanks around a reply and
// a line that ends in CR LF mean the same answer for every form, a word as
// much as a number. A reply is valid when its answer is
// - for a word setting: exactly one of that setting's reply words (the
//   instrument's own, which equal the English display words where both
//   exist; case counts). A fallback word of a display converter ("any other
//   reply shows as GND") is not a reply word: "XX" to a coupling query is
//   invalid, and so is "GND" to a trigger coupling query.
// - for a value setting: one number and nothing else, plain or with an
//   exponent, "." as the decimal point, within what the program itself sends
//   for that setting (the setting editors' choice lists and typed limits; see
//   each form below). A reply holding ">", "<" or "*" (the instrument's marks
//   of a value out of its range or of no value), no number ("abc",
//   "#5.000e-04", a NUL-led line), or anything after its number ("x64",
//   "1.0V", "500mV", "0,5") is invalid.
// - for a whole number (the averages, a video line, the logic channels'
//   status, positions and codes): decimal digits alone, without a sign and
//   without leading zeros ("0" itself aside), within the form's range; "+5",
//   "064" and "0255" are invalid alike.
// An empty reply is never valid: it holds neither a word nor a number. Nor is
// a reply longer than the longest text reply (ReplyTooLong): a link hands one
// on as its first bytes, without its line end, once its end came.
// A block (the setup block, a waveform block, the screen image) is valid when
// it holds exactly the count its query asks on its road (BlockSizeValid): one
// that came whole holding fewer or more bytes is no reply to its query.
// Whether a reply came at all is the link's to say, not this unit's.

#include "platform/replysizes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

enum class ReplyForm {
    // Words (reply texts of the instrument).
    RunState,          // "STOP" is stopped; any other word running: printable characters
                       // without blanks inside and without ">", "<" or "*" ("RUN", "WAIT",
                       // "AUTO", "T'D")
    ActiveChannel,     // the channel the set form takes back: "CHANNEL1", "CHANNEL2", "CH1", "CH2"
    OnOff,             // "ON", "OFF"
    LaSize,            // "BIG", "SMALL"
    AcqMode,           // "REAL_TIME", "EQUAL_TIME"
    AcqType,           // "NORMAL", "PEAKDETECT", "AVERAGE"
    DisplayType,       // "VECTORS", "DOTS"
    Grid,              // "FULL", "HALF", "NONE"
    TrigMethod,        // "EDGE", "PULSE", "VIDEO", "SLOPE", "ALTERNATION", "PATTERN", "DURATION"
    AltTrigType,       // "EDGE", "PULSE", "VIDEO", "SLOPE" (the types the alternate trigger has)
    Sweep,             // "AUTO", "NORMAL", "SINGLE"
    ChannelCoupling,   // "AC", "DC", "GND", "LF", "HF"
    TriggerCoupling,   // "AC", "DC", "LF", "HF" (a trigger is never grounded)
    EdgeSlope,         // "POSITIVE", "NEGATIVE", "ALTERNATION"
    Condition,         // pulse and slope conditions: "+LESS THAN" .. "-EQUAL" (with the blank)
    VideoPolarity,     // "POSITIVE", "NEGATIVE"
    VideoSync,         // "ALL LINES", "LINE", "ODD FIELD", "EVEN FIELD"
    DurationQualifier, // "LESS THAN", "GREATER THAN", "EQUAL"
    TimebaseFormat,    // "Y-T", "X-Y", "SCANNING"
    EdgeSource,        // "CH1", "CH2", "EXT", "EXT5", "ACLINE", "D0" .. "D15"
    PulseSource,       // as EdgeSource
    AnalogSource,      // video and slope sources: "CH1", "CH2", "EXT", "EXT5"
    VideoStandard,     // "NTSC", and the other standard as the reply word "PAL/SECAM" or as
                       // its set token "PALSECAM"
    LaThreshold,       // "TTL", "CMOS", "ECL", or "User", one separating character (a blank,
                       // or any printable one that is no digit, sign, point or mark) and a
                       // number of volts within the typed limit
    // Numbers (base units).
    Volts,             // any value (a trigger level in volts)
    VoltsPerDiv,       // 2 mV .. 10 V per division at probe 1X, times the probe (up to 1000X)
    Offset,            // the typed offset limit: -400000 .. 400000 V
    TimePerDiv,        // the time/div list: 1 ns .. 50 s
    Time,              // the typed time limit: -1e20 .. 1e20 s
    Sensitivity,       // the sensitivity list: 0.10 .. 1.00 div
    Probe,             // 1, 2, 5, 10, 50, 100, 500 or 1000 (any number form)
    Averages,          // "2", "4", "8", "16", "32", "64", "128" or "256" (stored as it came)
    VideoLine,         // a whole number 1 .. 625 (stored as it came)
    SampleRate,        // samples per second: a number above 0
    Measurement,       // an automatic measurement in its base unit: any number
    // The logic channels' own forms.
    LaStatus,          // a whole number 0 .. 65535: bit k = Dk on
    LaLocation,        // "<left>,<right>", whole numbers 0 .. 4294967295
    LaPosition,        // one channel's position: a whole number 0 .. 15
    Pattern,           // "<value>,<mask>", optionally ",None" or ",<prefix><k>,Positive|Negative":
                       // value and mask whole numbers 0 .. 65535; the prefix any four
                       // printable characters that are no digit, blank, comma or mark (the
                       // reader drops them unread: "Chan"), k a whole number 0 .. 15
    // The reply to "*IDN?".
    Identity,          // "<maker>,<model>,<serial>,<firmware>": four fields (or more), split at
                       // commas, the maker naming a maker (a letter in it); who the maker and
                       // the model are is the connect's to judge
};

// What a form allows, as the judge keeps it: one rule a form, which
// ReplyValid applies. Whoever checks what the judge decided reads these
// rules (ReplyRuleOf), never a copy of them.
struct ReplyRule {
    enum class Kind {
        Words,     // exactly one of words (case counts)
        Running,   // "STOP" (words), or any other one word of printable characters without
                   // a mark of no value: the instrument running
        Threshold, // one of words, or "User", one separating character and a number of
                   // [low, high]
        Number,    // one number of [low, high] (above low when lowOpen), finite and below
                   // MaxValueMagnitude; the bounds give way by ReplyRangeSlack
        Choice,    // one number equal to one of values
        Whole,     // a whole number in digits alone, of [low, high]
        WholePair, // two such whole numbers, of [low, high] each, with one comma between them
        Pattern,   // the pattern codes: "<value>,<mask>", and perhaps its edge (ReplyForm::Pattern);
                   // value and mask whole numbers of [low, high]
        Identity,  // an identity (ReplyForm::Identity)
    };
    Kind kind = Kind::Words;
    QStringList words;
    double low = 0;
    double high = 0;
    bool lowOpen = false;
    QList<double> values;
};

// How far a number may stand outside its form's range: the rounding of a
// reply written with four significant digits (a share of the bound).
inline constexpr double ReplyRangeSlack = 1e-3;

// The lowest and the highest number a range [low, high] takes: each bound
// moved outward by ReplyRangeSlack of its own magnitude ("1.001e+04" is the
// highest Volt/Div reply, "-4.004e+05" the lowest offset). The one place the
// edges are worked out: the judge and whoever checks it use these.
inline double ReplyRangeLowEdge(double low)
{
    return low - (low < 0 ? -low : low) * ReplyRangeSlack;
}
inline double ReplyRangeHighEdge(double high)
{
    return high + (high < 0 ? -high : high) * ReplyRangeSlack;
}

// The rule of form.
const ReplyRule &ReplyRuleOf(ReplyForm form);

// The answer a reply holds: the text before its first CR or LF, without the
// blanks and tabs around it. What every reader takes of a valid reply.
QString ReplyAnswer(QStringView reply);

// True when a block that came whole, holding size bytes (a prefixed block: its
// payload), is the one asked: asked is the reply its query owed on its road
// (replyAskedBy, platform/replysizes.h). Exactly its count; at most its count
// for a block of a line the table does not name (ReplyShape::atMost). A
// block shorter or longer than that, come whole, is refused by name
// (ReplyName of its query; noteBlockInvalid), the link kept.
bool BlockSizeValid(const ReplyShape &asked, qint64 size);

// True when reply is longer than any text reply of the instrument: as many
// characters before its first LF (or in all, without one) as the longest text
// reply holds with its LF (platform/replysizes.h).
bool ReplyTooLong(QStringView reply);

// True when the answer of reply is one form can answer.
bool ReplyValid(ReplyForm form, QStringView reply);

// The form of the reply to a query line the program sends (the query cut at
// its "?", case as sent): ":CHANNEL1:COUPLING?" gives ChannelCoupling,
// ":TRIGGER:ALTERNATION:EDGE:COUPLING?" TriggerCoupling,
// ":MEASURE:VPP? CHANNEL1" Measurement. A line that is no query, or a query
// this unit does not know, gives no form: false, *form untouched.
bool ReplyFormOf(QStringView query, ReplyForm *form);

// True when reply is valid for the form of query (ReplyFormOf). A query of
// no known form has no valid reply.
bool ReplyValidFor(QStringView query, QStringView reply);

// The number a valid number reply of query holds, in *value; false (and
// *value untouched) for a reply that is not valid or a query whose reply is
// no number.
bool ReplyNumberFor(QStringView query, QStringView reply, double *value);

// True when the answer of the text is one number and nothing else, finite
// and below MaxValueMagnitude (values/valuereply.h), with no ">", "<" or "*"
// anywhere.
bool IsNumberReply(QStringView reply);
