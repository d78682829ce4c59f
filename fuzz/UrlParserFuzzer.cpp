#include "base/text/StringUtilities.h"
#include "base/text/Url.h"
#include "base/url/UrlPasswords.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/PasswordOracle.h"
#include "phishing/url/ProxyPatternMgr.h"
#include "phishing/url/UrlParser.h"
#include "phishing/url/UrlUtilities.h"

#include <algorithm>

using namespace hexpane;
using namespace hexpane::fuzz;

namespace {

ProxyPatternMgr MakePatterns()
{
    ProxyPatternMgr patterns;
    patterns.AddPattern({L"http://q/", L"u", false, false});
    patterns.AddPattern({L"http://p/", L"", true, true});
    patterns.AddPattern({L"http://c/", L"", false, true});
    // Ends in the host, so that http://n.x/ and http://n@x/ are tried as well.
    patterns.AddPattern({L"http://n", L"U", false, false});
    Require(patterns.Compile());
    return patterns;
}

void CheckParts(const UrlData& url)
{
    const std::pair<std::wstring_view, std::wstring_view> pairs[] = {
        {url.m_url, url.m_urlLower},           {url.m_host, url.m_hostLower},
        {url.m_domain, url.m_domainLower},     {url.m_mainLabel, url.m_mainLabelLower},
        {url.m_password, url.m_passwordLower}, {url.m_normalizedUrl, url.m_normalizedUrlLower},
        {url.m_file, url.m_fileLower},         {url.m_targetUrl, url.m_targetUrlLower},
    };
    for (const auto& [received, lower] : pairs)
        Require(StringUtilities::ToLower(received) == lower);

    Require(url.m_domain.empty() == (url.m_isIPAddress || url.m_isSingleLabel || url.m_isBadHost));
    Require(url.m_directory.empty() || std::wstring(url.m_directory).append(url.m_file) == url.m_path);
    Require(url.m_isProxied == !url.m_targetUrl.empty());
}

// No escape elsewhere in the URL moves a plain host, either in the record or in the decoded URL that is passed on.
void CheckHost(std::wstring_view received, const UrlData& url)
{
    const auto parts = SplitUrl(received);
    const auto isPlain = [](wchar_t unit) { return IsAsciiLetter(unit) || unit == L'.'; };
    if (!parts || parts->host.empty() || parts->host.size() > kMaxHostLength || parts->host.ends_with(L'.') ||
        !std::ranges::all_of(parts->host, isPlain))
        return;

    Require(url.m_host == parts->host);
    Require(SplitUrl(url.m_url).value().host == parts->host);
    Require(!url.m_isProxied || url.m_host == L"q" || url.m_host == L"p" || url.m_host == L"c" || url.m_host == L"n");
}

// What may be shown of a text only leaves units out.
bool IsCutFrom(std::wstring_view shown, std::wstring_view text)
{
    size_t kept = 0;
    for (const wchar_t unit : text)
        kept += kept < shown.size() && shown[kept] == unit;
    return kept == shown.size();
}

// A target as a proxy that completes it reads it.
std::wstring Completed(std::wstring_view target)
{
    if (target.starts_with(L"http/") || target.starts_with(L"https/"))
        return std::wstring(target).insert(target.find(L'/'), L":/");
    if (target.starts_with(L"http://") || target.starts_with(L"https://"))
        return std::wstring(target);
    return L"http://" + std::wstring(target);
}

// The decoded forms of a record stand one decoding in, so a reader finds in them what it finds in all but the last
// decoding of the received text.
constexpr int kDecodingsOfDecoded = kMostDecodings - 1;

bool FindsInDecoded(std::wstring_view text)
{
    return FindsPasswordInUrl(std::wstring(text), kDecodingsOfDecoded);
}

bool FindsInTarget(std::wstring_view target)
{
    return FindsInDecoded(target) || FindsInDecoded(Completed(target)) ||
           FindsInDecoded(Completed(DecodedOnce(target)));
}

// No reader finds a password in what may be shown of a URL: the received text as it may be shown, the shown record's
// URL, a proxy's target completed or not, and the shown record of the target. Where no reader finds one in the received
// text and no proxy reads a target, nothing is cut, but for what the engine's own decoding makes. The normalised URL
// holds the host and the path of the URL, but the parts that it joins may look like credentials where there are none
// ("ht://:0@pt/" of "ht:@pt/", port 0 behind an empty host), so it is not asked.
void CheckShown(std::wstring_view received, const UrlData& url, const ProxyPatternMgr& patterns)
{
    const std::wstring shownReceived = UrlParser::ShownReceivedUrl(received, patterns);
    Require(IsCutFrom(shownReceived, received));
    Require(!FindsPasswordInUrl(shownReceived, kMostDecodings));
    // The engine's own decoding may make credentials of its own, which its URL then loses.
    if (!url.m_isProxied && !FindsPasswordInUrl(std::wstring(received), kMostDecodings)) {
        Require(shownReceived == received);
        Require(url.ShownUrl() == url.m_url || FindsPasswordInUrl(std::wstring(url.m_url), kMostDecodings));
    }

    const UrlData& shown = url.Shown();
    Require(!FindsInDecoded(shown.m_url));
    Require(StringUtilities::ToLower(shown.m_url) == shown.m_urlLower);
    if (!url.m_isProxied)
        return;
    Require(!FindsInTarget(shown.m_targetUrl));
    if (UrlParser target; target.parseProxyTarget(url, &patterns))
        Require(!FindsInDecoded(target.m_urlData.Shown().m_url));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const ProxyPatternMgr patterns = MakePatterns();
    const std::wstring text = AsText({data, size});

    UrlParser parser;
    if (!parser.parseWithProxyPatterns(text, patterns)) {
        Require((parser.m_isIPv6 || text.size() > kMaxUrlLength) && parser.m_urlData.m_url.empty());
        return 0;
    }
    CheckParts(parser.m_urlData);
    CheckHost(text, parser.m_urlData);
    CheckShown(text, parser.m_urlData, patterns);
    Require(parser.GetDomain().ends_with(GetTopLevelDomain(text)));
    Require(parser.GetHost().find(GetRegisteredDomainLabel(parser.GetHost())) != std::wstring::npos);
    ParseIPv4(parser.GetHost());

    // The proxy's query is read from the received text, which here lies in what the parser holds.
    if (parser.m_urlData.m_isProxied && parser.parseWithProxyPatterns(parser.m_urlData.m_url, patterns))
        CheckParts(parser.m_urlData);
    if (parser.m_urlData.m_isProxied && parser.parse(parser.m_urlData.m_targetUrl))
        CheckParts(parser.m_urlData);
    return 0;
}
