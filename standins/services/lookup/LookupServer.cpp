// The lookup server: HTTPS on port 443 of the loopback address. It prints a line for each request (Responder.h).

#include "standins/runtime/JoiningThread.h"
#include "standins/services/Service.h"
#include "standins/services/lookup/Responder.h"
#include "standins/services/lookup/TlsConnection.h"

#include <cstdlib>
#include <list>

namespace hexpane::standin {
namespace {

constexpr char kUsage[] = "usage: LookupServer [--table FILE] [--refuse N] [--untrusted] [--silent] [--nonsense]";

// One instance serves all client threads by reference. The options and the identity are set before
// the first client is accepted, and are only read after that.
struct Server {
    Responder responder;
    Identity identity;
    bool untrusted = false; // shows a certificate that nobody vouches for
    bool silent = false;    // takes requests and never answers
    bool nonsense = false;  // answers with a web page
};

[[noreturn]] void Fail(const char* message)
{
    std::fprintf(stderr, "%s\n", message);
    std::exit(1);
}

// An option that lacks its value, such as a final "--refuse", fails the test for i + 1 < argc and
// so ends in the usage message.
void ReadArguments(Server& server, int argc, wchar_t** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::wstring_view option = argv[i];
        if (option == L"--table" && i + 1 < argc) {
            if (!server.responder.LoadTable(argv[++i]))
                Fail("The lookup server cannot read its table.");
        } else if (option == L"--refuse" && i + 1 < argc) {
            // Text that is not a number gives 0, which refuses nothing.
            server.responder.Refuse(_wtoi(argv[++i]));
        } else if (option == L"--untrusted") {
            server.untrusted = true;
        } else if (option == L"--silent") {
            server.silent = true;
        } else if (option == L"--nonsense") {
            server.nonsense = true;
        } else {
            Fail(kUsage);
        }
    }
}

// A failed socket() needs no test of its own, because bind() then fails on the invalid handle.
SOCKET Listen()
{
    WSADATA ignored;
    WSAStartup(MAKEWORD(2, 2), &ignored);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(443);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, SOMAXCONN) != 0)
        Fail("The lookup server needs port 443: it must be free, and the user root or allowed to run 'unshare -cn'.");
    return listener;
}

// Handles one request on one connection, on the client's own thread. A return at any point closes
// the socket through the connection's destructor.
void Serve(Server& server, SOCKET socket)
{
    constexpr std::string_view kEndOfHeaders = "\r\n\r\n", kLengthHeader = "Content-Length:", kVerb = "POST ";

    TlsConnection connection(socket);
    std::string request;
    if (!connection.Handshake(server.identity))
        return;
    while (request.find(kEndOfHeaders) == std::string::npos) {
        if (!connection.Read(request))
            return;
    }

    // For "POST /a HTTP/1.1\r\nContent-Length: 5\r\n\r\nabcde" the length header is at 18 and the
    // body starts at 39, so reading goes on until 44 bytes are there.
    const size_t bodyStart = request.find(kEndOfHeaders) + kEndOfHeaders.size();
    const size_t lengthAt = request.find(kLengthHeader);
    // A missing header gives npos, which is greater than bodyStart and so is turned away here as
    // well.
    if (!request.starts_with(kVerb) || lengthAt > bodyStart)
        return;
    const size_t length = std::strtoul(&request[lengthAt + kLengthHeader.size()], nullptr, 10);
    while (request.size() < bodyStart + length) {
        if (!connection.Read(request))
            return;
    }

    const std::string path = request.substr(kVerb.size(), request.find(' ', kVerb.size()) - kVerb.size());
    // This runs even for a silent server, so the request is still printed and still counts as one
    // of the refusals.
    Response response = server.responder.Respond(path, request.substr(bodyStart));
    // The page is appended before the length is taken: a verdict of 4 bytes becomes a body of 24.
    if (server.nonsense)
        response.body += "<html>Welcome</html>";
    if (!server.silent) {
        connection.Write("HTTP/1.1 " + std::to_string(response.status) + " \r\nConnection: close\r\nContent-Length: " +
                         std::to_string(response.body.size()) + "\r\n\r\n" + response.body);
    }
    // The client closes first, so that the port is free at once for the next server.
    while (connection.Read(request)) {
    }
}

void AcceptClients(Server& server, SOCKET listener)
{
    std::list<JoiningThread> clients;
    for (SOCKET client; (client = accept(listener, nullptr, nullptr)) != INVALID_SOCKET;) {
        // Threads that have ended are dropped whenever a client arrives, so the list does not grow
        // with each request ever served.
        clients.remove_if([](const JoiningThread& thread) { return thread.HasEnded(); });
        clients.emplace_back().Start([&server, client] { Serve(server, client); });
    }
}

} // namespace
} // namespace hexpane::standin

int wmain(int argc, wchar_t** argv)
{
    using namespace hexpane::standin;

    Server server;
    ReadArguments(server, argc, argv);
    // Listening comes before the identity, so a port that is taken ends the program before it
    // creates a key or changes the root store.
    const SOCKET listener = Listen();
    if (!MakeIdentity(!server.untrusted, server.identity))
        Fail("The lookup server cannot make its certificate; it does so only under Wine.");

    JoiningThread acceptor;
    acceptor.Start([&] { AcceptClients(server, listener); });
    ServeUntilEndOfInput();
    // Clients that are still connected are cut off, as by a server that goes down.
    TerminateProcess(GetCurrentProcess(), 0);
}
