#pragma once
// The desktop's session manager going away.
//
// Under a desktop session the toolkit keeps a connection to the session
// manager (XSMP, over the ICE library), through which the logout's data
// request and the session's end come. When that connection breaks (the
// manager killed or crashed) the ICE library's own handler ends the process
// at once with exit(): the questions about unsaved documents unasked, the
// instrument's keys left locked, the settings not stored. The session
// manager's death is no end of the program: it runs on without one.

// Installs the program's own handler of a broken ICE connection in the ICE
// library the toolkit's session code has loaded (nothing to do, and false,
// where none is loaded: no desktop session, or no window system). The
// handler shuts the broken connection off (silenceDescriptor()), says so on
// the program's log, and returns: whatever runs meanwhile (an open question)
// goes on, and the program runs on without a session manager. Call it once
// the application object has been made (the toolkit connects then).
bool keepRunningWithoutSessionManager();

// Puts in place of the descriptor fd one that never becomes readable, so that
// nothing watching fd is woken again by what is left of the connection (its
// end of file): the descriptor stays open under its number until its owner
// closes it. False when that could not be done.
bool silenceDescriptor(int fd);
