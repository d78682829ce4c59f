/*
 * Checks how a pair of ratings becomes a pane state and how a result's URL is brought into
 * canonical form. The states are compared with a full table, codes without a meaning included; the
 * URLs are run with replaceable functions in place of UrlMon's, to show when it is called and what
 * happens if it fails or is absent.
 */
#include "ratings/annotation/AnnotationResult.h"

#include "base/platform/CodePage.h"
#include "ratings/annotation/ResultUrl.h"
#include "ratings/provider/RatingCollection.h"
#include "ratings/provider/ShoppingInfo.h"
#include "tests/ratings/pane/FakeUri.h"

#include <gmock/gmock.h>

namespace hexpane::test {
namespace {

TEST(AnnotationResult, EveryPairOfRatingsHasItsState)
{
    // Rows are safety codes, columns business codes; the last of each is one that does not exist.
    const uint32_t states[6][6] = {
        {4, 4, 4, 4, 2, 4}, {0, 6, 0, 0, 15, 0},      {2, 2, 2, 2, 2, 2},
        {7, 7, 7, 7, 8, 7}, {11, 11, 11, 11, 12, 11}, {2, 2, 2, 2, 2, 2},
    };
    const auto unknownShop = MakeObject<CShoppingInfo>(L"", ShoppingValues{.count = 3});
    // Only flags turn business code 2 into code 1; a count alone, as in the shop above, changes
    // nothing. For safety 1 the state goes from 0 to 6. In the other rows the two columns are
    // equal, so that row alone shows the difference.
    const auto knownShop = MakeObject<CShoppingInfo>(L"", ShoppingValues{.flags = 3});

    for (uint32_t safety = 0; safety < 6; ++safety) {
        for (uint32_t business = 0; business < 6; ++business) {
            SCOPED_TRACE(testing::Message() << safety << ", " << business);
            const auto compute = [&](IShoppingInfo* shop) {
                return static_cast<uint32_t>(ComputePaneState(SafetyRating{safety}, BusinessRating{business}, shop));
            };
            EXPECT_EQ(compute(nullptr), states[safety][business]);
            EXPECT_EQ(compute(unknownShop.Get()), states[safety][business]);
            EXPECT_EQ(compute(knownShop.Get()), states[safety][business == 2 ? 1 : business]);
        }
    }
}

TEST(AnnotationResult, AnUnreadableRecordIsUntested)
{
    const auto none = MakeObject<CRatingCollection>(std::vector<RatingRecord>());
    // The collection is empty, so even index 0 cannot be read.
    EXPECT_EQ(ReadAnnotationResult(*none, 0).state, PaneState::Untested);
}

TEST(ResultUrl, OnlyAnEscapedHostGoesThroughUrlMon)
{
    const CreateUriFromMultiByteFunction punycode = [](LPCSTR, DWORD encoding, DWORD codePage, DWORD flags, DWORD_PTR,
                                                       IUri** uri) {
        // The answer is the same whatever the input, so its host in a result proves that this
        // function was called.
        EXPECT_EQ(std::tuple(encoding, codePage, flags), std::tuple(1U, 0U, 0x80U));
        *uri = new FakeUri(L"http://xn--mnchen-3ya.example/", Uri_PUNYCODE_IDN_HOST);
        return S_OK;
    };
    const CreateUriFromMultiByteFunction fails = [](LPCSTR, DWORD, DWORD, DWORD, DWORD_PTR, IUri**) { return E_FAIL; };

    // The escapes are the two UTF-8 bytes of "ü".
    const std::wstring escaped = L"http://m%C3%BCnchen.example/";
    EXPECT_EQ(CanonicalizeResultUrl(escaped, punycode), L"http://xn--mnchen-3ya.example/");
    // A call that fails must give the same as having no function at all.
    EXPECT_EQ(CanonicalizeResultUrl(escaped, fails), CanonicalizeResultUrl(escaped, nullptr));
    EXPECT_THAT(ToNarrow(CanonicalizeResultUrl(escaped, nullptr), CodePage::Utf8), testing::EndsWith("nchen.example/"));
    // The host has no escape here, so the function is passed over, though the query has one. The
    // path is still shortened, and "%41" stays as written.
    EXPECT_EQ(CanonicalizeResultUrl(L"http://a.example/x/../y?%41", punycode), L"http://a.example/y?%41");
    EXPECT_EQ(CanonicalizeResultUrl(L"", punycode), L"");
}

} // namespace
} // namespace hexpane::test
