#include "base/platform/File.h"

#include "base/platform/Handles.h"

#include <algorithm>

namespace hexpane {
namespace {

HANDLE OpenHandle(const std::wstring& path, DWORD access, DWORD sharing, DWORD disposition)
{
    return UniqueHandle(
               CreateFileW(path.c_str(), access, sharing, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr))
        .Detach();
}

DWORD TransferSize(size_t size)
{
    return static_cast<DWORD>(std::min<size_t>(size, MAXDWORD));
}

} // namespace

uint32_t LastSystemError()
{
    return GetLastError();
}

File File::OpenForReading(const std::wstring& path, Sharing sharing)
{
    File file;
    file.m_handle.reset(OpenHandle(path, GENERIC_READ, sharing == Sharing::Read ? FILE_SHARE_READ : 0, OPEN_EXISTING));
    return file;
}

File File::CreateForWriting(const std::wstring& path)
{
    File file;
    file.m_handle.reset(OpenHandle(path, GENERIC_WRITE, 0, CREATE_ALWAYS));
    return file;
}

std::optional<uint64_t> File::Size() const
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(m_handle.get(), &size))
        return std::nullopt;
    return size.QuadPart;
}

std::optional<size_t> File::Read(std::span<uint8_t> bytes)
{
    DWORD read = 0;
    if (!ReadFile(m_handle.get(), bytes.data(), TransferSize(bytes.size()), &read, nullptr))
        return std::nullopt;
    return read;
}

std::optional<size_t> File::Write(std::span<const uint8_t> bytes)
{
    DWORD written = 0;
    if (!WriteFile(m_handle.get(), bytes.data(), TransferSize(bytes.size()), &written, nullptr))
        return std::nullopt;
    return written;
}

void File::Closer::operator()(void* handle) const
{
    CloseHandle(handle);
}

bool SharedSection::Open(const wchar_t* name)
{
    m_section.reset(OpenFileMappingW(FILE_MAP_READ, FALSE, name));
    return m_section != nullptr;
}

bool SharedSection::Map()
{
    m_view.reset(MapViewOfFile(m_section.get(), FILE_MAP_READ, 0, 0, 0));
    return m_view != nullptr;
}

SharedSection::Region SharedSection::QueryRegion() const
{
    MEMORY_BASIC_INFORMATION region{};
    static_assert(sizeof region == kRegionRecordLength);
    const size_t recordLength = VirtualQuery(m_view.get(), &region, sizeof region);
    // Touching pages that are only reserved would be an access violation.
    return {recordLength, region.State == MEM_COMMIT ? region.RegionSize : 0};
}

void SharedSection::Closer::operator()(void* handle) const
{
    CloseHandle(handle);
}

void SharedSection::Unmapper::operator()(void* view) const
{
    UnmapViewOfFile(view);
}

} // namespace hexpane
