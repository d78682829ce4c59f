#pragma once

#include "phishing/storage/AbortEvent.h"
#include "phishing/storage/BuildTree.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hexpane {

class MemoryFile;

// How to recognise the URLs of one web proxy, and where they carry the real URL.
struct ProxyPatternSource {
    std::wstring pattern;   // a prefix, in exact case
    std::wstring paramName; // of the query parameter, in any case; may be empty
    bool skipToSlash = false;
    bool completeScheme = false;
};

// The known web proxies. Once read or compiled, any thread may match.
class ProxyPatternMgr {
public:
    // The length of the pattern that the URL begins with, or 0. A pattern that ends inside the URL's authority counts
    // only where the host ends with it, before a port or nothing more of the authority.
    int Match(std::wstring_view url, std::wstring& paramName, bool& completeScheme, bool& skipToSlash) const;

    // A pattern that is the beginning of another is lost. Of two equal ones the first counts.
    void AddPattern(const ProxyPatternSource& source);

    // Fails when nothing was added, when aborted, and when the patterns outgrow the format.
    bool Compile(AbortEvent abort = {});
    void Clear() { *this = {}; }

    bool Read(MemoryFile& file);
    bool Write(MemoryFile& file) const;

private:
    // Of the pattern that made a node.
    struct Unwrapping {
        size_t nameIndex;
        uint16_t flags;
    };

    size_t IndexOfName(std::wstring name);

    BuildTree<uint16_t, Unwrapping> m_nodes;
    bool m_buildFailed = false;
    std::vector<uint16_t> m_cells;
    std::vector<std::wstring> m_paramNames;
};

} // namespace hexpane
