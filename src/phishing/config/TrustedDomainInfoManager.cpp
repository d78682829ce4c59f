/*
 * Keeps the trusted parties in parallel lists of keys, info texts and flags, and finds a party by
 * URL, letters or words. Build gives each party an id, its place in those lists, and files its
 * letter patterns and phrases under that id. A match in a trie yields the id, which GiveKey turns
 * back into the key; the host list holds the key itself. Compile must follow the last Build before
 * look-ups are made, while Read and Write carry the same data to and from an image.
 */
#include "phishing/config/TrustedDomainInfoManager.h"

#include "base/diagnostics/Trace.h"
#include "phishing/storage/Record.h"

#include <algorithm>

namespace hexpane {
namespace {

// Read and Write both pass this number, so a change to their list of fields needs a new one.
constexpr uint8_t kVersion = 1;

// What stands in `values` where `key` first stands in `keys`.
template <class Value>
Value Translate(std::wstring_view key, const std::vector<std::wstring>& keys, const std::vector<Value>& values,
                const std::type_identity_t<Value>& otherwise)
{
    // A linear search, in which the first of several equal keys wins. A missing key gives an index
    // equal to keys.size(), which the next line turns into the fallback.
    const size_t index = std::ranges::find(keys, key) - keys.begin();
    // The lists can differ in length after Read, so the index is checked against both. With three
    // keys and two values, the third key gets the fallback.
    return index < keys.size() && index < values.size() ? values[index] : otherwise;
}

// A trie to which nothing was added is not compiled and counts as a success, unless the abort
// event is set. So a party list without letter patterns, say, does not make Compile fail.
template <class Trie>
bool CompileUnlessEmpty(Trie& trie, AbortEvent abort)
{
    return trie.WasAddedTo() ? trie.Compile(abort) : !abort.IsSet();
}

} // namespace

bool TrustedDomainInfoManager::FindByURL(NullableText url, std::wstring& key) const
{
    return !url.IsNull() && m_hosts.ContainsURL(url, key);
}

bool TrustedDomainInfoManager::FindByLetters(NullableText text, std::wstring& key) const
{
    uint32_t id = 0;
    if (!m_letters.FindInString(text, id))
        return false;
    // The result is true even for an id beyond m_keys; GiveKey then leaves the key as it was.
    GiveKey(id, key);
    return true;
}

const WordEntry* TrustedDomainInfoManager::FindByWords(const WordHashList& words, std::wstring& key,
                                                       uint32_t& walked) const
{
    return FindPhrase(m_words, words, key, walked);
}

const WordEntry* TrustedDomainInfoManager::FindBySecondWords(const WordHashList& words, std::wstring& key,
                                                             uint32_t& walked) const
{
    return FindPhrase(m_secondWords, words, key, walked);
}

const WordEntry* TrustedDomainInfoManager::FindPhrase(const TDWordSearch& phrases, const WordHashList& words,
                                                      std::wstring& key, uint32_t& walked) const
{
    // Reset before the test for an empty trie, so that the caller gets a defined value on that
    // path too.
    walked = 0;
    if (phrases.IsEmpty())
        return nullptr;

    // Tries a phrase at each word in turn, so the earliest starting word wins, whichever party was
    // built first.
    for (size_t position = 0; position < words.Count(); ++position) {
        if (uint32_t id = 0; phrases.Match(words, position, id, walked)) {
            GiveKey(id, key);
            return words.Get(position);
        }
    }
    return nullptr;
}

void TrustedDomainInfoManager::GiveKey(uint32_t id, std::wstring& key) const
{
    if (id < m_keys.size())
        key = m_keys[id];
}

std::wstring TrustedDomainInfoManager::GetInfoText(std::wstring_view key) const
{
    return Translate(key, m_keys, m_infoTexts, L"Unknown");
}

std::wstring TrustedDomainInfoManager::GetKeyForText(std::wstring_view infoText) const
{
    // The same search with the lists swapped. When parties share an info text, the key of the one
    // built first is returned.
    return Translate(infoText, m_infoTexts, m_keys, L"Unknown");
}

bool TrustedDomainInfoManager::GetEntryFlag(std::wstring_view key) const
{
    return Translate(key, m_keys, m_entryFlags, true);
}

// The host list is a block of its own, behind ours.
bool TrustedDomainInfoManager::Read(MemoryFile& file)
{
    RecordReader record(file, "TrustedDomainInfoManager::Read");
    return record.StartBlock() && record.Version(kVersion) &&
           record.Fields(m_infoTexts, m_keys, m_entryFlags, m_words, m_secondWords, m_letters) && record.EndBlock() &&
           record.Fields(m_hosts);
}

bool TrustedDomainInfoManager::Write(MemoryFile& file) const
{
    RecordWriter record(file, "TrustedDomainInfoManager::Write");
    // The order of the fields is the format: Read must name the same fields in the same order,
    // with the hosts after EndBlock.
    return record.StartBlock() && record.Version(kVersion) &&
           record.Fields(m_infoTexts, m_keys, m_entryFlags, m_words, m_secondWords, m_letters) && record.EndBlock() &&
           record.Fields(m_hosts);
}

void TrustedDomainInfoManager::Clear()
{
    *this = {};
    m_hosts.Clear();
}

void TrustedDomainInfoManager::Build(const TrustedDomainSource& source, const std::wstring& key)
{
    // Taken before the push_back calls, so it is the index that the new party is about to get: 0
    // for the first, 2 for the third. The three lists must grow together, or the ids would point
    // at another party's text or flag.
    const auto id = static_cast<uint32_t>(m_keys.size());
    m_keys.push_back(key);
    m_infoTexts.push_back(source.infoText);
    m_entryFlags.push_back(source.flag);

    for (const std::wstring& pattern : source.letterPatterns)
        m_letters.Add(pattern, id);
    for (const std::wstring& phrase : source.wordPhrases)
        m_words.Add(phrase, id);
    for (const std::wstring& host : source.hostPatterns)
        m_hosts.AddHostEntry(host, key, false);
    for (const std::wstring& phrase : source.secondWordPhrases)
        m_secondWords.Add(phrase, id);
}

bool TrustedDomainInfoManager::Compile(AbortEvent abort)
{
    // The chain stops at the first failure or abort, which leaves the later parts uncompiled.
    return CompileUnlessEmpty(m_letters, abort) && CompileUnlessEmpty(m_words, abort) && m_hosts.Finalize(0, abort) &&
           CompileUnlessEmpty(m_secondWords, abort);
}

bool TrustedDomainInfoManager::Validate() const
{
    // Both tries are checked before the results are joined, so that a duplicate in the first does
    // not hide the trace for the second.
    const bool inFirst = m_words.Validate();
    if (inFirst)
        Trace(Severity::Error, L"The first word trie of the trusted domains holds a duplicate");
    const bool inSecond = m_secondWords.Validate();
    if (inSecond)
        Trace(Severity::Error, L"The second word trie of the trusted domains holds a duplicate");
    return inFirst || inSecond;
}

} // namespace hexpane
