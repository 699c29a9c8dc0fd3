#pragma once
// The status bar's texts while the program talks to the instrument: an
// exchange being stopped, a command refused because the instrument is busy
// (try again), a continuous refresh paused by a dialog, the end of a reply
// given up awaited, a connection being made.

#include <QString>

enum class BusyText { Stopping, Refused, RefreshPaused, LateReply, Connecting };

// The text of t in lang (0 Chinese, otherwise English).
QString busyText(BusyText t, int lang);

// The message after a settings upload that was cut short (a line of it did
// not go out: the link closed or was lost, the program closed, a read-back held
// no value), in lang. Said after the link's own message when the link failed.
QString uploadCutText(int lang);

// The message after a settings download that ended at a reply it could not
// read: setting is that setting's name as the tree shows it, in lang. Nothing
// was changed.
QString downloadRefusedText(int lang, const QString &setting);

// The message after a load of an item window (waveform, data table,
// measurement) that ended at a reply that was not valid: setting names what
// the reply was to answer, as the tree names it, in lang. The window was not
// changed.
QString loadRefusedText(int lang, const QString &setting);

// The message after a load of an item window (waveform, data table) that
// ended at a block that came whole but held another count of bytes than the
// one asked (shorter or longer): block names it ("CH1 Waveform Data",
// ReplyName), in lang. The window was not changed, and the link stays.
QString blockRefusedText(int lang, const QString &block);

// The same for the virtual panel's screen mirror: its picture was not
// changed, and the mirror was stopped (its Run starts it again).
QString mirrorRefusedText(int lang, const QString &block);

// The message after a setting editor or a direct action (Set Trig to 50%,
// LA Reset) that met a read-back that was not valid: setting names it, in
// lang. The controller keeps the values it showed before the edit.
QString editRefusedText(int lang, const QString &setting);

// The same after the edit's or the action's own command had gone out: the
// instrument may hold the new value, which the program could not confirm
// (a Download reads it again), in lang.
QString editUnconfirmedText(int lang, const QString &setting);

// What ended a settings upload at a read-back that was not valid, in lang:
// the setting the reply was to answer, as the tree names it ("CH1
// Volt/Div"), and the header of the line that needed it
// (":TRIGGER:EDGE:LEVEL"). uploadCutText follows it.
QString uploadInvalidReplyText(int lang, const QString &setting, const QString &line);
