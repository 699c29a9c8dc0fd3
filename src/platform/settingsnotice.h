#pragma once
// The notice that the instrument's settings, or what an exchange put into an
// item behind its window's back, may have changed. The item windows keep
// their source choices in step when it comes instead of looking again and
// again, so that an idle program sleeps. It is sent where they change: at
// the end of every exchange with the instrument (exchange.h), when a control
// file is opened or made anew, when the language puts the setting words into
// the other language, and when a window's own choice asks the others to
// follow. The notes of one turn of the event loop come as one notice, at the
// next turn.

#include <QObject>

#include <functional>

// Notes a change: the notice follows at the next turn of the event loop.
// Nothing without an application object.
void noteSettingsChanged();

// Runs f at every notice while receiver lives.
QMetaObject::Connection onSettingsChanged(QObject *receiver, std::function<void()> f);
