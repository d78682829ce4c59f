#include "base/text/IniReader.h"

#include "base/platform/Path.h"

namespace hexpane {

size_t ReadIniValue(const wchar_t* section, const wchar_t* key, const wchar_t* fallback, std::span<wchar_t> buffer,
                    const std::wstring& path)
{
    const std::optional<std::string> bytes = ReadWholeFile(path);
    return CopyIniValue(bytes ? DecodeIniFile(*bytes) : std::nullopt, section, key, fallback, buffer);
}

} // namespace hexpane
