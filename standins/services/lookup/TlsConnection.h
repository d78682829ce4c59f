#pragma once

#include "standins/services/lookup/Identity.h"
#include "standins/services/lookup/Mbed.h"

#include <winsock2.h>

namespace hexpane::standin {

// The server's end of one TLS connection, over a socket that it owns. It shares nothing with other connections.
class TlsConnection {
public:
    explicit TlsConnection(SOCKET socket) : m_socket(socket) {}
    ~TlsConnection() { closesocket(m_socket); }

    bool Handshake(const Identity& identity);

    // Appends what comes next. False once the client has gone.
    bool Read(std::string& plain);

    // At most one record's worth, 16 KB.
    bool Write(std::string_view plain);

private:
    SOCKET m_socket;
    MbedKey m_key;
    Mbed<mbedtls_x509_crt, mbedtls_x509_crt_init, mbedtls_x509_crt_free> m_certificate;
    Mbed<mbedtls_ssl_config, mbedtls_ssl_config_init, mbedtls_ssl_config_free> m_settings;
    Mbed<mbedtls_ssl_context, mbedtls_ssl_init, mbedtls_ssl_free> m_session;
};

} // namespace hexpane::standin
