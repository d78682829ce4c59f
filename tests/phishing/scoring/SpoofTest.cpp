/*
 * Tests how a URL is turned into coded tokens, how token probabilities become a score and a
 * verdict, how verdicts are cached, and how two scoring methods report them. The tokenizer comes
 * first in that chain: its tokens are looked up in a compiled table by the scorer, which must
 * fetch the token scores before it classifies. Most tokenizer cases filter the output by code, so
 * that each row shows just the tokens it is about.
 */
#include "phishing/scoring/spoof/CrackedUrl.h"
#include "phishing/scoring/spoof/SpoofScoreCache.h"
#include "phishing/scoring/spoof/URLTokenizer.h"
#include "tests/phishing/scoring/Scoring.h"

namespace hexpane::test {
namespace {

// The tokens that begin with one of the codes, or all of them.
std::wstring Joined(const URLTokenizer& tokenizer, const std::vector<std::wstring>& codes = {L""})
{
    // The result keeps the order of the tokens, not that of the codes, and a token that fits
    // several codes appears once.
    std::wstring joined;
    for (const std::wstring& token : tokenizer.Tokens()) {
        if (std::ranges::any_of(codes, [&](const std::wstring& code) { return token.starts_with(code); }))
            joined += (joined.empty() ? L"" : L" ") + token;
    }
    return joined;
}

TEST(Tokenizer, GivesEveryTokenInOrder)
{
    const std::wstring url = L"ftp://a1.bc-de.co.fg/x/y.z/index.htm?id=7&q=pay";
    const std::wstring expected =
        L"BD*ftp BE*-1 AF*index BH*htm AGAE*a AGAE*1 AGAE*%2e AGAE*b AGAE*c AGAE*%2d AGAE*d AGAE*e AGAE*%2e AGAE*c "
        L"AGAE*o AGAE*%2e AGAE*f AGAE*g ALAE*1 BI*AM BQ*1 BT*3 BS*co.fg BU*bc BU*de AE*a BK*x BK*y BK*z BKBL*2 "
        L"BKBM*AK0 BKBN*0 BKBO*1 AIBY*id AIBY*q AIBZ*pay AICD*2";
    URLTokenizer tokenizer({});
    tokenizer.Tokenize(Parsed(url));
    EXPECT_EQ(Joined(tokenizer), expected);

    // Only the URL text is filled in here, yet the tokens must be the same. As the tokenizer is
    // used a second time, this also shows that a new run replaces the earlier tokens.
    UrlData textOnly;
    textOnly.m_url = url;
    tokenizer.Tokenize(textOnly);
    EXPECT_EQ(Joined(tokenizer), expected);
}

TEST(Tokenizer, DescribesEachPart)
{
    // Naming the type lets the literals below convert to std::wstring, which template deduction
    // would not do.
    const auto times = Repeated<std::wstring>;
    const std::vector<std::wstring> knownWords{L"pay", L"", L"pal", L"ayp"};
    // Many rows sit on either side of a limit: 12 folders give BKBL*12 but 13 give BKBL*AT, and a
    // number of 10 digits gives ALAE*10 but one of 11 gives ALAE*AS. In the address rows 255 is
    // accepted as a last part and 256 is not. In xPayPalpay the second "pay" adds no token, and
    // "ayp" gives none because it overlaps words already found. The empty parameter in the last
    // row has no name token but still counts towards AICD*3.
    const std::tuple<std::wstring, std::vector<std::wstring>, std::wstring> cases[] = {
        {L"me@a.test:8080/", {L"BW", L"BE"}, L"BW*1 BE*8080"},
        {L"a.test/a/b/login", {L"AF", L"BH", L"BK*"}, L"BH* BK*a BK*b BK*login"},
        {L"a.test/a/Log2in.HTML", {L"AF", L"BH", L"BK*"}, L"AF*log AF*in BH*HTML BK*a"},
        {L"a.test/x.phtml5", {L"BH", L"BK*", L"BKBO"}, L"BH* BK*x BK*phtml BKBO*1"},
        {L"a.test/x.", {L"BK*", L"BKBO"}, L"BK*x BKBO*0"},
        {L"a.test/.htaccess", {L"BH", L"BX"}, L"BH*htaccess"},
        {L"one-two/", {L"BS", L"BU", L"AE"}, L"BU*one BU*two"},
        {L"site.co.uk/", {L"BS", L"BU", L"AE"}, L"BS*co.uk BU*site"},
        {L"co.uk/", {L"BS", L"BU", L"AE"}, L"BS*uk BU*co"},
        {L"a.b.site.com.au/", {L"BS", L"BU", L"AE"}, L"BS*au BU*com AE*a AE*b AE*site"},
        {L"010.2.3.255/", {L"A", L"BI", L"BJ", L"BQ", L"BT", L"BS"}, L"BI*AJ BJ*10.2"},
        {L"1.2.3.256/", {L"BI"}, L"BI*AM"},
        {L"1.2.3.4.5/", {L"BI"}, L"BI*AM"},
        {L"a-b-c-1234567890-d.test/", {L"AL", L"BQ"}, L"ALAE*10 BQ*AP"},
        {L"a-b-c-d-e-12345678901-f.test/", {L"AL", L"BQ"}, L"ALAE*AS BQ*AQ"},
        {L"a.test/xPayPalpay/", {L"BK*", L"BG"}, L"BK*pay BG*pay BK*pal BG*pal BK*x"},
        {L"a.test/" + times(L"x", 20) + L"/" + times(L"x", 36) + L"/" + times(L"x", 51), {L"BP"}, L"BP*35 BP*50"},
        {L"a.test" + times(L"/a", 12) + L"/", {L"BKBL"}, L"BKBL*12"},
        {L"a.test" + times(L"/.~", 13) + L"/", {L"BKB", L"BX"}, L"BKBL*AT BX*1 BKBM*AK1 BKBN*AR BKBO*AO"},
        {L"a.test/" + times(L"1", 199), {L"BKBM"}, L"BKBM*AK10"},
        {L"a.test/" + times(L"1", 200), {L"BKBM"}, L"BKBM*AN"},
        {L"a.test/", {L"AI"}, L""},
        {L"a.test/?x=1&&a:b=c=d e", {L"AI"}, L"AIBY*x AIBY*ab AIBZ*cde AICD*3"},
    };
    for (const auto& [url, codes, expected] : cases) {
        URLTokenizer tokenizer(knownWords);
        tokenizer.Tokenize(Parsed(L"http://" + url));
        EXPECT_EQ(Joined(tokenizer, codes), expected) << url;
    }
}

TEST(Tokenizer, CracksAndDecodesAText)
{
    // These rows start from raw text. An escape or a plus sign that gets decoded yields CE*1, and
    // the malformed escape in bad%4 costs the path its tokens but leaves the query intact. A slash
    // behind the question mark does not count as a folder.
    const std::tuple<std::wstring, std::vector<std::wstring>, std::wstring> cases[] = {
        {L"no url", {L""}, L""},
        {L"no+url", {L""}, L"CE*1"},
        {L"http://:pw@a.test:80/", {L"BW", L"BE"}, L"BW*1 BE*80"},
        {L"http://a.test/%41b/?x=%79+z#more", {L"CE", L"BK*", L"AI"}, L"CE*1 BK*ab AIBY*x AIBZ*yz AICD*1"},
        {L"http://a.test/bad%4/?x", {L"BK*", L"AIBY"}, L"AIBY*x"},
        {L"http://a.test?x=/y", {L"BS", L"BKBL", L"AI"}, L"BS*test BKBL*0 AIBY*x AIBZ*y AICD*1"},
        {L"http://a.test/x\u0661\u0662/", {L"CG"}, L"CG*2"},
        {L"http://?x", {L"BI"}, L"BI*AM"},
    };
    for (const auto& [url, codes, expected] : cases) {
        URLTokenizer tokenizer({});
        tokenizer.TokenizeString(url);
        EXPECT_EQ(Joined(tokenizer, codes), expected) << url;
    }
    // Decoding runs once, so %25 becomes a percent sign and the 41 behind it stays as text. The
    // result ends at the decoded null character.
    EXPECT_EQ(DecodeUrlText(L"%2541%00x"), L"%41");
    // An incomplete escape empties the whole result, including the valid text before it.
    EXPECT_EQ(DecodeUrlText(L"a%"), L"");
}

// A token with a negative probability is left out of the table.
std::pair<float, SpoofVerdict> Score(const std::vector<std::pair<std::wstring, float>>& tokens)
{
    CURLAnalysisData table;
    URLTokenizer tokenizer({});
    for (const auto& [token, probability] : tokens) {
        tokenizer.AddToken(token);
        if (probability >= 0)
            table.AddToken(token, probability);
    }
    // The table is compiled after the last token is added and before the scorer uses it.
    EXPECT_TRUE(table.Compile());
    SpoofScorer scorer(table);
    scorer.GetTokenScores(tokenizer);
    const SpoofVerdict verdict = scorer.Classify();
    return {scorer.Spooficity(), verdict};
}

TEST(SpoofScore, CombinesTheMostTellingTokens)
{
    using enum SpoofVerdict;
    using testing::FloatNear;
    using testing::Pair;
    constexpr float kUnknown = -1;
    EXPECT_THAT(Score({{L"AGx", kUnknown}}), Pair(0.0F, NotSpoofLike));
    // The limits lie at 0.85 and 0.15: a score must exceed 0.85 to be spoof-like, while 0.15
    // itself still counts as not spoof-like.
    EXPECT_THAT(Score({{L"AGx", 0.86F}}), Pair(0.86F, SpoofLike));
    EXPECT_THAT(Score({{L"a", 0.85F}}), Pair(0.85F, Undecided));
    EXPECT_THAT(Score({{L"a", 0.15F}}), Pair(0.15F, NotSpoofLike));
    // A certain yes and a certain no make both products zero, and 0 / 0 is not a number, which
    // leaves the verdict undecided.
    EXPECT_THAT(Score({{L"a", 1}, {L"b", 0}}), Pair(testing::IsNan(), Undecided));
    // The repeated "a" counts once. Three unknown tokens at 0.4 each give 0.064 / (0.064 + 0.216),
    // which is about 0.229.
    EXPECT_THAT(Score({{L"a", kUnknown}, {L"b", kUnknown}, {L"a", kUnknown}, {L"c", kUnknown}}),
                Pair(FloatNear(0.229F, 0.001F), Undecided));

    // 24 tokens that cancel out leave room for one of the next two, which is the later in text order.
    std::vector<std::pair<std::wstring, float>> tokens{{L"y", 0.75F}, {L"x", 0.25F}, {L"z", kUnknown}};
    // Twelve tokens at 0.9 and twelve at 0.1 are each 0.4 away from 0.5 and so go first. "x" and
    // "y" tie at a distance of 0.25, and the result of 0.75 shows that "y" takes the last place.
    for (int i = 0; i < 24; ++i)
        tokens.emplace_back(std::to_wstring(i), i % 2 ? 0.1F : 0.9F);
    EXPECT_THAT(Score(tokens), Pair(FloatNear(0.75F, 0.001F), Undecided));
}

TEST(SpoofScore, TheCacheDropsWhatWasComputedFirst)
{
    const Configuration configuration;
    const standin::LoadedConfiguration other(R"({"tokenScores": {"BD*http": 1}})");
    SpoofScoreCache cache;
    const auto url = [](size_t number) { return L"http://a.test/" + std::to_wstring(number); };
    for (size_t i = 0; i < 25; ++i)
        cache.GetVerdict(Parsed(url(i)), configuration);

    // The second configuration would give another verdict, so this answer comes from the cache,
    // which looks up the URL text alone. The next line differs only in the case of the host,
    // counts as a new URL and becomes the 26th entry. That pushes out URL 0 although it was asked
    // for just before, so a hit does not renew an entry.
    EXPECT_EQ(cache.GetVerdict(Parsed(url(0)), other.configuration).verdict, SpoofVerdict::NotSpoofLike);
    EXPECT_EQ(cache.GetVerdict(Parsed(L"http://A.test/0"), other.configuration).verdict, SpoofVerdict::SpoofLike);
    EXPECT_FALSE(cache.Lookup(url(0)));
    EXPECT_TRUE(cache.Lookup(url(1)));
}

using SpoofMethods = ScoringTest;

TEST_F(SpoofMethods, MatchTheVerdictOfThePageUrl)
{
    m_lists = R"("tokenScores": {"BU*evil": 1}, "tokenizerWords": ["evil"],)";
    for (const auto& [url, high] : {std::pair(L"http://MyEvil.test/", true), {L"http://good.test/", false}}) {
        m_page.m_PageUrl = Parsed(url);
        const std::wstring received(m_page.m_PageUrl.m_url);
        // Both arguments are spelled out because default arguments are lost when a function is
        // called through a pointer, which is what the conditional yields.
        EXPECT_EQ(AskPage("SpoofVerdictHigh"), (high ? Hit : Miss)(L"", received));
        EXPECT_EQ(AskPage("SpoofVerdictLow"), (high ? Miss : Hit)(L"", received));
    }
}

} // namespace
} // namespace hexpane::test
