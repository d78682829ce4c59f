#include "phishing/url/ProxyPatternMgr.h"

#include "base/diagnostics/Trace.h"
#include "base/text/StringUtilities.h"
#include "base/url/UrlReading.h"
#include "phishing/storage/Record.h"

#include <algorithm>
#include <optional>

// The block:  u8 version | u32 count | count x u16 cells | wide strings: the parameter names
//
// The cells are laid out as BuildTree.h draws it, and a leaf takes a block. A pair is a UTF-16 unit and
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

// Whether a pattern may end after that many units of the URL. Where it ends inside the authority, the host must end
// there too, with at most a port behind it: otherwise the pattern "http://proxy.test" would take
// http://proxy.test.evil.test/ and http://proxy.test@evil.test/, which go to evil.test, for the proxy's own URLs. The
// authority is the one that the browser reads.
bool MayEndAt(std::wstring_view url, size_t length)
{
    // A text without an authority names no host to mistake.
    const UrlReading read = ReadUrl(url, {}, UrlExtent::Authority);
    if (!read.authority)
        return true;
    return length <= read.authority->begin || length >= read.authority->end || length == read.host.end;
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

        // Nothing goes on from a leaf (a pattern that begins a longer one is not kept), so the walk ends here.
        if (!MayEndAt(url, length))
            return 0;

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
        const Unwrapping unwrapping{IndexOfName(StringUtilities::ToLower(source.paramName)),
                                    static_cast<uint16_t>((source.completeScheme ? kCompleteScheme : 0) |
                                                          (source.skipToSlash ? kSkipToSlash : 0))};
        size_t node = m_nodes.Root();
        for (const wchar_t letter : source.pattern)
            node = m_nodes.Insert(node, static_cast<uint16_t>(letter), unwrapping);
    });
    if (!added) {
        // Half a pattern would match more than the whole one.
        m_buildFailed = true;
        Trace(Severity::Error, L"Cannot add the proxy pattern {}", source.pattern);
    }
}

bool ProxyPatternMgr::Compile(AbortEvent abort)
{
    if (m_nodes.IsEmpty() || m_buildFailed || abort.IsSet())
        return false;

    return Guarded(false, [&] {
        bool namesFit = true;
        const auto makePair = [&](uint16_t letter, Unwrapping unwrapping, std::optional<size_t> childBlock) {
            namesFit &= unwrapping.nameIndex <= kNameIndexMask;
            return std::pair(letter, childBlock.value_or(kLeaf | unwrapping.flags | unwrapping.nameIndex));
        };
        auto cells = m_nodes.Flatten<uint16_t>(LeafBlocks::Yes, kMaxCells, makePair);
        if (!cells || !namesFit) {
            Trace(Severity::Error, L"The proxy patterns do not fit into their format");
            return false;
        }
        if (abort.IsSet())
            return false;
        m_cells = std::move(*cells);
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
