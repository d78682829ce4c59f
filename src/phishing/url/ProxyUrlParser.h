#pragma once

#include <string>
#include <string_view>

namespace hexpane {

class ProxyPatternMgr;

// Takes the real URL out of a web proxy's URL.
class ProxyUrlParser {
public:
    // Whether the URL carries a target, which is not validated. The patterns and the path see the URL percent-decoded;
    // the query is read as the proxy reads it, from the URL as it was received: cut into parameters at "&" and "=",
    // and only then decoded, so that an encoded "&u=" in one parameter cannot pass for another.
    bool parse(std::wstring_view url, std::wstring_view receivedUrl, const ProxyPatternMgr& patterns);

    const std::wstring& GetTargetURL() const { return m_targetUrl; }

private:
    std::wstring TargetInPath(std::wstring_view url) const;

    std::wstring m_targetUrl; // empty unless the last URL carried one

    // What the matching pattern says.
    size_t m_offset = 0; // its length
    std::wstring m_paramName;
    bool m_completeScheme = false;
    bool m_skipToSlash = false;
};

} // namespace hexpane
