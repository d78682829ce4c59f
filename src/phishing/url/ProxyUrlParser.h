#pragma once

#include <string>
#include <string_view>

namespace hexpane {

class ProxyPatternMgr;

// Takes the real URL out of a web proxy's URL.
class ProxyUrlParser {
public:
    // Whether the URL, which is already percent-decoded, carries a target. The target is not validated.
    bool parse(std::wstring_view url, const ProxyPatternMgr& patterns);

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
