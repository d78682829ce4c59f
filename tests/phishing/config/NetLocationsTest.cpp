/*
 * Tests the host and URL lists together with their parts: star patterns, the walk of the host
 * tree, the search for a hash in sorted entries, and address ranges. ListOf builds a finalized
 * list from entries and HostHit asks it for one host, so that most list tests are tables of entry,
 * host and expected name. Other tests give hand-made trees or random keys straight to the lower
 * layers, to reach damaged data and uneven keys.
 */
#include "phishing/config/NetLocations.h"

#include "phishing/config/CidrRange.h"
#include "phishing/config/HostTreeWalk.h"
#include "phishing/url/UrlParser.h"
#include "tests/phishing/config/ImageBytes.h"
#include "tests/support/Signal.h"
#include "tests/support/TraceCapture.h"

#include <algorithm>
#include <random>

namespace hexpane::test {
namespace {

using enum NetLocationEntry::Kind;
using namespace net_locations;

NetLocations ListOf(std::initializer_list<NetLocationEntry> entries)
{
    NetLocations list;
    list.Clear();
    for (const NetLocationEntry& entry : entries)
        list.AddEntry(entry);
    // EXPECT is used because a fatal ASSERT needs a function that returns void.
    EXPECT_TRUE(list.Finalize());
    return list;
}

// The name of the hit, or "-".
std::wstring HostHit(const NetLocations& list, std::wstring_view host)
{
    std::wstring name = L"-";
    const bool hit = list.ContainsHost(host, name);
    // A hit must write a name and a miss must leave the "-" alone.
    EXPECT_EQ(hit, name != L"-");
    return name;
}

std::wstring Repeat(std::wstring_view text, size_t times)
{
    std::wstring result;
    while (times--)
        result += text;
    return result;
}

TEST(NetLocations, MatchesHostsAndPatterns)
{
    const std::wstring manyLabels = Repeat(L"a.", 5000);
    // A listed tail is found up to 1024 characters: 511 times "a." and "tt" are 1024 and hit, 512
    // times "a." and "t" are 1025 and miss. The low byte of U+0164 is 0x64, the code of "d", so
    // cutting characters to bytes would give a false hit on "d.t". A star in a Host entry takes
    // one or more labels, in an ExactHost entry exactly one. An unknown kind adds nothing, and the
    // list still finalizes.
    const struct {
        NetLocationEntry::Kind kind;
        std::wstring entry, host, hit;
    } cases[] = {
        {Host, L"d.t", L"d.t", L"d.t"},
        {Host, L"D.t", L"A.b.d.T", L"d.t"},
        {Host, L"d.t", manyLabels + L"d.t", L"d.t"},
        {Host, Repeat(L"a.", 511) + L"tt", manyLabels + L"tt", Repeat(L"a.", 511) + L"tt"},
        {Host, Repeat(L"a.", 512) + L"t", manyLabels + L"t", L"-"},
        {Host, L"b\u00FC.t", L"w.b\u00FC.t", L"b\u00FC.t"},
        {Host, L"d.t", L"d.t.x", L"-"},
        {Host, L"d.t", L"xd.t", L"-"},
        {Host, L"d.t", L"\u0164.t", L"-"},
        {Host, L"t", L"d.t", L"-"},
        {Host, L"t", L"t", L"t"},
        {ExactHost, L"d.t", L"d.t", L"d.t"},
        {ExactHost, L"d.t", L"w.d.t", L"-"},
        {Host, L"*.d.t", L"a.w.d.t", L"*.d.t"},
        {Host, L"*.d.t", L"w..d.t.", L"*.d.t"},
        {Host, L"*.d.t", manyLabels + L"d.t", L"*.d.t"},
        {Host, L"*.d.t", L"d.t", L"-"},
        {Host, L"*.d.t", L"w.d.t.x", L"-"},
        {Host, L"*", L"d.t", L"-"},
        {Host, L"Shop*.*.t", L"shop24.x.t", L"shop*.*.t"},
        {ExactHost, L"*.d.t", L"w.d.t", L"*.d.t"},
        {ExactHost, L"*.d.t", L"a.w.d.t", L"-"},
        {ExactHost, L"*", L"t", L"-"},
        {ExactHost, Repeat(L"*.", 126) + L"t", manyLabels + L"t", L"-"},
        {NetLocationEntry::Kind{4}, L"d.t", L"d.t", L"-"},
    };
    for (const auto& [kind, entry, host, hit] : cases)
        EXPECT_EQ(HostHit(ListOf({{kind, entry, L""}}), host), hit) << entry << " on " << host.substr(0, 20);
}

TEST(NetLocations, MatchesLabelsWithStars)
{
    // The text before the first star ignores case, but "B" behind it does not match "b". Pieces
    // may not share letters: "ab*ba" needs four, so "aba" fails. "a*b*c" fails on "abcc", because
    // the first "c" behind "b" is not the end and the later one is not accepted.
    const struct {
        const char *pattern, *label;
        bool matches;
    } cases[] = {
        {"ab*", "ab", true},   {"*ab", "xab", true},     {"a*b", "axyb", true},     {"ab*ba", "aba", false},
        {"a*b", "abc", false}, {"a*b*c", "axbyc", true}, {"a*b*c", "axbyd", false}, {"a*b*c", "xabc", false},
        {"A*b*", "ab", true},  {"a*B*", "ab", false},    {"*a*b", "xaxb", true},    {"a*b*c", "abcc", false},
        {"**", "x", true},     {"a**b", "ab", true},     {"ab*b*", "ab", false},    {"abc*d*", "a", false},
    };
    for (const auto& [pattern, label, matches] : cases) {
        const bool multiStar = std::ranges::count(std::string_view(pattern), '*') > 1;
        EXPECT_EQ(MatchPathPattern(label, pattern, multiStar), matches) << pattern << " on " << label;
    }
}

TEST(NetLocations, TriesTheKindsOfEntryInOrder)
{
    const NetLocations list = ListOf({{FullUrl, L"http://a.d.t/p?q", L"full"},
                                      {NormalizedUrl, L"http://a.d.t/p", L"normalized"},
                                      {ExactHost, L"a.d.t", L"exact"},
                                      {Host, L"a.d.t", L"near"},
                                      {Host, L"d.t", L"far"},
                                      {ExactHost, L"*.e.t", L"exact pattern"},
                                      {Host, L"*.e.t", L"pattern"},
                                      {Host, L"*.e.t", L"same pattern"},
                                      {Host, L"x.*.u", L"plain first label"}});
    for (const auto& [url, expected] : {std::pair(L"http://A.d.t/P?q", L"full"),
                                        {L"http://www.a.d.t/p/?other", L"normalized"},
                                        {L"a.d.t/other", L"exact"},
                                        {L"x.a.d.t", L"near"},
                                        {L"x.d.t", L"far"},
                                        {L"x.e.t", L"exact pattern"},
                                        {L"y.x.e.t", L"pattern"},
                                        {L"x.e.u", L"plain first label"}}) {
        std::wstring name;
        EXPECT_TRUE(list.ContainsURL(url, name)) << url;
        EXPECT_EQ(name, expected);
    }
}

TEST(NetLocations, ASingleNameAndTheFirstNameWithoutClearAreNotReported)
{
    EXPECT_EQ(HostHit(ListOf({{Host, L"d.t", L"only"}}), L"w.d.t"), L"d.t");

    // Without Clear no name is reserved, so "a" becomes name 0, which stands for no name, and its
    // host is reported instead.
    NetLocations list;
    for (const wchar_t* name : {L"a", L"b", L"c"})
        list.AddHostEntry(name + std::wstring(L".t"), name, false);
    ASSERT_TRUE(list.Finalize());
    EXPECT_EQ(HostHit(list, L"a.t"), L"a.t");
    EXPECT_EQ(HostHit(list, L"b.t"), L"b");
}

TEST(NetLocations, LeavesItsKeysInTheParserForTheNextList)
{
    UrlParser url;
    ASSERT_TRUE(url.parse(L"http://www.D.t/p?q"));
    std::wstring name;
    EXPECT_FALSE(ListOf({}).MatchURL(url, name));
    EXPECT_EQ(url.m_urlData.m_urlHash, HashString("http://www.d.t/p?q"));
    EXPECT_EQ(url.m_urlData.m_normalizedUrlHash, HashString("http://d.t/p"));
    EXPECT_EQ(url.m_urlData.m_hostHash, HashString("www.d.t"));
}

TEST(NetLocations, ABuildThatOutgrowsTheFormatOrIsAbortedFails)
{
    const auto finalizes = [](size_t entries, std::wstring_view hostEnd, bool named) {
        NetLocations list;
        list.Clear();
        for (size_t i = 0; i < entries; ++i)
            list.AddHostEntry(std::to_wstring(i).append(hostEnd), named ? std::to_wstring(i) : L"", false);
        return list.Finalize();
    };
    // Each pair stands on both sides of a limit. Names have 16-bit numbers and one is reserved,
    // which leaves 65,535. Patterns have 11 bits, also with one reserved, which leaves 2047. In
    // the tree, 1 + 5 * 13,107 is 65,536 cells, as many as a 16-bit block number can reach. The
    // last pair allows 127 labels and refuses 128.
    EXPECT_TRUE(finalizes(65535, L".t", true));
    EXPECT_FALSE(finalizes(65536, L".t", true));
    EXPECT_TRUE(finalizes(2047, L"*.t", false));
    EXPECT_FALSE(finalizes(2048, L"*.t", false));
    EXPECT_TRUE(finalizes(13107, L".*", false)); // 1 + 5 words each
    EXPECT_FALSE(finalizes(13108, L".*", false));
    EXPECT_TRUE(finalizes(1, Repeat(L".*", 126), false));
    EXPECT_FALSE(finalizes(1, Repeat(L".*", 127), false));

    const Signal abort;
    EXPECT_TRUE(NetLocations().Finalize(1, abort.Handle()));
    abort.Set();
    EXPECT_FALSE(NetLocations().Finalize(0, abort.Handle()));
}

TEST(NetLocations, FindsDuplicates)
{
    EXPECT_FALSE(ListOf({{Host, L"d.t", L""}, {ExactHost, L"d.t", L""}}).CheckDuplicateHashes());
    EXPECT_TRUE(ListOf({{Host, L"d.t", L""}, {Host, L"e.t", L""}, {Host, L"D.t", L""}}).CheckDuplicateHashes());

    using Tree = std::vector<uint64_t>;
    // A node is a count and then pairs of key and child. Key 0 marks a pattern and may repeat,
    // since several patterns can stand side by side. The last tree announces three pairs but holds
    // two, and is not read past its end.
    EXPECT_TRUE(NetLocations::CheckDuplicateLabels(Tree{2, 7, kLeaf, 7, kLeaf}, 0));
    EXPECT_FALSE(NetLocations::CheckDuplicateLabels(Tree{2, 0, kLeaf, 0, kLeaf}, 0));
    EXPECT_FALSE(NetLocations::CheckDuplicateLabels(Tree{3, 7, kLeaf, 7, kLeaf}, 0));
}

TEST(HostTreeWalk, ADamagedTreeGivesNoMatchAndEnds)
{
    const std::vector<std::string> patterns{"*"};
    const std::vector<HostLabel> labels(100, {"a", HashString("a")});
    // The numbers are cells as in the image: a count, then key and child. With 100 equal labels,
    // the trees that lead back to cell 0 must end with an error and not try each path.
    const std::vector<uint64_t> trees[] = {
        {1, 0},                         // half a pair
        {1, 0, 0x7777},                 // a child outside
        {1, 0, kPathPattern | 0x50000}, // a pattern outside
        {2, 0, 0, 0, 0},                // two ways back to the root: 2^100 paths
        {1, HashString("a"), 0},
    };
    for (const std::vector<uint64_t>& tree : trees) {
        const TraceCapture traces(Severity::Error);
        EXPECT_FALSE(HostTreeWalk(tree, patterns).WalkHostTree(labels));
        EXPECT_FALSE(traces.Lines().empty());
    }
}

TEST(HashLocations, FindsTheFirstOfEachKeyHoweverTheKeysAreSpread)
{
    std::mt19937_64 random(1);
    // The masks give keys spread over the whole range, keys among the 4096 lowest values, so that
    // 5000 entries must repeat some, and keys in groups of four that lie far apart. The first
    // entry has the largest key its mask allows.
    for (const uint64_t mask : {~0ULL, 0xFFFULL, 0xFF00000000000003ULL}) {
        for (const size_t size : {1, 2, 63, 64, 5000}) {
            std::vector<HashLocation> entries{{mask, 0}};
            while (entries.size() < size)
                entries.push_back({random() & mask, 0});
            std::ranges::sort(entries, {}, &HashLocation::key);
            // Numbered after sorting, equal keys differ in their info, and the first of them has
            // the lowest.
            for (size_t position = 0; position < size; ++position)
                entries[position].info = position;

            MemoryFile file;
            file.LoadBytes({reinterpret_cast<const uint8_t*>(entries.data()), size * sizeof(HashLocation)});
            HashLocations locations;
            ASSERT_TRUE(locations.ReadEntries(file, size));

            // Keys this close get through the filter.
            constexpr uint64_t kNear = 1 << 20;
            for (const HashLocation& entry : entries) {
                // Near 0 and near the maximum these sums wrap round, which is defined for unsigned
                // values and gives keys at the other end.
                for (const uint64_t key : {entry.key - kNear, entry.key, entry.key + kNear}) {
                    const auto equal = std::ranges::equal_range(entries, key, {}, &HashLocation::key);
                    ASSERT_EQ(locations.Find(key), equal.empty() ? std::nullopt : std::optional(equal.front().info));
                }
            }
        }
    }
}

TEST(CidrRange, TakesAnAddressAndADottedMask)
{
    CidrRange range;
    EXPECT_EQ(ParseCidrRange(range, "10.1.2.0/255.255.255.0"), 0);
    EXPECT_EQ(ParseCidrRange(range, "10.9.9.9"), 1);
    EXPECT_EQ(ParseCidrRange(range, nullptr), 1);
    // The mask leaves 8 bits free, so the range ends at 0x0A0102FF. It is compared after the two
    // refused calls, which must not change it.
    EXPECT_EQ(std::pair(range.start, range.end), std::pair(0x0A010200U, 0x0A0102FFU));
}

} // namespace
} // namespace hexpane::test
