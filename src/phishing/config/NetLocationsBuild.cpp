#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/hash/CityHash.h"
#include "base/text/StringUtilities.h"
#include "phishing/config/NetLocations.h"
#include "phishing/config/NetLocationsFormat.h"
#include "phishing/config/TrieBlock.h"

#include <algorithm>

namespace hexpane {

using namespace net_locations;

void NetLocations::Clear()
{
    *this = {};
    m_names = {L"*!*"};
    m_pathPatterns = {"*!*"};
}

void NetLocations::AddEntry(const NetLocationEntry& entry)
{
    switch (entry.kind) {
    case NetLocationEntry::Kind::Host:
        return AddHostEntry(entry.text, entry.name, false);
    case NetLocationEntry::Kind::NormalizedUrl:
        return AddNormalizedURLEntry(entry.text, entry.name);
    case NetLocationEntry::Kind::FullUrl:
        return AddFullURLEntry(entry.text, entry.name);
    case NetLocationEntry::Kind::ExactHost:
        return AddHostEntry(entry.text, entry.name, true);
    }
}

void NetLocations::AddNormalizedURLEntry(std::wstring_view text, const std::wstring& name)
{
    m_normalizedUrls.Add(MakeLocation(MakeKey(text), name));
}

void NetLocations::AddFullURLEntry(std::wstring_view text, const std::wstring& name)
{
    m_fullUrls.Add(MakeLocation(MakeKey(text), name));
}

void NetLocations::AddHostEntry(std::wstring_view text, const std::wstring& name, bool exact)
{
    const std::string keyText = MakeKey(text);
    const bool numeric = keyText.find_first_not_of("0123456789*.") == std::string::npos;
    if (keyText.find('*') != std::string::npos) {
        AddHostPattern(keyText, {name.empty() ? 0 : AddName(name), numeric}, exact ? m_exactHostNodes : m_domainNodes);
        return;
    }

    HashLocation location = MakeLocation(keyText, name);
    if (numeric)
        location.info |= kNumeric;
    (exact ? m_exactHosts : m_domains).Add(location);
}

HashLocation NetLocations::MakeLocation(std::string_view keyText, const std::wstring& name)
{
    const uint64_t named = name.empty() ? 0 : kNamed | AddName(name);
    return {HashString(keyText), kEntry | named | uint64_t{keyText.size()} << kLengthShift};
}

void NetLocations::AddHostPattern(std::string_view keyText, LabelOrigin origin, HostTree& tree)
{
    std::vector<std::string> labels;
    StringUtilities::SplitA(keyText, labels, '.');
    m_mostPatternLabels = std::max(m_mostPatternLabels, labels.size());

    size_t node = tree.Root();
    for (const std::string& text : labels) {
        Label label{kWildcardKey, 0};
        if (text.find('*') == std::string::npos)
            label.key = HashString(text);
        else if (text != "*")
            label.patternIndex = AddPathPattern(text);
        node = tree.Insert(node, label, origin);
    }
}

uint32_t NetLocations::AddName(const std::wstring& name)
{
    if (const auto known = m_nameIndexes.find(name); known != m_nameIndexes.end())
        return known->second;

    const auto index = static_cast<uint32_t>(m_names.size());
    m_names.push_back(name);
    if (index != 0)
        m_nameIndexes.emplace(name, index);
    return index;
}

uint32_t NetLocations::AddPathPattern(std::string_view pattern)
{
    const auto known = std::find(m_pathPatterns.begin() + 1, m_pathPatterns.end(), pattern);
    const auto index = static_cast<uint32_t>(known - m_pathPatterns.begin());
    if (known == m_pathPatterns.end())
        m_pathPatterns.emplace_back(pattern);
    return index;
}

bool NetLocations::Finalize(int32_t pauseMilliseconds, AbortEvent abort)
{
    if (abort.IsSet() || !FitsFormat())
        return false;

    return Guarded(false, [&] {
        for (HashLocations* locations : {&m_normalizedUrls, &m_fullUrls, &m_exactHosts, &m_domains}) {
            locations->Sort();
            if (abort.IsSet(pauseMilliseconds))
                return false;
        }
        return FlattenTree(m_domainNodes, m_domainTree) && !abort.IsSet(pauseMilliseconds) &&
               FlattenTree(m_exactHostNodes, m_exactHostTree);
    });
}

bool NetLocations::FitsFormat() const
{
    if (m_names.size() <= kIndexMask + 1 && m_pathPatterns.size() <= kPatternMask + 1 &&
        m_mostPatternLabels <= kMaxPatternLabels)
        return true;

    Trace(Severity::Error, L"A list cannot hold {} names, {} path patterns and a host pattern of {} labels",
          m_names.size(), m_pathPatterns.size(), m_mostPatternLabels);
    return false;
}

bool NetLocations::FlattenTree(const HostTree& tree, std::vector<uint64_t>& words) const
{
    const auto makePair = [this](Label label, LabelOrigin origin, std::optional<size_t> childBlock) {
        return std::pair(label.key, MakeInfoWord(label, origin, childBlock));
    };
    auto flattened = tree.Flatten<uint64_t>(LeafBlocks::No, kIndexMask + 1, makePair);
    if (!flattened) {
        Trace(Severity::Error, L"The host patterns of a list outgrow their tree");
        return false;
    }
    words = std::move(*flattened);
    return true;
}

uint64_t NetLocations::MakeInfoWord(Label label, LabelOrigin origin, std::optional<size_t> childBlock) const
{
    uint64_t info = childBlock ? *childBlock : kLeaf | origin.nameIndex;
    if (origin.numeric)
        info |= kNumeric;
    if (label.patternIndex != 0) {
        info |= kPathPattern | uint64_t{label.patternIndex} << kPatternShift;
        if (std::ranges::count(m_pathPatterns[label.patternIndex], '*') > 1)
            info |= kMultiStar;
    }
    return info;
}

bool NetLocations::CheckDuplicateHashes() const
{
    bool found = false;
    for (const HashLocations* locations : {&m_normalizedUrls, &m_fullUrls, &m_exactHosts, &m_domains}) {
        if (const std::optional<uint64_t> key = locations->FindDuplicate()) {
            Trace(Severity::Error, L"Two entries of a list have the key {}", Hex(*key));
            found = true;
        }
    }
    return found;
}

bool NetLocations::CheckDuplicateLabels(std::span<const uint64_t> tree, size_t block)
{
    const auto pairs = block < tree.size() ? PairsOfBlock(tree, block) : std::nullopt;
    return pairs && HasRepeatedKey(*pairs);
}

} // namespace hexpane
