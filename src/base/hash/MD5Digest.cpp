#include "base/hash/MD5Digest.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>

namespace hexpane {
namespace {

using State = std::array<uint32_t, 4>;

constexpr size_t kBlockSize = 64;
constexpr size_t kBitCountSize = 8;
constexpr State kInitialState = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
constexpr int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
constexpr uint32_t kSines[64] = {
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
    0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
    0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
    0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
    0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
    0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391,
};

uint32_t BigEndianWord(const uint8_t* block, size_t index)
{
    const uint8_t* bytes = block + index % 16 * 4;
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// The round's function of three state words, plus the block's word for this step.
uint32_t Mix(size_t step, uint32_t b, uint32_t c, uint32_t d, const uint8_t* block)
{
    switch (step / 16) {
    case 0:
        return ((b & c) | (~b & d)) + BigEndianWord(block, step);
    case 1:
        return ((b & d) | (c & ~d)) + BigEndianWord(block, 5 * step + 1);
    case 2:
        return (b ^ c ^ d) + BigEndianWord(block, 3 * step + 5);
    default:
        return (c ^ (b | ~d)) + BigEndianWord(block, 7 * step);
    }
}

void AddBlocks(State& state, std::span<const uint8_t> blocks)
{
    for (; !blocks.empty(); blocks = blocks.subspan(kBlockSize)) {
        State words = state;
        for (size_t step = 0; step < std::size(kSines); ++step) {
            const auto [a, b, c, d] = words;
            const uint32_t sum = a + Mix(step, b, c, d, blocks.data()) + kSines[step];
            words = {d, b + std::rotl(sum, kShifts[step / 16][step % 4]), b, c};
        }
        for (size_t i = 0; i < state.size(); ++i)
            state[i] += words[i];
    }
}

} // namespace

void MD5Digest::Compute(const void* bytes, size_t length)
{
    static_assert(std::endian::native == std::endian::little);
    if (!bytes)
        return;

    const std::span message(static_cast<const uint8_t*>(bytes), length);
    const size_t tailSize = length % kBlockSize;
    State state = kInitialState;
    AddBlocks(state, message.first(length - tailSize));

    std::array<uint8_t, 2 * kBlockSize> padded{};
    const size_t paddedSize = tailSize < kBlockSize - kBitCountSize ? kBlockSize : padded.size();
    const uint64_t bitCount = uint64_t{length} * 8;
    std::ranges::copy(message.last(tailSize), padded.begin());
    padded[tailSize] = 0x80;
    std::memcpy(&padded[paddedSize - kBitCountSize], &bitCount, kBitCountSize);
    AddBlocks(state, std::span(padded).first(paddedSize));

    constexpr std::wstring_view kDigits = L"0123456789abcdef";
    m_hex.reserve(2 * m_digest.size());
    m_hex.clear();
    std::memcpy(m_digest.data(), state.data(), m_digest.size());
    for (const uint8_t byte : m_digest)
        m_hex += {kDigits[byte / 16], kDigits[byte % 16]};
}

void MD5Digest::ComputeString(const char* text)
{
    if (text)
        Compute(text, std::strlen(text));
}

} // namespace hexpane
