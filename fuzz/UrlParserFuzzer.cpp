#include "base/text/StringUtilities.h"
#include "base/text/Url.h"
#include "base/url/UrlPasswords.h"
#include "fuzz/FuzzInput.h"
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

// Whether what was cut held a blank, a control, a quote, "<" or ">": in a URL they belong to a password, but read as
// words they part them, so that what stood on both sides of the cut may join into the look of credentials.
bool CutJoinsWords(std::wstring_view shown, std::wstring_view text)
{
    size_t kept = 0;
    for (const wchar_t unit : text) {
        if (kept < shown.size() && shown[kept] == unit)
            ++kept;
        else if (unit <= L' ' || unit == 0x7F || unit == L'"' || unit == L'\'' || unit == L'<' || unit == L'>')
            return true;
    }
    return false;
}

// The redaction reads URLs that values carry three readings deep, the target's own included, so that its cost stays a
// small multiple of the text. A cut may bring a URL that stood deeper within reach of a second reading, so that one is
// asked only of texts that hold too few queries, plain or escaped, to nest a URL deeper.
bool NestsWithinTheReading(std::wstring_view text)
{
    size_t queries = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        const bool escaped = at + 1 < text.size() && text[at] == L'3' && (text[at + 1] == L'F' || text[at + 1] == L'f');
        queries += text[at] == L'?' || escaped;
    }
    return queries <= 2;
}

bool HasCarriedPassword(std::wstring_view target)
{
    return !FindCarriedUrlPasswords(target, {0, target.size()}, CarriedUrl::AsWritten).empty();
}

// The shown forms hold no password that the proxy reads in its target, in the record of the target nor in the received
// text, which is read again as the proxy reads it.
void CheckShown(std::wstring_view received, const UrlData& url, const ProxyPatternMgr& patterns)
{
    const std::wstring shown = url.ShownUrl();
    Require(IsCutFrom(shown, url.m_url) && IsCutFrom(url.ShownNormalizedUrl(), url.m_normalizedUrl));
    Require(StringUtilities::ToLower(shown) == url.ShownUrlLower());

    const std::wstring shownReceived = UrlParser::ShownReceivedUrl(received, patterns);
    Require(IsCutFrom(shownReceived, received));
    if (!url.m_isProxied)
        return;

    // A target read both as written and decoded loses what either reading finds; what is left of two cuts that
    // differ may join into the look of credentials made of what neither took for a password. So the second reading
    // is asked only of targets that both readings cut alike.
    const std::wstring_view target = url.m_targetUrl;
    const TextRange whole{0, target.size()};
    if (FindCarriedUrlPasswords(target, whole, CarriedUrl::AsWritten) !=
            FindCarriedUrlPasswords(target, whole, CarriedUrl::AsQueryValue) ||
        !NestsWithinTheReading(received))
        return;
    Require(!HasCarriedPassword(url.ShownTargetUrl()));
    if (UrlParser parsed; parsed.parseProxyTarget(url, &patterns))
        Require(!HasCarriedPassword(parsed.m_urlData.ShownUrl()));
    if (CutJoinsWords(shownReceived, received))
        return;
    if (UrlParser again; again.parseWithProxyPatterns(shownReceived, patterns) && again.m_urlData.m_isProxied)
        Require(!HasCarriedPassword(again.m_urlData.m_targetUrl));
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
