#pragma once
// The signals that ask a program to end: SIGTERM (a system shutdown, kill),
// SIGHUP (the terminal the program was started from closed) and SIGINT
// (Ctrl+C there). Left to their default action they would end the process at
// once, past everything its own end does; caught here, they are handed to
// the event loop, where the program ends as it chooses.
//
// The handler does nothing but write the signal's number into a pipe of its
// own; the event loop reads it and calls what the catch was given, in a turn
// of its own. A signal the program was started with ignored (nohup ignores
// SIGHUP, a shell ignores SIGINT for a job it runs in the background) stays
// ignored.

#include <functional>

class QSocketNotifier;

class EndSignalCatch {
public:
    // onSignal runs in the event loop once for every signal that came (its
    // number), in the order they came. Needs the application object.
    explicit EndSignalCatch(std::function<void(int signal)> onSignal);
    // The signals' former handling is put back; a signal not yet handed on is
    // dropped.
    ~EndSignalCatch();
    EndSignalCatch(const EndSignalCatch &) = delete;
    EndSignalCatch &operator=(const EndSignalCatch &) = delete;

    // Whether the signal is caught (false: it was ignored at the start, or the
    // catch could not be set up).
    bool catches(int signal) const;

private:
    void readPipe();

    std::function<void(int)> onSignal_;
    int pipe_[2] = {-1, -1};
    QSocketNotifier *notifier_ = nullptr;
    unsigned caught_ = 0; // bit n: the n-th of the signals below is caught
};

// The signals caught, in the order of the bits above.
inline constexpr int EndSignalNumbers[] = {15 /* SIGTERM */, 1 /* SIGHUP */, 2 /* SIGINT */};
