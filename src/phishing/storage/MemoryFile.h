#pragma once

#include "base/diagnostics/Guard.h"
#include "base/platform/File.h"

#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// An image is a run of these, little-endian and without padding:
//
//     number   its bytes
//     bool     u8, true unless 0
//     string   u32 count of bytes | the bytes, UTF-16LE in a wide string, XORed with 0x5A in a scrambled image
//     vector   u32 count | the items
//     record   u8 version | its fields
//     block    u32 count of bytes | the bytes, among which is no other block
//
// A configuration file has a u32 FileCode in front of its image; the shared section and a raw file have none.
// RecordReader and RecordWriter (Record.h) state a record's fields in a line or two.
namespace hexpane {

static_assert(std::endian::native == std::endian::little);

inline constexpr const wchar_t* kConfigurationSectionName = L"Global\\ZPEXConfigMappingObject";
inline constexpr const char* kReadWriteError = "MemoryFile Read/Write error";

enum class FileCode : uint32_t {
    Enciphered = 0xFFFFFFFF,
    Plain = 0xFFFFFFFE,
    PlainAlternative = 0xFFFFFFFD,
};

template <class T>
concept ImageNumber = (std::is_arithmetic_v<T> || std::is_enum_v<T>) && !std::is_same_v<T, bool>;

// What may be copied to and from an image as it lies in memory: numbers, and structures of them without padding.
template <class T>
concept ImagePlain = ImageNumber<T> || (std::is_class_v<T> && std::has_unique_object_representations_v<T>);

// Builds an image, or reads one from front to back. It belongs to one thread. Nothing here throws, and no count in an
// image makes it allocate more than the rest of the image can fill.
class MemoryFile {
public:
    enum class Mode { Write, Read };
    enum class Strings { Plain, Scrambled };
    enum class Loading { Whole, Streamed };

    explicit MemoryFile(Mode mode = Mode::Write, Strings strings = Strings::Plain) : m_mode(mode), m_strings(strings) {}
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // Each load turns to reading, and leaves nothing to read when it fails. A streamed body is never deciphered.
    bool LoadFile(const std::wstring& path, Loading loading);
    bool LoadMemoryMappedFile(const wchar_t* sectionName = kConfigurationSectionName);
    bool LoadUncompressedFile(std::string_view ansiPath, Strings strings);
    void LoadBytes(std::span<const uint8_t> image); // not copied: it must outlive the reading

    bool SaveToUncompressedFile(std::string_view ansiPath, Strings strings);
    std::span<const uint8_t> WrittenBytes() const { return m_written; }

    bool Get(void* destination, size_t size, bool scramble = false);

    // The next bytes where they lie, for a reader that converts many items at once. Valid until the next load.
    std::optional<std::span<const uint8_t>> Take(size_t size);
    bool Put(const void* bytes, size_t size, bool scramble = false);

    // Whether that many more bytes can be read; a streamed file is read as far as that takes.
    bool VerifyDataAvailable(size_t size) { return size <= m_available - m_position || ReadMore(size); }

    size_t BytesRemaining() const { return m_image.size() - m_position; }

    // Ask before making room for a count that came out of the image.
    bool CanHold(size_t count, size_t leastBytesEach) const { return count <= BytesRemaining() / leastBytesEach; }

    bool StartReadBlock();
    bool EndReadBlock(); // does not skip what was left unread
    bool StartWriteBlock();
    bool EndWriteBlock();

    bool ReadString(std::wstring& text);
    bool ReadStringA(std::string& text);
    bool WriteString(std::wstring_view text);
    bool WriteStringA(std::string_view text);

    template <ImageNumber T>
    bool Read(T& number)
    {
        return Get(&number, sizeof number);
    }
    bool Read(bool& flag);
    bool Read(std::wstring& text) { return ReadString(text); }
    bool Read(std::string& text) { return ReadStringA(text); }
    bool Read(std::vector<std::wstring>& texts);
    bool Read(std::vector<std::string>& texts); // a count of 0 leaves the vector as it was
    bool Read(std::vector<bool>& flags);

    template <ImageNumber T>
    bool Write(T number)
    {
        return Put(&number, sizeof number);
    }
    template <std::same_as<bool> T>
    bool Write(T flag)
    {
        return Write(static_cast<uint8_t>(flag));
    }
    bool Write(std::wstring_view text) { return WriteString(text); }
    bool Write(std::string_view text) { return WriteStringA(text); }
    bool Write(const std::vector<std::wstring>& texts);
    bool Write(const std::vector<std::string>& texts);
    bool Write(const std::vector<bool>& flags);

    // As a u32; fails for a count that does not fit.
    bool WriteCount(size_t count);

    // Items without their count, in one copy. Reading replaces what the vector held.
    template <ImagePlain T, class Allocator>
    bool ReadArray(std::vector<T, Allocator>& items, size_t count)
    {
        return CanHold(count, sizeof(T)) && Guarded([&] { items.resize(count); }) &&
               (count == 0 || Get(items.data(), count * sizeof(T)));
    }
    template <ImagePlain T, class Allocator>
    bool WriteArray(const std::vector<T, Allocator>& items)
    {
        return Put(items.data(), items.size() * sizeof(T));
    }

    // The step tells apart the places that report under one function's name. The thread's last error is added.
    static void TraceError(const char* function, uint32_t step, std::string_view message,
                           std::source_location where = std::source_location::current());
    static void TraceInfo(const char* function, uint32_t step, std::string_view message,
                          std::source_location where = std::source_location::current());

private:
    static bool Fail(const char* function, std::string_view message,
                     std::source_location where = std::source_location::current());

    template <class Unit, class Text>
    bool ReadText(Text& text);
    template <class Text>
    bool ReadTexts(std::vector<Text>& texts, uint32_t count);
    template <class Item>
    bool WriteItems(const std::vector<Item>& items);

    bool ReadMore(size_t size);
    void Unload();
    bool AllocateBuffer(uint64_t size);
    bool ReadConfigurationFile(const std::wstring& path, Loading loading);
    bool MapSection(const wchar_t* name);
    bool ReadRawFile(const std::wstring& path);
    template <class Load>
    bool RunLoad(Load load);

    Mode m_mode;
    Strings m_strings;
    std::optional<size_t> m_blockStart; // of the open block's size field

    std::vector<uint8_t> m_written;

    std::span<const uint8_t> m_image; // in m_buffer, in m_section or in the caller's memory
    size_t m_position = 0;
    size_t m_available = 0; // less than the image's size only while m_stream is being read
    std::unique_ptr<uint8_t[]> m_buffer;
    SharedSection m_section;
    File m_stream;
};

namespace detail {

template <class Record>
bool ReadNewRecord(MemoryFile& file, Record& record)
{
    return record.Read(file);
}

template <class Record>
bool ReadNewRecord(MemoryFile& file, std::unique_ptr<Record>& record)
{
    record = std::make_unique<Record>();
    return record->Read(file);
}

} // namespace detail

// Appends a vector of records, held by value or by unique_ptr. Those before the first that fails stay.
template <class Record>
bool ReadVectorClass(MemoryFile& file, std::vector<Record>& records)
{
    return Guarded(false, [&] {
        uint32_t count = 0;
        if (!file.Read(count) || !file.CanHold(count, 1)) {
            MemoryFile::TraceError("ReadVectorClass", 1, kReadWriteError);
            return false;
        }
        // No room is reserved: a record may be far larger in memory than in the image.
        for (; count; --count) {
            Record record{};
            if (!detail::ReadNewRecord(file, record)) {
                MemoryFile::TraceError("ReadVectorClass", 2, kReadWriteError);
                return false;
            }
            records.push_back(std::move(record));
        }
        return true;
    });
}

} // namespace hexpane
