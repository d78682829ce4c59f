#pragma once

#include "base/url/MappedText.h"
#include "base/url/UrlReading.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hexpane {

class ProxyPatternMgr;

// A target as a web proxy completes it when its pattern says so: "http/" and "https/" in front, which a path cannot
// write otherwise, are "http://" and "https://", and a target that begins with neither "http://" nor "https://" gets
// "http://" in front. The one rule for the engine's target and for the passwords that a proxy reads in it.
std::wstring CompletedTarget(std::wstring_view target);
MappedText CompletedTarget(const MappedText& target);

// Where a web proxy reads passwords in a target that may name no scheme of its own, beyond what the URL rule finds in
// it: in the target completed as written, and completed once decoded, as a proxy that completes every target reads it.
// "gina:pw@pw.test/" is the user gina of pw.test, with the password pw.
std::vector<TextRange> ProxyTargetPasswords(const MappedText& target);

// Takes the real URL out of a web proxy's URL.
class ProxyUrlParser {
public:
    // Whether the URL carries a target, which is not validated. The patterns and the path see the URL percent-decoded,
    // as the browser addresses the proxy: without credentials and without a dot behind the host, so that
    // http://user@proxy.test./ is the proxy's as much as http://proxy.test/ is. The query is read as the proxy reads
    // it, from the URL as it was received: cut into parameters at "&" and "=", and only then decoded, so that an
    // encoded "&u=" in one parameter cannot pass for another.
    bool parse(std::wstring_view url, std::wstring_view receivedUrl, const ProxyPatternMgr& patterns);

    const std::wstring& GetTargetURL() const { return m_targetUrl; }

    // Where the target was read: the value of the query parameter, as a place in the received URL; or the rest of the
    // URL from a place of the (decoded) URL on.
    const std::optional<TextRange>& TargetInQuery() const { return m_queryValue; }
    std::optional<size_t> TargetInPath() const { return m_pathTarget; }

private:
    class MatchedText;

    // Where the rest of the text begins that the path form takes for the target; nothing when it is empty.
    std::optional<size_t> TargetInPath(std::wstring_view text) const;

    std::wstring m_targetUrl; // empty unless the last URL carried one
    std::optional<TextRange> m_queryValue;
    std::optional<size_t> m_pathTarget;

    // What the matching pattern says.
    size_t m_offset = 0; // its length
    std::wstring m_paramName;
    bool m_completeScheme = false;
    bool m_skipToSlash = false;
};

} // namespace hexpane
