/*
 * Checks the lists, counts and statistics that PageLists leaves in the page record. Most tests
 * call it directly, with FakeScript supplying script texts and logging each URL asked for. The
 * statistics test fills the host counts by hand and so skips the sorting of links, images and
 * scripts. The last two tests go through the fixture's Process instead, one of them with a real
 * entry in the WinINet cache.
 */
#include "phishing/page/PageLists.h"

#include "tests/phishing/page/PageTest.h"
#include "tests/support/TestEnvironment.h"

#include <windows.h>
#include <wininet.h>

namespace hexpane::test {
namespace {

// At 20,017 characters this URL is expected in the lists of bad URLs, yet links and scripts that
// carry it still return true.
const std::wstring kBadUrl = L"http://long.test/" + std::wstring(20'000, L'a');

Texts g_scriptsAskedFor;

// An empty text means that nothing was found: a.js is asked for but adds nothing to the page's
// script texts.
std::wstring FakeScript(const std::wstring& url)
{
    g_scriptsAskedFor.push_back(url);
    return url.ends_with(L"cached.js") ? L"Body" : L"";
}

class Lists : public PageTest {
protected:
    // The log is global and outlives each test, so it has to be emptied before the next one
    // compares it.
    Lists() { g_scriptsAskedFor.clear(); }

    // The base constructor has already run Reset, so the page and its URL are filled before the
    // lists are built on them.
    PageLists lists{page, page.m_PageUrl, FakeScript};
};

TEST_F(Lists, SortLinks)
{
    for (const std::wstring& href :
         Texts{L"http://a.test/1", L"https://a.test/2", L"http://a.test/1", kBadUrl, L"x", L"ftp://b.test/", L"x"})
        EXPECT_TRUE(lists.ProcessLink(href));

    EXPECT_THAT(page.m_Links, SizeIs(7));
    EXPECT_THAT(page.m_HttpLinks, ElementsAre(L"http://a.test/1", L"https://a.test/2", L"http://a.test/1"));
    EXPECT_THAT(page.m_BadLinks, ElementsAre(kBadUrl));
    EXPECT_THAT(page.m_RelativeLinks, ElementsAre(L"x", L"ftp://b.test/", L"x"));
    // Counts come in the order of the words, not of arrival. Only the http and https links feed
    // the URL and host counts: the ftp link is listed as relative, and its host is counted
    // nowhere.
    EXPECT_EQ(page.m_LinkUrlCounts.InOrder(), (Counts{{L"http://a.test/1", 2}, {L"https://a.test/2", 1}}));
    EXPECT_EQ(page.m_LinkHostCounts.InOrder(), (Counts{{L"a.test", 3}}));
    EXPECT_EQ(page.m_RelativeLinkCounts.InOrder(), (Counts{{L"ftp://b.test/", 1}, {L"x", 2}}));
}

TEST_F(Lists, SortAndMeasureImages)
{
    lists.ProcessImage(L"http://site.test/z.gif", 10, 10);
    lists.ProcessImage(L"http://site.test/z.gif", 5, 4);
    lists.ProcessImage(L"http://other.test/z.gif?1", 0, 20);
    lists.ProcessImage(L"a.gif", -3, -3);
    lists.ProcessImage(L"a.gif", 0, 0);
    lists.ProcessImage(L"/b.gif", 0, 0);
    // The character reference 120 is decoded to "x" before the URL is stored, as the lists below
    // show.
    lists.ProcessImage(L"mhtml:&#120;", 0, 0);
    lists.ProcessImage(kBadUrl, 0, 0);
    lists.FinishImages();

    EXPECT_THAT(page.m_ImageSources, SizeIs(8));
    EXPECT_THAT(page.m_ImageWidths, ElementsAre(10, 5, 0, -3, 0, 0, 0, 0));
    EXPECT_THAT(page.m_ImageHeights, ElementsAre(10, 4, 20, -3, 0, 0, 0, 0));
    // 10 * 10 + 5 * 4 + 0 * 20 = 120. The image of -3 by -3 adds nothing; its product of 9 would
    // make 129.
    EXPECT_EQ(page.m_nImageArea, 120);
    EXPECT_THAT(page.m_ImageUrls, ElementsAre(L"http://site.test/z.gif", L"http://site.test/z.gif",
                                              L"http://other.test/z.gif?1", L"http://site.test/dir/a.gif",
                                              L"http://site.test/dir/a.gif", L"http://site.test/b.gif", L"mhtml:x"));
    EXPECT_THAT(page.m_BadImageUrls, ElementsAre(kBadUrl));
    EXPECT_THAT(page.m_RelativeImages, ElementsAre(L"a.gif", L"a.gif", L"/b.gif", L"mhtml:x"));
    // Only images written with a host count here. The three relative ones resolve to site.test as
    // well, but show up just in m_nSameHostImages: 2 + 3 = 5.
    EXPECT_EQ(page.m_ImageHostCounts.InOrder(), (Counts{{L"other.test", 1}, {L"site.test", 2}}));
    // A path drops the query, so "/z.gif" counts three: two from site.test and one from
    // other.test, whose "?1" still makes it a distinct URL.
    EXPECT_EQ(page.m_ImagePathCounts.InOrder(),
              (Counts{{L"/b.gif", 1}, {L"/dir/a.gif", 2}, {L"/z.gif", 3}, {L"mhtml:x", 1}}));
    EXPECT_THAT(page.m_ImagePaths, ElementsAre(L"/b.gif", L"/dir/a.gif", L"/z.gif", L"mhtml:x"));
    EXPECT_EQ(page.m_nDistinctImageUrls, 5u);
    EXPECT_EQ(page.m_nSameHostImages, 5u);
}

TEST_F(Lists, FetchTheTextOfEachExternalScriptOnce)
{
    for (const std::wstring& source :
         Texts{L"http://cdn.test/x/../a.js", L"cached.js#1", L"cached.js#2", L"http://cdn.test/a.js", kBadUrl})
        EXPECT_TRUE(lists.ProcessScripts(source));

    // Five sources lead to two requests. The first and fourth resolve to the same URL, the two
    // cached.js differ only in the fragment, and the overlong one is never asked for.
    EXPECT_THAT(g_scriptsAskedFor, ElementsAre(L"http://cdn.test/a.js", L"http://site.test/dir/cached.js"));
    // The text is fetched once but stored for each reference, hence twice.
    EXPECT_THAT(page.m_ScriptTexts, ElementsAre(L"Body", L"Body"));
    EXPECT_THAT(page.m_HttpScriptSources, SizeIs(3));
    EXPECT_THAT(page.m_RelativeScriptSources, ElementsAre(L"cached.js#1", L"cached.js#2"));
    EXPECT_THAT(page.m_BadScriptUrls, SizeIs(1));
    EXPECT_EQ(page.m_ScriptUrlCounts.Count(L"http://cdn.test/a.js"), 2);
    EXPECT_EQ(page.m_ScriptHostCounts.InOrder(), (Counts{{L"cdn.test", 2}, {L"site.test", 2}}));

    for (int i = 0; i < 100; ++i)
        lists.ProcessScripts(std::to_wstring(i) + L"cached.js");
    EXPECT_THAT(page.m_ScriptUrls, SizeIs(104));
    // All 104 URLs are listed, but texts stop at 48. That agrees with a limit of 50 URLs read: the
    // first four include two for a.js without text, which leaves 46 of the new ones, and 2 + 46 =
    // 48.
    EXPECT_THAT(page.m_ScriptTexts, SizeIs(48));
}

TEST_F(Lists, CreditHostsToTrustedDomains)
{
    TrustedDomainInfoManager& trusted = configuration->m_trustedDomainInfo;
    trusted.Clear();
    // "zeta" is built before "alpha", so the tie below cannot be settled by the order of building.
    for (const std::wstring& name : Texts{L"zeta", L"alpha"}) {
        TrustedDomainSource source;
        source.hostPatterns = {name + L".test"};
        trusted.Build(source, name);
    }
    ASSERT_TRUE(trusted.Compile());
    configuration->m_exceptionDomains.Clear();
    configuration->m_exceptionDomains.AddHostEntry(L"users.zeta.test", L"", false);
    ASSERT_TRUE(configuration->m_exceptionDomains.Finalize());

    const Counts hosts = {
        {L"a.zeta.test", 3}, {L"b.zeta.test", 4}, {L"users.zeta.test", 9}, {L"alpha.test", 5}, {L"x.test", 20}};
    for (const auto& [host, count] : hosts) {
        page.m_LinkHostCounts.Add(host, count);
        page.m_ImageHostCounts.Add(host, count);
        page.m_ScriptHostCounts.Add(host, count);
    }
    page.m_ImageHostCounts.Add(L"img.alpha.test", 2);
    // The second run must replace the results of the first; adding to them would double the
    // numbers.
    for (int run = 0; run < 2; ++run) {
        lists.LinkListStatistic();
        lists.ImageListStatistic();
        lists.ScriptListStatistic();
    }

    // 3 + 4 + 5 = 12 links go to trusted domains, and zeta leads with 7 against 5. The 9 of
    // users.zeta.test are not credited, because that host is an exception.
    EXPECT_EQ(std::tie(page.m_nLinkStatistic, page.m_LinkStatisticText), std::tuple(12u, L"zeta"));
    // The two extra images bring alpha to 7, level with zeta, and the name that sorts first is
    // given.
    EXPECT_EQ(std::tie(page.m_nImageStatistic, page.m_ImageStatisticText), std::tuple(14u, L"alpha")); // a tie
    // Scripts are credited by host and not by reference: a.zeta.test, b.zeta.test and alpha.test
    // make three. The other hosts keep their reference counts.
    EXPECT_EQ(page.m_nScriptStatistic, 3u);
    EXPECT_EQ(page.m_ScriptTrustedCounts.InOrder(), (Counts{{L"alpha", 1}, {L"zeta", 2}}));
    EXPECT_EQ(page.m_ScriptOtherHostCounts.InOrder(), (Counts{{L"users.zeta.test", 9}, {L"x.test", 20}}));
}

TEST_F(Lists, HaveTheStatisticOneWithoutAConfiguration)
{
    // Only the page's own pointer is cleared; Process still receives the fixture's configuration.
    // No link, image or script is added, so a one here does not mean one credit.
    page.m_pConfiguration = nullptr;
    ASSERT_TRUE(Process(CollectedString().Build()));
    EXPECT_EQ(std::tie(page.m_nLinkStatistic, page.m_nImageStatistic, page.m_nScriptStatistic), std::tuple(1u, 1u, 1u));
}

TEST_F(Lists, FindAScriptInTheRealUrlCache)
{
    using namespace std::string_view_literals;
    using S = CollectedString;
    // The process id keeps test runs at the same time from sharing an entry in the user's cache.
    const std::wstring url = L"http://cache.test/" + std::to_wstring(GetCurrentProcessId()) + L".js";
    wchar_t file[MAX_PATH] = {};
    ASSERT_TRUE(CreateUrlCacheEntryW(url.c_str(), 0, L"js", file, 0));
    // The sv suffix keeps the bytes behind the zero. The text must end at that zero, and the byte
    // E9 must be read as one accented letter. The file has to be written before the entry is
    // committed.
    WriteFileBytes(file, "Caf\xE9()\0rest"sv);
    ASSERT_TRUE(CommitUrlCacheEntryW(url.c_str(), file, {}, {}, NORMAL_CACHE_ENTRY, nullptr, 0, nullptr, nullptr));

    // The first script is found although its URL carries a fragment that the entry lacks; the
    // second names no entry and adds no text.
    EXPECT_TRUE(Process(S().Objects(L"SCPS", {S::Script(L"", url + L"#a"), S::Script(L"", url + L"x")}).Build()));
    EXPECT_THAT(page.m_ScriptTexts, ElementsAre(L"Caf\u00E9()"));
    // WinINet refuses to delete a locked entry, so success shows that the reader released it. It
    // also removes the test's entry from the cache.
    EXPECT_TRUE(DeleteUrlCacheEntryW(url.c_str())) << "the entry is still locked";
}

} // namespace
} // namespace hexpane::test
