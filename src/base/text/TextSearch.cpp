#include "base/text/TextSearch.h"

#include "base/text/Characters.h"

#include <algorithm>
#include <functional>

namespace hexpane {
namespace {

constexpr size_t kBlock = 32;
constexpr wchar_t kCaseBit = 0x20;

// Passes over whole blocks of places at none of which both ends of the needle fit, leaving aside some bits of every
// unit. That loop has no branch, so the compiler turns it into a few vector instructions.
template <wchar_t IgnoredBits>
size_t Find(std::wstring_view text, std::wstring_view needle, auto isSame)
{
    if (needle.size() > text.size())
        return std::wstring_view::npos;
    if (needle.empty())
        return 0;

    const wchar_t* const firsts = text.data();
    const wchar_t* const lasts = firsts + needle.size() - 1;
    const auto endsFit = [=, first = needle.front(), last = needle.back()](size_t at) {
        return static_cast<wchar_t>(((firsts[at] ^ first) | (lasts[at] ^ last)) & ~IgnoredBits) == 0;
    };
    const auto blockMayFit = [&](size_t block) {
        wchar_t fits = 0;
        for (size_t i = 0; i < kBlock; ++i)
            fits |= static_cast<wchar_t>(endsFit(block + i));
        return fits != 0;
    };

    const size_t places = text.size() - needle.size() + 1;
    for (size_t block = 0; block < places; block += kBlock) {
        if (block + kBlock <= places && !blockMayFit(block))
            continue;
        for (size_t at = block; at < std::min(block + kBlock, places); ++at) {
            if (endsFit(at) && std::equal(needle.begin(), needle.end(), firsts + at, isSame))
                return at;
        }
    }
    return std::wstring_view::npos;
}

} // namespace

size_t FindText(std::wstring_view text, std::wstring_view needle)
{
    return Find<0>(text, needle, std::equal_to());
}

size_t FindTextNoCase(std::wstring_view text, std::wstring_view needle)
{
    return Find<kCaseBit>(text, needle, [](wchar_t a, wchar_t b) { return AsciiToLower(a) == AsciiToLower(b); });
}

} // namespace hexpane
