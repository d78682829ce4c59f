#pragma once

#include "base/text/NullableText.h"
#include "phishing/url/UrlData.h"

#include <optional>
#include <span>
#include <string>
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

    // Parses the target that a web proxy's URL carries, as parse does, or as parseWithProxyPatterns when given the
    // patterns: a target may be another proxy's URL. The record's shown forms lose the password that the proxy reads in
    // the target, which it completes with "http://" where the target names no scheme of its own.
    bool parseProxyTarget(const UrlData& proxied, const ProxyPatternMgr* patterns = nullptr);

    // A URL as it was received, as it may leave the module: without the passwords that a reader finds in it, and where
    // it is a known web proxy's, those that the proxy reads in the target. Nothing else changes.
    static std::wstring ShownReceivedUrl(std::wstring_view url, const ProxyPatternMgr& patterns);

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
    bool Parse(std::wstring_view url, const ProxyPatternMgr* patterns, bool isTarget);
    void ReadProxy(std::wstring_view received, const ProxyPatternMgr& patterns, std::vector<TextRange>& passwords);
    std::optional<size_t> ReceivedPlace(std::wstring_view received, size_t place) const;
    void KeepShown(std::wstring_view received, std::span<const TextRange> passwords);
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

    // The received text as it may be shown, once cut; empty when nothing was.
    std::wstring m_shownReceived;
};

} // namespace hexpane
