#pragma once
// Showing what a handler decided once the widget that called it is done.
//
// Many handlers run in the middle of a widget's own operation, one that the
// widget goes on with after the handler returns: an item delegate's commit
// (the editor is closed next), a line edit's editing-finished, Return or text
// change, a combo box's choice, a value change of a slider or scroll bar, a
// tree's double click or change of its current node, a key or mouse event on
// its way (a focus-out an event filter sees before the control does). A modal
// window opened there (a message box, a dialog) runs a loop of its own in the
// middle of that operation and takes the keyboard, and so does a window
// brought to the front: the widget sees its focus go and commits or finishes
// a second time inside the first, and when the window closes it goes on with
// an editor, an index or a state that has changed, or been freed, beneath it.
//
// Such a handler decides at once and changes at once what it changes (a name
// taken or refused, a text put back, a value kept); what it has to show it
// hands to showWhenDone(), which shows it on a later turn of the event loop,
// once the operation has ended, and once: a show handed over again under the
// same key while the first one still waits, or is still open (the box taking
// the keyboard ends the edit a second time), is that same show. Shows waiting
// together run in the order they were handed over, each after the one before
// has closed. Only the showing waits: a question whose answer decides what
// the handler does is asked by a caller outside any such operation (a button's
// click, a menu command), where ui() shows it at once.
//
// The shows wait for a turn of the event loop (the program's own loop, a
// wait's, a dialog's); a test sees them after handling the events pending
// (handlePendingEvents(), platform/pump.h). They belong to the dialogs in
// force: installing other dialogs (setUi(), platform/ui/ui.h) drops every
// show still waiting.

#include "platform/ui/ui.h"

#include <QString>

#include <functional>

class QObject;

// Runs show on a later turn of the event loop, once (see above). With a
// context, a show whose context is gone by then is dropped.
void showWhenDone(const QString &key, std::function<void()> show, const QObject *context = nullptr);

// A message box with an OK button (ui().message), shown as showWhenDone()
// shows; the same message (icon, title and text) waiting already is shown
// once.
void messageWhenDone(MsgIcon icon, const QString &title, const QString &text);

// How many shows wait.
int showsWaiting();
// Drops every show that waits.
void dropWaitingShows();
