#include "phishing/engine/PageDataCache.h"

#include "tests/support/TraceCapture.h"

#include <gmock/gmock.h>

namespace hexpane::test {
namespace {

TEST(PageDataCache, TheWholePageKeepsTheFramesUpToItsLimitAndSaysSoOnce)
{
    CPageDataCacheEntry entry(0);
    CPageAnalysisData frame;
    frame.m_Links = {L"http://a.test/"};
    frame.m_ImagePathCounts.Add(L"/a.gif");

    const TraceCapture traces(Severity::Warning);
    for (uint32_t i = 0; i < CPageDataCacheEntry::kMaxFrames; ++i)
        ASSERT_TRUE(entry.Append(frame));
    EXPECT_TRUE(traces.Lines().empty());
    EXPECT_FALSE(entry.Append(frame));
    EXPECT_FALSE(entry.Append(frame));
    EXPECT_THAT(traces.Lines(Severity::Warning), testing::ElementsAre(testing::HasSubstr(L"no frames beyond 1000")));

    const CPageAnalysisData whole = entry.Take();
    EXPECT_EQ(whole.m_Links.size(), CPageDataCacheEntry::kMaxFrames);
    EXPECT_THAT(whole.m_ImagePaths, testing::ElementsAre(L"/a.gif"));
    EXPECT_EQ(whole.m_ImagePathCounts.Count(L"/a.gif"), 1000);
}

} // namespace
} // namespace hexpane::test
