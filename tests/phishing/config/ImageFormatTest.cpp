/*
 * Checks the binary image of the configuration against listings written by hand in hexadecimal.
 * WholeImage joins them in the order in which the image stores its parts, and the ImageFormat
 * fixture reads the result into a Configuration and an IndicatorsData for its tests to query. The
 * ImageWriters tests build records through their own calls and compare or measure the bytes
 * written. The DamagedImage tests cut the image or raise a version byte and expect a refusal. A
 * change of the format has to change a listing, its block size and its cell numbers together.
 */
#include "phishing/url/UrlParser.h"
#include "standins/services/publisher/LoadedConfiguration.h"
#include "tests/phishing/config/ImageBytes.h"
#include "tests/support/TraceCapture.h"

#include <gmock/gmock.h>

#include <cstring>
#include <map>

// Other programs write the images that we read. These bytes did not come from our writers, so that a mistake which
// reader and writer share shows here.
namespace hexpane::test {
namespace {

// A block starts with a 4-byte little-endian size that counts what follows, version byte included:
// 0x38 is the 56 bytes from the 03 to the end. A text is its length in bytes and then UTF-16
// units, with each byte XORed with 0x5A, so that "l", 0x6C 0x00, stands as 36 5a.
const std::string kResources = R"(
    38000000 03                                                        // block of resources, version 3
    06000000 365a745a2e5a                                              // look-up host "l.t"
    02000000 3b5a 01000000 02000000 02000000 385a 02000000 395a        // unused
    01 00 06000000 285a745a2e5a                                        // whole pages, no reports, report host "r.t"
    01 02000000 3e5a                                                   // unused
)";

// The 7 counts 16-bit cells. A node is a count and then pairs of letter and target: cell 0 has one
// pair, 0x70 for "p", which leads to cell 3, where 0x3A for ":" ends the pattern and carries its
// flags in the high bits, 0xC000.
const std::string kProxyPatterns = R"(
    1d000000 02                                                        // block of proxy patterns, version 2
    07000000 0100 7000 0300 0100 3a00 00c0 0000                        // "p:", complete the scheme
    01000000 02000000 2f5a                                             // parameter "u"
)";

const std::string kList = R"(
    0e010000 04                                                        // block of a list, version 4
    01000000 #http://n.t/a 00000c8000000000                            // normalized URLs
    01000000 #http://f.t/?q 01000da000000000                           // full URLs, name 1
    01000000 #1.2.3.4 0000079000000000                                 // exact hosts, numeric
    01000000 #d.t 020003a000000000                                     // domains, name 2
    06000000                                                           // exact tree
    0100000000000000 0000000000000000 0300014800000000                 //   pattern 1, several stars, block 3
    0100000000000000 #t 0100008000000000                               //   leaf, name 1
    0b000000                                                           // domain tree
    0100000000000000 0000000000000000 0300000000000000                 //   "*", block 3
    0200000000000000 0000000000000000 0800000000000000                 //   "*", block 8
    #z 0200008000000000                                                //   leaf, name 2
    0100000000000000 #u 0000008000000000                               //   leaf
    03000000 06000000 705a7b5a705a 02000000 1b5a 02000000 185a         // names "*!*", "A", "B"
    02000000 03000000 707b70 04000000 3b703870                         // patterns "*!*", "a*b*"
)";

// No block size comes first, so the version is at offset 0. A score is one byte in hundredths:
// 0x55 is 85, read as 0.85.
const std::string kTokens = R"(
    03 01000000 #login 01000000 55 01000000 04000000 335a345a          // "login" 0.85; the word "in"
)";

// A node takes one cell for its count and two for each child, so the first fills cells 0 to 2 and
// the next starts at 3. A child's info has the word's length in its low byte and the target above
// it: 0x0302 is 2 letters and cell 3. At the end the id takes the target's place, as in
// 0x8000'0100 for id 1.
const std::string kWordTrie = R"(
    02 0a000000                                                        // version 2, 10 cells
    0100000000000000 #my 0203000000000000                              // 2 letters, block 3
    0100000000000000 #bank 0406000000000000                            // 4 letters, block 6
    0100000000000000 0000000000000000 0001008000000000 0000000000000000 // the end, id 1
    00000000                                                           // reserved
)";

const std::string kLetterTrie = R"(
    01 0a000000 0100 6d00 0300 0100 6200 0600 0100 0000 0180 0000      // "mb", id 1
)";

// The size 0xA4 reaches beyond this listing: 41 bytes here, 89 of the word trie, 9 of an empty
// trie and 25 of the letter trie make 164. Texts, keys and flags run in parallel, so id 1 in a
// trie means "My", "k" and flag 0.
const std::string kPartyTexts = R"(
    a4000000 01                                                                          // block of trusted domains, version 1
    02000000 02000000 225a 04000000 175a235a                           // texts "x", "My"
    02000000 02000000 305a 02000000 315a                               // keys "j", "k"
    02000000 01 00                                                     // flags
)";

const std::string kParties = kPartyTexts + kWordTrie + " 02 00000000 00000000 " + kLetterTrie;

const std::string kIndicators = R"(
    01 01000000                                                        // version 1, one indicator
    02 01 0000403f 01 00000040                                         // weights 0.75 and 2
    01 01 01000000                                                     // any of one expression
    01 0106 0104                                                       // Title, EndsWith
    03 02 02000000 2e5a 07000000 000000000000e03f                      // a text: "t", 7, 0.5
    00000000 01000000 02000000 295a 00000000                           // second list "s"
    02 00000000 00000000 02 00000000 00000000 02 00000000 00000000     // word tries
    01 00000000 01 00000000 01 00000000                                // letter tries
    05000000 0103                                                      // priority 5, stage 3
)";

std::string ListOfDomain(const std::string& domain)
{
    // The size is the same for any domain, which enters only as its 8-byte hash: 1 for the
    // version, 12 for three empty arrays, 20 for one entry and 16 for four empty counts make 49,
    // or 0x31.
    return " 31000000 04 00000000 00000000 00000000 01000000 #" + domain +
           " 0000008000000000 00000000 00000000 00000000 00000000 ";
}

Bytes WholeImage()
{
    // The listings begin and end with a line break. It separates the joined pieces into words and
    // ends a comment before the next piece, which would otherwise be skipped as part of it.
    std::string image = "08" + kResources + kProxyPatterns + kList;
    for (const char* domain : {"safe", "exception", "full", "search", "popular", "hosting", "trusted"})
        image += ListOfDomain(domain);
    // Seven empty texts are just their 4-byte lengths: 56 digits are 28 bytes, the 0x1C in front.
    const std::string sevenTexts = "1c000000 " + std::string(7 * 8, '0');
    const std::string copyrightWords = "5a000000 02" + kWordTrie;
    return FromHex(image + kTokens + sevenTexts + kParties + ListOfDomain("bank.t") + copyrightWords + kIndicators);
}

std::wstring NameFor(const NetLocations& list, std::wstring_view url)
{
    // A miss leaves the name untouched, so "miss" comes back and the result of the call is not
    // needed.
    std::wstring name = L"miss";
    list.ContainsURL(url, name);
    return name;
}

class ImageFormat : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running on a half-read configuration.
    void SetUp() override { ASSERT_TRUE(standin::ReadImage(WholeImage(), m_config, m_indicators)); }

    Configuration m_config;
    IndicatorsData m_indicators;
};

TEST_F(ImageFormat, ResourcesAndProxyPatterns)
{
    EXPECT_EQ(m_config.m_resources.m_lookupServerHost, L"l.t");
    EXPECT_EQ(m_config.m_resources.m_pageReportHost, L"r.t");
    EXPECT_TRUE(m_config.m_resources.m_wholePageAnalysis);
    EXPECT_FALSE(m_config.m_resources.m_reportPageAnalysis);

    std::wstring parameter;
    // Both flags start at the opposite of what is expected, so a match that does not write them
    // fails.
    bool completeScheme = false;
    bool skipToSlash = true;
    EXPECT_EQ(m_config.m_proxyPatterns.Match(L"p:x", parameter, completeScheme, skipToSlash), 2);
    EXPECT_EQ(std::tuple(parameter, completeScheme, skipToSlash), std::tuple(L"u", true, false));
}

TEST_F(ImageFormat, Lists)
{
    for (const auto& [url, name] : {std::pair(L"http://www.n.t/a/", L"www.n.t"),
                                    {L"http://f.t/?q", L"A"},
                                    {L"1.2.3.4", L"1.2.3.4"},
                                    {L"x.d.t", L"B"},
                                    {L"axbx.t", L"A"},
                                    {L"x.w.z", L"B"},
                                    {L"w.x.u", L"*.*.u"},
                                    {L"f.t", L"miss"}})
        EXPECT_EQ(NameFor(m_config.m_blockList, url), name) << url;

    // Each list holds a different domain, so lists read in the wrong order would show.
    for (const auto& [list, domain] : {std::pair(&m_config.m_safeList, L"safe"),
                                       {&m_config.m_exceptionDomains, L"exception"},
                                       {&m_config.m_fullUrlDomains, L"full"},
                                       {&m_config.m_searchServices, L"search"},
                                       {&m_config.m_popularSites, L"popular"},
                                       {&m_config.m_webHostingSites, L"hosting"},
                                       {&m_config.m_trustedDomainSites, L"trusted"}})
        EXPECT_EQ(NameFor(*list, domain), domain);
}

TEST_F(ImageFormat, TokensTrustedDomainsAndCopyrightWords)
{
    float score = 0;
    EXPECT_TRUE(m_config.m_urlAnalysisData.GetTokenScore(L"login", score));
    EXPECT_EQ(score, 0.85F);
    EXPECT_THAT(m_config.m_urlAnalysisData.m_tokenizerWords, testing::ElementsAre(L"in"));

    const TrustedDomainInfoManager& parties = m_config.m_trustedDomainInfo;
    const WordHashList words = HashWords(L"my bank", false);
    std::array<std::wstring, 3> keys;
    uint32_t walked = 0;
    EXPECT_TRUE(parties.FindByWords(words, keys[0], walked));
    // The trie of second words is empty, and this miss must leave keys[0] alone, which is still
    // compared with "k" below.
    EXPECT_FALSE(parties.FindBySecondWords(words, keys[0], walked));
    EXPECT_TRUE(parties.FindByLetters(L"number", keys[1]));
    EXPECT_TRUE(parties.FindByURL(L"https://www.bank.t/", keys[2]));
    EXPECT_THAT(keys, testing::ElementsAre(L"k", L"k", L"bank.t"));
    EXPECT_EQ(m_config.GetTrustedDomainInfo(L"k"), L"My");
    EXPECT_FALSE(parties.GetEntryFlag(L"k"));

    std::vector<WordHashList> noticeWords;
    std::vector<std::wstring> noticeTexts;
    m_config.m_copyrightWords.FindInText(words, noticeWords, L"my bank", noticeTexts);
    EXPECT_THAT(noticeTexts, testing::ElementsAre(L"my bank"));
}

TEST_F(ImageFormat, Indicators)
{
    ASSERT_EQ(m_indicators.Count(), 1U);
    const auto& [ifMatched, ifNotMatched, rule] = m_indicators.Indicators().front();
    EXPECT_EQ(std::pair(ifMatched.value, ifNotMatched.value), std::pair(0.75F, 2.0F));
    EXPECT_EQ(std::tuple(rule.kind, rule.priority, rule.category.stage), std::tuple(RuleKind::Any, 5, 3));
    ASSERT_EQ(rule.expressions.size(), 1U);
    const auto& [field, method, value] = rule.expressions.front();
    EXPECT_EQ(std::pair(field.id, method.id), std::pair(FieldId::Title, MethodId::EndsWith));
    EXPECT_EQ(std::tuple(value.kind, value.text, value.integer, value.number),
              std::tuple(OperandKind::Text, L"t", 7, 0.5));
    EXPECT_THAT(value.lists[1], testing::ElementsAre(L"s"));
}

TEST(ImageWriters, GiveTheSameBytes)
{
    NetLocations list;
    // Clear reserves name 0, the "*!*" of the listing, for entries without a name. "A" and "B"
    // then become 1 and 2, and their second use must not store them again.
    list.Clear();
    list.AddNormalizedURLEntry(L"http://N.t/a", L"");
    list.AddFullURLEntry(L"http://f.t/?q", L"A");
    list.AddHostEntry(L"1.2.3.4", L"", true);
    list.AddHostEntry(L"d.t", L"B", false);
    list.AddHostEntry(L"a*b*.t", L"A", true);
    list.AddHostEntry(L"*.z", L"B", false);
    list.AddHostEntry(L"*.*.u", L"", false);
    ASSERT_TRUE(list.Finalize());
    EXPECT_EQ(BytesOf(list), FromHex(kList));

    TrustedDomainInfoManager parties;
    parties.Build({true, L"x", {}, {}, {}, {}}, L"j");
    parties.Build({false, L"My", {L"MB"}, {}, {}, {L"My Bank"}}, L"k");
    ASSERT_TRUE(parties.Compile());
    const Bytes expected = FromHex(kParties);
    // Only the front is compared, since the written record goes on with a list of domains that the
    // listing leaves out.
    EXPECT_THAT(std::span<const uint8_t>(BytesOf(parties)).first(expected.size()), testing::ElementsAreArray(expected));

    CURLAnalysisData tokens;
    tokens.AddToken(L"login", 0.85F);
    tokens.m_tokenizerWords = {L"in"};
    ASSERT_TRUE(tokens.Compile());
    EXPECT_EQ(BytesOf(tokens), FromHex(kTokens));
}

// The info word of every entry of a list's four arrays, by key.
std::map<uint64_t, uint64_t> InfosOf(const Bytes& list)
{
    constexpr size_t kArrays = 4;
    std::map<uint64_t, uint64_t> infos;
    // The arrays start behind the block size and the version, at byte 5. Nothing is aligned there,
    // so the values are copied out.
    size_t offset = sizeof(uint32_t) + sizeof(uint8_t);
    for (size_t array = 0; array < kArrays; ++array) {
        uint32_t count = 0;
        std::memcpy(&count, &list.at(offset), sizeof count);
        offset += sizeof count;
        for (; count > 0; --count, offset += sizeof(HashLocation)) {
            HashLocation location{};
            std::memcpy(&location, &list.at(offset), sizeof location);
            infos[location.key] = location.info;
        }
    }
    return infos;
}

TEST(ImageWriters, KeepTheLengthOfALongKeyTextInTheInfosHighHalf)
{
    const std::string normalized = "http://n.t/" + std::string(65'536 - 11, 'a');
    const std::string full = "http://f.t/" + std::string(70'000 - 11, 'a');
    const std::string numeric(65'535, '1');
    const std::string domain = std::string(200'000 - 2, 'a') + ".t";
    const auto wide = [](const std::string& text) { return std::wstring(text.begin(), text.end()); };

    NetLocations list;
    list.Clear();
    list.AddNormalizedURLEntry(wide(normalized), L"");
    list.AddFullURLEntry(wide(full), L"A");
    list.AddHostEntry(wide(numeric), L"", true);
    for (const char* other : {"b.t", "c.t", "d.t"})
        list.AddHostEntry(wide(other), L"", false);
    list.AddHostEntry(wide(domain), L"", false);
    ASSERT_TRUE(list.Finalize());

    const Bytes written = BytesOf(list);
    const std::map<uint64_t, uint64_t> infos = InfosOf(written);
    // The length is shifted left by 16 and the flags are ORed in. 70,000 is 0x11170, which gives
    // 0x1'1170'0000, and with 0xA000'0000 and name 1 it becomes 0x1'B170'0001. The 65,535 digits
    // already set all the bits that the flags use, so adding in place of ORing would carry into
    // the high half.
    EXPECT_EQ(infos.at(HashString(normalized)), 0x1'8000'0000U);
    EXPECT_EQ(infos.at(HashString(full)), 0x1'B170'0001U);
    EXPECT_EQ(infos.at(HashString(numeric)), 0xFFFF'0000U);
    EXPECT_EQ(infos.at(HashString(domain)), 0x3'8D40'0000U);
    EXPECT_EQ(infos.at(HashString("c.t")), 0x8003'0000U);

    // Read back, the list is written as it was.
    NetLocations copy;
    ASSERT_TRUE(ReadFrom(written, copy));
    EXPECT_EQ(BytesOf(copy), written);
    for (const wchar_t* host : {L"x.b.t", L"x.c.t", L"x.d.t"}) {
        std::wstring name;
        EXPECT_TRUE(list.ContainsHost(host, name)) << host;
    }
}

TEST(DamagedImage, EveryTruncationFailsWithAReport)
{
    const Bytes image = WholeImage();
    // The sizes run from no bytes at all to one byte short, so even the last byte is needed.
    // Objects and capture are new in each round, so neither an earlier partial read nor an earlier
    // error can count for this size.
    for (size_t size = 0; size < image.size(); ++size) {
        const TraceCapture traces(Severity::Error);
        Configuration configuration;
        IndicatorsData indicators;
        ASSERT_FALSE(standin::ReadImage(std::span(image).first(size), configuration, indicators)) << size;
        ASSERT_TRUE(traces.Contains(Severity::Error, L"MemoryFile Read/Write error")) << size;
    }
}

template <class Record>
void ExpectVersionIsChecked(const std::string& listing, size_t versionOffset)
{
    Bytes bytes = FromHex(listing);
    Record sound;
    Record newer;
    // This read shows that the listing is good as it stands, so that the refusal below comes from
    // the raised version byte alone.
    EXPECT_TRUE(ReadFrom(bytes, sound)) << listing;
    ++bytes[versionOffset];
    EXPECT_FALSE(ReadFrom(bytes, newer)) << listing;
}

TEST(DamagedImage, ARecordOfAnotherVersionIsRefused)
{
    constexpr size_t kBehindBlockSize = 4;
    ExpectVersionIsChecked<Resources>(kResources, kBehindBlockSize);
    ExpectVersionIsChecked<NetLocations>(kList, kBehindBlockSize);
    // Reading the trusted domains goes on with a list behind their block, so a list has to follow
    // here.
    ExpectVersionIsChecked<TrustedDomainInfoManager>(kParties + kList, kBehindBlockSize);
    ExpectVersionIsChecked<CopyrightStr>("0a000000 02 02 00000000 00000000", kBehindBlockSize);
    ExpectVersionIsChecked<CURLAnalysisData>(kTokens, 0);
    ExpectVersionIsChecked<TDWordSearch>(kWordTrie, 0);
    ExpectVersionIsChecked<TDLetterSearch>(kLetterTrie, 0);
}

} // namespace
} // namespace hexpane::test
