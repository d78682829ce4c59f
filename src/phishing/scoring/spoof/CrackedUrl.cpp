#include "phishing/scoring/spoof/CrackedUrl.h"

#include "base/diagnostics/Trace.h"
#include "base/platform/CodePage.h"
#include "base/text/Characters.h"
#include "phishing/scoring/spoof/SystemUrlParts.h"

namespace hexpane {
namespace {

constexpr size_t kNowhere = std::wstring_view::npos;

// In some URLs, such as "http://?", no number of inserted slashes helps.
constexpr int kMostRepairs = 2;

// The "?" of a URL like "http://host?query", which WinINet would take for part of the host.
size_t FindQueryWithoutPath(std::wstring_view url)
{
    const size_t colon = url.find(L':');
    const size_t authority = colon == kNowhere ? kNowhere : url.find_first_not_of(L'/', colon + 1);
    const size_t end = url.find_first_of(L"/?", authority);
    return end != kNowhere && url[end] == L'?' ? end : kNowhere;
}

CrackedUrl Decoded(const SystemUrlParts& parts)
{
    std::wstring_view query = parts.extraInfo.substr(0, parts.extraInfo.find(L'#'));
    if (query.starts_with(L'?'))
        query.remove_prefix(1);

    // The host lies in a text that ends with a zero, so there is always a unit behind it.
    const bool namesNoPort = !parts.host.empty() && *std::to_address(parts.host.end()) != L':';
    return {
        .scheme = std::wstring(parts.scheme),
        .hasCredentials = !DecodeUrlText(parts.user).empty() || !DecodeUrlText(parts.password).empty(),
        .host = DecodeUrlText(parts.host),
        .port = namesNoPort ? CrackedUrl::kNoPort : parts.port,
        .path = DecodeUrlText(parts.path),
        .query = DecodeUrlText(query),
    };
}

std::optional<CrackedUrl> Crack(const std::wstring& url, int repairsLeft)
{
    const auto crackWithSlashAt = [&](size_t position) {
        return Crack(std::wstring(url).insert(position, 1, L'/'), repairsLeft - 1).value_or(CrackedUrl());
    };

    if (const size_t query = FindQueryWithoutPath(url); query != kNowhere && repairsLeft > 0) {
        CrackedUrl cracked = crackWithSlashAt(query);
        cracked.path.erase(0, 1);
        return cracked;
    }

    const std::optional<SystemUrlParts> parts = CrackWithSystem(url);
    if (!parts)
        return std::nullopt;
    if (parts->host.find(L'?') != kNowhere && repairsLeft > 0) {
        CrackedUrl cracked = crackWithSlashAt(url.find(L'?'));
        cracked.path.clear();
        return cracked;
    }
    return Decoded(*parts);
}

// The byte of the two hexadecimal digits that the text begins with.
std::optional<char> EscapedByte(std::string_view digits)
{
    if (digits.size() < 2)
        return std::nullopt;
    const int high = HexDigitValue(static_cast<unsigned char>(digits[0]));
    const int low = HexDigitValue(static_cast<unsigned char>(digits[1]));
    return high < 0 || low < 0 ? std::nullopt : std::optional(static_cast<char>(high * 16 + low));
}

} // namespace

std::wstring DecodeUrlText(std::wstring_view text)
{
    if (text.find_first_of(L"%+") == kNowhere)
        return std::wstring(text);

    const std::string encoded = ToNarrow(text, CodePage::ThreadAnsi);
    std::string decoded;
    for (size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            decoded += encoded[i] == '+' ? ' ' : encoded[i];
        } else if (const std::optional<char> byte = EscapedByte(std::string_view(encoded).substr(i + 1))) {
            decoded += *byte;
            i += 2;
        } else {
            Trace(Severity::Error, L"A URL text has a malformed escape at byte {}", i);
            return {};
        }
    }
    return ToWide(std::string_view(decoded).substr(0, decoded.find('\0')), CodePage::ThreadAnsi);
}

std::optional<CrackedUrl> CrackUrl(const std::wstring& url)
{
    return Crack(url, kMostRepairs);
}

} // namespace hexpane
