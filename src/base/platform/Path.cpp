#include "base/platform/Path.h"

#include <algorithm>

namespace hexpane {

std::wstring JoinPath(std::wstring_view folder, std::wstring_view name)
{
    std::wstring path(folder);
    if (!path.ends_with(L'\\'))
        path += L'\\';
    path += name;
    return path;
}

PathParts SplitPath(std::wstring_view path)
{
    PathParts parts;
    parts.fileName = path;
    if (const size_t separator = path.find_last_of(L"\\/"); separator != std::wstring_view::npos) {
        parts.folder = path.substr(0, separator);
        parts.fileName = path.substr(separator + 1);
    }
    const size_t dot = std::min(parts.fileName.rfind(L'.'), parts.fileName.size());
    parts.name = parts.fileName.substr(0, dot);
    parts.extension = parts.fileName.substr(dot);
    return parts;
}

} // namespace hexpane
