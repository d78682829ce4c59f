#include "phishing/scoring/EngineResults.h"

#include "tests/phishing/config/ImageBytes.h"
#include "tests/support/TraceCapture.h"

#include <gmock/gmock.h>

namespace hexpane::test {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;

Bytes Dump(const EngineResults& results)
{
    MemoryFile file(MemoryFile::Mode::Write);
    EXPECT_TRUE(results.Write(file));
    return {file.WrittenBytes().begin(), file.WrittenBytes().end()};
}

bool Load(std::span<const uint8_t> dump, EngineResults& results)
{
    MemoryFile file(MemoryFile::Mode::Read);
    file.LoadBytes(dump);
    return results.Read(file);
}

// The texts are the letters a to q, in the order in which they are stored.
EngineResults FilledResults()
{
    EngineResults results;
    results.m_documentHtml = L"a";
    results.m_pageText = L"b";
    results.m_labelText = L"c";
    results.m_title = L"d";
    results.m_formTexts = L"e";
    results.m_reason = L"f";
    results.m_pageUrl = L"g";
    results.m_secondUrl = L"h";
    results.m_firstReservedText = L"i";
    results.m_fullCopyTexts = {L"j", L"k", L"l", L"m", L"n", L"o", L"p"};
    results.m_lastReservedText = L"q";
    results.m_score = 0.5F;
    results.m_serverVerdict = Verdict::SuspectedPhishing;
    results.m_resultCode = 7;
    results.m_textAsImages = results.m_reservedFlag = results.m_wholePage = true;
    results.m_scanCount = 1;
    results.m_totalMilliseconds = 2;
    results.m_reservedCounter = 3;
    results.m_requestId = 4;
    EXPECT_TRUE(results.Resize(2));
    EXPECT_TRUE(results.SetResult(0, true, true, L"xy", L""));
    EXPECT_TRUE(results.SetResult(1, false, true, L"not", L"valid"));
    EXPECT_FALSE(results.SetResult(2, true, true, L"out of", L"range"));
    return results;
}

const Bytes kFilledDump = FromHex(R"(08
    020000006100 020000006200 020000006300 020000006400 020000006500 020000006600 020000006700 020000006800
    020000006900 020000006a00 020000006b00 020000006c00 020000006d00 020000006e00 020000006f00 020000007000
    0000003f 02000000 07000000 01 00 020000007100 01
    0200  01 01 0400000078007900 00000000  01 00 00000000 00000000
    01000000 02000000 01 03000000 04000000)");

TEST(EngineResultsTest, EveryFieldHasItsPlaceInTheDump)
{
    EXPECT_EQ(Dump(FilledResults()), kFilledDump);

    EngineResults loaded;
    ASSERT_TRUE(Load(kFilledDump, loaded));
    EXPECT_EQ(Dump(loaded), kFilledDump);

    loaded.Reset();
    EXPECT_EQ(Dump(loaded), FromHex("08" + std::string(2 * 68, '0') + "04000000ffffffff" + std::string(2 * 26, '0')));
}

TEST(EngineResultsTest, ADumpThatIsCutShortOrHasAnEntryOfAnotherVersionDoesNotLoad)
{
    EngineResults results;
    for (size_t size = 0; size < kFilledDump.size(); ++size)
        EXPECT_FALSE(Load(std::span(kFilledDump).first(size), results)) << size;

    // The entry says nothing itself; the record reports it, once.
    constexpr size_t kFirstEntry = 120;
    Bytes dump = kFilledDump;
    dump[kFirstEntry] = 7;
    const TraceCapture traces;
    EXPECT_FALSE(Load(dump, results));
    EXPECT_THAT(traces.Lines(Severity::Error),
                ElementsAre(AllOf(HasSubstr(L"EngineResults::Read"), HasSubstr(L"MemoryFile Read/Write error"))));
}

TEST(EngineResultsTest, ADumpOfAnotherVersionLoadsAsAnEmptyRecord)
{
    for (const uint8_t version : {uint8_t{7}, uint8_t{0}, uint8_t{9}}) {
        Bytes dump = kFilledDump;
        dump[0] = version;
        EngineResults results = FilledResults();
        const TraceCapture traces;
        EXPECT_TRUE(Load(dump, results)) << int{version};
        EXPECT_EQ(Dump(results), Dump(EngineResults())) << int{version};
        EXPECT_THAT(traces.Lines(Severity::Error), testing::IsEmpty()) << int{version};
    }
    EngineResults results;
    EXPECT_TRUE(Load(FromHex("07"), results));
}

TEST(EngineResultsTest, MoreEntriesThanTheCountCanHoldFailTheWrite)
{
    EngineResults results;
    ASSERT_TRUE(results.Resize(65'535));
    ASSERT_TRUE(Load(Dump(results), results));
    EXPECT_EQ(results.m_entries.size(), 65'535U);

    ASSERT_TRUE(results.Resize(65'536));
    MemoryFile file(MemoryFile::Mode::Write);
    EXPECT_FALSE(results.Write(file));
}

TEST(EngineResultsTest, OnlyAFullCopyHasAllTexts)
{
    EngineResults source = FilledResults();
    EngineResults copy;
    ASSERT_TRUE(copy.Assign(&source, true));
    EXPECT_EQ(Dump(copy), kFilledDump);

    ASSERT_TRUE(copy.Assign(&source, false));
    source.m_fullCopyTexts = {};
    EXPECT_EQ(Dump(copy), Dump(source));

    EXPECT_FALSE(copy.Assign(nullptr, true));
    EXPECT_EQ(Dump(copy), Dump(EngineResults()));
}

} // namespace
} // namespace hexpane::test
