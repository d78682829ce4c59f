#pragma once

#include "base/text/NullableText.h"
#include "base/text/WordHashList.h"
#include "phishing/config/NetLocations.h"
#include "phishing/config/TDLetterSearch.h"
#include "phishing/config/TDWordSearch.h"

#include <string>
#include <string_view>
#include <vector>

namespace hexpane {

// What a builder knows of one trusted party.
struct TrustedDomainSource {
    bool flag = false;
    std::wstring infoText;
    std::vector<std::wstring> letterPatterns;
    std::vector<std::wstring> secondWordPhrases;
    std::vector<std::wstring> hostPatterns;
    std::vector<std::wstring> wordPhrases;
};

// Recognises a trusted party by its hosts, or by words or letters in a text, and answers with the party's key.
// A miss leaves `key` alone.
class TrustedDomainInfoManager {
public:
    // Takes a bare host too. With only one party that has hosts, the answer is the host that matched.
    bool FindByURL(NullableText url, std::wstring& key) const;

    // The text is in lower case.
    bool FindByLetters(NullableText text, std::wstring& key) const;

    // The first word at which a phrase begins, or null. For `walked` see TDWordSearch::Match.
    const WordEntry* FindByWords(const WordHashList& words, std::wstring& key, uint32_t& walked) const;
    const WordEntry* FindBySecondWords(const WordHashList& words, std::wstring& key, uint32_t& walked) const;

    // "Unknown" when there is no such party.
    std::wstring GetInfoText(std::wstring_view key) const;
    std::wstring GetKeyForText(std::wstring_view infoText) const;

    // True when there is no such party.
    bool GetEntryFlag(std::wstring_view key) const;

    bool Read(MemoryFile& file);
    bool Write(MemoryFile& file) const;

    // For a builder: Clear, Build for each party, Compile.
    void Clear();
    void Build(const TrustedDomainSource& source, const std::wstring& key);
    bool Compile(AbortEvent abort = {});

    // True when a word trie holds a duplicate.
    bool Validate() const;

private:
    const WordEntry* FindPhrase(const TDWordSearch& phrases, const WordHashList& words, std::wstring& key,
                                uint32_t& walked) const;
    void GiveKey(uint32_t id, std::wstring& key) const;

    // The ids in the tries are indexes into these three. In a damaged image their lengths may differ.
    std::vector<std::wstring> m_infoTexts;
    std::vector<std::wstring> m_keys;
    std::vector<bool> m_entryFlags;

    TDWordSearch m_words;
    TDWordSearch m_secondWords;
    TDLetterSearch m_letters;
    NetLocations m_hosts;
};

} // namespace hexpane
