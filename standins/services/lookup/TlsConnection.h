#pragma once

#define SECURITY_WIN32

#include <winsock2.h>
#include <windows.h>
#include <security.h>

#include <string>

namespace hexpane::standin {

// The server's end of one TLS connection, over a socket that it owns.
class TlsConnection {
public:
    explicit TlsConnection(SOCKET socket) : m_socket(socket) {}
    ~TlsConnection();
    TlsConnection(const TlsConnection&) = delete;
    TlsConnection& operator=(const TlsConnection&) = delete;

    bool Handshake(CredHandle& credentials);

    // Appends what comes next. False once the client has gone.
    bool Read(std::string& plain);

    // At most one record's worth, 16 KB.
    bool Write(std::string_view plain);

private:
    bool Receive();
    bool Send(const void* bytes, size_t size) const;
    void KeepExtra(const SecBufferDesc& buffers);

    const SOCKET m_socket;
    CtxtHandle m_context{};
    bool m_hasContext = false;
    std::string m_received; // not deciphered yet
};

} // namespace hexpane::standin
