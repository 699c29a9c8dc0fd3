/*
 * Hands the termination signals to the event loop through a pipe: the handler writes each signal's
 * number as one byte into the non-blocking write end, and a QSocketNotifier on the read end calls
 * readPipe(), which passes each byte to onSignal_. gWriteEnd is the state shared with the handler,
 * and a second catch made while one lives sets up nothing.
 */
#include "platform/endsignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

// The bits of caught_ follow EndSignalNumbers, so its literals must equal the platform's macros.
static_assert(SIGTERM == EndSignalNumbers[0] && SIGHUP == EndSignalNumbers[1] && SIGINT == EndSignalNumbers[2]);

namespace {

constexpr int SignalCount = int(std::size(EndSignalNumbers));

// The pipe's writing end for the handler; -1 while no catch lives. One catch
// at a time holds the signals.
volatile sig_atomic_t gWriteEnd = -1;
struct sigaction gFormer[SignalCount];

extern "C" void handOn(int signal)
{
    // The handler interrupts arbitrary code, so the errno that write() may change is put back.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    const int fd = gWriteEnd;
    if (fd >= 0) {
        // A full pipe already holds a request to end: this one may go.
        const ssize_t written = write(fd, &number, 1);
        (void)written;
    }
    errno = saved;
}

} // namespace

EndSignalCatch::EndSignalCatch(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal))
{
    // Failing here leaves caught_ at 0, so catches() answers false for every signal.
    if (gWriteEnd >= 0 || pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipe_[0] = pipe_[1] = -1;
        return;
    }
    gWriteEnd = pipe_[1];
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] { readPipe(); });
    for (int i = 0; i < SignalCount; ++i) {
        struct sigaction former {};
        if (sigaction(EndSignalNumbers[i], nullptr, &former) != 0 || former.sa_handler == SIG_IGN)
            continue;
        struct sigaction caught {};
        caught.sa_handler = handOn;
        sigemptyset(&caught.sa_mask);
        // SA_RESTART lets system calls interrupted by the signal resume.
        caught.sa_flags = SA_RESTART;
        if (sigaction(EndSignalNumbers[i], &caught, &gFormer[i]) == 0)
            caught_ |= 1u << i;
    }
}

EndSignalCatch::~EndSignalCatch()
{
    for (int i = 0; i < SignalCount; ++i)
        if (caught_ & (1u << i))
            sigaction(EndSignalNumbers[i], &gFormer[i], nullptr);
    // Handlers are restored first, so no handler writes to a descriptor closed below.
    if (pipe_[1] >= 0 && gWriteEnd == pipe_[1])
        gWriteEnd = -1;
    delete notifier_;
    for (int fd : pipe_)
        if (fd >= 0)
            close(fd);
}

bool EndSignalCatch::catches(int signal) const
{
    for (int i = 0; i < SignalCount; ++i)
        if (EndSignalNumbers[i] == signal)
            return caught_ & (1u << i);
    return false;
}

void EndSignalCatch::readPipe()
{
    unsigned char numbers[64];
    for (;;) {
        // Reading until EAGAIN drains every pending byte, so two Ctrl+C presses give two calls
        // with 2.
        const ssize_t n = read(pipe_[0], numbers, sizeof numbers);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        for (ssize_t i = 0; i < n; ++i)
            if (onSignal_)
                onSignal_(numbers[i]);
    }
}
