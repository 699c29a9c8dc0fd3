#include "platform/sessionloss.h"

#include <QtGlobal>

#include <X11/ICE/ICElib.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

namespace {

using ConnectionNumberFn = int (*)(IceConn);
ConnectionNumberFn gConnectionNumber = nullptr;

// The ICE library's call when a connection breaks. Returning (rather than
// ending the process) makes the library mark the connection broken: nothing
// more is read from it or written to it, and its owner may still close it.
void connectionBroke(IceConn connection)
{
    const int fd = gConnectionNumber ? gConnectionNumber(connection) : -1;
    // The toolkit watches the connection's descriptor for messages: at its
    // end of file it would be woken at every turn of the event loop.
    if (fd >= 0)
        silenceDescriptor(fd);
    qWarning("The connection to the session manager broke: the program runs on without a session manager.");
}

} // namespace

bool silenceDescriptor(int fd)
{
    if (fd < 0)
        return false;
    const int quiet = eventfd(0, EFD_CLOEXEC); // readable only once written to, which nothing does
    if (quiet < 0)
        return false;
    int r;
    do {
        r = dup3(quiet, fd, O_CLOEXEC);
    } while (r < 0 && errno == EINTR);
    close(quiet);
    return r == fd;
}

bool keepRunningWithoutSessionManager()
{
    // The library the toolkit's session code loaded, and only that: it is
    // not loaded here where there is no session code to serve.
    void *ice = dlopen("libICE.so.6", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
    if (!ice)
        return false;
    using SetHandlerFn = IceIOErrorHandler (*)(IceIOErrorHandler);
    const auto setHandler = reinterpret_cast<SetHandlerFn>(dlsym(ice, "IceSetIOErrorHandler"));
    gConnectionNumber = reinterpret_cast<ConnectionNumberFn>(dlsym(ice, "IceConnectionNumber"));
    // The library stays loaded for the handler's sake: the reference taken
    // here is kept.
    if (!setHandler || !gConnectionNumber)
        return false;
    setHandler(connectionBroke);
    return true;
}
