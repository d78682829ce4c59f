#include "standins/services/lookup/TlsConnection.h"

#include <span>

namespace hexpane::standin {
namespace {

SecBuffer Buffer(ULONG type, void* bytes = nullptr, size_t size = 0)
{
    return {static_cast<ULONG>(size), type, bytes};
}

SecBufferDesc Describe(std::span<SecBuffer> buffers)
{
    return {SECBUFFER_VERSION, static_cast<ULONG>(buffers.size()), buffers.data()};
}

const SecBuffer* Find(const SecBufferDesc& buffers, ULONG type)
{
    for (const SecBuffer& buffer : std::span(buffers.pBuffers, buffers.cBuffers)) {
        if (buffer.BufferType == type)
            return &buffer;
    }
    return nullptr;
}

} // namespace

TlsConnection::~TlsConnection()
{
    if (m_hasContext)
        DeleteSecurityContext(&m_context);
    closesocket(m_socket);
}

bool TlsConnection::Handshake(CredHandle& credentials)
{
    for (SECURITY_STATUS status = SEC_I_CONTINUE_NEEDED; status != SEC_E_OK;) {
        if ((m_received.empty() || status == SEC_E_INCOMPLETE_MESSAGE) && !Receive())
            return false;

        SecBuffer in[] = {Buffer(SECBUFFER_TOKEN, m_received.data(), m_received.size()), Buffer(SECBUFFER_EMPTY)};
        SecBuffer out[] = {Buffer(SECBUFFER_TOKEN)};
        SecBufferDesc input = Describe(in), output = Describe(out);
        ULONG attributes = 0;
        status = AcceptSecurityContext(&credentials, m_hasContext ? &m_context : nullptr, &input,
                                       ASC_REQ_ALLOCATE_MEMORY | ASC_REQ_CONFIDENTIALITY | ASC_REQ_STREAM, 0,
                                       &m_context, &output, &attributes, nullptr);
        if (status == SEC_E_INCOMPLETE_MESSAGE)
            continue;
        if (FAILED(status))
            return false;

        m_hasContext = true;
        KeepExtra(input);
        const bool sent = Send(out[0].pvBuffer, out[0].cbBuffer);
        FreeContextBuffer(out[0].pvBuffer);
        if (!sent)
            return false;
    }
    return true;
}

bool TlsConnection::Read(std::string& plain)
{
    for (bool incomplete = m_received.empty(); !incomplete || Receive(); incomplete = true) {
        SecBuffer parts[] = {Buffer(SECBUFFER_DATA, m_received.data(), m_received.size()), Buffer(SECBUFFER_EMPTY),
                             Buffer(SECBUFFER_EMPTY), Buffer(SECBUFFER_EMPTY)};
        SecBufferDesc record = Describe(parts);
        const SECURITY_STATUS status = DecryptMessage(&m_context, &record, 0, nullptr);
        if (status == SEC_E_INCOMPLETE_MESSAGE)
            continue;
        if (status != SEC_E_OK)
            return false;

        if (const SecBuffer* data = Find(record, SECBUFFER_DATA))
            plain.append(static_cast<const char*>(data->pvBuffer), data->cbBuffer);
        KeepExtra(record);
        return true;
    }
    return false;
}

bool TlsConnection::Write(std::string_view plain)
{
    SecPkgContext_StreamSizes sizes{};
    QueryContextAttributesW(&m_context, SECPKG_ATTR_STREAM_SIZES, &sizes);
    std::string bytes = std::string(sizes.cbHeader, '\0').append(plain).append(sizes.cbTrailer, '\0');

    SecBuffer parts[] = {Buffer(SECBUFFER_STREAM_HEADER, bytes.data(), sizes.cbHeader),
                         Buffer(SECBUFFER_DATA, &bytes[sizes.cbHeader], plain.size()),
                         Buffer(SECBUFFER_STREAM_TRAILER, &bytes[sizes.cbHeader + plain.size()], sizes.cbTrailer),
                         Buffer(SECBUFFER_EMPTY)};
    SecBufferDesc record = Describe(parts);
    return EncryptMessage(&m_context, 0, &record, 0) == SEC_E_OK &&
           Send(bytes.data(), parts[0].cbBuffer + parts[1].cbBuffer + parts[2].cbBuffer);
}

bool TlsConnection::Receive()
{
    char bytes[4096];
    const int size = recv(m_socket, bytes, sizeof bytes, 0);
    if (size > 0)
        m_received.append(bytes, size);
    return size > 0;
}

bool TlsConnection::Send(const void* bytes, size_t size) const
{
    const auto length = static_cast<int>(size);
    return size == 0 || send(m_socket, static_cast<const char*>(bytes), length, 0) == length;
}

void TlsConnection::KeepExtra(const SecBufferDesc& buffers)
{
    const SecBuffer* extra = Find(buffers, SECBUFFER_EXTRA);
    m_received.erase(0, m_received.size() - (extra ? extra->cbBuffer : 0));
}

} // namespace hexpane::standin
