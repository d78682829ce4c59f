#include "standins/services/publisher/Publisher.h"

#include "base/platform/CodePage.h"
#include "base/platform/ScopeExit.h"
#include "phishing/storage/MemoryFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>

namespace hexpane::standin {
namespace {

constexpr wchar_t kReloadEventName[] = L"NewZPEXConfigForBrowser";

[[noreturn]] void ThrowLastError(std::string_view action, std::wstring_view name)
{
    const DWORD error = GetLastError();
    throw std::runtime_error(
        fmt::format("cannot {} {}: Windows error {}", action, ToNarrow(name, CodePage::Utf8), error));
}

// An engine that is loading the file keeps it from being replaced for a moment.
bool MoveOver(const std::wstring& from, const std::wstring& to)
{
    constexpr int kAttempts = 40;
    constexpr DWORD kPauseMilliseconds = 50;
    for (int attempt = 1; !MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING); ++attempt) {
        const bool inUse = GetLastError() == ERROR_ACCESS_DENIED || GetLastError() == ERROR_SHARING_VIOLATION;
        if (!inUse || attempt == kAttempts)
            return false;
        Sleep(kPauseMilliseconds);
    }
    return true;
}

} // namespace

void PublishToFile(std::span<const uint8_t> image, const std::wstring& path)
{
    const std::string contents = AsFileContents(image);
    const std::span bytes(reinterpret_cast<const uint8_t*>(contents.data()), contents.size());
    const std::wstring draft = path + L'.' + std::to_wstring(GetCurrentThreadId()) + L".new";
    const ScopeExit removeDraft([&] { DeleteFileW(draft.c_str()); });

    if (File file = File::CreateForWriting(draft); !file || file.Write(bytes) != bytes.size())
        ThrowLastError("write", path);
    if (!MoveOver(draft, path))
        ThrowLastError("replace", path);
}

void ConfigurationSection::Open(size_t imageSize)
{
    constexpr size_t kLeastSize = 32 << 20;
    const uint64_t wanted = std::max(2 * imageSize, kLeastSize);
    const HANDLE section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, wanted >> 32,
                                              static_cast<DWORD>(wanted), kConfigurationSectionName);
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    if (!section)
        ThrowLastError("create", kConfigurationSectionName);
    m_section = UniqueHandle(section);

    *m_view.Put() = MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, 0);
    MEMORY_BASIC_INFORMATION region{};
    if (!m_view || !VirtualQuery(m_view.Get(), &region, sizeof region))
        ThrowLastError("map", kConfigurationSectionName);
    m_size = region.RegionSize;
    m_bytesUsed = existed ? m_size : 0;
}

void ConfigurationSection::Publish(std::span<const uint8_t> image)
{
    if (!m_view)
        Open(image.size());
    if (image.empty() || image.size() > m_size)
        throw std::runtime_error(
            fmt::format("an image of {} bytes does not go into a section of {}", image.size(), m_size));

    // The version byte goes first and comes back last, so that a load which begins meanwhile is refused.
    const std::span bytes(static_cast<uint8_t*>(m_view.Get()), std::max(m_bytesUsed, image.size()));
    const std::atomic_ref version(bytes.front());
    version = 0;
    std::fill(std::ranges::copy(image.subspan(1), bytes.begin() + 1).out, bytes.end(), 0);
    version = image.front();
    m_bytesUsed = image.size();
}

ReloadEvent::ReloadEvent()
{
    const HANDLE event = CreateEventExW(nullptr, kReloadEventName, 0, EVENT_MODIFY_STATE);
    m_hadListener = GetLastError() == ERROR_ALREADY_EXISTS;
    if (!event)
        ThrowLastError("open", kReloadEventName);
    m_event = UniqueHandle(event);
}

void ReloadEvent::Signal() const
{
    if (!SetEvent(m_event.Get()))
        ThrowLastError("signal", kReloadEventName);
}

} // namespace hexpane::standin
