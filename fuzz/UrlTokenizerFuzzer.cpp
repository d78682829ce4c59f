#include "fuzz/FuzzInput.h"
#include "phishing/scoring/spoof/SpoofScorer.h"
#include "phishing/scoring/spoof/URLTokenizer.h"
#include "phishing/url/UrlParser.h"
#include "standins/services/publisher/LoadedConfiguration.h"

#include <algorithm>

// The input is a URL, which is tokenized both as a text and as the parser's record.
namespace hexpane::fuzz {
namespace {

constexpr char kTable[] = R"({"tokenizerWords": ["pay", "login", "a"],
                              "tokenScores": {"BG*pay": 0.99, "AGAE*a": 0.01, "BI*AJ": 0.9}})";

void CheckTokens(const URLTokenizer& tokenizer, size_t urlLength)
{
    const std::vector<std::wstring>& tokens = tokenizer.Tokens();
    for (const std::wstring& token : tokens) {
        const size_t star = token.find_first_not_of(L"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        Require((star == 2 || star == 4) && token[star] == L'*');
    }

    // A unit gives a character token and two word tokens at most.
    constexpr size_t kMostOtherTokens = 20;
    Require(tokens.size() <= 3 * urlLength + kMostOtherTokens);

    // A URL that could be cut has exactly one of each of these.
    const auto count = [&](std::wstring_view code) {
        return std::ranges::count_if(tokens, [&](const std::wstring& token) { return token.starts_with(code); });
    };
    const auto cracked = count(L"BD*");
    Require(cracked == 1 || std::ssize(tokens) == count(L"CE*1"));
    for (const wchar_t* code : {L"BE*", L"BH*", L"BI*", L"BKBL*", L"BKBM*", L"BKBN*", L"BKBO*"})
        Require(count(code) == cracked);
}

void Run(const std::wstring& url)
{
    static const standin::LoadedConfiguration loaded(kTable);
    const CURLAnalysisData& table = loaded.configuration.m_urlAnalysisData;

    URLTokenizer ofText(table.m_tokenizerWords);
    ofText.TokenizeString(url);
    CheckTokens(ofText, url.size());

    UrlParser parser;
    parser.parse(url);
    URLTokenizer ofRecord(table.m_tokenizerWords);
    ofRecord.Tokenize(parser.m_urlData);
    CheckTokens(ofRecord, parser.m_urlData.m_url.size());

    SpoofScorer scorer(table);
    scorer.ScoreURL(parser.m_urlData);
    Require(scorer.Spooficity() >= 0 && scorer.Spooficity() <= 1);
}

} // namespace
} // namespace hexpane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    hexpane::fuzz::Run(hexpane::fuzz::AsText({data, size}));
    return 0;
}
