#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hexpane {

// Joins two parts with a backslash, unless the first ends with one.
std::wstring JoinPath(std::wstring_view folder, std::wstring_view name);

struct PathParts {
    std::wstring_view folder;    // without its last separator
    std::wstring_view fileName;  // name and extension
    std::wstring_view name;      // without the extension
    std::wstring_view extension; // with its dot
};

PathParts SplitPath(std::wstring_view path);

// Whether there is a file or a folder of that name.
bool PathExists(const std::wstring& path);

// The bytes of a file, which others may read meanwhile. Nothing on failure, and for a file of 4 GB or more.
std::optional<std::string> ReadWholeFile(const std::wstring& path);

} // namespace hexpane
