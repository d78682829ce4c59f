#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <ranges>
#include <utility>
#include <vector>

namespace hexpane {

// Whether a leaf takes a block too, which is then a lone count of 0.
enum class LeafBlocks { No, Yes };

// What a trie is while entries are added to it. Flattened, it is an array of blocks in depth-first pre-order, the
// root's first, each with one pair for each child, in the order of their keys:
//
//     | count | key | info | key | info | ...
//
// Nothing here recurses, so a path may be of any length.
template <class Key, class Value>
class BuildTree {
public:
    bool IsEmpty() const { return m_nodes.empty(); }

    // Where every path begins. It is made when first asked for.
    size_t Root()
    {
        if (m_nodes.empty())
            m_nodes.emplace_back();
        return kRoot;
    }

    // The child with that key. One that exists already keeps its value.
    size_t Insert(size_t parent, const Key& key, const Value& value)
    {
        if (const auto found = m_nodes[parent].children.find(key); found != m_nodes[parent].children.end())
            return found->second;

        m_nodes.push_back({value, {}});
        return m_nodes[parent].children[key] = m_nodes.size() - 1;
    }

    // makePair(key, value, block of the children unless it is a leaf) gives the two cells of a node.
    // Nothing when more than maxCells would be needed.
    template <class Cell, class MakePair>
    std::optional<std::vector<Cell>> Flatten(LeafBlocks leafBlocks, size_t maxCells, MakePair makePair) const
    {
        if (m_nodes.empty())
            return std::vector<Cell>(1);

        const auto [blocks, cellCount] = NumberBlocks(leafBlocks);
        if (cellCount > maxCells)
            return std::nullopt;

        std::vector<Cell> cells(cellCount);
        for (size_t node = 0; node < m_nodes.size(); ++node) {
            if (m_nodes[node].IsLeaf())
                continue;
            size_t cell = blocks[node];
            cells[cell++] = static_cast<Cell>(m_nodes[node].children.size());
            for (const auto& [key, child] : m_nodes[node].children) {
                const auto childBlock = m_nodes[child].IsLeaf() ? std::nullopt : std::optional(blocks[child]);
                const auto [keyCell, infoCell] = makePair(key, m_nodes[child].value, childBlock);
                cells[cell++] = static_cast<Cell>(keyCell);
                cells[cell++] = static_cast<Cell>(infoCell);
            }
        }
        return cells;
    }

private:
    static constexpr size_t kRoot = 0;

    struct Node {
        bool IsLeaf() const { return children.empty(); }

        Value value{};
        std::map<Key, size_t> children;
    };

    // Where the block of each node begins, and the number of cells in all.
    std::pair<std::vector<size_t>, size_t> NumberBlocks(LeafBlocks leafBlocks) const
    {
        std::vector<size_t> blocks(m_nodes.size());
        size_t next = 0;
        for (std::vector<size_t> pending{kRoot}; !pending.empty();) {
            const size_t index = pending.back();
            pending.pop_back();
            const Node& node = m_nodes[index];
            if (node.IsLeaf() && leafBlocks == LeafBlocks::No && index != kRoot)
                continue;

            blocks[index] = next;
            next += 1 + 2 * node.children.size();
            for (const auto& [key, child] : std::views::reverse(node.children))
                pending.push_back(child);
        }
        return {std::move(blocks), next};
    }

    std::vector<Node> m_nodes;
};

} // namespace hexpane
