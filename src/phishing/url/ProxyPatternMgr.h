#pragma once

#include "base/platform/Cancellation.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace hexpane {

class MemoryFile;

// How to recognise the URLs of one web proxy, and where they carry the real URL.
struct ProxyPatternSource {
    std::wstring pattern;   // a prefix, in exact case
    std::wstring paramName; // of the query parameter; may be empty
    bool skipToSlash = false;
    bool completeScheme = false;
};

// The known web proxies. Once read or compiled, any thread may match.
class ProxyPatternMgr {
public:
    // The length of the pattern that the URL begins with, or 0.
    int Match(std::wstring_view url, std::wstring& paramName, bool& completeScheme, bool& skipToSlash) const;

    // A pattern that is the beginning of another is lost. Of two equal ones the first counts.
    void AddPattern(const ProxyPatternSource& source);

    // Fails when nothing was added, when it is stopped, and when the patterns outgrow the format.
    bool Compile(Cancellation& cancellation);
    void Clear() { *this = {}; }

    bool Read(MemoryFile& file);
    bool Write(MemoryFile& file) const;

private:
    struct BuildNode {
        std::map<wchar_t, size_t> children; // indexes of m_buildNodes
        size_t nameIndex = 0;
        bool skipToSlash = false;
        bool completeScheme = false;
    };

    size_t IndexOfName(std::wstring name);
    bool Flatten(std::vector<uint16_t>& cells) const;

    std::vector<BuildNode> m_buildNodes; // the root first
    bool m_buildFailed = false;
    std::vector<uint16_t> m_cells;
    std::vector<std::wstring> m_paramNames;
};

} // namespace hexpane
