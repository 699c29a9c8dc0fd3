#pragma once
// Replies judged against what their query can answer, before anything is
// made of them. Every reader of a setting asks ReplyValid with the form of
// its reply; a reply that is not valid becomes nothing: no setting, no tree
// text, nothing sent back to the instrument later.
//
// A reply is valid when, cut at its line end, it is
// - for a word setting: exactly one of that setting's reply words (the
//   instrument's own, which equal the English display words where both
//   exist; case and blanks count). A fallback word of a display converter
//   ("any other reply shows as GND") is not a reply word: "XX" to a coupling
//   query is invalid, and so is "GND" to a trigger coupling query.
// - for a value setting: one number and nothing else (blanks around it
//   allowed), plain or with an exponent, "." as the decimal point, within
//   what the program itself sends for that setting (the setting editors'
//   choice lists and typed limits; see each form below). A reply holding
//   ">", "<" or "*" (the instrument's marks of a value out of its range or
//   of no value), no number ("abc", "#5.000e-04", a NUL-led line), or
//   anything after its number ("x64", "1.0V") is invalid.
// - for the logic channels' readers: their own forms (below).
// An empty reply is never valid: it holds neither a word nor a number.
// Whether a reply came at all is the link's to say, not this unit's.

#include <QStringView>

enum class ReplyForm {
    // Words (reply texts of the instrument).
    RunState,          // "RUN", "STOP"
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
    VideoStandard,     // "NTSC", "PAL/SECAM"
    LaThreshold,       // "TTL", "CMOS", "ECL", or "User " and a Volts number
    // Numbers (base units).
    Volts,             // any value (a trigger level in volts)
    VoltsPerDiv,       // 2 mV .. 10 V per division at probe 1X, times the probe (up to 1000X)
    Offset,            // the typed offset limit: -400000 .. 400000 V
    TimePerDiv,        // the time/div list: 1 ns .. 50 s
    Time,              // the typed time limit: -1e20 .. 1e20 s
    Sensitivity,       // the sensitivity list: 0.10 .. 1.00 div
    Probe,             // 1, 2, 5, 10, 50, 100, 500 or 1000 (any number form)
    Averages,          // "2", "4", "8", "16", "32", "64", "128" or "256" (stored as it came)
    VideoLine,         // a whole number 1 .. 625 written in digits (stored as it came)
    // The logic channels' own forms.
    LaStatus,          // a whole number 0 .. 65535 in digits: bit k = Dk on
    LaLocation,        // "<left>,<right>", whole numbers 0 .. 4294967295 in digits
    LaPosition,        // one channel's position: a whole number 0 .. 15 in digits
    Pattern,           // "<value>,<mask>", optionally ",None" or ",<4 letters><k>,Positive|Negative":
                       // value and mask 0 .. 65535 in digits, k 0 .. 15
    // The reply to "*IDN?".
    Identity,          // "<maker>,<model>,<serial>,<firmware>": four fields (or more), split at
                       // commas, the maker naming a maker (a letter in it); who the maker and
                       // the model are is the connect's to judge
};

// True when reply (cut at its first CR or LF) is one form can answer.
bool ReplyValid(ReplyForm form, QStringView reply);

// The form of the reply to a query line the program sends (the query cut at
// its "?", case as sent): ":CHANNEL1:COUPLING?" gives ChannelCoupling,
// ":TRIGGER:ALTERNATION:EDGE:COUPLING?" TriggerCoupling. A query whose reply
// is no setting of the instrument's (":CHANNEL:ACTIVE?", "*IDN?", the
// measurements and blocks) gives no form: false, *form untouched.
bool ReplyFormOf(QStringView query, ReplyForm *form);

// True when reply is valid for the form of query (ReplyFormOf); for a query
// of no known form, when it holds a value (InvalidValueReply is false) and is
// not empty.
bool ReplyValidFor(QStringView query, QStringView reply);

// True when the text, blanks around it aside, is one number and nothing
// else, finite and below MaxValueMagnitude (values/valuereply.h), with no
// ">", "<" or "*" anywhere.
bool IsNumberReply(QStringView reply);
