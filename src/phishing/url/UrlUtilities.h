#pragma once

#include "base/text/Characters.h"
#include "base/text/NullableText.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace hexpane {

// Both mind the case.
inline bool IsMhtmlUrl(NullableText url)
{
    return url.starts_with(L"mhtml:");
}

inline bool IsHttpUrl(NullableText url)
{
    return url.starts_with(L"http://") || url.starts_with(L"https://");
}

constexpr bool IsAsciiAlphanumeric(char byte)
{
    const auto unit = static_cast<unsigned char>(byte);
    return IsAsciiLetter(unit) || IsAsciiDigit(unit);
}

// False when empty.
bool IsDigitsAndDots(std::wstring_view text);

// Four parts of at most three characters, whose values are not checked. Anything else gives 0.
uint32_t ParseIPv4(std::wstring_view text);
uint32_t ParseIPv4Complement(std::wstring_view text);
bool IsIPInRange(std::wstring_view text, uint32_t low, uint32_t high);

// Blocks while a name is resolved.
bool IsHostInIPRange(std::wstring_view host, uint32_t low, uint32_t high);

// Through WinINet. A failure leaves the result untouched. Texts of any length can be combined, but a URL that is too
// long for UrlParser is not canonicalized.
bool CombineUrl(NullableText base, NullableText relative, std::wstring& combined);
bool CanonicalizeUrl(NullableText url, std::wstring& canonical);

// Up to the last "#".
std::wstring StripUrlFragment(NullableText url);

// Empty for an IP address and for a host of one label.
std::wstring GetTopLevelDomain(NullableText url);

// Encodes all but ASCII letters and digits, with lower-case digits.
std::string PercentEncode(std::string_view bytes);

// "example" for www.example.com and for news.example.co.uk. Empty for an IP address and for a host of one label.
std::wstring GetRegisteredDomainLabel(NullableText host);

} // namespace hexpane
