#include "phishing/page/TextData.h"

#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/text/StringUtilities.h"
#include "phishing/page/Saturate.h"

namespace hexpane {

bool TextData::Append(const TextData& frame)
{
    using namespace StringUtilities;

    const bool appended = Guarded(false, [&] {
        const size_t bodyOffset = AppendWithSpace(m_BodyText, frame.m_BodyText);
        AssignIfEmpty(m_BodyTextLower, frame.m_BodyTextLower);
        AssignIfEmpty(m_BodyHtml, frame.m_BodyHtml);
        const size_t titleOffset = AppendWithSpace(m_Title, frame.m_Title);
        AppendWithSpace(m_TitleLower, frame.m_TitleLower);
        const size_t labelOffset = AppendWithSpace(m_LabelText, frame.m_LabelText);
        AppendWithSpace(m_LabelTextLower, frame.m_LabelTextLower);
        m_HtmlForms.insert(m_HtmlForms.end(), frame.m_HtmlForms.begin(), frame.m_HtmlForms.end());

        if (!AppendAll(m_CopyrightOwners, frame.m_CopyrightOwners) ||
            !m_BodyWords.Append(frame.m_BodyWords, bodyOffset) ||
            !m_TitleWords.Append(frame.m_TitleWords, titleOffset) ||
            !m_LabelWords.Append(frame.m_LabelWords, labelOffset))
            return false;

        AddSaturating(m_nEntryFields, frame.m_nEntryFields);
        AddSaturating(m_nLineBreaks, frame.m_nLineBreaks);
        AddSaturating(m_nWordCount, frame.m_nWordCount);
        AddSaturating(m_nBodyWordEntries, frame.m_nBodyWordEntries);
        m_bUnlabelledField |= frame.m_bUnlabelledField;
        return true;
    });
    if (!appended)
        Trace(Severity::Error, L"Cannot add a frame's texts to the whole page");
    return appended;
}

} // namespace hexpane
