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
    std::wstring m_targetUrl;
};

} // namespace hexpane
