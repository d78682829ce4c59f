#include "base/platform/CodePage.h"

#include <windows.h>

#include <climits>
#include <stdexcept>

namespace hexpane {
namespace {

int CheckedLength(size_t length)
{
    if (length > INT_MAX)
        throw std::length_error("text too long to convert");
    return static_cast<int>(length);
}

} // namespace

std::string ToNarrow(std::wstring_view text, CodePage codePage)
{
    const auto convert = [&](char* buffer, size_t size) {
        return WideCharToMultiByte(static_cast<UINT>(codePage), 0, text.data(), CheckedLength(text.size()), buffer,
                                   CheckedLength(size), nullptr, nullptr);
    };
    std::string narrow(text.empty() ? 0 : convert(nullptr, 0), '\0');
    if (!narrow.empty())
        convert(narrow.data(), narrow.size());
    return narrow;
}

std::wstring ToWide(std::string_view text, CodePage codePage)
{
    // No code page makes more than one UTF-16 unit of a byte.
    std::wstring wide(text.size(), L'\0');
    if (!text.empty()) {
        const int length = CheckedLength(text.size());
        wide.resize(MultiByteToWideChar(static_cast<UINT>(codePage), 0, text.data(), length, wide.data(), length));
    }
    return wide;
}

} // namespace hexpane
