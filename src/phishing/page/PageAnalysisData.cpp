#include "phishing/page/PageAnalysisData.h"

#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/platform/ScopeExit.h"
#include "base/text/StringUtilities.h"
#include "phishing/page/Saturate.h"

#include <algorithm>

namespace hexpane {
namespace {

using Page = CPageAnalysisData;
using StringUtilities::AppendWithSpace;
using StringUtilities::AssignIfEmpty;

// Joins the named members of a frame to those of the whole page, by the usual rule for their type.
class Joiner {
public:
    Joiner(Page& whole, const Page& frame) : m_whole(whole), m_frame(frame) {}

    template <class... Members>
    bool operator()(Members... members) const
    {
        return (Join(m_whole.*members, m_frame.*members) && ...);
    }

private:
    template <class Item>
    static bool Join(std::vector<Item>& whole, const std::vector<Item>& frame)
    {
        whole.insert(whole.end(), frame.begin(), frame.end());
        return true;
    }

    template <std::integral Count>
    static bool Join(Count& whole, Count frame)
    {
        AddSaturating(whole, frame);
        return true;
    }

    static bool Join(bool& whole, bool frame)
    {
        whole |= frame;
        return true;
    }

    static bool Join(WordCounter& whole, const WordCounter& frame) { return whole.Merge(frame); }

    Page& m_whole;
    const Page& m_frame;
};

bool AppendForms(Page& whole, const Page& frame)
{
    return Joiner(whole, frame)(&Page::m_Forms, &Page::m_nFormCount, &Page::m_nFormsWithInputs,
                                &Page::m_nPasswordForms);
}

bool AppendLinks(Page& whole, const Page& frame)
{
    const Joiner join(whole, frame);
    if (!join(&Page::m_Links, &Page::m_HttpLinks, &Page::m_BadLinks, &Page::m_RelativeLinks, &Page::m_LinkUrlCounts,
              &Page::m_LinkHostCounts, &Page::m_LinkTrustedCounts, &Page::m_LinkOtherHostCounts,
              &Page::m_RelativeLinkCounts, &Page::m_nLinkStatistic))
        return false;

    AssignIfEmpty(whole.m_LinkStatisticText, frame.m_LinkStatisticText);
    AppendWithSpace(whole.m_AnchorTexts, frame.m_AnchorTexts);
    return true;
}

bool AppendImages(Page& whole, const Page& frame)
{
    // The three lists stay side by side even when memory runs out between them.
    const ScopeExit align([&] {
        whole.m_ImageWidths.resize(std::min(whole.m_ImageWidths.size(), whole.m_ImageSources.size()));
        whole.m_ImageHeights.resize(std::min(whole.m_ImageHeights.size(), whole.m_ImageSources.size()));
    });
    const Joiner join(whole, frame);
    if (!join(&Page::m_ImageWidths, &Page::m_ImageHeights, &Page::m_ImageSources, &Page::m_ImageUrls,
              &Page::m_BadImageUrls, &Page::m_RelativeImages, &Page::m_ImageUrlCounts, &Page::m_ImageHostCounts,
              &Page::m_ImageTrustedCounts, &Page::m_ImageOtherHostCounts))
        return false;
    // Only the paths that the whole page lacks join its list, and Complete sorts them once: a list rebuilt and sorted
    // at every frame would cost the square of the frames.
    std::vector<std::wstring_view> newPaths;
    const bool merged = whole.m_ImagePathCounts.Merge(frame.m_ImagePathCounts, &newPaths);
    whole.m_ImagePaths.insert(whole.m_ImagePaths.end(), newPaths.begin(), newPaths.end());
    whole.m_bImagePathsInOrder = whole.m_bImagePathsInOrder && newPaths.empty();
    if (!merged || !join(&Page::m_RelativeImageCounts))
        return false;

    AssignIfEmpty(whole.m_ImageStatisticText, frame.m_ImageStatisticText);
    return join(&Page::m_nImageStatistic, &Page::m_nImageArea, &Page::m_nDistinctImageUrls, &Page::m_nSameHostImages);
}

bool AppendScripts(Page& whole, const Page& frame)
{
    const Joiner join(whole, frame);
    return join(&Page::m_ScriptTexts, &Page::m_ScriptLanguages, &Page::m_ScriptSources, &Page::m_HttpScriptSources,
                &Page::m_ScriptUrls, &Page::m_BadScriptUrls, &Page::m_RelativeScriptSources, &Page::m_ScriptUrlCounts,
                &Page::m_ScriptHostCounts, &Page::m_ScriptTrustedCounts, &Page::m_ScriptOtherHostCounts,
                &Page::m_RelativeScriptCounts, &Page::m_nScriptCount, &Page::m_nSourcedScripts,
                &Page::m_nScriptStatistic, &Page::m_bScriptStatisticDone);
}

// The refresh delay is added like the counts, its "none" included: the result dump shows that sum.
bool AppendCounts(Page& whole, const Page& frame)
{
    AssignIfEmpty(whole.m_Referrer, frame.m_Referrer);
    AssignIfEmpty(whole.m_BackgroundImage, frame.m_BackgroundImage);
    AssignIfEmpty(whole.m_BackgroundImageExtension, frame.m_BackgroundImageExtension);
    AssignIfEmpty(whole.m_FaviconHost, frame.m_FaviconHost);
    AssignIfEmpty(whole.m_DocumentHtml, frame.m_DocumentHtml);
    AppendWithSpace(whole.m_TextInputValues, frame.m_TextInputValues);

    const Joiner join(whole, frame);
    return join(&Page::m_nVisibleParagraphs, &Page::m_nParagraphs, &Page::m_nLineBreaks, &Page::m_nTableRows,
                &Page::m_nTextInputs, &Page::m_nPasswordInputs, &Page::m_nFileInputs, &Page::m_nSelects,
                &Page::m_nTextAreas, &Page::m_nElementCount, &Page::m_nRefreshDelay, &Page::m_bHasFlash,
                &Page::m_ButtonTexts, &Page::m_LinkTexts, &Page::m_Frames, &Page::m_IFrames, &Page::m_Comments,
                &Page::m_BackgroundImages, &Page::m_bTextAsImages, &Page::m_bComplete);
}

} // namespace

void CPageAnalysisData::Complete()
{
    if (!m_bImagePathsInOrder)
        std::ranges::sort(m_ImagePaths);
    m_bImagePathsInOrder = true;
}

bool CPageAnalysisData::Append(const CPageAnalysisData& frame)
{
    const bool appended = Guarded(false, [&] {
        return AppendForms(*this, frame) && AppendLinks(*this, frame) && AppendImages(*this, frame) &&
               AppendScripts(*this, frame) && m_TextData.Append(frame.m_TextData) && AppendCounts(*this, frame);
    });
    if (!appended)
        Trace(Severity::Error, L"Cannot add a frame to the whole page");
    return appended;
}

} // namespace hexpane
