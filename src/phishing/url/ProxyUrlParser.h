#pragma once

#include "base/url/UrlReading.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hexpane {

class ProxyPatternMgr;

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

    // Where the target was read: the value of the query parameter, as a place in the received URL; nothing when it was
    // read from the path of the URL.
    const std::optional<TextRange>& TargetInQuery() const { return m_queryValue; }

    // Where the password that the proxy reads in the target stands, with the ":" before it and up to the "@", in the
    // text that the target was read from: the received URL for the query form, the URL for the path form. A target
    // without a scheme of its own counts as the proxy completes it: "gina:pw@pw.test/" has the password "pw".
    const std::vector<TextRange>& TargetPasswords() const { return m_targetPasswords; }

private:
    class MatchedText;

    // Where the rest of the text begins that the path form takes for the target; nothing when it is empty.
    std::optional<size_t> TargetInPath(std::wstring_view text) const;

    std::wstring m_targetUrl; // empty unless the last URL carried one
    std::optional<TextRange> m_queryValue;
    std::vector<TextRange> m_targetPasswords;

    // What the matching pattern says.
    size_t m_offset = 0; // its length
    std::wstring m_paramName;
    bool m_completeScheme = false;
    bool m_skipToSlash = false;
};

} // namespace hexpane
