/*
 * Reads arbitrary bytes as a configuration image and queries the outcome. After a successful read,
 * four of its parts must survive being written, read and written again. The lists, the tables and
 * the operands of every indicator expression are then asked about fixed texts, whether or not the
 * read succeeded. A broken property aborts through Require.
 */
#include "fuzz/FuzzInput.h"
#include "phishing/url/UrlParser.h"
#include "standins/services/publisher/LoadedConfiguration.h"

// The input is an image. All that was read of it, also when the rest was bad, is asked about texts that the seeds know,
// so that a damaged structure is walked to its depth.
namespace hexpane::fuzz {
namespace {

constexpr std::wstring_view kText = L"visit the bank online (c) 2010 mybnk \u00A9 copyright the the bank";
constexpr const wchar_t* kUrls[] = {
    L"http://a.b.d.t/",
    L"http://www.n.t/p/",
    L"http://f.t/?q",
    L"http://shop24.axbyc.t/",
    L"http://p.t/go?u=http://d.t/",
    L"http://p.t/x/d.t",
    L"http://a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.d.t/",
};

template <class Record>
std::vector<uint8_t> BytesOf(const Record& record)
{
    MemoryFile file(MemoryFile::Mode::Write, MemoryFile::Strings::Scrambled);
    Require(record.Write(file));
    return {file.WrittenBytes().begin(), file.WrittenBytes().end()};
}

// Compares the second writing with the first and not with the image, so a record may normalize
// what it reads but must then be stable. Both directions use the same string mode, and the reader
// must leave no byte over.
template <class Record>
void CheckRoundTrip(const Record& record)
{
    const std::vector<uint8_t> bytes = BytesOf(record);
    MemoryFile file(MemoryFile::Mode::Read, MemoryFile::Strings::Scrambled);
    file.LoadBytes(bytes);
    Record copy;
    Require(copy.Read(file) && file.BytesRemaining() == 0 && BytesOf(copy) == bytes);
}

void AskLists(const Configuration& config)
{
    constexpr std::wstring_view kUntouched = L"untouched";
    for (const wchar_t* text : kUrls) {
        UrlParser url;
        // The patterns come from the image, yet none of them may keep one of these fixed URLs from
        // parsing.
        Require(url.parseWithProxyPatterns(text, config.m_proxyPatterns));
        for (const NetLocations* list : {&config.m_blockList, &config.m_safeList, &config.m_exceptionDomains,
                                         &config.m_fullUrlDomains, &config.m_searchServices, &config.m_popularSites,
                                         &config.m_webHostingSites, &config.m_trustedDomainSites}) {
            // Holds a marker, so that a miss which still writes to its output is noticed.
            std::wstring name(kUntouched);
            const bool urlHit = list->MatchURL(url, name);
            Require(urlHit || name == kUntouched);
            // This goes one way only: when the URL misses, its host must miss too, but a URL may
            // hit without its host being asked.
            Require(urlHit || !list->ContainsHost(url.GetHost(), name));
        }
        if (std::wstring key; config.m_trustedDomainInfo.FindByURL(text, key))
            config.GetTrustedDomainInfo(key);
    }
    config.m_blockList.CheckDuplicateHashes();
}

void AskTables(const Configuration& config, const WordHashList& words)
{
    for (const wchar_t* token : {L"login", L"secure", L"other"}) {
        // Lies outside the range of a probability, so it shows that an unknown token left the
        // output alone. For a known token a NaN fails as well, since it compares false with both
        // bounds.
        float probability = -1;
        const bool known = config.m_urlAnalysisData.GetTokenScore(token, probability);
        Require(known ? probability >= 0 && probability <= 1 : probability == -1);
    }

    const TrustedDomainInfoManager& parties = config.m_trustedDomainInfo;
    std::wstring key;
    uint32_t walked = 0;
    for (const auto find : {&TrustedDomainInfoManager::FindByWords, &TrustedDomainInfoManager::FindBySecondWords}) {
        // walked counts the words behind the first. A match from index 3 with walked 2 ends at
        // index 5, so there must be at least 6 words. The subtraction needs first to point into
        // the entries of words.
        if (const WordEntry* first = (parties.*find)(words, key, walked))
            Require(static_cast<size_t>(first - words.Get(0)) + walked < words.Count());
    }
    // The results of these calls are dropped: they only have to return, whatever key holds by now.
    parties.FindByLetters(kText, key);
    parties.GetKeyForText(parties.GetInfoText(key));
    parties.GetEntryFlag(key);
    parties.Validate();

    std::vector<WordHashList> noticeWords;
    std::vector<std::wstring> noticeTexts;
    config.m_copyrightWords.FindInText(words, noticeWords, kText, noticeTexts);
    Require(!noticeTexts.empty());
}

void AskOperand(const ExpressionValue& operand, const WordHashList& words)
{
    constexpr uint32_t kHighestId = 0x7FFF;
    uint32_t id = 0;
    // An id is checked only after a hit; a miss says nothing about it.
    for (const TDLetterSearch& letters : operand.letterTries)
        Require(!letters.FindInString(kText, id) || id <= kHighestId);
    for (const TDWordSearch& phrases : operand.wordTries) {
        // Every word serves as a start, so that matches reaching the end are tried too. With 10
        // words, one that starts at index 8 may walk only 1 further.
        for (size_t position = 0; position < words.Count(); ++position) {
            uint32_t walked = 0;
            Require(!phrases.Match(words, position, id, walked) || position + walked < words.Count());
        }
    }
}

void Run(std::span<const uint8_t> image)
{
    Configuration config;
    IndicatorsData indicators;
    if (standin::ReadImage(image, config, indicators)) {
        CheckRoundTrip(config.m_blockList);
        CheckRoundTrip(config.m_urlAnalysisData);
        CheckRoundTrip(config.m_trustedDomainInfo);
        CheckRoundTrip(config.m_copyrightWords);
    }

    // Hashed once, as the text is the same for every input, while the configuration above is new
    // each time.
    static const WordHashList words = HashWords(kText, false);
    AskLists(config);
    AskTables(config, words);
    for (const Indicator& indicator : indicators.Indicators()) {
        for (const IndicatorExpression& expression : indicator.rule.expressions)
            AskOperand(expression.value, words);
    }
}

} // namespace
} // namespace hexpane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    hexpane::fuzz::Run({data, size});
    return 0;
}
