#include "phishing/scoring/AnalysisFieldValue.h"

#include "phishing/config/Configuration.h"
#include "phishing/page/PageAnalysisData.h"

#include <algorithm>
#include <limits>

namespace hexpane {
namespace {

using Kind = AnalysisFieldValue::Kind;

template <std::integral T>
int32_t Saturated(T number)
{
    using Limits = std::numeric_limits<int32_t>;
    return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(number), Limits::min(), Limits::max()));
}

AnalysisFieldValue Integer(std::integral auto number)
{
    return {.kind = Kind::Integer, .integer = Saturated(number)};
}

AnalysisFieldValue Statistic(uint32_t count, std::wstring_view detail)
{
    return {.kind = Kind::IntegerWithDetail, .integer = Saturated(count), .detail = detail};
}

AnalysisFieldValue Boolean(bool value)
{
    return {.kind = Kind::Boolean, .boolean = value};
}

AnalysisFieldValue Text(std::wstring_view text)
{
    return {.kind = Kind::Text, .text = text};
}

AnalysisFieldValue Text(std::wstring_view text, const WordHashList& words)
{
    return {.kind = Kind::Text, .text = text, .words = {&words, 1}};
}

AnalysisFieldValue Texts(std::span<const std::wstring> texts, std::span<const WordHashList> words = {})
{
    return {.kind = Kind::TextList, .texts = TextList(texts), .words = words};
}

enum class Forms { All, Credential };

AnalysisFieldValue FormTexts(const CPageAnalysisData& page, Forms which, std::wstring FormRecord::* member)
{
    std::vector<std::wstring_view> texts;
    for (const FormRecord& form : page.m_Forms) {
        if (which == Forms::All || form.m_bCredentialForm)
            texts.insert(texts.end(), form.m_nAlike, form.*member);
    }
    return {.kind = Kind::TextList, .texts = TextList(std::move(texts))};
}

AnalysisFieldValue PasswordInputCounts(const CPageAnalysisData& page)
{
    AnalysisFieldValue value{.kind = Kind::IntegerList};
    for (const FormRecord& form : page.m_Forms) {
        if (form.m_bCredentialForm)
            value.integers.insert(value.integers.end(), form.m_nAlike, form.m_nPasswordInputs);
    }
    if (value.integers.empty() && page.m_nPasswordInputs > 0)
        value.integers.push_back(page.m_nPasswordInputs);
    return value;
}

} // namespace

std::wstring TextList::Joined() const
{
    size_t length = 0;
    for (size_t i = 0; i < Size(); ++i)
        length += (*this)[i].size();

    std::wstring joined;
    joined.reserve(length);
    for (size_t i = 0; i < Size(); ++i)
        joined += (*this)[i];
    return joined;
}

std::optional<AnalysisFieldValue> GetFieldValue(const CPageAnalysisData& page, const Configuration& configuration,
                                                FieldId id)
{
    const UrlData& url = page.m_PageUrl;
    const TextData& text = page.m_TextData;
    switch (id) {
    case FieldId::UrlScheme:
        return Text(url.m_schemeLower);
    case FieldId::UrlPassword:
        return Text(url.m_passwordLower);
    case FieldId::UrlUserName:
        return Text(url.m_userLower);
    case FieldId::UrlHost:
        return Text(url.m_hostLower);
    case FieldId::Url:
        return Text(url.m_urlLower);
    case FieldId::CredentialFormHosts:
        return FormTexts(page, Forms::Credential, &FormRecord::m_ActionHost);
    case FieldId::Title:
        return Text(text.m_TitleLower, text.m_TitleWords);
    case FieldId::BodyText:
        return Text(text.m_BodyTextLower, text.m_BodyWords);
    case FieldId::ImagePaths:
        return Texts(page.m_ImagePaths);
    case FieldId::TrustedImageCount:
        return Statistic(page.m_nImageStatistic, page.m_ImageStatisticText);
    case FieldId::LabelText:
        return Text(text.m_LabelTextLower, text.m_LabelWords);
    case FieldId::VisibleParagraphCount:
        return Integer(page.m_nVisibleParagraphs);
    case FieldId::UntrustedLinkCount:
        return Integer(std::ssize(page.m_Links) - int64_t{page.m_nLinkStatistic});
    case FieldId::FormCount:
        return Integer(page.m_nFormCount);
    case FieldId::HostIsSingleLabel:
        return Boolean(url.m_isSingleLabel);
    case FieldId::HostIsIpAddress:
        return Boolean(url.m_isIPAddress);
    case FieldId::CredentialFormSubmitTexts:
        return FormTexts(page, Forms::Credential, &FormRecord::m_SubmitValue);
    case FieldId::Links:
        return Texts(page.m_Links);
    case FieldId::ScriptTexts:
        return Texts(page.m_ScriptTexts);
    case FieldId::TrustedLinkCount:
        return Statistic(page.m_nLinkStatistic, page.m_LinkStatisticText);
    case FieldId::UrlPath:
        return Text(url.m_pathLower);
    case FieldId::FormActions:
        return FormTexts(page, Forms::All, &FormRecord::m_Action);
    case FieldId::PasswordInputCounts:
        return PasswordInputCounts(page);
    case FieldId::TrustedScriptHostCount:
        return Integer(page.m_nScriptStatistic);
    case FieldId::ImageCount:
        return Integer(page.m_ImageSources.size());
    case FieldId::BackgroundImageExtension:
        return Text(page.m_BackgroundImageExtension);
    case FieldId::Unsupported:
        break;
    case FieldId::UrlExtension:
        return Text(url.m_extensionLower);
    case FieldId::AnchorTexts:
        return Text(page.m_AnchorTexts);
    case FieldId::LinkCount:
        return Integer(page.m_Links.size());
    case FieldId::FaviconHost:
        return Text(page.m_FaviconHost);
    case FieldId::ElementCount:
        return Integer(page.m_nElementCount);
    case FieldId::LiveMode:
        return Boolean(configuration.m_bLiveMode);
    case FieldId::CopyrightOwners:
        return Texts(text.m_CopyrightOwners, text.m_CopyrightOwnerWords);
    case FieldId::EndOfPage:
        return Boolean(page.m_bEndOfPage);
    }
    return std::nullopt;
}

} // namespace hexpane
