#pragma once
// One table of replies for every reply form (values/replycheck.h): the
// replies the instrument may give, by the documents of its commands, and
// replies no reader may believe. The judge's own test reads every row of it;
// the walk over every query line the program sends asks each query's reader
// with the rows of that query's form.

#include "values/replycheck.h"

#include <QByteArray>
#include <QList>

struct ReplyRows {
    ReplyForm form;
    QList<QByteArray> valid;
    QList<QByteArray> invalid;
};

// Replies no form takes: nothing, the instrument's marks of no value, a
// NUL-led line, a line of blanks.
inline const QList<QByteArray> &invalidForEveryForm()
{
    static const QList<QByteArray> rows{"", "****", ">", QByteArray("\0\xff" "CH", 4), "  "};
    return rows;
}

inline const QList<ReplyRows> &replyRows()
{
    using F = ReplyForm;
    static const QList<ReplyRows> rows{
        // "STOP" stopped, any other word running: "RUN" is one example, the
        // trigger states of a running instrument are others.
        {F::RunState, {"STOP", "RUN", "WAIT", "AUTO", "T'D", "TRIG'D"},
         {"RUN NOW", "<RUN", "RUN*", "\x01RUN", "R\xe9N", "\t"}},
        {F::ActiveChannel, {"CHANNEL1", "CHANNEL2", "CH1", "CH2"},
         {"junk", "CHANNEL3", "channel1", "CH 1", "MATH", QByteArray(200, 'A')}},
        {F::OnOff, {"ON", "OFF"}, {"on", "1", "ONN", "OF F"}},
        {F::LaSize, {"BIG", "SMALL"}, {"big", "MEDIUM"}},
        {F::AcqMode, {"REAL_TIME", "EQUAL_TIME"}, {"RTIME", "ETIME", "REAL TIME"}},
        {F::AcqType, {"NORMAL", "PEAKDETECT", "AVERAGE"}, {"PEAK", "normal"}},
        {F::DisplayType, {"VECTORS", "DOTS"}, {"VECTOR", "dots"}},
        {F::Grid, {"FULL", "HALF", "NONE"}, {"NONE1", "full"}},
        {F::TrigMethod, {"EDGE", "PULSE", "VIDEO", "SLOPE", "ALTERNATION", "PATTERN", "DURATION"},
         {"ALTERNATE", "edge", "none"}},
        {F::AltTrigType, {"EDGE", "PULSE", "VIDEO", "SLOPE"}, {"PATTERN", "DURATION", "ALTERNATION"}},
        {F::Sweep, {"AUTO", "NORMAL", "SINGLE"}, {"AUTO1", "auto"}},
        {F::ChannelCoupling, {"AC", "DC", "GND", "LF", "HF"}, {"XX", "dc"}},
        {F::TriggerCoupling, {"AC", "DC", "LF", "HF"}, {"GND", "HFR"}},
        {F::EdgeSlope, {"POSITIVE", "NEGATIVE", "ALTERNATION"}, {"#~POSITIVE", "RISING"}},
        {F::Condition, {"+LESS THAN", "-LESS THAN", "+GREATER THAN", "-GREATER THAN", "+EQUAL", "-EQUAL"},
         {"+LESSTHAN", "LESS THAN", "+EQUAL X"}},
        {F::VideoPolarity, {"POSITIVE", "NEGATIVE"}, {"ALTERNATION", "positive"}},
        {F::VideoSync, {"ALL LINES", "LINE", "ODD FIELD", "EVEN FIELD"}, {"ALLLINES", "ODDFIELD"}},
        {F::DurationQualifier, {"LESS THAN", "GREATER THAN", "EQUAL"}, {"LESSTHAN", "+EQUAL"}},
        {F::TimebaseFormat, {"Y-T", "X-Y", "SCANNING"}, {"YT", "XY", "ROLL"}},
        {F::EdgeSource, {"CH1", "CH2", "EXT", "EXT5", "ACLINE", "D0", "D9", "D10", "D15"},
         {"CHANNEL1", "D16", "D05", "D", "D-1", "DIGITAL3", "AC", "EXT6", "ch1"}},
        {F::PulseSource, {"CH1", "CH2", "EXT", "EXT5", "ACLINE", "D0", "D15"}, {"CHANNEL2", "D16", "D+1"}},
        {F::AnalogSource, {"CH1", "CH2", "EXT", "EXT5"}, {"D3", "ACLINE", "nothing"}},
        // The other standard as the reply word and as the set token.
        {F::VideoStandard, {"NTSC", "PAL/SECAM", "PALSECAM"}, {"SECAM", "PAL", "ntsc"}},
        // "User", one separating character and the volts.
        {F::LaThreshold, {"TTL", "CMOS", "ECL", "User 1.4", "User -1.3", "User 5e-4", "User:1.4", "User  1.4"},
         {"User abc", "User >1.4", "User1.4", "User 1.4V", "USER 1.4", "User 1e21", "User 1,4", "User 1.4x", "User"}},
        // Numbers: one number and nothing after it, within the setting's range.
        {F::Volts, {"-.25", "0", "1.5e-3", "-2.500e+00", "1E+02"},
         {"1e308", "1e600", "abc", "1.0V", ".", "e5", "12abc", "1,5", "--1", "0x10"}},
        {F::VoltsPerDiv, {"5.000e-01", "2.000e-03", "1.000e+04", "0.5"},
         {"0", "-5.000e-01", "500mV", "1e-30", "5.000e-01xyz", "2e4", "1e7", "0,5"}},
        {F::Offset, {"-2.500e+01", "0", "4e5", "-4e5", "1.000e-01"}, {"5e5", "0,5", "1.0e-01xyz", "1.0V"}},
        {F::TimePerDiv, {"5.000e-04", "1.000e-09", "5.000e+01", ".001"}, {"0", "100", "-1e-3", "1e-10", "5ms"}},
        {F::Time, {"1.000e-07", "-1e20", "0", "1e20", "2.5"}, {"-1e40", "12abc", "1.0e-6*", "junk", "1e21", "1.0s"}},
        {F::Sensitivity, {"1.000e-01", "0.5", "1", "3.000e-01"}, {"-.5", "2", "0", "0.05", "5"}},
        {F::Probe, {"1", "2", "5", "10", "50", "100", "500", "1000", "1.000e+01"}, {"3", "20", "?", "10X"}},
        {F::Averages, {"2", "4", "8", "16", "32", "64", "128", "256"}, {"064", "+64", "64.0", "3", "x64", "512"}},
        {F::VideoLine, {"1", "10", "525", "625"}, {"0", "626", "+5", "010", "10x", "5.0"}},
        {F::SampleRate, {"1.000e+09", "3.333e+07", "6.667"}, {"0", "-1e6", "junk", "1GSa", "1.000e+09x"}},
        {F::Measurement, {"1.000e+03", "-2.5e-01", "0", "12.5"}, {"12abc", "*", "1.0V", ">1", "1 2"}},
        // Whole numbers: digits alone, no sign, no leading zero.
        {F::LaStatus, {"0", "255", "65535"}, {"65536", "-1", "0255", "+255", ">255", "1e20", "255.0"}},
        {F::LaLocation, {"0,0", "1985229328,4275878552", "65536,0"},
         {"garbage", "4275878552", "4294967296,0", "-1,5", "01,2", "1, 2", "1,2,3", ">1,0", ",5"}},
        {F::LaPosition, {"0", "7", "15"}, {"16", "07", "-1", "+3", "3.0"}},
        {F::Pattern, {"65535,65535,None", "128,192,Chan6,Positive", "0,255", "1,2,Chan15,Negative",
                      "1,2,Chn:3,Positive", "1,2,Chan3, Negative"},
         {">128,192,Chan6,Positive", "*", "1,2,Chan16,Negative", "1,2,Chan3,Rising", "1,2,Chan3,Positive,x",
          "65536,0", "01,2", "1,2,Chan03,Positive", "1,2,Cha3,Positive", "1,2,None,x", "1,,None"}},
        // Maker, model, serial and firmware; who they are is the connect's to
        // judge, and a late reply of another query is none.
        {F::Identity, {"KARVO TECHNOLOGIES,QM4102CD,SN000001,00.04.01", "ACME,QM4102CD,SN1,1",
                       "KARVO TECHNOLOGIES,QM4D,,"},
         {"KARVO TECHNOLOGIES,QM4102CD,SN000001", "KARVO TECHNOLOGIES", "5.000e-04", "RUN",
          "128,192,Chan6,Positive", "1985229328,4275878552"}},
    };
    return rows;
}

// The rows of form (nullptr for a form the table lacks).
inline const ReplyRows *replyRowsOf(ReplyForm form)
{
    for (const ReplyRows &r : replyRows())
        if (r.form == form)
            return &r;
    return nullptr;
}
