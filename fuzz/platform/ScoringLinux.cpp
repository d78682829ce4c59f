#include "phishing/scoring/ScoringSettings.h"
#include "phishing/scoring/spoof/SystemUrlParts.h"

namespace hexpane {

std::optional<uint32_t> ScoringSettings::ReadTestSwitch()
{
    return std::nullopt;
}

// Always there, so that sites are digested, and never the digest of one, so that no input depends on an earlier one.
std::optional<std::wstring> ScoringSettings::ReadRememberedSite()
{
    return L"none";
}

void ScoringSettings::WriteRememberedSite(const std::wstring&) {}

// Like WinINet, it ends the host at a slash only.
std::optional<SystemUrlParts> CrackWithSystem(const std::wstring& url)
{
    std::wstring_view rest = url;
    const auto takeUpTo = [&](size_t end) {
        const std::wstring_view taken = rest.substr(0, end);
        rest.remove_prefix(taken.size());
        return taken;
    };

    SystemUrlParts parts;
    parts.scheme = takeUpTo(rest.find(L':'));
    if (!rest.starts_with(L"://"))
        return std::nullopt;
    takeUpTo(3);
    if (const size_t at = rest.find(L'@'); at < rest.find(L'/')) {
        parts.user = takeUpTo(at);
        takeUpTo(1);
    }
    parts.host = takeUpTo(rest.find_first_of(L":/"));
    takeUpTo(rest.find(L'/'));
    parts.path = takeUpTo(rest.find_first_of(L"?#"));
    parts.extraInfo = rest;
    return parts;
}

} // namespace hexpane
