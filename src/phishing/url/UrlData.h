#pragma once

#include "base/url/UrlReading.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hexpane {

// The parts of a URL in the case in which they were received.
//
// All texts of one URL lie in one buffer, which never changes and which copies share. So a part is valid as long as
// any copy of its record lives, and has no zero behind it. Only the parser sets them.
class UrlParts {
public:
    UrlParts() = default;
    // There is no moving: it would leave views without their buffer behind.
    UrlParts(const UrlParts&) = default;
    UrlParts& operator=(const UrlParts&) = default;

    std::wstring_view m_url; // percent-decoded, with the host in punycode
    std::wstring_view m_scheme;
    std::wstring_view m_host;
    std::wstring_view m_normalizedUrl; // no user, password, "www.", default port, last "/" or extra info
    std::wstring_view m_domain;        // the last two labels
    std::wstring_view m_mainLabel;     // the label that names the site
    std::wstring_view m_user;
    std::wstring_view m_password;
    std::wstring_view m_path;
    std::wstring_view m_directory; // with its last "/"
    std::wstring_view m_file;
    std::wstring_view m_extension; // without the dot
    std::wstring_view m_extraInfo; // from the "?" or "#"

    bool m_isIPv6 = false;
    bool m_isIPAddress = false; // also when there is no host
    bool m_isBadHost = false;   // it contains a "/"
    bool m_isSingleLabel = false;

    uint32_t m_port = 0;
    bool m_isDefaultPort = false;

protected:
    std::shared_ptr<wchar_t[]> m_buffer;
};

// The record of a parsed URL. Copying it allocates nothing.
class UrlData : public UrlParts {
public:
    UrlData() = default;
    UrlData(const UrlData&) = default;
    UrlData& operator=(const UrlData&) = default;

    void Clear() { *this = UrlData(); }
    UrlData& Assign(const UrlData& other) { return *this = other; }

    std::wstring_view m_urlLower;
    std::wstring_view m_schemeLower;
    std::wstring_view m_hostLower;
    std::wstring_view m_normalizedUrlLower;
    std::wstring_view m_domainLower;
    std::wstring_view m_mainLabelLower;
    std::wstring_view m_userLower;
    std::wstring_view m_passwordLower;
    std::wstring_view m_pathLower;
    std::wstring_view m_directoryLower;
    std::wstring_view m_fileLower;
    std::wstring_view m_extensionLower;
    std::wstring_view m_extraInfoLower;

    // The URL that a web proxy's URL carries.
    bool m_isProxied = false;
    std::wstring_view m_targetUrl;
    std::wstring_view m_targetUrlLower;

    // Keys that the first list to need them leaves here for the others; 0 until then.
    uint64_t m_urlHash = 0;
    uint64_t m_normalizedUrlHash = 0;
    uint64_t m_hostHash = 0;

    // The record of the URL as it may leave the module, to the server, the verdict cache, a log, a dump, a trace or a
    // result: the record of the received text without the passwords that a reader finds in it (FindUrlPasswords) and,
    // for a web proxy's URL or its target, those that the proxy reads in the target. User names stay, so that
    // "http://bank.test@evil.test/" is still seen for what it is. Made once, when the URL is parsed; a record whose
    // URL holds no password is its own.
    const UrlData& Shown() const;

    std::wstring ShownUrl() const { return std::wstring(Shown().m_url); }
    std::wstring ShownUrlLower() const { return std::wstring(Shown().m_urlLower); }
    std::wstring ShownNormalizedUrl() const { return std::wstring(Shown().m_normalizedUrl); }
    std::wstring ShownTargetUrl() const { return std::wstring(Shown().m_targetUrl); }

    // For a text that equals one of the record's parts (its URL, host, path, ... in either case), the same part of the
    // shown record; nothing for any other text.
    std::optional<std::wstring_view> ShownPart(std::wstring_view text) const;

private:
    friend class UrlParser;

    std::shared_ptr<wchar_t[]> m_targetBuffer;
    // Null when nothing is cut. While the shown record is made, and if that fails, nothing of the URL is shown.
    std::shared_ptr<const UrlData> m_shown;
    bool m_showsNothing = false;
};

} // namespace hexpane
