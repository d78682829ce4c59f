#include "phishing/page/DOMDataExtraction.h"

#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "phishing/page/Extraction.h"

namespace hexpane {
namespace {

bool Extract(const Extraction& run)
{
    if (run.IsStopRequested())
        return false;
    const bool read = run.input.m_bCollectedString ? ParseCollectedData(run) : ReadWalkedPage(run);
    if (!read || run.IsStopRequested())
        return false;

    run.lists.ImageListStatistic();
    run.lists.LinkListStatistic();
    run.lists.ScriptListStatistic();
    run.page.m_PageSignature = std::move(run.input.m_PageSignature);
    run.page.m_bComplete = true;
    return !run.IsStopRequested();
}

} // namespace

bool DOMDataExtraction::ProcessPageData(PageDomData& input, const Configuration& configuration, CPageAnalysisData& page,
                                        const UrlData& pageUrl, bool testMode, Cancellation& cancellation,
                                        ScriptSource scriptSource)
{
    bool extracted = false;
    const bool ended = Guarded([&] {
        PageLists lists(page, pageUrl, scriptSource);
        extracted = Extract({input, configuration, page, pageUrl, testMode, cancellation, lists});
    });
    if (!ended)
        Trace(Severity::Error, L"An exception ended the extraction of the page");
    return extracted;
}

} // namespace hexpane
