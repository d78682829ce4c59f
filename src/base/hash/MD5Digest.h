#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace hexpane {

// RFC 1321, except that the words of a block are read big-endian. No other MD5 agrees with it, but the settings store
// holds its digests, so it must stay as it is.
class MD5Digest {
public:
    // A null pointer changes nothing.
    void Compute(const void* bytes, size_t length);
    void ComputeString(const char* text);

    // 32 lower-case digits; empty until something has been computed.
    const std::wstring& GetHexString() const { return m_hex; }

private:
    std::array<uint8_t, 16> m_digest{};
    std::wstring m_hex;
};

} // namespace hexpane
