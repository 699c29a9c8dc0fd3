#pragma once
// What a reply answers, named for the user: the setting or reading a query
// line reads, as the controller tree names it ("CH1 Volt/Div", "Trigger EDGE
// Level", "Time Base CH1 Time/Div"), in the language in force. The messages
// that tell of a reply that was not valid name it so.

#include <QString>
#include <QStringView>

// The name of what query reads. altChannel (1 or 2) is the channel the
// alternate trigger addresses, for the queries under ":TRIGGER:ALTERNATION"
// (0: none named). The blocks are named too: the setup block ("Setup
// Data"), a source's waveform block ("CH1 Waveform Data", "LA Waveform
// Data" for ":WAVEFORM:DATA? DIGITAL") and the screen image. A line this
// unit does not know is named by itself.
QString ReplyName(QStringView query, int altChannel = 0);
