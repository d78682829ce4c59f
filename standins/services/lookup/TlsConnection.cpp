/*
 * Runs the server side of TLS over a blocking socket. The handshake must succeed before anything
 * is read or written; after it, mbedTLS moves the encrypted bytes through the two socket
 * callbacks, and callers see only plain text.
 */
#include "standins/services/lookup/TlsConnection.h"

namespace hexpane::standin {
namespace {

// The pointer is to the connection's own socket member, so the connection must stay at one address
// while the session lives.
int Send(void* socket, const unsigned char* bytes, size_t size)
{
    return send(*static_cast<SOCKET*>(socket), reinterpret_cast<const char*>(bytes), static_cast<int>(size), 0);
}

int Receive(void* socket, unsigned char* bytes, size_t size)
{
    return recv(*static_cast<SOCKET*>(socket), reinterpret_cast<char*>(bytes), static_cast<int>(size), 0);
}

} // namespace

bool TlsConnection::Handshake(const Identity& identity)
{
    // A handshake is many small writes, each of which would otherwise wait for the last one's acknowledgement.
    const BOOL on = TRUE;
    setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);

    mbedtls_ssl_conf_rng(&m_settings, RandomBytes, nullptr);
    mbedtls_ssl_set_bio(&m_session, &m_socket, Send, Receive, nullptr);
    // The order matters: the settings take the parsed key and certificate, the session takes the
    // settings, and the handshake needs them all. The first failure skips the rest. The library
    // keeps pointers to these structures, so the session is declared last and freed first.
    return mbedtls_pk_parse_key(&m_key, BytesOf(identity.key), identity.key.size(), nullptr, 0) == 0 &&
           mbedtls_x509_crt_parse_der(&m_certificate, BytesOf(identity.certificate), identity.certificate.size()) ==
               0 &&
           mbedtls_ssl_config_defaults(&m_settings, MBEDTLS_SSL_IS_SERVER, MBEDTLS_SSL_TRANSPORT_STREAM,
                                       MBEDTLS_SSL_PRESET_DEFAULT) == 0 &&
           mbedtls_ssl_conf_own_cert(&m_settings, &m_certificate, &m_key) == 0 &&
           mbedtls_ssl_setup(&m_session, &m_settings) == 0 && mbedtls_ssl_handshake(&m_session) == 0;
}

bool TlsConnection::Read(std::string& plain)
{
    unsigned char bytes[4096];
    const int size = mbedtls_ssl_read(&m_session, bytes, sizeof bytes);
    if (size > 0)
        plain.append(bytes, bytes + size);
    // A closed connection (0) and an error (negative) both end the reading.
    return size > 0;
}

bool TlsConnection::Write(std::string_view plain)
{
    return mbedtls_ssl_write(&m_session, BytesOf(plain), plain.size()) == static_cast<int>(plain.size());
}

} // namespace hexpane::standin
