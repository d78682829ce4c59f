#include "phishing/config/Resources.h"

#include "base/diagnostics/ExecutionTimeTrace.h"
#include "phishing/storage/Record.h"

namespace hexpane {

bool Resources::Read(MemoryFile& file)
{
    const CExecutionTimeTrace timing(L"Loading Resources");
    RecordReader record(file, "Resources::Read");
    return record.StartBlock() && record.Version(kVersion) &&
           record.Fields(m_lookupServerHost, m_unusedTexts[0], m_unusedNumbers, m_unusedTexts[1], m_unusedTexts[2],
                         m_wholePageAnalysis, m_reportPageAnalysis, m_pageReportHost, m_unusedFlag, m_unusedTexts[3]) &&
           record.EndBlock();
}

} // namespace hexpane
