/*
 * Fulfils the file and section interface with operations that fail at once and touch no system
 * state, so callers run only their failure paths.
 */
#include "base/platform/File.h"

// A fuzzer finds no file and no section: it hands its input to MemoryFile::LoadBytes.
namespace hexpane {

uint32_t LastSystemError()
{
    // Stays 0 even after a failed open, so it cannot tell a caller the cause.
    return 0;
}

File File::OpenForReading(const std::wstring&, Sharing)
{
    return {};
}

File File::CreateForWriting(const std::wstring&)
{
    return {};
}

std::optional<uint64_t> File::Size() const
{
    return std::nullopt;
}

std::optional<size_t> File::Read(std::span<uint8_t>)
{
    return std::nullopt;
}

std::optional<size_t> File::Write(std::span<const uint8_t>)
{
    return std::nullopt;
}

bool SharedSection::Open(const wchar_t*)
{
    return false;
}

bool SharedSection::Map()
{
    return false;
}

SharedSection::Region SharedSection::QueryRegion() const
{
    return {};
}

// Nothing above acquires a handle or a view, so there is nothing to release.
void File::Closer::operator()(void*) const {}
void SharedSection::Closer::operator()(void*) const {}
void SharedSection::Unmapper::operator()(void*) const {}

} // namespace hexpane
