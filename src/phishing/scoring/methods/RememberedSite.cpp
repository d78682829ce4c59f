/*
 * Reduces a URL to a key and digests the key with MD5. The digest is compared with the stored one
 * or written in its place. Checking and remembering share SiteKey and SiteDigest, so a change to
 * either makes a site that is already stored unrecognisable.
 */
#include "phishing/scoring/methods/RememberedSite.h"

#include "base/hash/MD5Digest.h"
#include "base/platform/CodePage.h"
#include "phishing/scoring/ScoringSettings.h"
#include "phishing/url/UrlParser.h"

#include <algorithm>
#include <array>
#include <vector>

namespace hexpane::ComplexMethods {
namespace {

std::wstring SiteKey(const UrlParser& url)
{
    constexpr std::array<std::wstring_view, 8> kPublicLabels{L"com", L"edu", L"gov", L"int",
                                                             L"mil", L"net", L"org", L"co"};
    if (url.m_isIPAddress)
        return std::wstring(url.GetHost());

    std::wstring key(url.GetDomain());
    const std::vector<std::wstring_view> labels = url.GetLabels();
    // For login.example.co.uk the label before the last is "co", so "example" is put in front of
    // co.uk. Without three labels, labels.size() - 3 would wrap around.
    if (!key.empty() && labels.size() >= 3 && std::ranges::count(kPublicLabels, labels[labels.size() - 2]) != 0)
        key = std::wstring(labels[labels.size() - 3]) + L'.' + key;
    return key;
}

} // namespace

std::wstring SiteDigest(std::wstring_view key)
{
    MD5Digest digest;
    digest.ComputeString(ToNarrow(key, CodePage::ThreadAnsi).c_str());
    return digest.GetHexString();
}

bool IsSiteRemembered(std::wstring_view url)
{
    UrlParser parser;
    if (!parser.parse(url) || parser.GetHost().empty())
        return false;

    const std::optional<std::wstring> remembered = ScoringSettings::ReadRememberedSite();
    const auto isRemembered = [&](std::wstring_view key) { return !key.empty() && SiteDigest(key) == *remembered; };
    // The optional is tested first because isRemembered dereferences it. The host is tried too,
    // since RememberSiteKey may have stored a full host name.
    return remembered && (isRemembered(SiteKey(parser)) || isRemembered(parser.GetHost()));
}

void RememberSite(std::wstring_view url)
{
    if (UrlParser parser; parser.parse(url))
        RememberSiteKey(SiteKey(parser));
}

void RememberSiteKey(std::wstring_view key)
{
    if (!key.empty())
        ScoringSettings::WriteRememberedSite(SiteDigest(key));
}

} // namespace hexpane::ComplexMethods
