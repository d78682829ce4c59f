/*
 * Checks how the pane turns its text into UTF-8 and how it chooses between the encoded and the
 * Unicode spelling of a host. The function that creates a URI is passed in, so lambdas returning a
 * FakeUri decide what Windows seems to know.
 */
#include "ratings/pane/PaneText.h"

#include "tests/ratings/pane/FakeUri.h"

#include <gmock/gmock.h>

namespace hexpane::test {
namespace {

using namespace std::literals;

TEST(PaneText, EncodesUtf8WithoutLosingWhatFollowsHalfAPair)
{
    EXPECT_EQ(EncodeForPopup(L"a\xE9\x20AC\xD83D\xDE00"), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(EncodeForPopup(L"\xD83D<p>"), "\xEF\xBF\xBD<p>");
    // Half a pair at the end is dropped, while in the middle it becomes U+FFFD.
    EXPECT_EQ(EncodeForPopup(L"a\xD83D"), "a");
    EXPECT_EQ(EncodeForPopup(L"a\0z"sv), "a");
}

TEST(PaneText, ShowsTheUnicodeHostWhenWindowsCanTellIt)
{
    const CreateUriFunction decodes = [](LPCWSTR url, DWORD flags, DWORD_PTR, IUri** uri) {
        EXPECT_STREQ(url, L"http://xn--mnchen-3ya.example/");
        EXPECT_EQ(flags, 0x80U);
        *uri = new FakeUri(L"http://m\xFCnchen.example//", Uri_DISPLAY_IDN_HOST);
        return S_OK;
    };
    // This URI answers only form 0, so asking for the Unicode host fails and the site must come
    // back unchanged.
    const CreateUriFunction cannot = [](LPCWSTR, DWORD, DWORD_PTR, IUri** uri) {
        *uri = new FakeUri(L"http://other.example/", 0);
        return S_OK;
    };

    const std::wstring site = L"xn--mnchen-3ya.example";
    EXPECT_EQ(ToDisplaySite(site, decodes), L"m\xFCnchen.example");
    EXPECT_EQ(ToDisplaySite(site, cannot), site);
    EXPECT_EQ(ToDisplaySite(site, nullptr), site);
}

} // namespace
} // namespace hexpane::test
