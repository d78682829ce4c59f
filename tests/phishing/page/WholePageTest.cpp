/*
 * Joins the page records of several frames into one and checks what becomes of the members. Most
 * tests build a frame as a collected string, process it into page and append that to whole; the
 * allocation count fills its records directly. The tests of joined lists call Complete after the
 * last frame, while those of words and saturated sums read whole without it.
 */
#include "tests/phishing/page/PageTest.h"
#include "tests/support/FailingAllocations.h"

namespace hexpane::test {
namespace {

using S = CollectedString;

class WholePage : public PageTest {
protected:
    // A failed ASSERT leaves this helper only: the calling test goes on with the frames joined so
    // far.
    void AddFrame(const S& frame)
    {
        Reset();
        ASSERT_TRUE(Process(frame.Build()));
        ASSERT_TRUE(whole.Append(page));
    }

    // A frame with something in every block, all named after one letter.
    static S Frame(const std::wstring& name)
    {
        const std::wstring url = L"http://" + name + L".test/" + name;
        S frame;
        for (const wchar_t* tag : {L"BODY", L"TITL", L"HIST", L"PSIG"})
            frame.Text(tag, name);
        for (const wchar_t* tag : {L"BIMG", L"BTXT", L"COMT", L"FAMS", L"IFMS", L"TAGS"})
            frame.List(tag, {name});
        return frame.Number(L"PTAG", 2)
            .Text(L"IMAG", L"." + name)
            .Text(L"BHTM", L"<form>" + name + L"<input>")
            .Objects(L"FRMS", {S::Form(name, {S::Input(L"password")})})
            .Objects(L"INPS", {S::Input(L"text", L"", name)})
            .Objects(L"ATGS", {S::Link(url, name), S::Link(L"same")})
            .Objects(L"IMGS", {S::Image(url, 2, 3), S::Image(L"/same", 0, 0)})
            .Objects(L"SCPS", {S::Script(name), S::Script(L"", url)});
    }

    CPageAnalysisData whole;
};

TEST_F(WholePage, JoinsFramesByTheRuleOfEachMember)
{
    // With b first, a list in frame order reads b, a and a sorted one a, b. Flash is set in this
    // frame alone and has to survive the frame without it.
    AddFrame(Frame(L"b").Number(L"FLAS", 1));
    AddFrame(Frame(L"a"));
    whole.Complete();

    for (const Texts* list : {&whole.m_BackgroundImages, &whole.m_ButtonTexts, &whole.m_Comments, &whole.m_Frames,
                              &whole.m_IFrames, &whole.m_LinkTexts, &whole.m_ScriptTexts})
        EXPECT_THAT(*list, ElementsAre(L"b", L"a"));
    for (const Texts* list : {&whole.m_HttpLinks, &whole.m_ScriptUrls, &whole.m_ScriptSources})
        EXPECT_THAT(*list, ElementsAre(L"http://b.test/b", L"http://a.test/a"));
    for (const WordCounter* hosts : {&whole.m_LinkHostCounts, &whole.m_ImageOtherHostCounts, &whole.m_ScriptHostCounts})
        EXPECT_EQ(hosts->InOrder(), (Counts{{L"a.test", 1}, {L"b.test", 1}}));
    EXPECT_EQ(whole.m_RelativeLinkCounts.Count(L"same"), 2);
    // Four images leave three paths, sorted and with /same once, while the heights below keep
    // their order and repeats.
    EXPECT_THAT(whole.m_ImagePaths, ElementsAre(L"/a", L"/b", L"/same"));
    EXPECT_THAT(whole.m_ImageHeights, ElementsAre(3, 0, 3, 0));
    ASSERT_THAT(whole.m_Forms, SizeIs(2));
    EXPECT_EQ(whole.m_Forms[1].m_Action, L"a");

    const TextData& texts = whole.m_TextData;
    for (const std::wstring& joined :
         {whole.m_AnchorTexts, whole.m_TextInputValues, texts.m_BodyText, texts.m_Title, texts.m_TitleLower})
        EXPECT_EQ(joined, L"b a");
    for (const std::wstring& first : {whole.m_Referrer, whole.m_BackgroundImageExtension, texts.m_BodyTextLower})
        EXPECT_EQ(first, L"b");

    EXPECT_EQ(std::tie(whole.m_nFormCount, whole.m_nPasswordForms, whole.m_nParagraphs, whole.m_nImageArea,
                       whole.m_nRefreshDelay, texts.m_nWordCount, texts.m_nEntryFields),
              std::tuple(2, 2, 4, 12, -3, 2, 2u));
    EXPECT_TRUE(whole.m_bHasFlash && whole.m_bComplete && whole.m_bScriptStatisticDone);

    EXPECT_FALSE(whole.m_pConfiguration || whole.m_bLinkStatisticDone || whole.m_bImageStatisticDone);
    // Both frames carry tags and a signature, yet neither is handed on to the whole.
    EXPECT_TRUE(whole.m_Tags.empty() && whole.m_PageSignature.empty() && whole.m_PageUrl.m_url.empty());
}

TEST_F(WholePage, KeepsEveryWordAtItsPlaceInTheJoinedText)
{
    AddFrame(S().Text(L"BODY", L"a b").Text(L"TITL", L"title").Text(L"BHTM", L"user name<input>"));
    AddFrame(S().Text(L"BODY", L"x").Text(L"TITL", L"x").Text(L"BHTM", L"x<input>"));

    const uint64_t key = HashWords(L"x", false).Get(0)->key;
    const auto positionIn = [&](const WordHashList& words) {
        const auto found = std::ranges::find(words.Entries(), key, &WordEntry::key);
        // A word that is not found gives 0, which cannot pass for the 4 or 6 expected below.
        return found == words.Entries().end() ? 0 : found->position;
    };
    const TextData& texts = whole.m_TextData;
    // One space joins the texts, so x lands behind "a b" at 3 + 1 = 4, and behind "title" at 5 + 1
    // = 6.
    EXPECT_EQ(positionIn(texts.m_BodyWords), 4u);
    EXPECT_EQ(positionIn(texts.m_TitleWords), 6u);
    EXPECT_EQ(positionIn(texts.m_LabelWords), texts.m_LabelText.find(L'x'));
}

// Each frame brings paths of its own and one that they share.
size_t AllocationsToAppend(size_t frames)
{
    constexpr size_t kPathsAFrame = 100;
    CPageAnalysisData whole;
    // The count covers filling the records as well as joining them, and is read before the
    // expectations can allocate.
    const AllocationCount allocations;
    for (size_t frame = 0; frame < frames; ++frame) {
        CPageAnalysisData data;
        data.m_ImagePathCounts.Add(L"/shared/image.gif");
        // Numbers run downwards, from /frame50/ to /frame1/ for 50 frames, so the paths do not
        // arrive sorted.
        for (size_t path = 0; path < kPathsAFrame; ++path)
            data.m_ImagePathCounts.Add(L"/frame" + std::to_wstring(frames - frame) + L"/image" + std::to_wstring(path) +
                                       L".gif");
        EXPECT_TRUE(whole.Append(data));
    }
    whole.Complete();
    const size_t used = allocations.Now();

    EXPECT_EQ(whole.m_ImagePaths.size(), frames * kPathsAFrame + 1);
    EXPECT_TRUE(std::ranges::is_sorted(whole.m_ImagePaths));
    EXPECT_EQ(whole.m_ImagePathCounts.Count(L"/shared/image.gif"), static_cast<int32_t>(frames));
    return used;
}

TEST_F(WholePage, AppendingAFrameCostsWhatTheFrameHolds)
{
    // Eight times the frames may take just under ten times the allocations. Copying the whole
    // again for each frame would grow with the square, towards 64 times.
    const size_t few = AllocationsToAppend(50);
    const size_t many = AllocationsToAppend(400);
    EXPECT_LT(many, 10 * few) << few << " allocations for 50 frames, " << many << " for 400";
}

TEST_F(WholePage, CountsSaturate)
{
    // 40000 * 40000 is 1,600,000,000 and fits in an int32_t; twice that does not, so the area
    // reaches its limit with the second frame.
    const S frame =
        S().Number(L"PTAG", INT32_MAX).Number(L"TRTG", INT32_MIN).Objects(L"IMGS", {S::Image(L"a", 40000, 40000)});
    AddFrame(frame);
    AddFrame(frame);
    EXPECT_EQ(std::tie(whole.m_nParagraphs, whole.m_nTableRows, whole.m_nImageArea),
              std::tuple(INT32_MAX, INT32_MIN, INT32_MAX));
}

} // namespace
} // namespace hexpane::test
