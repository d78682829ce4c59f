#include "base/diagnostics/Trace.h"
#include "base/platform/CodePage.h"
#include "phishing/storage/Encryption.h"
#include "phishing/storage/MemoryFile.h"

#include <algorithm>
#include <limits>
#include <new>

namespace hexpane {
namespace {

// A streamed file is read at least this far at a time: much of an image is fields of a few bytes.
constexpr size_t kReadAhead = 64 * 1024;

bool IsKnown(FileCode code)
{
    return code == FileCode::Enciphered || code == FileCode::Plain || code == FileCode::PlainAlternative;
}

} // namespace

template <class Load>
bool MemoryFile::RunLoad(Load load)
{
    Unload();
    const bool loaded = Guarded(false, load);
    if (!loaded)
        Unload();
    return loaded;
}

void MemoryFile::Unload()
{
    m_mode = Mode::Read;
    m_image = {};
    m_position = m_available = 0;
    m_buffer.reset();
    m_section = {};
    m_stream = {};
}

bool MemoryFile::LoadFile(const std::wstring& path, Loading loading)
{
    return RunLoad([&] { return ReadConfigurationFile(path, loading); });
}

bool MemoryFile::LoadMemoryMappedFile(const wchar_t* sectionName)
{
    return RunLoad([&] { return MapSection(sectionName); });
}

bool MemoryFile::LoadUncompressedFile(std::string_view ansiPath, Strings strings)
{
    m_strings = strings;
    return RunLoad([&] { return ReadRawFile(ToWide(ansiPath, CodePage::Ansi)); });
}

void MemoryFile::LoadBytes(std::span<const uint8_t> image)
{
    Unload();
    m_image = image;
    m_available = image.size();
}

bool MemoryFile::AllocateBuffer(uint64_t size)
{
    if (size > std::numeric_limits<uint32_t>::max())
        return false;
    m_buffer.reset(new (std::nothrow) uint8_t[size]);
    m_image = {m_buffer.get(), m_buffer ? size : 0};
    return m_buffer != nullptr;
}

bool MemoryFile::ReadConfigurationFile(const std::wstring& path, Loading loading)
{
    constexpr const char* kFunction = "MemoryFile::LoadFile";
    File file = File::OpenForReading(path, File::Sharing::Read);
    if (!file)
        return Fail(kFunction, "Failure opening file");

    FileCode code{};
    const std::optional<uint64_t> fileSize = file.Size();
    const std::optional<size_t> codeSize = file.Read({reinterpret_cast<uint8_t*>(&code), sizeof code});
    if (!fileSize || !codeSize)
        return Fail(kFunction, "Failure reading encrypt/file flags");
    if (codeSize != sizeof code || !IsKnown(code))
        return Fail(kFunction, "Unknown code at start of file");
    if (!AllocateBuffer(*fileSize - sizeof code))
        return Fail(kFunction, "Failure allocating memory to read file into");

    if (loading == Loading::Streamed) {
        m_stream = std::move(file);
        return true;
    }

    m_available = m_image.size();
    if (file.Read({m_buffer.get(), m_available}) != m_available)
        return Fail(kFunction, "Failure reading file - too few bytes");
    if (code == FileCode::Enciphered && !Decrypt(m_buffer.get(), m_buffer.get(), m_available))
        return Fail(kFunction, "Failure Decrypting the file data");
    return true;
}

bool MemoryFile::ReadMore(size_t size)
{
    constexpr const char* kFunction = "MemoryFile::VerifyDataAvailable";
    if (!m_stream)
        return false;
    if (size > BytesRemaining())
        return Fail(kFunction, "Error not enough space in the read buffer to put the data");

    const size_t missing = m_position + size - m_available;
    const size_t wanted = std::min(std::max(missing, kReadAhead), m_image.size() - m_available);
    const std::optional<size_t> read = m_stream.Read({&m_buffer[m_available], wanted});
    if (!read)
        return Fail(kFunction, "Error reading data from file");

    m_available += *read;
    return *read >= missing || Fail(kFunction, "Error - could not read the requested information");
}

bool MemoryFile::MapSection(const wchar_t* name)
{
    constexpr const char* kFunction = "MemoryFile::LoadMemoryMappedFile";
    if (!m_section.Open(name)) {
        Trace(Severity::Error, L"{}: Unable to open {}, GLE: {}", kFunction, name, LastSystemError());
        return false;
    }
    TraceInfo(kFunction, 1, "OpenFileMapping worked!");

    if (!m_section.Map()) {
        Trace(Severity::Error, L"{}: Unable to MapViewOfFile {}, GLE: {}", kFunction, name, LastSystemError());
        return false;
    }
    TraceInfo(kFunction, 2, "MapViewOfFile worked!");

    const SharedSection::Region region = m_section.QueryRegion();
    if (region.recordLength != SharedSection::kRegionRecordLength) {
        Trace(Severity::Error, L"{}: VirtualQuery returned {} instead of the desired {}, GLE: {}", kFunction,
              region.recordLength, SharedSection::kRegionRecordLength, LastSystemError());
        return false;
    }
    Trace(Severity::Information, L"{}: VirtualQuery for size returned {}", kFunction, region.size);

    m_image = {m_section.View(), region.size};
    m_available = region.size;
    return true;
}

bool MemoryFile::ReadRawFile(const std::wstring& path)
{
    constexpr const char* kFunction = "MemoryFile::LoadUncompressedFile";
    File file = File::OpenForReading(path, File::Sharing::None);
    if (!file)
        return Fail(kFunction, "Failure to open file to read");
    TraceInfo(kFunction, 1, "Success opening file to read");

    const std::optional<uint64_t> size = file.Size();
    if (!size || !AllocateBuffer(*size))
        return Fail(kFunction, "Failure to create buffer to read file");

    const std::optional<size_t> read = file.Read({m_buffer.get(), m_image.size()});
    if (!read)
        return Fail(kFunction, " ReadFile failed");
    if (read != size)
        return Fail(kFunction, "Error: Did not read the correct number of bytes!");

    m_available = *read;
    TraceInfo(kFunction, 2, "Success reading file");
    return true;
}

bool MemoryFile::SaveToUncompressedFile(std::string_view ansiPath, Strings strings)
{
    constexpr const char* kFunction = "MemoryFile::SaveToUncompressedFile";
    m_strings = strings;
    if (m_written.empty())
        return Fail(kFunction, " memory vector seems empty - not saving...");

    return Guarded(false, [&] {
        File file = File::CreateForWriting(ToWide(ansiPath, CodePage::Ansi));
        if (!file)
            return Fail(kFunction, "Failure creating output file");
        return file.Write(m_written) == m_written.size() || Fail(kFunction, "Error writing data to disk");
    });
}

} // namespace hexpane
