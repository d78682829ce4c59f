#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace hexpane {

// Why the thread's last call into Windows failed.
uint32_t LastSystemError();

// An open file, or none.
class File {
public:
    enum class Sharing { None, Read };

    static File OpenForReading(const std::wstring& path, Sharing sharing);
    static File CreateForWriting(const std::wstring& path);

    explicit operator bool() const { return m_handle != nullptr; }

    std::optional<uint64_t> Size() const;

    // Each gives the number of bytes that it moved, or nothing on an error.
    std::optional<size_t> Read(std::span<uint8_t> bytes);
    std::optional<size_t> Write(std::span<const uint8_t> bytes);

private:
    struct Closer {
        void operator()(void* handle) const;
    };

    std::unique_ptr<void, Closer> m_handle;
};

// A named section of shared memory that another process has made, mapped for reading. The steps are separate because
// each is traced.
class SharedSection {
public:
    struct Region {
        size_t recordLength; // what the query filled in; the size is known only if that is kRegionRecordLength
        size_t size;         // whole pages
    };
    static constexpr size_t kRegionRecordLength = 48;

    bool Open(const wchar_t* name);
    bool Map();
    Region QueryRegion() const;

    const uint8_t* View() const { return static_cast<const uint8_t*>(m_view.get()); }

private:
    struct Closer {
        void operator()(void* handle) const;
    };
    struct Unmapper {
        void operator()(void* view) const;
    };

    std::unique_ptr<void, Closer> m_section;
    std::unique_ptr<void, Unmapper> m_view;
};

} // namespace hexpane
