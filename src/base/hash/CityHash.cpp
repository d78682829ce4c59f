#include "base/hash/CityHash.h"

#include <bit>
#include <cstring>
#include <utility>

namespace hexpane {
namespace {

static_assert(std::endian::native == std::endian::little);

constexpr uint64_t kPrime0 = 0xC3A5C85C97CB3127;
constexpr uint64_t kPrime1 = 0xB492B66FBE98F273;
constexpr uint64_t kPrime2 = 0x9AE16A3B2F90404F;
constexpr uint64_t kDefaultMultiplier = 0x9DDFEA08EB382D69;
constexpr size_t kChunkSize = 64;

template <class Word = uint64_t>
uint64_t Load(const uint8_t* bytes)
{
    Word word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

uint64_t ShiftMix(uint64_t value)
{
    return value ^ (value >> 47);
}

uint64_t Combine(uint64_t u, uint64_t v, uint64_t multiplier = kDefaultMultiplier)
{
    const uint64_t a = ShiftMix((u ^ v) * multiplier);
    return ShiftMix((v ^ a) * multiplier) * multiplier;
}

uint64_t HashUpTo16(const uint8_t* s, size_t length)
{
    const uint64_t multiplier = kPrime2 + length * 2;
    if (length >= 8) {
        const uint64_t a = Load(s) + kPrime2;
        const uint64_t b = Load(s + length - 8);
        return Combine(std::rotr(b, 37) * multiplier + a, (std::rotr(a, 25) + b) * multiplier, multiplier);
    }
    if (length >= 4)
        return Combine(length + (Load<uint32_t>(s) << 3), Load<uint32_t>(s + length - 4), multiplier);
    if (length == 0)
        return kPrime2;

    const uint64_t y = s[0] + (uint64_t{s[length / 2]} << 8);
    const uint64_t z = length + (uint64_t{s[length - 1]} << 2);
    return ShiftMix(y * kPrime2 ^ z * kPrime0) * kPrime2;
}

uint64_t HashUpTo32(const uint8_t* s, size_t length)
{
    const uint64_t multiplier = kPrime2 + length * 2;
    const uint64_t a = Load(s) * kPrime1;
    const uint64_t b = Load(s + 8);
    const uint64_t c = Load(s + length - 8) * multiplier;
    const uint64_t d = Load(s + length - 16) * kPrime2;
    return Combine(std::rotr(a + b, 43) + std::rotr(c, 30) + d, a + std::rotr(b + kPrime2, 18) + c, multiplier);
}

uint64_t HashUpTo64(const uint8_t* s, size_t length)
{
    const uint64_t multiplier = kPrime2 + length * 2;
    const uint64_t a = Load(s) * kPrime2;
    const uint64_t b = Load(s + 8);
    const uint64_t c = Load(s + length - 24);
    const uint64_t d = Load(s + length - 32);
    const uint64_t e = Load(s + 16) * kPrime2;
    const uint64_t f = Load(s + 24) * 9;
    const uint64_t g = Load(s + length - 8);
    const uint64_t h = Load(s + length - 16) * multiplier;

    const uint64_t u = std::rotr(a + g, 43) + (std::rotr(b, 30) + c) * 9;
    const uint64_t v = ((a + g) ^ d) + f + 1;
    const uint64_t w = __builtin_bswap64((u + v) * multiplier) + h;
    const uint64_t x = std::rotr(e + f, 42) + c;
    const uint64_t y = (__builtin_bswap64((v + w) * multiplier) + g) * multiplier;
    const uint64_t z = e + f + c;
    const uint64_t mixed = __builtin_bswap64((x + z) * multiplier + y) + b;
    return ShiftMix((z + mixed) * multiplier + d + h) * multiplier + x;
}

struct Pair {
    uint64_t first;
    uint64_t second;
};

Pair Mix32Bytes(const uint8_t* s, uint64_t seedA, uint64_t seedB)
{
    const uint64_t last = Load(s + 24);
    const uint64_t head = seedA + Load(s);
    const uint64_t sum = head + Load(s + 8) + Load(s + 16);
    return {sum + last, std::rotr(seedB + head + last, 21) + std::rotr(sum, 44) + head};
}

// The last 64 bytes make the state, and then every whole chunk before the last byte is mixed in.
uint64_t HashLong(const uint8_t* s, size_t length)
{
    const uint8_t* const end = s + length;
    uint64_t x = Load(end - 40);
    uint64_t y = Load(end - 16) + Load(end - 56);
    uint64_t z = Combine(Load(end - 48) + length, Load(end - 24));
    Pair v = Mix32Bytes(end - 64, length, z);
    Pair w = Mix32Bytes(end - 32, y + kPrime1, x);
    x = x * kPrime1 + Load(s);

    for (size_t chunks = (length - 1) / kChunkSize; chunks; --chunks, s += kChunkSize) {
        x = (std::rotr(x + y + v.first + Load(s + 8), 37) * kPrime1) ^ w.second;
        y = std::rotr(y + v.second + Load(s + 48), 42) * kPrime1 + v.first + Load(s + 40);
        z = std::rotr(z + w.first, 33) * kPrime1;
        v = Mix32Bytes(s, v.second * kPrime1, x + w.first);
        w = Mix32Bytes(s + 32, z + w.second, y + Load(s + 16));
        std::swap(z, x);
    }
    return Combine(Combine(v.first, w.first) + ShiftMix(y) * kPrime1 + z, Combine(v.second, w.second) + x);
}

} // namespace

uint64_t CityHash64(const void* bytes, size_t length)
{
    const auto* s = static_cast<const uint8_t*>(bytes);
    if (length <= 16)
        return HashUpTo16(s, length);
    if (length <= 32)
        return HashUpTo32(s, length);
    return length <= kChunkSize ? HashUpTo64(s, length) : HashLong(s, length);
}

} // namespace hexpane
