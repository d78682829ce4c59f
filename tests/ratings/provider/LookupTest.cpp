/*
 * Takes look-ups through their whole round: Ask collects URLs, Reply or a hand-built array plays
 * the service's answer, ParseReply turns it into records, and the getters or a rating collection
 * show the result. The fixture publishes a new rating cache for each test, which the look-ups
 * share. A rating parsed by one look-up can therefore spare a later one its request, and the order
 * of the look-ups within a test matters. Further tests cover malformed answers, the sorting of
 * lists, a full cache and failing allocations.
 */
#include "ratings/provider/Lookup.h"

#include "base/diagnostics/HighResStopwatch.h"
#include "frame/VariantArrays.h"
#include "ratings/provider/LookupUrl.h"
#include "ratings/provider/NamedValueMap.h"
#include "ratings/provider/RatingCollection.h"
#include "standins/services/ratings/SiteRating.h"
#include "tests/ratings/RatingAnswers.h"
#include "tests/support/FailingAllocations.h"
#include "tests/support/Slots.h"

#include <fmt/xchar.h>
#include <gmock/gmock.h>

#include <cmath>

namespace hexpane::test {
namespace {

using standin::SiteRating;
using testing::AnyOf;
using testing::ElementsAre;
using Texts = std::vector<std::wstring>;

// Request and reply have to carry the same id; ParseReply turns down an answer with another one.
constexpr uint32_t kId = 7;

// Stands for an item whose text pointer is null, which must not be mistaken for a malformed
// rating.
struct ItemWithoutText final : CObject<ITextItem> {
    uint32_t GetLength() override { return 0; }
    const wchar_t* GetText() override { return nullptr; }
};

class LookupTest : public testing::Test {
protected:
    LookupTest() { PublishRatingCache(MakeObject<CLookupUrl>(Clock::System())); }
    // The cache is shared by the whole process, so it is withdrawn here before another test
    // begins.
    ~LookupTest() override { PublishRatingCache(nullptr); }

    static RefPtr<CLookup> Ask(const Texts& urls)
    {
        auto lookup = MakeObject<CLookup>();
        for (const std::wstring& url : urls)
            EXPECT_EQ(lookup->AddURL(url.c_str()), S_OK);
        lookup->SetRequestId(kId);
        return lookup;
    }

    static RefPtr<IVariantArray> Reply(const std::vector<SiteRating>& ratings, HRESULT status = S_OK)
    {
        return standin::MakeRatingsMessage(kId, ratings, status);
    }

    static Texts RequestOf(CLookup& lookup)
    {
        RefPtr<IVariantArray> request;
        lookup.BuildRequest(request.Put());
        return standin::ReadRequest(request.Get());
    }

    // A new look-up for the site needs no service exactly when the cache could answer it. Nothing
    // is parsed, so asking adds no rating.
    static bool IsCached(const std::wstring& site) { return !Ask({L"http://" + site + L"/"})->NeedsService(); }

    // Sends one rating through the reply, the record and the collection, and returns the
    // collection's first entry.
    static Rating Rate(SiteRating rating)
    {
        rating.lifetime = 0;
        const auto lookup = Ask({L"http://a.t/"});
        EXPECT_EQ(lookup->ParseReply(Reply({rating}).Get()), S_OK);
        RefPtr<IRatingCollection> collection;
        BuildRatingCollection(*lookup, collection.Put());
        return {*collection, 0};
    }
};

TEST_F(LookupTest, TheRequestHoldsItsTextAndTheUrlsThatAreNotCached)
{
    // Puts known.t into the cache, so the next look-up has the answer for its first URL and
    // requests only the other two.
    Ask({L"http://known.t/first"})->ParseReply(Reply({{.site = L"known.t"}}).Get());
    const std::wstring longUrl = L"http://long.t/" + std::wstring(3000, L'x');
    const auto lookup = Ask({L"http://known.t/second", L"", longUrl});

    EXPECT_THAT(RequestOf(*lookup), ElementsAre(L"", longUrl.substr(0, 2084)));
    lookup->SetRequestString(L"text");
    EXPECT_THAT(RequestOf(*lookup), ElementsAre(L"text", L"", longUrl.substr(0, 2084)));
    // The count includes the cached URL. Its record still names the URL that was asked first, not
    // the one of this look-up.
    EXPECT_EQ(NumberOf(*lookup, &ILookup::GetCount), 3U);
    EXPECT_EQ(TextOf(*lookup, &ILookup::GetURL, 0), L"http://known.t/first");

    // Two ratings answer three URLs: they go to those that were requested, at 1 and 2, and the
    // cached record at 0 is passed over.
    EXPECT_EQ(lookup->ParseReply(Reply({{.site = L"b.t"}, {.site = L"c.t"}}).Get()), S_OK);
    EXPECT_EQ(TextOf(*lookup, &ILookup::GetRatedSite, 2), L"c.t");

    lookup->Clear();
    RefPtr<IVariantArray> request;
    EXPECT_EQ(lookup->BuildRequest(request.Put()), E_UNEXPECTED);
    EXPECT_EQ(TextOf(*lookup, &ILookup::GetRequestString), L"");
    // 150 URLs are accepted, and the next one is refused.
    EXPECT_EQ(Ask(Texts(150, L"x"))->AddURL(L"x"), 0x476);
}

TEST_F(LookupTest, CuttingALongUrlNeverChangesItsHost)
{
    // With good.t in the cache, a cut that left this host behind would be answered from there, and
    // the request would lack the URL.
    Ask({L"http://good.t/"})->ParseReply(Reply({{.site = L"good.t"}}).Get());
    // The lengths are chosen so that plain cutting at 2084 characters would end right behind
    // "good.t": 7 + 2070 + 7 in the second case and 5 + 2073 + 6 in the third.
    const std::pair<std::wstring, const wchar_t*> cases[] = {
        // The padding stood where a password goes, so it goes as one; the user name stays.
        {L"http://good.t:" + std::wstring(3000, L'0') + L"@evil.t/x?y", L"http://good.t@evil.t/x?y"},
        {L"http://" + std::wstring(2070, L'u') + L"@good.t.evil.t:81", L"http://good.t.evil.t:81/"},
        {L"http:" + std::wstring(2073, L'/') + L"good.t.evil.t/", L"http://good.t.evil.t/"},
    };
    for (const auto& [url, sent] : cases)
        EXPECT_THAT(RequestOf(*Ask({url})), ElementsAre(sent));
}

// Only the password goes, from a rated URL and from the request text, which for a search page is the page's URL. The
// look-up keeps its request text as it was given.
TEST_F(LookupTest, TheServiceGetsNoPasswordOfARatedUrlOrOfTheRequestText)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"https://u:pw@h.example/x", L"https://u@h.example/x"},
        {L"https://www.rummagle.example/search.html?q=https://u:pw@h.example/",
         L"https://www.rummagle.example/search.html?q=https://u@h.example/"},
        // Near misses stay whole: an address in the query, a user name without a password, a text that is no URL.
        {L"https://h.example/search?q=bob@x.com", L"https://h.example/search?q=bob@x.com"},
        {L"https://u@h.example/x", L"https://u@h.example/x"},
        {L"list", L"list"},
    };
    // Each text goes both ways, as the only URL and as the request text ahead of an ordinary one.
    for (const auto& [given, sent] : cases) {
        SCOPED_TRACE(given);
        EXPECT_THAT(RequestOf(*Ask({given})), ElementsAre(sent));

        const auto lookup = Ask({L"http://a.t/"});
        lookup->SetRequestString(given);
        EXPECT_THAT(RequestOf(*lookup), ElementsAre(sent, L"http://a.t/"));
        EXPECT_EQ(TextOf(*lookup, &ILookup::GetRequestString), given);
    }
}

// By number, so that the stand-in service cannot share a mistake with the parser.
TEST_F(LookupTest, EveryElementOfARatingReachesItsGetter)
{
    // Element i from 3 to 8 holds 100 + i, and element i from 9 to 14 holds its own index as text,
    // so a getter that reads the neighbouring element gives itself away.
    const auto rating = MakeVariantArray();
    rating->SetText(1, L"a.t");
    for (uint32_t i = 3; i <= 8; ++i)
        rating->SetUInt32(i, 100 + i);
    for (uint32_t i = 9; i <= 14; ++i)
        rating->SetText(i, std::to_wstring(i).c_str());
    // The first list holds keys and the second their values in the same order. "sr" occurs twice,
    // and the later value, "w", must win. The other lists hold duplicates out of order.
    const Texts lists[] = {
        {L"sr", L"x", L"sr"}, {L"g", L"y", L"w"}, {L"Zed", L"mart", L"Zed"}, {L"B", L"A", L"B"}, {L"C"}};
    for (uint32_t i = 15; i <= 19; ++i)
        rating->SetItem(i, standin::MakeTextArray(lists[i - 15]).Get());
    rating->SetUInt64(20, 1ULL << 40);
    rating->SetUInt64(21, 0);
    const auto reply = MakeVariantArray();
    // An answer starts with the id and the status; the ratings follow from index 2.
    reply->SetUInt32(0, kId);
    reply->SetStatus(1, S_FALSE);
    reply->SetItem(2, rating.Get());

    const auto lookup = Ask({L"http://a.t/"});
    // The method is called by its place in the vtable, so a changed order of the interface fails
    // here. The same goes for the slots used further down.
    ASSERT_EQ(CallSlot<HRESULT>(lookup.Get(), 19, reply.Get()), S_OK);
    EXPECT_EQ(lookup->Status(), S_FALSE);
    EXPECT_TRUE(IsCached(L"a.t"));

    EXPECT_EQ(NumberOf(*lookup, &ILookup::GetShoppingFlags, 0), 103U);
    // The category names follow the order of elements 4 to 8, so the expected number rises by one
    // with each.
    uint32_t expected = 104;
    for (const wchar_t* category : {L"annoy", L"identity", L"shopping", L"computer", L"phishing"})
        EXPECT_EQ(NumberOf(*lookup, &ILookup::GetCategoryRating, 0, category), expected++);
    // Names are compared with regard to case, and an unknown one gives 0 instead of an error.
    EXPECT_EQ(NumberOf(*lookup, &ILookup::GetCategoryRating, 0, L"Phishing"), 0U);
    EXPECT_EQ(TextOf(*lookup, &ILookup::GetString, 0, L"sr"), L"w");
    Bstr text;
    EXPECT_EQ(lookup->GetString(0, L"br", text.Put()), 0x490);
    EXPECT_EQ(lookup->GetRatedSite(1, text.Put()), E_INVALIDARG);

    RefPtr<IRatingResult> record;
    lookup->GetRecord(0, record.Put());
    // Slot 3 returns element 9 and slot 8 returns element 14, hence the 6 added below.
    for (size_t slot = 3; slot <= 8; ++slot) {
        EXPECT_EQ(CallSlot<HRESULT>(record.Get(), slot, text.Put()), S_OK);
        EXPECT_EQ(text.View(), std::to_wstring(slot + 6));
    }

    RefPtr<IStringList> list;
    lookup->GetMerchants(0, list.Put());
    EXPECT_THAT(TextsOf(*list), ElementsAre(L"mart", L"Zed"));
    lookup->GetShoppingList(0, ShoppingList{1}, list.Put());
    EXPECT_THAT(TextsOf(*list), ElementsAre(L"A", L"B"));
    lookup->GetShoppingList(0, ShoppingList{2}, list.Put());
    EXPECT_THAT(TextsOf(*list), ElementsAre(L"C"));
    EXPECT_EQ(lookup->GetShoppingList(0, ShoppingList{3}, list.Put()), E_INVALIDARG);

    RefPtr<INamedValueMap> values;
    lookup->GetNamedValues(0, values.Put());
    EXPECT_EQ(values->Next(text.Put()), S_FALSE);
}

TEST_F(LookupTest, AMalformedRatingEndsTheParseAndIsNotCached)
{
    using Spoil = std::function<void(IVariantArray&)>;
    // Each of these spoils one element: a number where something else stood, a text, or a number
    // put inside a nested list.
    const auto number = [](uint32_t index) { return Spoil([=](IVariantArray& a) { a.SetUInt32(index, 1); }); };
    const auto text = [](uint32_t index) { return Spoil([=](IVariantArray& a) { a.SetText(index, L"x"); }); };
    const auto extend = [](uint32_t index, uint32_t item) {
        return Spoil([=](IVariantArray& a) { ArrayAt(a, index)->SetUInt32(item, 1); });
    };
    // Wrong types fail where the parser needs the element. The last four rows replace things it
    // tolerates, and the whole reply must still be taken.
    const std::pair<Spoil, HRESULT> cases[] = {
        {text(3), E_FAIL},       {text(8), E_FAIL},    {text(15), E_FAIL}, {extend(16, 1), E_FAIL},
        {extend(15, 0), E_FAIL}, {number(17), E_FAIL}, {text(20), E_FAIL}, {number(21), E_FAIL},
        {number(2), S_OK},       {number(9), S_OK},    {text(18), S_OK},   {extend(19, 0), S_OK},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(&testCase - cases);
        const auto& [spoil, expected] = testCase;
        // The rounds use the same sites, so a rating cached in the previous round would hide a
        // failure in this one.
        PublishRatingCache(MakeObject<CLookupUrl>(Clock::System()));
        const auto reply = Reply({{.site = L"a.t"}, {.site = L"b.t", .safety = L"g"}, {.site = L"c.t"}});
        // Index 3 is the second rating, b.t. The one before it has been cached by the time the
        // parse stops; b.t and c.t must not be.
        spoil(*ArrayAt(*reply, 3));

        EXPECT_EQ(Ask({L"a", L"b", L"c"})->ParseReply(reply.Get()), expected);
        EXPECT_TRUE(IsCached(L"a.t"));
        EXPECT_EQ(IsCached(L"b.t"), expected == S_OK);
        EXPECT_EQ(IsCached(L"c.t"), expected == S_OK);
    }
}

TEST_F(LookupTest, TheStatusIsTakenOnceTheIdIsRight)
{
    const auto lookup = Ask({L"a"});
    EXPECT_EQ(lookup->ParseReply(nullptr), E_INVALIDARG);
    EXPECT_EQ(lookup->ParseReply(MakeVariantArray().Get()), E_INVALIDARG);
    EXPECT_EQ(lookup->ParseReply(standin::MakeAnswer(kId).Get()), E_FAIL);
    EXPECT_EQ(lookup->ParseReply(standin::MakeRatingsMessage(kId + 1, std::vector<SiteRating>(1)).Get()), E_FAIL);
    // None of the four refused replies has changed the status, not even the last, which had
    // ratings but the wrong id.
    EXPECT_EQ(lookup->Status(), E_FAIL);

    // Two ratings for one URL are too many. The status is taken all the same, but no record is
    // filled.
    EXPECT_EQ(lookup->ParseReply(Reply({{.site = L"a.t"}, {}}).Get()), E_UNEXPECTED);
    EXPECT_EQ(lookup->Status(), S_OK);
    EXPECT_EQ(TextOf(*lookup, &ILookup::GetRatedSite, 0), L"");

    // The look-up can be used again after the failed parse. With a failing status the rating is
    // readable but stays out of the cache.
    EXPECT_EQ(lookup->ParseReply(Reply({{.site = L"a.t"}}, E_ABORT).Get()), S_OK);
    EXPECT_EQ(lookup->Status(), E_ABORT);
    EXPECT_EQ(TextOf(*lookup, &ILookup::GetRatedSite, 0), L"a.t");
    EXPECT_FALSE(IsCached(L"a.t"));
}

TEST_F(LookupTest, AnItemWithoutTextIsTheEmptyText)
{
    // The null text replaces the value of "sr", the key of the business letter and the brand "B".
    // The letter is then found under the empty key, and the empty brand sorts before "A".
    const auto reply = Reply({{.site = L"a.t", .safety = L"g", .business = L"b", .brands = {L"A", L"B"}}});
    const auto rating = ArrayAt(*reply, 2);
    const auto nothing = MakeObject<ItemWithoutText>();
    ArrayAt(*rating, 16)->SetItem(0, nothing.Get());
    ArrayAt(*rating, 15)->SetItem(1, nothing.Get());
    ArrayAt(*rating, 18)->SetItem(1, nothing.Get());

    const auto lookup = Ask({L"a"});
    EXPECT_EQ(lookup->ParseReply(reply.Get()), S_OK);
    EXPECT_EQ(TextOf(*lookup, &ILookup::GetString, 0, L"sr"), L"");
    EXPECT_EQ(TextOf(*lookup, &ILookup::GetString, 0, L""), L"b");
    EXPECT_THAT(lookup->Records()[0]->Fields().brands.Texts(), ElementsAre(L"", L"A"));
}

TEST_F(LookupTest, ListsAreInTheOrderOfTheLocaleEachTextOnce)
{
    const auto lookup = Ask({L"a"});
    EXPECT_EQ(lookup->ParseReply(Reply({{.site = L"a.t", .merchants = {L"b", L"B", L"a", L"", L"b", L"a"}}}).Get()),
              S_OK);
    // Both copies of "b" and of "a" shrink to one, but "b" and "B" are different texts, with the
    // small letter first.
    EXPECT_THAT(lookup->Records()[0]->Fields().merchants.Texts(), ElementsAre(L"", L"a", L"b", L"B"));
}

// A soft hyphen weighs nothing in the locale's order, so each pair of texts below is one text twice, written two ways.
// The pairs are sent in falling order, every pair's first half before any second half, and long enough that the sort
// does not keep that order by chance.
TEST_F(LookupTest, OfTextsThatTheLocaleHoldsEqualTheFirstSentStays)
{
    constexpr int kPairs = 100;
    Texts firsts;
    Texts seconds;
    Texts kept;
    for (int i = 0; i < kPairs; ++i) {
        const std::wstring plain = fmt::format(L"brand {:03}", i);
        const std::wstring hyphened = fmt::format(L"bra\u00ADnd {:03}", i);
        // Each third pair starts with the hyphened spelling. Keeping always the plain one, or
        // always the other, would thus fail.
        const bool plainFirst = i % 3 != 0;
        firsts.push_back(plainFirst ? plain : hyphened);
        seconds.push_back(plainFirst ? hyphened : plain);
        kept.push_back(firsts.back());
    }
    // 200 texts are sent and 100 must remain, in rising order and in the spelling that was sent
    // first.
    Texts sent(firsts.rbegin(), firsts.rend());
    sent.insert(sent.end(), seconds.rbegin(), seconds.rend());

    const auto lookup = Ask({L"a"});
    ASSERT_EQ(lookup->ParseReply(Reply({{.site = L"a.t", .brands = sent}}).Get()), S_OK);
    EXPECT_THAT(lookup->Records()[0]->Fields().brands.Texts(), testing::ElementsAreArray(kept));
}

// The service may send a list in any order: falling costs about what rising does.
TEST_F(LookupTest, ALongListIsSortedOnceWhateverItsOrder)
{
    constexpr int kTexts = 20'000;
    constexpr int kRounds = 3;
    constexpr double kMostRatio = 4;
    Texts rising;
    for (int i = 0; i < kTexts; ++i)
        rising.push_back(fmt::format(L"brand {:06}", i));
    const Texts falling(rising.rbegin(), rising.rend());

    const auto bestSeconds = [&](const Texts& brands) {
        // The reply is built once and outside the measured time, which covers the parse alone.
        const auto reply = Reply({{.site = L"a.t", .brands = brands}});
        double best = HUGE_VAL;
        for (int round = 0; round < kRounds; ++round) {
            const auto lookup = Ask({L"a"});
            CHighResStopwatch stopwatch;
            stopwatch.Start();
            EXPECT_EQ(lookup->ParseReply(reply.Get()), S_OK);
            // The best of three rounds counts, because a disturbance by other work can only
            // lengthen a round.
            best = std::min(best, stopwatch.ElapsedMilliseconds() / 1000);
            EXPECT_EQ(lookup->Records()[0]->Fields().brands.Texts().front(), rising.front());
        }
        return best;
    };
    const double risingSeconds = bestSeconds(rising);
    const double fallingSeconds = bestSeconds(falling);
    // The two orders are compared with each other, not with a fixed time, so the speed of the
    // machine matters little.
    EXPECT_LT(fallingSeconds, kMostRatio * risingSeconds)
        << risingSeconds << " s rising, " << fallingSeconds << " s falling";
}

TEST_F(LookupTest, ARecordThatTheCacheRefusesDoesNotEndTheParse)
{
    // Fills the cache until one place is left, which b.t takes; c.t finds it full. The rating
    // without a site is refused as well and uses up no place.
    for (int i = 0; i < 2000; ++i)
        Ask({L"x"})->ParseReply(Reply({{.site = L"s" + std::to_wstring(i) + L".t"}}).Get());

    const auto lookup = Ask({L"no site", L"fits", L"too many", L"last"});
    EXPECT_EQ(lookup->ParseReply(Reply({{}, {.site = L"b.t"}, {.site = L"c.t"}, {.site = L"d.t"}}).Get()), S_OK);
    EXPECT_EQ(TextOf(*lookup, &ILookup::GetRatedSite, 3), L"d.t");
    EXPECT_TRUE(IsCached(L"b.t"));
    EXPECT_FALSE(IsCached(L"c.t"));
}

TEST_F(LookupTest, TheLettersDecideTheRatingsAndWhatIsToldWithThem)
{
    // A missing safety letter is not the same as an unknown one: both rate 2, but only the missing
    // one leaves out the threats altogether. Case matters, "g" gives 1 and "G" gives 2, and of a
    // longer text such as "red" the rating is still found.
    const struct {
        std::optional<std::wstring> safetyLetter, businessLetter;
        uint32_t safety, business;
        bool allThreats, shopping;
    } cases[] = {
        {L"g", L"r", 1, 1, true, true}, {L"red", {}, 0, 2, true, true},  {L"w", {}, 3, 2, true, false},
        {L"b", L"w", 4, 4, true, true}, {L"G", L"b", 2, 4, false, true}, {L"", L"x", 2, 2, false, false},
        {{}, L"g", 2, 1, false, true},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(&expected - cases);
        const Rating rating = Rate({L"a.t", expected.safetyLetter, expected.businessLetter, 1, 2, 3, 4, 5, 6});
        EXPECT_EQ(rating.status, S_OK);
        EXPECT_EQ(rating.safety, SafetyRating{expected.safety});
        EXPECT_EQ(rating.business, BusinessRating{expected.business});

        ASSERT_EQ(static_cast<bool>(rating.threats), expected.safetyLetter.has_value());
        for (uint32_t count = 1; rating.threats && count <= 4; ++count) {
            // Starts with a value that no row expects, so a getter that writes nothing is noticed.
            // The fourth count is passed on even where the other three are withheld as 0.
            uint32_t found = 0xBAD;
            CallSlot<HRESULT>(rating.threats.Get(), 5 + count, &found);
            EXPECT_EQ(found, expected.allThreats || count == 4 ? count : 0);
        }

        RefPtr<IStringList> brands;
        // Withheld lists are no error: the call succeeds and leaves the pointer null.
        EXPECT_EQ(rating.shopping->GetBrands(brands.Put()), S_OK);
        EXPECT_EQ(static_cast<bool>(brands), expected.shopping);
        EXPECT_EQ(NumberOf(*rating.shopping, &IShoppingInfo::GetShoppingCount), expected.shopping ? 5U : 0U);
        EXPECT_EQ(NumberOf(*rating.shopping, &IShoppingInfo::GetShoppingFlags), expected.shopping ? 6U : 0U);
    }
}

TEST_F(LookupTest, DetailsCarryTheirListsAndAreEqualOnlyToThemselves)
{
    const SiteRating shop{.site = L"a.t", .safety = L"g", .brands = {L"b"}, .resellers = {L"r"}, .merchants = {L"m"}};
    const Rating rating = Rate(shop);
    // The brands, resellers and merchants are fetched from slots 8, 9 and 10 in turn.
    size_t slot = 8;
    for (const wchar_t* expected : {L"b", L"r", L"m"}) {
        RefPtr<IStringList> list;
        CallSlot<HRESULT>(rating.shopping.Get(), slot++, list.Put());
        EXPECT_THAT(TextsOf(*list), ElementsAre(expected));
    }

    const auto detail = Query<IStatusDetail>(rating.threats);
    ASSERT_TRUE(detail);
    EXPECT_TRUE(detail->IsEqual(rating.threats.Get()));
    // The second detail comes from the same values, yet it is another object and so not equal.
    EXPECT_FALSE(detail->IsEqual(Rate(shop).threats.Get()));
    EXPECT_EQ(CallSlot<IObjectOwner*>(rating.threats.Get(), 11), nullptr);
    EXPECT_EQ(CallSlot<IObjectOwner*>(rating.shopping.Get(), 12), nullptr);
}

// Each allocation fails in turn. A record that the cache cannot take costs nothing, any other failure is told.
TEST_F(LookupTest, RunningOutOfMemoryIsToldAndLeavesTheRequestWhole)
{
    // The site has more characters than a string keeps within itself, so copying it has to
    // allocate and can fail.
    const std::wstring known = L"http://known.t/", url = L"http://" + std::wstring(20, L's') + L".t/page";
    const auto reply = Reply({{.site = std::wstring(20, L's') + L".t", .safety = L"g", .brands = {L"brand"}}});
    size_t toldAdding = 0, toldParsing = 0;
    // The number of allocations let through grows by one each round. The loop ends with the first
    // round in which none had to fail, so each allocation of the call has had its turn.
    for (size_t passing = 0;; ++passing) {
        SCOPED_TRACE(passing);
        // The look-up is made before the failure is armed; only the allocations of the call under
        // test count.
        const auto lookup = Ask({known});
        const AllocationFailure failure(passing);
        const HRESULT added = lookup->AddURL(url.c_str());
        if (!failure.Happened()) {
            EXPECT_EQ(added, S_OK);
            break;
        }
        ASSERT_THAT(added, AnyOf(S_OK, E_OUTOFMEMORY));
        toldAdding += added == E_OUTOFMEMORY;
        // A failed addition must leave nothing behind: both the count and the request show either
        // the old state or the complete new one.
        EXPECT_EQ(NumberOf(*lookup, &ILookup::GetCount), added == S_OK ? 2U : 1U);
        EXPECT_EQ(RequestOf(*lookup), added == S_OK ? Texts({known, url}) : Texts({known}));
    }
    for (size_t passing = 0;; ++passing) {
        SCOPED_TRACE(passing);
        // A rating cached in an earlier round would answer this URL before the reply is parsed, so
        // each round gets an empty cache.
        PublishRatingCache(MakeObject<CLookupUrl>(Clock::System()));
        const auto lookup = Ask({url});
        const AllocationFailure failure(passing);
        const HRESULT parsed = lookup->ParseReply(reply.Get());
        if (!failure.Happened()) {
            EXPECT_EQ(parsed, S_OK);
            break;
        }
        ASSERT_THAT(parsed, AnyOf(S_OK, E_OUTOFMEMORY));
        toldParsing += parsed == E_OUTOFMEMORY;
    }
    // S_OK is accepted in single rounds, so these sums make certain that some failure was told in
    // each loop.
    EXPECT_GT(toldAdding, 0U);
    EXPECT_GT(toldParsing, 0U);
}

TEST(NamedValueMapTest, EnumeratesUntilItIsCleared)
{
    const auto map = MakeObject<CNamedValueMap>(CNamedValueMap::Values{{L"a", 1}});
    Bstr name;
    EXPECT_EQ(TextOf(*map, &INamedValueMap::Next), L"a");
    EXPECT_EQ(map->Next(name.Put()), S_FALSE);
    EXPECT_EQ(NumberOf(*map, &INamedValueMap::Lookup, L"a"), 1U);
    EXPECT_EQ(NumberOf(*map, &INamedValueMap::Lookup, L"A"), 0U);

    // Reset starts the enumeration again, so the S_FALSE below comes from the cleared map and not
    // from having reached the end before.
    map->Reset();
    map->Clear();
    EXPECT_EQ(map->Next(name.Put()), S_FALSE);
    EXPECT_EQ(NumberOf(*map, &INamedValueMap::GetCount), 0U);
}

} // namespace
} // namespace hexpane::test
