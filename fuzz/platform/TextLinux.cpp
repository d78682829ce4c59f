/*
 * Answers character, host-name and URL questions by small fixed rules that depend on the arguments
 * alone, so equal input gives equal results. HostToAscii takes its letters from GetCharacterType;
 * the rest stand apart and need no order of calls.
 */
#include "base/platform/CharacterType.h"
#include "base/platform/Internet.h"
#include "base/text/Characters.h"
#include "phishing/storage/Encryption.h"

// Crude, but each can give every kind of answer that Windows can.
namespace hexpane {

CharacterType GetCharacterType(wchar_t unit)
{
    return {.letter = unit >= 0xC0 && unit < 0x600,
            .digit = unit == 0xB2 || unit == 0xB3,
            .space = unit == 0xA0,
            .control = unit < 0xA0};
}

void LoadHostToAscii() {}

std::optional<std::wstring> HostToAscii(std::wstring_view host)
{
    constexpr wchar_t kSoftHyphen = 0xAD;
    constexpr wchar_t kFullWidthOffset = 0xFEE0;
    std::wstring ascii;
    for (const wchar_t unit : host) {
        // Full-width U+FF21 becomes 0x41, "A". Each other letter turns into a whole "xn--", soft
        // hyphens vanish, and anything else refuses the host.
        if (IsAscii(unit))
            ascii += unit;
        else if (unit >= kFullWidthOffset + L'!' && unit <= kFullWidthOffset + L'~')
            ascii += unit - kFullWidthOffset;
        else if (GetCharacterType(unit).letter)
            ascii += L"xn--";
        else if (unit != kSoftHyphen)
            return std::nullopt;
    }
    // Checked after the conversion: soft hyphens alone leave nothing, and 64 letters grow to 256
    // units, one too many.
    if (ascii.empty() || ascii.size() > 255)
        return std::nullopt;
    return ascii;
}

bool CanCombineInternetUrl(std::wstring_view base, std::wstring_view relative)
{
    return base.size() + relative.size() <= 64;
}

std::optional<std::wstring> CombineInternetUrl(const std::wstring& base, const std::wstring& relative)
{
    if (base.empty())
        return std::nullopt;
    return relative.find(L':') != std::wstring::npos ? relative : base.substr(0, base.rfind(L'/') + 1) + relative;
}

std::optional<std::wstring> CanonicalizeInternetUrl(const std::wstring& url, CanonicalForm)
{
    if (url.ends_with(L'%'))
        return std::nullopt;
    return url;
}

std::optional<uint32_t> ResolveIPv4(std::wstring_view)
{
    return std::nullopt;
}

std::optional<std::wstring> ReadConfigurationKeySetting()
{
    return std::nullopt;
}

} // namespace hexpane
