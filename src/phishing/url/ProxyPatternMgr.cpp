#include "phishing/url/ProxyPatternMgr.h"

#include "base/diagnostics/Trace.h"
#include "base/text/StringUtilities.h"
#include "phishing/storage/Record.h"

#include <algorithm>
#include <optional>

// The patterns are a trie of u16 cells. Every node has a block, in depth-first order from the root's at cell 0:
//
//     count | letter, info | letter, info | ...        sorted by letter; a leaf's block is a count of 0
//
//     info of an inner node    0 | index of its block (15 bits)
//     info of a leaf           1 | complete the scheme | skip to slash | 0 | index of the parameter name (12 bits)
namespace hexpane {
namespace {

constexpr uint8_t kVersion = 2;

constexpr uint16_t kLeaf = 0x8000;
constexpr uint16_t kCompleteScheme = 0x4000;
constexpr uint16_t kSkipToSlash = 0x2000;
constexpr uint16_t kNameIndexMask = 0x0FFF;
constexpr size_t kMaxCells = 0x8000;

// The info of the letter in a block. The cells may be damaged.
std::optional<uint16_t> FindLetter(std::span<const uint16_t> cells, size_t block, wchar_t letter)
{
    if (block >= cells.size())
        return std::nullopt;
    const size_t end = std::min(block + 1 + 2 * size_t{cells[block]}, cells.size());
    for (size_t pair = block + 1; pair + 1 < end; pair += 2) {
        if (cells[pair] == letter)
            return cells[pair + 1];
    }
    return std::nullopt;
}

} // namespace

int ProxyPatternMgr::Match(std::wstring_view url, std::wstring& paramName, bool& completeScheme,
                           bool& skipToSlash) const
{
    completeScheme = skipToSlash = false;
    for (size_t length = 1, block = 0; length <= url.size(); ++length) {
        const std::optional<uint16_t> info = FindLetter(m_cells, block, url[length - 1]);
        if (!info)
            return 0;
        if (!(*info & kLeaf)) {
            // A child's block always lies behind its parent's; anything else would be a cycle.
            if (*info <= block)
                return 0;
            block = *info;
            continue;
        }

        completeScheme = *info & kCompleteScheme;
        skipToSlash = *info & kSkipToSlash;
        const size_t nameIndex = *info & kNameIndexMask;
        if (nameIndex >= m_paramNames.size())
            return 0;
        paramName = m_paramNames[nameIndex];
        return static_cast<int>(length);
    }
    return 0;
}

size_t ProxyPatternMgr::IndexOfName(std::wstring name)
{
    const size_t index = std::ranges::find(m_paramNames, name) - m_paramNames.begin();
    if (index == m_paramNames.size())
        m_paramNames.push_back(std::move(name));
    return index;
}

void ProxyPatternMgr::AddPattern(const ProxyPatternSource& source)
{
    if (source.pattern.empty())
        Trace(Severity::Error, L"A proxy pattern is empty");

    const bool added = Guarded([&] {
        if (m_buildNodes.empty())
            m_buildNodes.emplace_back();
        const size_t nameIndex = IndexOfName(StringUtilities::ToLower(source.paramName));

        size_t node = 0;
        for (const wchar_t letter : source.pattern) {
            if (!m_buildNodes[node].children.contains(letter)) {
                m_buildNodes.push_back({{}, nameIndex, source.skipToSlash, source.completeScheme});
                m_buildNodes[node].children[letter] = m_buildNodes.size() - 1;
            }
            node = m_buildNodes[node].children[letter];
        }
    });
    if (!added) {
        // Half a pattern would match more than the whole one.
        m_buildFailed = true;
        Trace(Severity::Error, L"Cannot add the proxy pattern {}", source.pattern);
    }
}

bool ProxyPatternMgr::Flatten(std::vector<uint16_t>& cells) const
{
    struct Pending {
        size_t node;
        size_t infoCell; // in its parent's block; 0 for the root
    };
    for (std::vector<Pending> pending{{0, 0}}; !pending.empty();) {
        const auto [index, infoCell] = pending.back();
        pending.pop_back();
        const BuildNode& node = m_buildNodes[index];
        const size_t block = cells.size();
        cells.resize(block + 1 + 2 * node.children.size());
        if (cells.size() > kMaxCells || node.nameIndex > kNameIndexMask)
            return false;

        cells[block] = static_cast<uint16_t>(node.children.size());
        if (infoCell) {
            const size_t leafInfo = kLeaf | node.nameIndex | (node.completeScheme ? kCompleteScheme : 0) |
                                    (node.skipToSlash ? kSkipToSlash : 0);
            cells[infoCell] = static_cast<uint16_t>(node.children.empty() ? leafInfo : block);
        }

        // Backwards, so that the first child is taken next.
        size_t pair = cells.size();
        for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) {
            pair -= 2;
            cells[pair] = static_cast<uint16_t>(child->first);
            pending.push_back({child->second, pair + 1});
        }
    }
    return true;
}

bool ProxyPatternMgr::Compile(Cancellation& cancellation)
{
    if (m_buildNodes.empty() || m_buildFailed || cancellation.IsRequested())
        return false;

    return Guarded(false, [&] {
        std::vector<uint16_t> cells;
        if (!Flatten(cells)) {
            Trace(Severity::Error, L"The proxy patterns do not fit into their format");
            return false;
        }
        if (cancellation.IsRequested())
            return false;
        m_cells = std::move(cells);
        return true;
    });
}

bool ProxyPatternMgr::Read(MemoryFile& file)
{
    RecordReader record(file, "ProxyPatternMgr::Read");
    uint8_t version = 0;
    if (!record.StartBlock() || !record.Fields(version))
        return false;
    if (version != kVersion) {
        Trace(Severity::Error, L"The proxy patterns have version {} instead of {}", version, kVersion);
        return false;
    }
    return record.Fields(m_cells, m_paramNames) && record.EndBlock();
}

bool ProxyPatternMgr::Write(MemoryFile& file) const
{
    RecordWriter record(file, "ProxyPatternMgr::Write");
    return record.StartBlock() && record.Version(kVersion) && record.Fields(m_cells, m_paramNames) && record.EndBlock();
}

} // namespace hexpane
