#include "phishing/scoring/EngineResults.h"

#include "base/diagnostics/Guard.h"
#include "phishing/storage/Record.h"

// A dump is one record, without blocks and without scrambling:
//
//     u8 version | 16 strings | f32 score | u32 server verdict | i32 result code | 2 bools | string | bool
//     u16 count  | that many of: u8 version | bool matched | string found | string detail
//     u32 scans  | u32 milliseconds | bool whole page | u32 | u32 request id
namespace hexpane {
namespace {

// These two serve both reading and writing. The version comes before them.
bool FieldsBeforeEntries(auto& record, auto& results)
{
    return record.Fields(results.m_documentHtml, results.m_pageText, results.m_labelText, results.m_title,
                         results.m_formTexts, results.m_reason, results.m_pageUrl, results.m_secondUrl,
                         results.m_firstReservedText, results.m_fullCopyTexts, results.m_score, results.m_serverVerdict,
                         results.m_resultCode, results.m_textAsImages, results.m_extractionComplete,
                         results.m_lastReservedText, results.m_reservedFlag);
}

bool FieldsAfterEntries(auto& record, auto& results)
{
    return record.Fields(results.m_scanCount, results.m_totalMilliseconds, results.m_wholePage,
                         results.m_reservedCounter, results.m_requestId);
}

} // namespace

void EngineResult::Set(bool valid, bool matched, std::wstring_view foundText, std::wstring_view detailText)
{
    m_matched = valid && matched;
    m_foundText = valid ? foundText : std::wstring_view();
    m_detailText = valid ? detailText : std::wstring_view();
}

bool EngineResult::Read(MemoryFile& file)
{
    RecordReader record(file, "EngineResult::Read");
    return record.Version(kVersion) && record.Fields(m_matched, m_foundText, m_detailText);
}

bool EngineResult::Write(MemoryFile& file) const
{
    RecordWriter record(file, "EngineResult::Write");
    return record.Version(kVersion) && record.Fields(m_matched, m_foundText, m_detailText);
}

bool EngineResults::Resize(size_t entries)
{
    return Guarded([&] { m_entries.resize(entries); });
}

bool EngineResults::SetResult(size_t index, bool valid, bool matched, std::wstring_view foundText,
                              std::wstring_view detailText)
{
    return index < m_entries.size() && Guarded([&] { m_entries[index].Set(valid, matched, foundText, detailText); });
}

bool EngineResults::SetResult(size_t index, const EngineResult& entry)
{
    return SetResult(index, true, entry.m_matched, entry.m_foundText, entry.m_detailText);
}

bool EngineResults::Assign(const EngineResults* source, bool full)
{
    if (!source || !Guarded([&] { *this = *source; })) {
        Reset();
        return false;
    }
    if (!full)
        m_fullCopyTexts = {};
    return true;
}

bool EngineResults::Read(MemoryFile& file)
{
    constexpr size_t kSmallestEntry = 2 * sizeof(uint8_t) + 2 * sizeof(uint32_t);

    Reset();
    RecordReader record(file, "EngineResults::Read");
    uint8_t version = 0;
    if (!record.Fields(version))
        return false;
    // A dump of another version is no damage: it loads as an empty record, and so quietly.
    if (version != kVersion)
        return true;

    uint16_t count = 0;
    return FieldsBeforeEntries(record, *this) && record.Fields(count) &&
           record.Check(file.CanHold(count, kSmallestEntry) && Resize(count)) &&
           std::ranges::all_of(m_entries, [&](EngineResult& entry) { return record.Fields(entry); }) &&
           FieldsAfterEntries(record, *this);
}

bool EngineResults::Write(MemoryFile& file) const
{
    RecordWriter record(file, "EngineResults::Write");
    return record.Version(kVersion) && FieldsBeforeEntries(record, *this) && record.As<uint16_t>(m_entries.size()) &&
           std::ranges::all_of(m_entries, [&](const EngineResult& entry) { return record.Fields(entry); }) &&
           FieldsAfterEntries(record, *this);
}

} // namespace hexpane
