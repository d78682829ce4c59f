#include "phishing/storage/MemoryFile.h"

#include "base/diagnostics/Trace.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace hexpane {
namespace {

constexpr uint8_t kScrambleMask = 0x5A;
constexpr size_t kCountSize = sizeof(uint32_t);

void Scramble(std::span<uint8_t> bytes)
{
    for (uint8_t& byte : bytes)
        byte ^= kScrambleMask;
}

void TraceStep(Severity severity, const char* function, uint32_t step, std::string_view message,
               const std::source_location& where)
{
    if (IsTracing(severity))
        TraceAt(where, severity, L"{}, step {}: {} (last error {})", function, step, message, LastSystemError());
}

} // namespace

MemoryFile::~MemoryFile()
{
    if (m_blockStart)
        Fail("MemoryFile::~MemoryFile", "Unclosed Block");
}

void MemoryFile::TraceError(const char* function, uint32_t step, std::string_view message, std::source_location where)
{
    TraceStep(Severity::Error, function, step, message, where);
}

void MemoryFile::TraceInfo(const char* function, uint32_t step, std::string_view message, std::source_location where)
{
    TraceStep(Severity::Information, function, step, message, where);
}

bool MemoryFile::Fail(const char* function, std::string_view message, std::source_location where)
{
    TraceError(function, where.line(), message, where);
    return false;
}

bool MemoryFile::Get(void* destination, size_t size, bool scramble)
{
    if (m_mode != Mode::Read)
        return false;
    if (size == 0) {
        TraceInfo("MemoryFile::Get", 1, "Trying to read zero bytes?");
        return true;
    }
    const std::optional<std::span<const uint8_t>> bytes = Take(size);
    if (!bytes)
        return false;

    std::memcpy(destination, bytes->data(), size);
    if (scramble)
        Scramble({static_cast<uint8_t*>(destination), size});
    return true;
}

std::optional<std::span<const uint8_t>> MemoryFile::Take(size_t size)
{
    if (m_mode != Mode::Read || !VerifyDataAvailable(size))
        return std::nullopt;

    const std::span<const uint8_t> bytes = m_image.subspan(m_position, size);
    m_position += size;
    return bytes;
}

bool MemoryFile::Put(const void* bytes, size_t size, bool scramble)
{
    if (m_mode != Mode::Write || size > m_written.max_size() - m_written.size())
        return false;

    const auto* first = static_cast<const uint8_t*>(bytes);
    if (!Guarded([&] { m_written.insert(m_written.end(), first, first + size); }))
        return Fail("MemoryFile::Put", "OUT OF MEMORY - Caught std::bad_alloc");
    if (scramble)
        Scramble(std::span(m_written).last(size));
    return true;
}

bool MemoryFile::StartReadBlock()
{
    constexpr const char* kFunction = "MemoryFile::StartReadBlock";
    if (m_blockStart)
        return Fail(kFunction, "Block already started - not allowed to nest blocks");

    m_blockStart = m_position;
    uint32_t size = 0;
    if (!Read(size))
        return Fail(kFunction, "Failure reading block size");
    return VerifyDataAvailable(size) || Fail(kFunction, "Could not read the required block data");
}

bool MemoryFile::EndReadBlock()
{
    m_blockStart.reset();
    return true;
}

bool MemoryFile::StartWriteBlock()
{
    if (m_blockStart)
        return Fail("MemoryFile::StartWriteBlock", "Blocks are not re-entrant!  You cannot nest them");

    m_blockStart = m_written.size();
    return WriteCount(0);
}

bool MemoryFile::EndWriteBlock()
{
    constexpr const char* kFunction = "MemoryFile::EndWriteBlock";
    if (!m_blockStart)
        return Fail(kFunction, "No matching StartWriteBlock");

    const size_t contentStart = *m_blockStart + kCountSize;
    const auto size = static_cast<uint32_t>(m_written.size() - contentStart);
    if (contentStart + size != m_written.size())
        return Fail(kFunction, "Block size would take it beyond size of buffer - how did this happen?");

    std::memcpy(&m_written[*m_blockStart], &size, sizeof size);
    m_blockStart.reset();
    return true;
}

template <class Unit, class Text>
bool MemoryFile::ReadText(Text& text)
{
    uint32_t size = 0;
    if (!Read(size) || size % sizeof(Unit) != 0 || !VerifyDataAvailable(size))
        return false;

    return Guarded(false, [&] {
        std::basic_string<Unit> units(size / sizeof(Unit), Unit{});
        if (size && !Get(units.data(), size, m_strings == Strings::Scrambled))
            return false;
        text = Text(units.begin(), units.end());
        return true;
    });
}

bool MemoryFile::ReadString(std::wstring& text)
{
    return ReadText<char16_t>(text);
}

bool MemoryFile::ReadStringA(std::string& text)
{
    return ReadText<char>(text);
}

bool MemoryFile::WriteString(std::wstring_view text)
{
    return Guarded(false, [&] {
        const std::u16string units(text.begin(), text.end());
        return WriteStringA({reinterpret_cast<const char*>(units.data()), units.size() * sizeof(char16_t)});
    });
}

bool MemoryFile::WriteStringA(std::string_view text)
{
    return WriteCount(text.size()) && Put(text.data(), text.size(), m_strings == Strings::Scrambled);
}

bool MemoryFile::WriteCount(size_t count)
{
    return count <= std::numeric_limits<uint32_t>::max() && Write(static_cast<uint32_t>(count));
}

bool MemoryFile::Read(bool& flag)
{
    uint8_t byte = 0;
    if (!Read(byte))
        return false;
    flag = byte != 0;
    return true;
}

template <class Text>
bool MemoryFile::ReadTexts(std::vector<Text>& texts, uint32_t count)
{
    return (CanHold(count, kCountSize) && Guarded([&] { texts.resize(count); }) &&
            std::ranges::all_of(texts, [&](Text& text) { return Read(text); })) ||
           Fail("MemoryFile::Read", kReadWriteError);
}

bool MemoryFile::Read(std::vector<std::wstring>& texts)
{
    uint32_t count = 0;
    return Read(count) && ReadTexts(texts, count);
}

bool MemoryFile::Read(std::vector<std::string>& texts)
{
    uint32_t count = 0;
    if (!Read(count))
        return Fail("MemoryFile::Read", kReadWriteError);
    return count == 0 || ReadTexts(texts, count);
}

bool MemoryFile::Read(std::vector<bool>& flags)
{
    uint32_t count = 0;
    if (!Read(count))
        return false;
    std::vector<uint8_t> bytes;
    if (!ReadArray(bytes, count))
        return Fail("MemoryFile::Read", kReadWriteError);
    return Guarded([&] { flags.assign(bytes.begin(), bytes.end()); });
}

template <class Item>
bool MemoryFile::WriteItems(const std::vector<Item>& items)
{
    return (WriteCount(items.size()) && std::ranges::all_of(items, [&](const Item& item) { return Write(item); })) ||
           Fail("MemoryFile::Write", kReadWriteError);
}

bool MemoryFile::Write(const std::vector<std::wstring>& texts)
{
    return WriteItems(texts);
}

bool MemoryFile::Write(const std::vector<std::string>& texts)
{
    return WriteItems(texts);
}

bool MemoryFile::Write(const std::vector<bool>& flags)
{
    return WriteItems(flags);
}

} // namespace hexpane
