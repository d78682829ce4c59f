/*
 * Maps the hash of a URL token to a probability stored as one byte. AddToken collects tokens in a
 * multimap, and Compile flattens it into two parallel arrays, sorted by key, which GetTokenScore
 * searches by halves. Read fills the same arrays straight from an image. The look-up depends on
 * the ascending order and on one score for each key.
 */
#include "phishing/config/URLAnalysisData.h"

#include "base/diagnostics/Trace.h"
#include "base/hash/CityHash.h"
#include "base/text/StringUtilities.h"
#include "phishing/storage/Record.h"

#include <algorithm>

// The record, which is not a block:
//
//     u8 version | u32 count | count x u64 keys, ascending | u32 count again | count x u8 hundredths | wide strings
namespace hexpane {
namespace {

constexpr uint8_t kVersion = 3;
constexpr uint8_t kHighestScoreIndex = 100;
// Lies above kHighestScoreIndex, so GetTokenScore treats such a token as unknown.
constexpr uint8_t kNoScore = 0xFF;
constexpr size_t kTokensPerPause = 11;

uint64_t TokenKey(std::wstring_view token)
{
    return HashString(StringUtilities::WideToUtf8(token));
}

uint8_t ScoreIndex(float probability)
{
    // Adding half a hundredth makes the cast below round to the nearest: 0.876 becomes about 88.1
    // and is stored as 88, and 0.874 becomes about 87.9 and is stored as 87.
    const float hundredths = (probability + 0.005F) * kHighestScoreIndex;
    // The range is tested before the cast, which is undefined for a float that does not fit. NaN
    // fails both comparisons and gives kNoScore.
    return hundredths >= 0 && hundredths < kNoScore ? static_cast<uint8_t>(hundredths) : kNoScore;
}

void TraceDuplicate(uint64_t key)
{
    Trace(Severity::Error, L"Two URL tokens have the key {}", Hex(key));
}

} // namespace

bool CURLAnalysisData::GetTokenScore(std::wstring_view token, float& probability) const
{
    if (m_tokenKeys.empty())
        return false;

    const uint64_t key = TokenKey(token);
    const size_t index = std::ranges::lower_bound(m_tokenKeys, key) - m_tokenKeys.begin();
    // A key above all others gives an index past the end, so the size is tested first. Of equal
    // keys, lower_bound finds the one added first.
    if (index >= m_scoreIndexes.size() || m_tokenKeys[index] != key || m_scoreIndexes[index] > kHighestScoreIndex)
        return false;
    probability = static_cast<float>(m_scoreIndexes[index]) / kHighestScoreIndex;
    return true;
}

bool CURLAnalysisData::Read(MemoryFile& file)
{
    RecordReader record(file, "CURLAnalysisData::Read");
    uint32_t scoreCount = 0;
    // The scores have a count of their own in the record. It must equal the number of keys before
    // the array is read.
    return record.Version(kVersion) && record.Fields(m_tokenKeys, scoreCount) &&
           record.Check(scoreCount == m_tokenKeys.size()) && record.Array(m_scoreIndexes, scoreCount) &&
           record.Fields(m_tokenizerWords);
}

bool CURLAnalysisData::Write(MemoryFile& file) const
{
    RecordWriter record(file, "CURLAnalysisData::Write");
    return record.Version(kVersion) && record.Fields(m_tokenKeys) &&
           record.Check(m_scoreIndexes.size() == m_tokenKeys.size()) && record.Fields(m_scoreIndexes, m_tokenizerWords);
}

void CURLAnalysisData::AddToken(std::wstring_view token, float probability)
{
    m_addedTokens.emplace(TokenKey(token), probability);
}

bool CURLAnalysisData::Compile(int32_t pauseMilliseconds, AbortEvent abort)
{
    if (abort.IsSet())
        return false;

    // The added tokens are kept, so a later Compile builds the table from the earlier and the
    // newer ones together.
    return Guarded(false, [&] {
        std::vector<uint64_t> keys;
        std::vector<uint8_t> scoreIndexes;
        for (const auto& [key, probability] : m_addedTokens) {
            // Pauses before the 11th token, the 22nd and so on; 25 tokens make two pauses.
            if ((keys.size() + 1) % kTokensPerPause == 0 && abort.IsSet(pauseMilliseconds))
                return false;
            if (!keys.empty() && keys.back() == key)
                TraceDuplicate(key);
            keys.push_back(key);
            scoreIndexes.push_back(ScoreIndex(probability));
        }
        // The members are replaced only after the whole loop, so an abort or an exception leaves
        // the old table whole.
        m_tokenKeys = std::move(keys);
        m_scoreIndexes = std::move(scoreIndexes);
        return true;
    });
}

bool CURLAnalysisData::CheckDuplicateHashes() const
{
    bool found = false;
    for (size_t i = 1; i < m_tokenKeys.size(); ++i) {
        // Equal keys are neighbours because the array is sorted. Three equal keys give two traces.
        if (m_tokenKeys[i] == m_tokenKeys[i - 1]) {
            TraceDuplicate(m_tokenKeys[i]);
            found = true;
        }
    }
    return found;
}

} // namespace hexpane
