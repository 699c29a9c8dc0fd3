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

// What ended a settings upload at a read-back that held no value, in lang:
// the query whose reply held none and the line that needed it (headers as
// sent, ":CHANNEL1:SCALE?", ":TRIGGER:EDGE:LEVEL"). uploadCutText follows it.
QString uploadInvalidReplyText(int lang, const QString &query, const QString &line);
