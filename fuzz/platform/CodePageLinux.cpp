#include "base/platform/CodePage.h"

#include <codecvt>
#include <locale>

// The standard's converter is deprecated without a successor, and serves well enough here.
#pragma clang diagnostic ignored "-Wdeprecated-declarations"

namespace hexpane {
namespace {

// An ill-formed text becomes one replacement character.
auto Utf8Converter()
{
    return std::wstring_convert<std::codecvt_utf8_utf16<wchar_t>>("\xEF\xBF\xBD", L"\xFFFD");
}

// As on Windows, half a pair spoils only itself.
std::wstring WithoutLoneSurrogates(std::wstring_view text)
{
    const auto isHalf = [&](size_t at, wchar_t first) { return at < text.size() && (text[at] & 0xFC00) == first; };
    std::wstring sound(text);
    for (size_t at = 0; at < text.size(); ++at) {
        if (isHalf(at, 0xD800) && isHalf(at + 1, 0xDC00))
            ++at;
        else if (isHalf(at, 0xD800) || isHalf(at, 0xDC00))
            sound[at] = 0xFFFD;
    }
    return sound;
}

} // namespace

std::string ToNarrow(std::wstring_view text, CodePage codePage)
{
    if (codePage == CodePage::Utf8)
        return Utf8Converter().to_bytes(WithoutLoneSurrogates(text));

    std::string latin1;
    for (const wchar_t unit : text)
        latin1 += unit <= 0xFF ? static_cast<char>(unit) : '?';
    return latin1;
}

std::wstring ToWide(std::string_view text, CodePage codePage)
{
    if (codePage == CodePage::Utf8)
        return Utf8Converter().from_bytes(text.data(), text.data() + text.size());

    std::wstring wide;
    for (const char byte : text)
        wide += static_cast<unsigned char>(byte);
    return wide;
}

} // namespace hexpane
