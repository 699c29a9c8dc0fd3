#pragma once
// Value replies of the instrument: a number, an optional SI prefix letter and
// a unit ("1.234kHz", "2.00mV", "10.0%"). The parsers turn them into numbers
// in base units; each one sets app().values.ValueValid (see ValueValid())
// to -1 when the reply held a value and to 0 otherwise. A reply holding ">",
// "<" or "*" anywhere is not a value. Numbers are read with ReadNumber, so
// always with "." as the decimal point. None of them raises an error.

#include <QString>
#include <QStringView>
#include <QtGlobal>

// The characters before the first line feed or carriage return; the whole
// text when it has neither.
QString CutAtLF(QStringView text);

// The size, in base units (volts, seconds, hertz, divisions), from which a
// number is no value of this instrument's. Its settings stay far below (volts
// up to about 1e6 at a 1000X probe, times up to some thousand seconds, the
// logic channels' packed positions below 2^32), and so do its measurements
// (frequencies and sample rates up to about 1e9 Hz); the largest number the
// program itself ever sends is a typed time or threshold, limited to 1e20. A
// decade above that, whatever the program set reads back as set, while
// "1e308", or "1e600" (which reads as the largest double), is no value.
inline constexpr double MaxValueMagnitude = 1e21;

// True when a value reply holds no value the instrument can mean: it holds
// ">", "<" or "*" (the instrument's marks of a value out of its range, or of
// no value at all), it does not start with a number (after blanks, tabs and
// line feeds, an optional sign, then a digit, or a point and a digit: "abc",
// "junk", "x64", "#5.000e-04" or a NUL-led line hold none), or the number it
// starts with is not finite or is at least MaxValueMagnitude in size. An empty
// reply is not invalid here (whether one came is the link's to say).
bool InvalidValueReply(QStringView reply);
// True when a reply that may be a word or a value holds a mark of no value
// (">", "<" or "*"), or starts with a number that is not finite or is at
// least MaxValueMagnitude in size. A word passes; whether it is one of its
// setting's words is its reader's to judge.
bool MarkedReply(QStringView reply);
// True when a reply that must hold a value holds none: it is empty (its line
// end alone) or invalid (InvalidValueReply). What a reading, a scale or a time
// base is judged by where no earlier value can stand in for it.
bool NoValueReply(QStringView reply);
// The reply cut at its line end, or the empty text when it is invalid
// (InvalidValueReply): what a reader that keeps its value on an empty reply
// takes.
QString ValidValueReply(QStringView reply);
// True when the text, cut at its line end, starts with a number ReadNumber
// reads: blanks, tabs and line feeds skipped, an optional sign, then a digit,
// or a point and a digit.
bool StartsWithNumber(QStringView text);

// The flag of the last parse: -1 when the last reply held a value, 0 otherwise.
qint16 ValueValid();

// Hertz: unit letter "H"; prefixes "G", "M", "k", "m".
double ParseFreq(QStringView reply);
// Volts: unit letter "V"; prefixes "p", "n", "u", "m", "k".
double ParseVolt(QStringView reply);
// Volts: unit letter "V"; prefixes "u", "m", "k", "M".
double ParseVoltM(QStringView reply);
// Seconds: unit letter "s"; prefixes "p", "n", "u", "m".
double ParseTime(QStringView reply);
// Seconds as a plain number text with a decimal exponent: "500.0ns" gives
// "500.000E-9", "2.000s" gives "2.000"; the empty text when the reply holds
// no value.
QString ParseTimeText(QStringView reply);
// A percentage as a fraction: "12.3%" gives 0.123.
double ParsePercentValue(QStringView reply);
