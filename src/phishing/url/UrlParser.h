#pragma once

#include "base/text/NullableText.h"
#include "phishing/url/UrlData.h"

#include <span>
#include <string_view>
#include <vector>

namespace hexpane {

class ProxyPatternMgr;
struct UrlComponents;

// The engine's one URL parser. It never throws, and an ordinary URL costs it one allocation.
//
// After a failure the parser's own parts are filled as far as it got, and m_urlData is empty.
class UrlParser : public UrlParts {
public:
    UrlParser();

    // Fails for more than 16,384 units and for an IPv6 host. A text that is no URL succeeds, with empty parts.
    bool parse(NullableText url);

    // Also puts the target into the record, if the URL is that of a known web proxy.
    bool parseWithProxyPatterns(NullableText url, const ProxyPatternMgr& patterns);

    // Valid as long as the parser, or a copy of its record, lives.
    std::wstring_view GetScheme() const { return m_scheme; }
    std::wstring_view GetHost() const { return m_host; }
    std::wstring_view GetNormalizedURL() const { return m_normalizedUrl; }
    std::wstring_view GetDomain() const { return m_domain; }
    std::wstring_view GetPath() const { return m_path; }
    std::wstring_view GetExtension() const { return m_extension; }

    // The labels of the host, without empty ones; none for an IP address.
    std::vector<std::wstring_view> GetLabels() const;

    // Up to four decimal, octal or hexadecimal numbers of any size.
    static bool IsIPAddress(std::wstring_view host);

    UrlData m_urlData;

private:
    bool Decode(std::wstring_view url);
    void StoreParts(std::wstring_view url, const UrlComponents& components);
    std::wstring_view Store(std::initializer_list<std::wstring_view> pieces);
    void ParseHostName();
    void ParsePath();
    void SetNormalizedURL();
    void FillRecord();
    void SetTarget(std::wstring_view target);

    static void LoadIdnToAscii();

    std::span<wchar_t> m_room; // still free in the buffer's first half; the rest is kept for the lower-case copy
};

} // namespace hexpane
