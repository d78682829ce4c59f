#include "base/platform/Path.h"

#include "base/platform/File.h"

#include <windows.h>

namespace hexpane {

bool PathExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<std::string> ReadWholeFile(const std::wstring& path)
{
    File file = File::OpenForReading(path, File::Sharing::Read);
    const std::optional<uint64_t> size = file ? file.Size() : std::nullopt;
    if (!size || *size >= MAXDWORD)
        return std::nullopt;

    std::string bytes(*size, '\0');
    if (file.Read({reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()}) != size)
        return std::nullopt;
    return bytes;
}

} // namespace hexpane
