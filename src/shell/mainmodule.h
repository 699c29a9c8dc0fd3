#pragma once
// The program's start: the language, the splash window while the main window
// loads, then the main window shown. The event loop is the caller's.

#include <functional>

class frmMain;

// Gives the application its font: the system font with "Noto Sans CJK SC"
// named for every Chinese text.
void applyProgramFont();

// What the process does before the application object is made: the heap's
// policy, and the font configuration begun loading beside the connection to
// the window system.
void BeforeApplication();

// The application's names, font and icon; the first step of every start.
void prepareApplication();

// Runs the start-up sequence and returns the shown main window, owned by the
// caller (a close never deletes it: the caller frees it once its event loop
// has returned).
frmMain *StartProgram();

// The whole program: BeforeApplication(), the application object,
// prepareApplication(), then beforeStart (when given: what a variant of the
// program adds before the start-up runs, such as a simulated instrument),
// StartProgram() and the event loop (runProgramLoop(), programloop.h: it
// ends when the main window's close is accepted), after which the main window
// is freed. Returns the loop's exit code.
int RunProgram(int &argc, char **argv, const std::function<void()> &beforeStart = {});
