/*
 * Combines, canonicalizes and takes apart URLs, and tests hosts against IPv4 ranges. The functions
 * share no state. CombineUrl first has the reference read as a browser would, then lets WinINet
 * combine it or, when that cannot take the pair, has CombineLongUrl join the texts itself. The
 * range tests all rest on ParseIPv4, whose numbers sort in address order.
 */
#include "phishing/url/UrlUtilities.h"

#include "base/platform/CodePage.h"
#include "base/platform/Internet.h"
#include "base/text/StringUtilities.h"
#include "base/text/Url.h"
#include "base/url/UrlReading.h"
#include "phishing/url/UrlParser.h"

#include <algorithm>
#include <vector>

namespace hexpane {
namespace {

bool TakeResult(std::optional<std::wstring> result, std::wstring& destination)
{
    if (result)
        destination = std::move(*result);
    return result.has_value();
}

// The labels under which a country's registry hands out names.
bool IsRegistryLabel(std::wstring_view label)
{
    constexpr std::wstring_view kLabels[] = {L"com", L"edu", L"gov", L"int", L"mil", L"net", L"org", L"co"};
    // The comparison minds the case, so the label must already be in lower case.
    return std::ranges::find(kLabels, label) != std::end(kLabels);
}

// What a reference without a scheme keeps of the URL that it is relative to.
std::wstring KeptOfBase(std::wstring_view base, const UrlComponents& parts, std::wstring_view reference)
{
    const std::wstring_view throughPath = base.substr(0, base.size() - parts.extraInfo.size());
    const std::wstring origin(throughPath.substr(0, throughPath.size() - parts.path.size()));
    // Such a reference stays in the same document, so the query of the base is kept and only its
    // fragment goes.
    if (reference.empty() || reference.starts_with(L'#'))
        return std::wstring(base.substr(0, base.find(L'#')));
    if (reference.starts_with(L'?'))
        return std::wstring(throughPath);

    // The reference has been read as the page's browser reads it, so it names a host or begins a path plainly.
    const UrlReading read = ReadUrl(reference, parts.schemeName, UrlExtent::Authority);
    // The reference brings its own host: //b.com/x needs no more than "http:" before it.
    if (read.authority)
        return std::wstring(parts.schemeName) + L':';
    if (reference.starts_with(L'/'))
        return origin;

    // The path /a/b.html gives /a/. Without a slash rfind returns npos, npos + 1 wraps to 0, and
    // the empty directory becomes "/" below, which keeps the reference apart from the host.
    const std::wstring_view directory = parts.path.substr(0, parts.path.rfind(L'/') + 1);
    return origin + std::wstring(directory.empty() ? L"/" : directory);
}

// A page can make both texts as long as it likes, and must not hide where a form or an image leads by that.
std::optional<std::wstring> CombineLongUrl(std::wstring_view base, std::wstring_view reference)
{
    std::wstring url;
    // A reference that splits as a URL by itself needs nothing of the base, which is then not even
    // looked at.
    if (!SplitUrl(reference)) {
        const std::optional<UrlComponents> parts = SplitUrl(base);
        if (!parts)
            return std::nullopt;
        url = KeptOfBase(base, *parts, reference);
    }
    url += reference;
    // A URL that cannot be canonicalized is still returned as joined, so a base that does not
    // split is the one case without a result.
    return CanonicalizeInternetUrl(url, CanonicalForm::BrowserMode).value_or(url);
}

} // namespace

bool IsDigitsAndDots(std::wstring_view text)
{
    return !text.empty() &&
           std::ranges::all_of(text, [](wchar_t unit) { return unit == L'.' || IsDecimalDigit(unit); });
}

uint32_t ParseIPv4(std::wstring_view text)
{
    constexpr size_t kMaxUnits = 20;
    constexpr size_t kMaxBytes = 30;
    constexpr size_t kPartCount = 4;
    constexpr size_t kMaxPartLength = 3;
    if (text.size() > kMaxUnits)
        return 0;

    const std::string narrow = ToNarrow(text, CodePage::ThreadAnsi);
    std::vector<std::string> parts;
    // The size is checked again because one UTF-16 unit can become several bytes in the code page.
    if (narrow.size() > kMaxBytes || StringUtilities::SplitA(narrow, parts, '.') != kPartCount)
        return 0;

    uint32_t address = 0;
    for (const std::string& part : parts) {
        if (part.size() > kMaxPartLength)
            return 0;
        address = address << 8 | static_cast<uint32_t>(StringUtilities::ToInt(std::wstring(part.begin(), part.end())));
    }
    return address;
}

uint32_t ParseIPv4Complement(std::wstring_view text)
{
    return ~ParseIPv4(text);
}

bool IsIPInRange(std::wstring_view text, uint32_t low, uint32_t high)
{
    const uint32_t address = ParseIPv4(text);
    // Both bounds belong to the range. A text that is no address is compared as 0.
    return low <= address && address <= high;
}

bool IsHostInIPRange(std::wstring_view host, uint32_t low, uint32_t high)
{
    if (host.empty())
        return false;
    // Digits and dots are parsed on the spot, so an address in this form never waits for a name
    // lookup.
    if (IsDigitsAndDots(host))
        return IsIPInRange(host, low, high);

    const std::optional<uint32_t> address = ResolveIPv4(host);
    return address && low <= *address && *address <= high;
}

bool CombineUrl(NullableText base, NullableText relative, std::wstring& combined)
{
    // Null is refused, but an empty reference is valid and goes on to be combined.
    if (base.IsNull() || relative.IsNull())
        return false;
    // Both ways see the reference as the browser reads it, so that they agree on it.
    const std::wstring reference = ReadReference(std::wstring(relative), base);
    if (!CanCombineInternetUrl(base, reference))
        return TakeResult(CombineLongUrl(base, reference), combined);
    return TakeResult(CombineInternetUrl(std::wstring(base), reference), combined);
}

bool CanonicalizeUrl(NullableText url, std::wstring& canonical)
{
    return !url.IsNull() && TakeResult(CanonicalizeInternetUrl(std::wstring(url), CanonicalForm::Default), canonical);
}

std::wstring StripUrlFragment(NullableText url)
{
    return url.IsNull() ? std::wstring() : std::wstring(url.substr(0, url.rfind(L'#')));
}

std::wstring GetTopLevelDomain(NullableText url)
{
    UrlParser parser;
    parser.parse(url);
    const std::wstring_view domain = parser.GetDomain();
    // The domain is a view into the local parser, so the label is copied out before the parser is
    // destroyed.
    return domain.empty() ? std::wstring() : std::wstring(domain.substr(domain.rfind(L'.') + 1));
}

std::string PercentEncode(std::string_view bytes)
{
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string encoded;
    for (const char byte : bytes) {
        // A plain char may be negative, which would spoil the two digit indexes; as unsigned, the
        // byte 0xE9 becomes "%e9".
        const auto value = static_cast<unsigned char>(byte);
        if (IsAsciiAlphanumeric(byte))
            encoded += byte;
        else
            encoded += {'%', kDigits[value / 16], kDigits[value % 16]};
    }
    return encoded;
}

std::wstring GetRegisteredDomainLabel(NullableText host)
{
    std::vector<std::wstring> labels;
    if (IsDigitsAndDots(host) || StringUtilities::Split(host, labels, L'.') < 2)
        return {};

    labels.pop_back();
    // For news.example.co.uk the last label is already gone, "co" goes here and "example" is left.
    // The size check keeps one label for back(), so co.uk gives "co".
    if (labels.size() > 1 && IsRegistryLabel(labels.back()))
        labels.pop_back();
    return std::move(labels.back());
}

} // namespace hexpane
