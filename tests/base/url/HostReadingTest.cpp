#include "base/url/HostReading.h"

#include <gtest/gtest.h>

namespace hexpane::test {
namespace {

// Hosts as pages write them, and the hosts that the browser goes to. Each shape stands beside its near misses.
TEST(HostReading, GivesTheHostThatTheBrowserGoesTo)
{
    const std::pair<std::wstring_view, std::wstring_view> cases[] = {
        // Escapes of either case that spell a character a host may hold, before the case is folded.
        {L"X%41.TEST", L"xa.test"},
        {L"p%41ypal.test", L"paypal.test"},
        {L"a%2eb.test", L"a.b.test"},
        {L"b%c3%bccher.test", L"xn--bcher-kva.test"},
        {L"B%C3%9CCHER.test", L"xn--bcher-kva.test"},
        {L"%EF%BC%A1.test", L"a.test"},
        // Escapes of what no host holds, broken ones, and UTF-8 that is not: each stays, and only its case is folded.
        {L"a%2Fb.test", L"a%2fb.test"},
        {L"a%20b.test", L"a%20b.test"},
        {L"a%00b.test", L"a%00b.test"},
        {L"a%40b%3a%5C%25.test", L"a%40b%3a%5c%25.test"},
        {L"a%7F%09.test", L"a%7f%09.test"},
        {L"a%4", L"a%4"},
        {L"a%zz", L"a%zz"},
        // A digit decoded beside a "%" that begins no escape would make one, which a second reading would decode.
        {L"a%%41", L"a%%41"},
        {L"a%4%31.test", L"a%4%31.test"},
        {L"a%%47.test", L"a%g.test"},
        {L"%C3.test", L"%c3.test"},
        {L"%C3%41.test", L"%c3a.test"},
        {L"%BC%41.test", L"%bca.test"},
        {L"%C0%AF.test", L"%c0%af.test"},
        {L"%E0%81%81.test", L"%e0%81%81.test"},
        {L"%ED%A0%80.test", L"%ed%a0%80.test"},
        {L"%F4%90%80%80.test", L"%f4%90%80%80.test"},
        // What IDN cannot convert stays as folded: here a C1 control and a non-character, the latter behind an escaped
        // character of four bytes.
        {L"A\u0080B.TEST", L"a\u0080b.test"},
        {L"%F0%9F%98%80\uFFFF.TEST", L"\U0001F600\uFFFF.test"},
        // So does a host whose IDN form holds what no host holds: "\uFF0F" would become "/", "\u2100" "a/c".
        {L"X\uFF0FY.test", L"x\uFF0Fy.test"},
        {L"a\u2100b.test", L"a\u2100b.test"},
        {L"\uFF05\uFF14\uFF11.test", L"\uFF05\uFF14\uFF11.test"},
        {L"%c3b\u00FCcher.test", L"%c3b\u00FCcher.test"},
        {L"b\u00FCcher.test", L"xn--bcher-kva.test"},
        {L"B\u00DCCHER.test", L"xn--bcher-kva.test"},
        {L"\u0431\u0430\u043D\u043A.test", L"xn--80ab2al.test"},
        // Addresses, in every shape that the browser reads as one.
        {L"0x7f.0.0.1", L"127.0.0.1"},
        {L"0X7F.1", L"127.0.0.1"},
        {L"2130706433", L"127.0.0.1"},
        {L"127.1", L"127.0.0.1"},
        {L"0177.0.0.1", L"127.0.0.1"},
        {L"127.0.0.1.", L"127.0.0.1"},
        {L"%31%32%37.0.0.1", L"127.0.0.1"},
        {L"\uFF11\uFF12\uFF17.\uFF10.\uFF10.\uFF11", L"127.0.0.1"},
        {L"1.2.3", L"1.2.0.3"},
        {L"1.65535", L"1.0.255.255"},
        {L"1.16777215", L"1.255.255.255"},
        {L"0xffffffff", L"255.255.255.255"},
        {L"0x", L"0.0.0.0"},
        {L"0.0x.00.0", L"0.0.0.0"},
        // Hosts that end in a number but are no address: the browser goes nowhere, and the host stays.
        {L"1.2.3.4.5", L"1.2.3.4.5"},
        {L"1.2.a.4", L"1.2.a.4"},
        {L"256.0.0.1", L"256.0.0.1"},
        {L"1.2.256.4", L"1.2.256.4"},
        {L"1.2.65536", L"1.2.65536"},
        {L"1.16777216", L"1.16777216"},
        {L"4294967296", L"4294967296"},
        {L"0x100000000", L"0x100000000"},
        {L"99999999999999999999999", L"99999999999999999999999"},
        {L"1..2", L"1..2"},
        {L".1", L".1"},
        {L"08.0.0.1", L"08.0.0.1"},
        {L"0xG.0.0.1", L"0xg.0.0.1"},
        {L"1.2.3.4..", L"1.2.3.4.."},
        // Hosts that do not end in a number are names.
        {L"1.2.3.a", L"1.2.3.a"},
        {L"1.2.3.0xg", L"1.2.3.0xg"},
        {L"1.2.3.4a", L"1.2.3.4a"},
        {L"[::1]", L"[::1]"},
        {L"[::A]", L"[::A]"},
        {L".", L"."},
        {L"", L""},
    };
    for (const auto& [written, read] : cases)
        EXPECT_EQ(ReadHost(written), read) << testing::PrintToString(std::wstring(written));
}

// What ReadHost keeps of a host that the browser refuses leaves a URL that goes nowhere.
TEST(HostReading, TellsAHostThatTheBrowserGoesTo)
{
    // The browser keeps a blank as "%20", and takes some signs that URLs do not, as in a"b, a`b, a{b and a*b.
    for (const std::wstring_view host : {L"xa.test", L"127.0.0.1", L"1.2.3.a", L"xn--bcher-kva.test", L"[::1]", L"a_b",
                                         L"a%20b.test", L"a b", L"a\"b.test", L"a`b{c}*d.test"})
        EXPECT_TRUE(IsHostTheBrowserGoesTo(host)) << testing::PrintToString(std::wstring(host));
    for (const std::wstring_view host : {L"", L"a%2fb.test", L"a%2", L"a%21b", L"1.2.3.4.5", L"1.2.a.4", L"256.0.0.1",
                                         L"0x7f.1", L"b\u00FCcher.test", L"a|b", L"a^b", L"a%7cb"})
        EXPECT_FALSE(IsHostTheBrowserGoesTo(host)) << testing::PrintToString(std::wstring(host));
}

TEST(HostReading, ReadsAHostOfMegabytesWhole)
{
    constexpr size_t kLength = 1 << 20;
    std::wstring escaped;
    for (size_t i = 0; i < kLength; ++i)
        escaped += L"%41";
    EXPECT_EQ(ReadHost(escaped), std::wstring(kLength, L'a'));

    const std::wstring digits(kLength, L'9');
    EXPECT_EQ(ReadHost(digits), digits);
    std::wstring dots;
    for (size_t i = 0; i < kLength; ++i)
        dots += L"1.";
    EXPECT_EQ(ReadHost(dots), dots);

    // Too long for IDN to be asked: the letters stay.
    const std::wstring letters(kLength, L'\u00FC');
    EXPECT_EQ(ReadHost(letters), letters);
}

} // namespace
} // namespace hexpane::test
