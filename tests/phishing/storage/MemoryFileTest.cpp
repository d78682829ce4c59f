#include "phishing/storage/MemoryFile.h"

#include "base/platform/CodePage.h"
#include "base/platform/Handles.h"
#include "base/platform/Path.h"
#include "phishing/storage/Encryption.h"
#include "phishing/storage/Record.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TraceCapture.h"

#include <gtest/gtest.h>

namespace hexpane::test {
namespace {

using namespace std::string_literals;
using enum MemoryFile::Mode;
using enum MemoryFile::Strings;
using enum MemoryFile::Loading;

struct Item {
    int32_t value = 0;

    bool Read(MemoryFile& file)
    {
        RecordReader record(file, "Item::Read");
        return record.Version(1) && record.As<uint8_t>(value);
    }
    bool Write(MemoryFile& file) const
    {
        RecordWriter record(file, "Item::Write");
        return record.Version(1) && record.As<uint8_t>(value);
    }
    bool operator==(const Item&) const = default;
};

struct Sample {
    float number = 0;
    std::wstring wide;
    std::vector<std::string> narrow;
    std::vector<bool> flags;
    std::vector<uint16_t> cells;
    std::array<std::vector<std::wstring>, 2> lists;
    std::vector<Item> items;

    bool Read(MemoryFile& file)
    {
        RecordReader record(file, "Sample::Read");
        return record.StartBlock() && record.Fields(number, wide, narrow, flags, cells, lists, items) &&
               record.EndBlock();
    }
    bool Write(MemoryFile& file) const
    {
        RecordWriter record(file, "Sample::Write");
        return record.StartBlock() && record.Fields(number, wide, narrow, flags, cells, lists, items) &&
               record.EndBlock();
    }
    bool operator==(const Sample&) const = default;
};

const Sample kSample{1.0F, L"A\u20AC", {"z"}, {true, false}, {0x0102}, {{{}, {L""}}}, {{7}}};
const std::string kImage = "\x33\0\0\0"               // the block's size
                           "\0\0\x80\x3F"             // number
                           "\4\0\0\0\x1B\x5A\xF6\x7A" // wide, scrambled
                           "\1\0\0\0\1\0\0\0\x20"     // narrow, scrambled
                           "\2\0\0\0\1\0"             // flags
                           "\1\0\0\0\2\1"             // cells
                           "\0\0\0\0\1\0\0\0\0\0\0\0" // lists
                           "\1\0\0\0\1\7"s;           // items
const std::string kPlainCode = "\xFE\xFF\xFF\xFF";

std::span<const uint8_t> AsBytes(const std::string& text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string Written(const MemoryFile& file)
{
    return {file.WrittenBytes().begin(), file.WrittenBytes().end()};
}

std::wstring FileOf(const std::string& bytes)
{
    const std::wstring path = TempPath(L"image.dat");
    WriteFileBytes(path, bytes);
    return path;
}

bool HoldsSample(MemoryFile& file)
{
    Sample sample;
    return sample.Read(file) && sample == kSample;
}

template <class Field>
bool ReadField(const std::string& image, Field field)
{
    MemoryFile file;
    file.LoadBytes(AsBytes(image));
    return RecordReader(file, "Test").Fields(field);
}

TEST(MemoryFile, WritesAndReadsEveryKindOfFieldByteForByte)
{
    MemoryFile file(Write, Scrambled);
    ASSERT_TRUE(kSample.Write(file));
    EXPECT_EQ(Written(file), kImage);
    EXPECT_FALSE(Item{256}.Write(file));

    file.LoadBytes(AsBytes(kImage));
    EXPECT_TRUE(HoldsSample(file));
    EXPECT_EQ(file.BytesRemaining(), 0U);
}

TEST(MemoryFile, EveryTruncationFailsUnderTheReadersNameAndLeavesTheBlockOpen)
{
    for (size_t size = 0; size < kImage.size(); ++size) {
        // With a block size that fits, each field gets to meet the end itself.
        std::string cut = kImage.substr(0, size);
        if (size >= 4)
            cut[0] = static_cast<char>(size - 4);

        const TraceCapture traces;
        {
            MemoryFile file(Read, Scrambled);
            file.LoadBytes(AsBytes(cut));
            EXPECT_FALSE(Sample().Read(file)) << size;
        }
        EXPECT_TRUE(traces.Contains(Severity::Error, L"Sample::Read"));
        EXPECT_TRUE(traces.Contains(Severity::Error, L"MemoryFile Read/Write error"));
        EXPECT_TRUE(traces.Contains(Severity::Error, L"Unclosed Block"));
    }
}

TEST(MemoryFile, RefusesCountsThatTheImageCannotFillWithoutAllocating)
{
    const TraceCapture traces;
    const std::string huge = "\xFE\xFF\xFF\xFF\1\1\1\1";
    EXPECT_FALSE(ReadField(huge, std::wstring()));
    EXPECT_FALSE(ReadField(huge, std::vector<std::wstring>()));
    EXPECT_FALSE(ReadField(huge, std::vector<std::string>()));
    EXPECT_FALSE(ReadField(huge, std::vector<bool>()));
    EXPECT_FALSE(ReadField(huge, std::vector<uint64_t>()));
    EXPECT_FALSE(ReadField(huge, std::vector<std::unique_ptr<Item>>()));
    EXPECT_FALSE(traces.Contains(Severity::Error, L"bad_alloc"));

    EXPECT_FALSE(ReadField("\3\0\0\0abcd"s, std::wstring())) << "an odd byte count";
    EXPECT_FALSE(ReadField("\2\7"s, Item())) << "another version";
}

TEST(MemoryFile, AnEmptyVectorClearsWideTextsButKeepsNarrowOnes)
{
    const std::string zeros(8, '\0');
    std::vector<std::wstring> wide{L"default"};
    std::vector<std::string> narrow{"default"};
    MemoryFile file;
    file.LoadBytes(AsBytes(zeros));
    ASSERT_TRUE(file.Read(wide) && file.Read(narrow));
    EXPECT_EQ(wide.size(), 0U);
    EXPECT_EQ(narrow.size(), 1U);
}

TEST(MemoryFile, RefusesNestedBlocksAndTheWrongDirection)
{
    const TraceCapture traces;
    uint8_t byte = 0;
    MemoryFile writer;
    EXPECT_FALSE(writer.Read(byte));
    EXPECT_FALSE(writer.EndWriteBlock());
    EXPECT_TRUE(writer.StartWriteBlock());
    EXPECT_FALSE(writer.StartWriteBlock());
    EXPECT_TRUE(writer.EndWriteBlock());

    MemoryFile reader;
    reader.LoadBytes(writer.WrittenBytes());
    EXPECT_FALSE(reader.Write(byte));
    EXPECT_TRUE(reader.StartReadBlock());
    EXPECT_FALSE(reader.StartReadBlock());
    EXPECT_TRUE(reader.Get(nullptr, 0));

    EXPECT_TRUE(traces.Contains(Severity::Error, L"No matching StartWriteBlock"));
    EXPECT_TRUE(traces.Contains(Severity::Error, L"Blocks are not re-entrant!  You cannot nest them"));
    EXPECT_TRUE(traces.Contains(Severity::Error, L"Block already started - not allowed to nest blocks"));
    EXPECT_TRUE(traces.Contains(Severity::Information, L"Trying to read zero bytes?"));
}

TEST(MemoryFile, LoadsAFileByItsCodeAndDeciphersOnlyAWholeOne)
{
    std::string enciphered = kImage;
    ASSERT_TRUE(Encrypt(enciphered.data(), enciphered.data(), enciphered.size()));
    const struct {
        std::string bytes;
        MemoryFile::Loading loading;
        bool loads;
        bool reads;
    } cases[] = {
        {kPlainCode + kImage, Whole, true, true},
        {"\xFD\xFF\xFF\xFF" + kImage, Streamed, true, true},
        {"\xFF\xFF\xFF\xFF" + enciphered, Whole, true, true},
        {"\xFF\xFF\xFF\xFF" + enciphered, Streamed, true, false},
        {kPlainCode + kImage.substr(0, 20), Streamed, true, false},
        {kPlainCode, Whole, true, false},
        {"\xFC\xFF\xFF\xFF" + kImage, Whole, false, false},
        {"\xFF\xFF\xFF", Streamed, false, false},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(&example - cases);
        const TraceCapture traces;
        MemoryFile file(Read, Scrambled);
        file.LoadBytes(AsBytes(kImage));
        EXPECT_EQ(file.LoadFile(FileOf(example.bytes), example.loading), example.loads);
        EXPECT_EQ(HoldsSample(file), example.reads);
        EXPECT_EQ(traces.Contains(Severity::Error, L"Unknown code at start of file"), !example.loads);
    }
    EXPECT_FALSE(MemoryFile().LoadFile(TempPath(L"missing"), Streamed));
}

TEST(MemoryFile, StreamsFieldsAndBlocksAcrossManyReads)
{
    constexpr int kRecords = 5000;
    const std::wstring text(100'000, L'x');
    MemoryFile writer(Write, Scrambled);
    for (int i = 0; i < kRecords; ++i)
        ASSERT_TRUE(kSample.Write(writer));
    ASSERT_TRUE(writer.Write(text));

    MemoryFile reader(Read, Scrambled);
    ASSERT_TRUE(reader.LoadFile(FileOf(kPlainCode + Written(writer)), Streamed));
    for (int i = 0; i < kRecords; ++i)
        ASSERT_TRUE(HoldsSample(reader)) << i;
    std::wstring last;
    EXPECT_TRUE(reader.Read(last) && last == text);
    EXPECT_FALSE(reader.VerifyDataAvailable(1));
}

TEST(MemoryFile, SavesAndLoadsARawFile)
{
    const std::string path = ToNarrow(TempPath(L"dump"), CodePage::Ansi);
    MemoryFile writer(Write, Scrambled);
    EXPECT_FALSE(writer.SaveToUncompressedFile(path, Scrambled));
    EXPECT_FALSE(PathExists(TempPath(L"dump")));
    EXPECT_FALSE(MemoryFile().LoadUncompressedFile(path, Plain));

    ASSERT_TRUE(kSample.Write(writer));
    EXPECT_FALSE(writer.SaveToUncompressedFile(path + "\\no\\folder", Plain));
    ASSERT_TRUE(writer.SaveToUncompressedFile(path, Plain));
    MemoryFile reader;
    ASSERT_TRUE(reader.LoadUncompressedFile(path, Scrambled));
    EXPECT_TRUE(HoldsSample(reader));
}

TEST(MemoryFile, ReadsASharedSectionUnlessItsPagesAreOnlyReserved)
{
    const std::wstring name = L"HexpaneTestSection" + std::to_wstring(GetCurrentProcessId());
    EXPECT_FALSE(MemoryFile().LoadMemoryMappedFile(name.c_str()));

    const UniqueHandle section(
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_RESERVE, 0, 65536, name.c_str()));
    MemoryFile file(Read, Scrambled);
    uint8_t byte = 0;
    EXPECT_FALSE(file.LoadMemoryMappedFile(name.c_str()) && file.Read(byte));

    const UniqueResource<void*, UnmapViewOfFile> view(MapViewOfFile(section.Get(), FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_TRUE(VirtualAlloc(view.Get(), kImage.size(), MEM_COMMIT, PAGE_READWRITE));
    kImage.copy(static_cast<char*>(view.Get()), kImage.size());
    ASSERT_TRUE(file.LoadMemoryMappedFile(name.c_str()));
    EXPECT_TRUE(HoldsSample(file));
    EXPECT_EQ(file.BytesRemaining(), 4096 - kImage.size());
}

} // namespace
} // namespace hexpane::test
