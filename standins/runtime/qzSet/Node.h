#pragma once

#include <hexpane/Settings.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace hexpane::standin {

// A key of a settings tree, wherever that is kept. Names match in any case; a path has backslashes.
class Node {
public:
    using Value = std::variant<uint32_t, std::wstring>;

    virtual ~Node() = default;

    virtual std::unique_ptr<Node> Open(const std::wstring& path) const = 0; // null when missing
    virtual std::optional<Value> Read(const wchar_t* name) const = 0;
    virtual std::vector<std::wstring> ValueNames() const = 0;
    virtual std::vector<std::wstring> SubkeyNames() const = 0;

    // A tree is read-only unless it says otherwise.
    virtual std::unique_ptr<Node> Create(const std::wstring&) { return nullptr; }
    virtual bool Write(const wchar_t*, const Value&) { return false; }
    virtual bool Delete(const std::wstring&) { return false; }

    // Sets the event at the next change of this key or below it, provided that the calling thread is still alive then.
    virtual bool SignalOnChange(HANDLE) const { return false; }
};

// The shared store, in the registry key of the current profile. Null on failure.
std::unique_ptr<Node> OpenRegistryTree();

// A data file is JSON: objects are keys, and strings and numbers are values. Null on failure.
std::unique_ptr<Node> OpenFileTree(const wchar_t* path);

} // namespace hexpane::standin
