#include "ratings/provider/LookupUrl.h"

#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>

namespace hexpane::test {
namespace {

using namespace std::chrono_literals;

class RatingCacheTest : public testing::Test {
protected:
    HRESULT File(const std::wstring& site, int lifetime = 60, const std::wstring& second = {}, int secondLifetime = 0)
    {
        RefPtr<CRatingResult> record;
        CRatingResult::Create(record.Put());
        record->Fields().ratedSite = site;
        record->Fields().expiry = clock.UnixTime() + lifetime;
        record->Fields().secondSite = second;
        record->Fields().secondExpiry = clock.UnixTime() + secondLifetime;
        return cache->Insert(record.Get(), CacheMap::Primary);
    }

    // The site of the record that answers; empty for a miss.
    std::wstring Find(const wchar_t* url) const
    {
        RefPtr<CRatingResult> record;
        const HRESULT result = cache->Lookup(url, record.Put());
        EXPECT_EQ(result, record ? S_OK : E_FAIL);
        return record ? record->Fields().ratedSite : L"";
    }

    FakeClock clock;
    RefPtr<CLookupUrl> cache = MakeObject<CLookupUrl>(clock);
};

TEST_F(RatingCacheTest, TriesShorterPathsThenTheHostThenItsParents)
{
    const std::vector<std::wstring> order = {L"g.h.d.t/p/q", L"g.h.d.t/p", L"g.h.d.t/", L"g.h.d.t", L"h.d.t", L"d.t"};
    int lifetime = 0;
    for (const std::wstring& site : order)
        File(site, ++lifetime);
    File(L"t");

    for (const std::wstring& site : order) {
        EXPECT_EQ(Find(L"https://user@g.h.d.t:8080/p/q?x=/y#z"), site);
        clock.Advance(1s);
    }
    EXPECT_EQ(Find(L"https://g.h.d.t/p/q"), L"");
}

TEST_F(RatingCacheTest, AnswersOnlyWhatTheSiteCovers)
{
    const struct {
        const wchar_t* site;
        const wchar_t* url;
        bool hit;
    } cases[] = {
        {L"h.d.t/p", L"http://h.d.t/p/q", true},
        {L"h.d.t/p", L"http://h.d.t/pq", false},
        {L"h.d.t/p", L"http://h.d.t/p/", false},
        {L"h.d.t/p", L"http://h.d.t/p/q/", true},
        {L"h.d.t/p q", L"http://%68.d.t/p%20q", true},
        {L"h.d.t/%zz", L"http://h.d.t/%zz", true},
        {L"h.d.t", L"http://h.d.t////", true},
        {L"h.d.t", L"http://H.d.t/", false},
        {L"d.t", L"http://evil-d.t/", false},
        {L"d.t", L"http://d.t.evil.t/d.t", false},
        {L"d.t", L"http://d.t@evil.t/", false},
        {L"intranet/", L"http://intranet/x", true},
        {L"intranet", L"http://intranet/x", false},
        {L"intranet", L"http://intranet", true},
        {L"d.t", L"d.t", false},
        {L"d.t", L"", false},
        {L"d.t", nullptr, false},
    };
    for (const auto& [site, url, hit] : cases) {
        cache = MakeObject<CLookupUrl>(clock);
        File(site);
        EXPECT_EQ(Find(url), hit ? site : L"") << testing::PrintToString(url);
    }
}

TEST_F(RatingCacheTest, ARecordWithASecondSiteAnswersOnlyUnderAFreshMarker)
{
    File(L"d.t");
    File(L"h.d.t", 60, L"h.d.t/shop/item", 10);

    EXPECT_EQ(Find(L"http://h.d.t/shop/item"), L"h.d.t");
    EXPECT_EQ(Find(L"http://h.d.t/shop/item/x"), L"h.d.t");
    EXPECT_EQ(Find(L"http://h.d.t/other"), L"") << "the parent domain must not be tried";
    clock.Advance(10s);
    EXPECT_EQ(Find(L"http://h.d.t/shop/item"), L"");
}

TEST_F(RatingCacheTest, AFullMapRefusesRecordsUntilSomeHaveExpired)
{
    EXPECT_EQ(File(L""), E_INVALIDARG);
    for (int i = 0; i < 2001; ++i)
        ASSERT_EQ(File(L"s" + std::to_wstring(i) + L".t", i < 2 ? 10 : 60), S_OK);
    EXPECT_EQ(File(L"a.t"), E_OUTOFMEMORY);
    EXPECT_EQ(File(L"s7.t"), E_OUTOFMEMORY);

    clock.Advance(10s);
    EXPECT_EQ(File(L"a.t"), S_OK);
    EXPECT_EQ(File(L"b.t"), S_OK);
    EXPECT_EQ(File(L"c.t"), E_OUTOFMEMORY);
    EXPECT_EQ(Find(L"http://a.t/"), L"a.t");
    EXPECT_EQ(Find(L"http://s2000.t/"), L"s2000.t");
}

} // namespace
} // namespace hexpane::test
