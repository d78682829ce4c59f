#pragma once

#include "phishing/config/HashLocations.h"
#include "phishing/storage/AbortEvent.h"
#include "phishing/storage/BuildTree.h"

#include <compare>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace hexpane {

class MemoryFile;
class UrlParser;

struct NetLocationEntry {
    // In the text of a host, the label "*" stands for any one label, and a "*" within a label for any characters.
    enum class Kind : uint32_t {
        Host = 0, // and every host below it
        NormalizedUrl = 1,
        FullUrl = 2,
        ExactHost = 3,
    };

    Kind kind = Kind::Host;
    std::wstring text;
    std::wstring name; // may be empty
};

// A list of hosts, host patterns and URLs, of which it keeps only hashes. It is filled either by Read or by adding
// entries and calling Finalize; from then on any number of threads may look things up.
//
// A hit sets `name` to the entry's name or, when there is none, to the text that matched. A miss leaves it alone.
class NetLocations {
public:
    // The full URL, then the normalized URL, then the host. The parser keeps the keys for the next list.
    bool MatchURL(UrlParser& url, std::wstring& name) const;
    bool MatchHost(UrlParser& url, std::wstring& name) const;

    // A text without a colon is taken to begin with "http://".
    bool ContainsURL(std::wstring_view url, std::wstring& name) const;
    bool ContainsHost(std::wstring_view host, std::wstring& name) const;
    bool LookupHost(uint64_t key, std::string_view keyText, std::wstring& name) const;

    // The text that is hashed: lower case, in UTF-8.
    static std::string MakeKey(std::wstring_view text);

    bool Read(MemoryFile& file);
    bool Write(MemoryFile& file) const;

    // Also puts a placeholder into the name table. Without it the first name added gets the index that means "none".
    void Clear();

    void AddEntry(const NetLocationEntry& entry);
    void AddNormalizedURLEntry(std::wstring_view text, const std::wstring& name);
    void AddFullURLEntry(std::wstring_view text, const std::wstring& name);
    void AddHostEntry(std::wstring_view text, const std::wstring& name, bool exact);
    uint32_t AddName(const std::wstring& name);
    uint32_t AddPathPattern(std::string_view pattern);

    // Waits on the event for up to pauseMilliseconds between its steps. False when it was aborted, or when the format
    // cannot hold so many names or patterns; the list is then unfit for use.
    bool Finalize(int32_t pauseMilliseconds = 0, AbortEvent abort = {});

    // Self-checks for a builder: whether two entries, or two pairs of the block of a tree, have the same key.
    bool CheckDuplicateHashes() const;
    static bool CheckDuplicateLabels(std::span<const uint64_t> tree, size_t block);

private:
    struct Label {
        auto operator<=>(const Label&) const = default;

        uint64_t key;          // 0 for a wildcard
        uint32_t patternIndex; // 0 for a plain label and for "*"
    };

    struct LabelOrigin {
        uint32_t nameIndex;
        bool numeric;
    };

    using HostTree = BuildTree<Label, LabelOrigin>;

    bool FindDomain(uint64_t key, std::string_view host, std::wstring& name) const;
    bool FindPattern(std::string_view host, std::wstring& name) const;
    const std::wstring* NameOf(uint64_t info) const;
    void GiveName(uint64_t info, std::string_view matchedText, std::wstring& name) const;

    static bool ReadHashLocations(MemoryFile& file, HashLocations& locations);
    static bool WriteHashLocations(MemoryFile& file, const HashLocations& locations);
    static bool ReadHashInfoArray(MemoryFile& file, std::vector<uint64_t>& tree);
    static bool WriteHashInfoArray(MemoryFile& file, const std::vector<uint64_t>& tree);

    HashLocation MakeLocation(std::string_view keyText, const std::wstring& name);
    void AddHostPattern(std::string_view keyText, LabelOrigin origin, HostTree& tree);
    bool FitsFormat() const;
    bool FlattenTree(const HostTree& tree, std::vector<uint64_t>& words) const;
    uint64_t MakeInfoWord(Label label, LabelOrigin origin, std::optional<size_t> childBlock) const;

    HashLocations m_normalizedUrls;
    HashLocations m_fullUrls;
    HashLocations m_exactHosts;
    HashLocations m_domains;
    std::vector<uint64_t> m_exactHostTree;
    std::vector<uint64_t> m_domainTree;
    std::vector<std::wstring> m_names;            // index 0 is never a name
    std::vector<std::string> m_pathPatterns{"*"}; // labels that hold "*"; index 0 is never a pattern

    // Only while building.
    HostTree m_exactHostNodes;
    HostTree m_domainNodes;
    std::unordered_map<std::wstring, uint32_t> m_nameIndexes;
    size_t m_mostPatternLabels = 0;
};

} // namespace hexpane
