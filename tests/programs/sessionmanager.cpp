// A small session manager (XSMP, on the SM and ICE libraries): the desktop's
// side of a logout, for the tests and for trying the program by hand. It
// takes one client at a time and prints what happens, a line each:
//   listening <SESSION_MANAGER value>   (first, once it listens)
//   registered | interact-request | interact-done <cancel 0|1>
//   save-yourself-done <success 0|1> | closed
// and takes commands on its standard input, a line each:
//   save    the logout's data request (save both, shutdown, any interaction)
//   die     the session's end
//   vanish  the manager's death: it ends at once, the connection dropped
//   quit    it ends, closing the connection in order
// An interaction the client asks for is granted at once.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The single client's session connection: newClient sets it, and it is cleared when the connection
// closes or fails. While it is null, command() ignores save and die.
SmsConn gClient = nullptr;
// The ICE connection accepted by main's loop. While it is set, no listener's connection is
// accepted, and its descriptor is the last entry in the poll set.
IceConn gConnection = nullptr;

// Flushes after every line so that a reader on a pipe gets each event as it happens. Standard
// output to a pipe is otherwise block-buffered, and the lines would arrive late or all at once.
void say(const std::string &line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Accepts every host. It serves as the host-based authentication procedure both for SmsInitialize
// and for each listen object in main.
Bool anyLocalHost(char *)
{
    return True;
}

// Reuses the id the client offers when it is non-empty, and otherwise generates one. Either string
// is released with free after the reply. "registered" is printed whatever status the reply
// returns.
Status registerClient(SmsConn conn, SmPointer, char *previousId)
{
    char *id = previousId && *previousId ? strdup(previousId) : SmsGenerateClientID(conn);
    const Status ok = SmsRegisterClientReply(conn, id);
    free(id);
    say("registered");
    return ok;
}

// Grants every interaction at once, whatever dialog type the client asks for.
void interactRequest(SmsConn conn, SmPointer, int)
{
    say("interact-request");
    SmsInteract(conn);
}

void interactDone(SmsConn, SmPointer, Bool cancel)
{
    say(std::string("interact-done ") + (cancel ? "1" : "0"));
}

void saveYourselfDone(SmsConn, SmPointer, Bool success)
{
    say(std::string("save-yourself-done ") + (success ? "1" : "0"));
}

// Frees the reasons, then cleans up the session connection before closing its ICE connection.
// Shutdown negotiation is turned off so the close does not wait on the client. Clearing both
// globals removes the connection from the poll set and lets the next client be accepted.
void closeConnection(SmsConn conn, SmPointer, int count, char **reasons)
{
    SmFreeReasons(count, reasons);
    say("closed");
    IceConn ice = SmsGetIceConnection(conn);
    SmsCleanUp(conn);
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
    gClient = nullptr;
    gConnection = nullptr;
}

// Properties are not kept: each one and then the array itself are released.
void setProperties(SmsConn, SmPointer, int count, SmProp **props)
{
    for (int i = 0; i < count; ++i)
        SmFreeProperty(props[i]);
    free(props);
}

// Nothing is stored, so the names and the array are only released.
void deleteProperties(SmsConn, SmPointer, int count, char **names)
{
    for (int i = 0; i < count; ++i)
        free(names[i]);
    free(names);
}

// A client's own save-yourself request is ignored; only the save command starts a save.
void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
// Phase 2 is granted at once.
void phase2Request(SmsConn conn, SmPointer)
{
    SmsSaveYourselfPhase2(conn);
}
// Answers with an empty list, since setProperties stores nothing.
void getProperties(SmsConn conn, SmPointer)
{
    SmsReturnProperties(conn, 0, nullptr);
}

// Records the connection as the single client. The memset leaves every callback's manager data
// null, which is why each callback ignores its SmPointer. The mask names every callback set below,
// and the return value of 1 accepts the client.
Status newClient(SmsConn conn, SmPointer, unsigned long *mask, SmsCallbacks *cb, char **)
{
    gClient = conn;
    std::memset(cb, 0, sizeof *cb);
    cb->register_client.callback = registerClient;
    cb->interact_request.callback = interactRequest;
    cb->interact_done.callback = interactDone;
    cb->save_yourself_request.callback = saveYourselfRequest;
    cb->save_yourself_phase2_request.callback = phase2Request;
    cb->save_yourself_done.callback = saveYourselfDone;
    cb->close_connection.callback = closeConnection;
    cb->set_properties.callback = setProperties;
    cb->delete_properties.callback = deleteProperties;
    cb->get_properties.callback = getProperties;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask
        | SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask
        | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask
        | SmsGetPropertiesProcMask;
    return 1;
}

// Returns false only for quit, which makes main leave its loop. vanish uses _exit, so nothing is
// flushed or closed in order and the client sees the connection drop. Unknown lines are ignored,
// as are save and die while no client is connected.
bool command(const std::string &line)
{
    if (line == "vanish")
        _exit(0);
    if (line == "quit")
        return false;
    if (!gClient)
        return true;
    // Asks for both local and global state with shutdown set and any interaction allowed; the last
    // argument is the fast flag, here off.
    if (line == "save")
        SmsSaveYourself(gClient, SmSaveBoth, True, SmInteractStyleAny, False);
    else if (line == "die")
        SmsDie(gClient);
    return true;
}

} // namespace

int main()
{
    char error[256] = "";
    // On failure the library writes its reason into error, which is printed before exiting with
    // status 1.
    if (!SmsInitialize("Kelvoscope tests", "1.0", newClient, nullptr, anyLocalHost, sizeof error, error)) {
        std::fprintf(stderr, "SmsInitialize: %s\n", error);
        return 1;
    }
    int count = 0;
    IceListenObj *listening = nullptr;
    // A call that succeeds but yields no listen objects counts as a failure too, since there would
    // be nothing to poll.
    if (!IceListenForConnections(&count, &listening, sizeof error, error) || count == 0) {
        std::fprintf(stderr, "IceListenForConnections: %s\n", error);
        return 1;
    }
    for (int i = 0; i < count; ++i)
        IceSetHostBasedAuthProc(listening[i], anyLocalHost);
    // The composed list is the value a client takes as SESSION_MANAGER. It is printed before
    // anything else and then released.
    char *ids = IceComposeNetworkIdList(count, listening);
    say(std::string("listening ") + ids);
    free(ids);
    std::string input;
    for (;;) {
        // The poll set is rebuilt on every pass. Standard input is entry 0, listener i is entry
        // i+1, and the client connection, when there is one, comes last. The checks below rely on
        // this layout.
        std::vector<pollfd> fds;
        fds.push_back({STDIN_FILENO, POLLIN, 0});
        for (int i = 0; i < count; ++i)
            fds.push_back({IceGetListenConnectionNumber(listening[i]), POLLIN, 0});
        if (gConnection)
            fds.push_back({IceConnectionNumber(gConnection), POLLIN, 0});
        // A failed poll, such as one interrupted by a signal, simply polls again.
        if (poll(fds.data(), fds.size(), -1) < 0)
            continue;
        if (fds[0].revents) {
            char buffer[256];
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            // End of input or a read error ends the manager the way quit does.
            if (n <= 0)
                break;
            input.append(buffer, size_t(n));
            // Input is buffered so that a partial line waits for its newline, and several lines
            // from one read run in order. For example, "save\ndi" runs save and keeps "di" for the
            // next read.
            for (size_t eol; (eol = input.find('\n')) != std::string::npos;) {
                const std::string line = input.substr(0, eol);
                input.erase(0, eol + 1);
                if (!command(line))
                    goto done;
            }
        }
        for (int i = 0; i < count; ++i) {
            // Skips listeners that are not ready, and every listener once a connection exists, so
            // only one client is ever taken.
            if (!fds[size_t(i) + 1].revents || gConnection)
                continue;
            IceAcceptStatus status;
            // The accept status is not checked; a null result leaves gConnection null, and the
            // loop keeps listening.
            gConnection = IceAcceptConnection(listening[i], &status);
        }
        // A connection accepted in this same pass has no poll entry yet. The size check stops the
        // last listener's entry from being read as the client's.
        if (gConnection && fds.size() > size_t(count) + 1 && fds.back().revents) {
            // An I/O error means the client went away without closing. It is reported as "closed",
            // like closeConnection, and the globals are cleared so the next client can connect.
            if (IceProcessMessages(gConnection, nullptr, nullptr) == IceProcessMessagesIOError) {
                say("closed");
                IceSetShutdownNegotiation(gConnection, False);
                IceCloseConnection(gConnection);
                gConnection = nullptr;
                gClient = nullptr;
            }
        }
    }
done:
    // Closes a remaining connection without negotiation, then releases the listen objects.
    if (gConnection) {
        IceSetShutdownNegotiation(gConnection, False);
        IceCloseConnection(gConnection);
    }
    IceFreeListenObjs(count, listening);
    return 0;
}
