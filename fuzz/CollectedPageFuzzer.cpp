#include "fuzz/PageChecks.h"
#include "phishing/page/DOMDataExtraction.h"
#include "phishing/url/UrlParser.h"

// The input is a page's URL, a line feed, and its collected string. The page goes through extraction and all stages of
// the sample indicators: once as a frame, and once as both frames of a whole page, which is also evaluated in test
// mode, where more methods run.
namespace hexpane::fuzz {
namespace {

void Run(std::wstring_view text)
{
    static const auto samples = LoadSamples(true);
    static const auto testSamples = LoadSamples(false);
    const size_t lineEnd = text.find(L'\n');
    UrlParser url;
    if (lineEnd == std::wstring_view::npos || !url.parse(text.substr(0, lineEnd)))
        return;

    PageDomData input;
    input.m_bCollectedString = true;
    input.m_CollectedData = text.substr(lineEnd + 1);
    CPageAnalysisData frame;
    frame.m_pConfiguration = {samples, &samples->configuration};
    frame.m_PageUrl = frame.m_SecondUrl = url.m_urlData;

    Cancellation never = Cancellation::Never();
    const bool read =
        DOMDataExtraction::ProcessPageData(input, samples->configuration, frame, frame.m_PageUrl, false, never);
    Require(read == frame.m_bComplete && frame.m_Forms.size() <= text.size());
    CheckRecord(frame);
    // A collected string keeps every hidden input.
    for (const FormRecord& form : frame.m_Forms)
        Require(form.m_nHiddenInputs == std::ssize(form.m_HiddenNames));
    Evaluate(*samples, frame);

    CPageAnalysisData whole;
    Require(whole.Append(frame) && whole.Append(frame));
    whole.Complete();
    whole.m_bEndOfPage = true;
    CheckRecord(whole);
    Evaluate(*samples, whole);
    Evaluate(*testSamples, whole);
}

} // namespace
} // namespace hexpane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    hexpane::fuzz::Run(hexpane::fuzz::AsText({data, size}));
    return 0;
}
