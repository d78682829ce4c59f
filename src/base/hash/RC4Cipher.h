#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <utility>

namespace hexpane {

// Usable in constant expressions, which is how the compiler enciphers the string table.
class RC4Cipher {
public:
    // Output and input may be the same buffer. Without a key the permutation goes on from the last call.
    constexpr void Process(uint8_t* output, const uint8_t* input, size_t length, const uint8_t* key, size_t keyLength)
    {
        if (key && keyLength)
            Schedule(key, keyLength);

        uint8_t i = 0;
        uint8_t j = 0;
        for (size_t n = 0; n < length; ++n) {
            j += m_state[++i];
            std::swap(m_state[i], m_state[j]);
            output[n] = input[n] ^ m_state[static_cast<uint8_t>(m_state[i] + m_state[j])];
        }
    }

private:
    constexpr void Schedule(const uint8_t* key, size_t keyLength)
    {
        std::iota(m_state.begin(), m_state.end(), uint8_t{0});
        uint8_t j = 0;
        for (size_t i = 0; i < m_state.size(); ++i) {
            j = static_cast<uint8_t>(j + m_state[i] + key[i % keyLength]);
            std::swap(m_state[i], m_state[j]);
        }
    }

    std::array<uint8_t, 256> m_state{};
};

} // namespace hexpane
