#pragma once

#include "phishing/storage/AbortEvent.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace hexpane {

class MemoryFile;

// How much each known token of a URL speaks for a spoof: a probability in whole hundredths.
class CURLAnalysisData {
public:
    // The token is not lower-cased. The probability is left alone when it is unknown.
    bool GetTokenScore(std::wstring_view token, float& probability) const;

    bool Read(MemoryFile& file);
    bool Write(MemoryFile& file) const;

    // The probability lies from 0 to 1. Look-ups see the token after Compile.
    void AddToken(std::wstring_view token, float probability);

    // Waits on the event for up to pauseMilliseconds every few tokens. When it fails, the table stays as it was.
    bool Compile(int32_t pauseMilliseconds = 0, AbortEvent abort = {});

    // A self-check for a builder: whether two tokens have the same key.
    bool CheckDuplicateHashes() const;

    // Words, in lower case, that the URL tokenizer cuts out as tokens of their own.
    std::vector<std::wstring> m_tokenizerWords;

private:
    std::vector<uint64_t> m_tokenKeys;   // ascending
    std::vector<uint8_t> m_scoreIndexes; // one for each key
    std::multimap<uint64_t, float> m_addedTokens;
};

} // namespace hexpane
