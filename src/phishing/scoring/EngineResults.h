#pragma once

#include "phishing/scoring/Verdict.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hexpane {

class MemoryFile;

// What is kept of one indicator's outcome.
struct EngineResult {
    static constexpr uint8_t kVersion = 1;

    // Nothing is kept of an outcome that is not valid.
    void Set(bool valid, bool matched, std::wstring_view foundText, std::wstring_view detailText);

    bool Read(MemoryFile& file);
    bool Write(MemoryFile& file) const;

    bool m_matched = false;
    std::wstring m_foundText;
    std::wstring m_detailText;
};

// The page result of a request: the outcome of every indicator, the timing and, in test mode, a summary of the page.
// No operation throws.
class EngineResults {
public:
    static constexpr uint8_t kVersion = 8;

    EngineResults() = default;
    virtual ~EngineResults() = default;
    EngineResults(const EngineResults&) = default;
    EngineResults(EngineResults&&) = default;
    EngineResults& operator=(const EngineResults&) = default;
    EngineResults& operator=(EngineResults&&) = default;

    void Reset() { *this = EngineResults(); }
    bool Resize(size_t entries);

    // False for an index outside the entries.
    bool SetResult(size_t index, bool valid, bool matched, std::wstring_view foundText, std::wstring_view detailText);
    bool SetResult(size_t index, const EngineResult& entry);

    // A copy that is not full lacks m_fullCopyTexts. Without a source the record is reset, and the answer is false.
    bool Assign(const EngineResults* source, bool full);

    // After a failed read the record is partly filled; a dump of another version reads, as an empty record. Writing
    // fails for more than 65,535 entries.
    bool Read(MemoryFile& file);
    bool Write(MemoryFile& file) const;

    // The summary
    std::wstring m_documentHtml;
    std::wstring m_pageText; // the body text and the values of the inputs
    std::wstring m_labelText;
    std::wstring m_title;
    std::wstring m_formTexts;
    std::wstring m_pageUrl;
    std::wstring m_secondUrl;
    std::wstring m_reason;
    float m_score = 0;
    Verdict m_serverVerdict = Verdict::Undecided;
    int32_t m_resultCode = -1; // the page's refresh delay
    bool m_textAsImages = false;
    bool m_extractionComplete = false;
    uint32_t m_requestId = 0;

    std::vector<EngineResult> m_entries; // in the order of the indicator set
    uint32_t m_scanCount = 0;
    uint32_t m_totalMilliseconds = 0;
    bool m_wholePage = false;

    // A dump has places for these, and the engine has nothing to put there.
    std::wstring m_firstReservedText;
    std::array<std::wstring, 7> m_fullCopyTexts;
    std::wstring m_lastReservedText;
    bool m_reservedFlag = false;
    uint32_t m_reservedCounter = 0;
};

} // namespace hexpane
