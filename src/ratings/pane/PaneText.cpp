#include "ratings/pane/PaneText.h"

#include "base/diagnostics/Trace.h"
#include "base/platform/Bstr.h"
#include "base/platform/CodePage.h"
#include "base/platform/RefPtr.h"

namespace hexpane {
namespace {

void AppendEscaped(std::wstring& html, std::wstring_view text)
{
    for (const wchar_t character : text) {
        switch (character) {
        case L'&':
            html += L"&amp;";
            break;
        case L'<':
            html += L"&lt;";
            break;
        case L'>':
            html += L"&gt;";
            break;
        case L'"':
            html += L"&quot;";
            break;
        case L'\'':
            html += L"&#39;";
            break;
        default:
            html += character;
        }
    }
}

} // namespace

std::string EncodeForPopup(std::wstring_view text)
{
    text = text.substr(0, text.find(L'\0'));
    if (!text.empty() && IS_HIGH_SURROGATE(text.back()))
        text.remove_suffix(1);
    return ToNarrow(text, CodePage::Utf8);
}

std::wstring JoinNamesAsHtml(std::span<const std::wstring> names)
{
    std::wstring html;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            html += i + 1 < names.size() ? L", " : L" & ";
        AppendEscaped(html, names[i]);
    }
    return html;
}

std::wstring ToDisplaySite(const std::wstring& site, CreateUriFunction createUri)
{
    constexpr std::wstring_view kScheme = L"http://";

    if (!createUri) {
        Trace(Severity::Error, L"UrlMon has no CreateUri");
        return site;
    }

    RefPtr<IUri> uri;
    const std::wstring url = std::wstring(kScheme) + site + L'/';
    HRESULT result = createUri(url.c_str(), Uri_CREATE_NO_DECODE_EXTRA_INFO, 0, uri.Put());
    if (FAILED(result) || !uri) {
        Trace(Severity::Error, L"CreateUri failed for {}: {}", url, Hex(result));
        return site;
    }

    Bstr absolute;
    result = uri->GetPropertyBSTR(Uri_PROPERTY_ABSOLUTE_URI, absolute.Put(), Uri_DISPLAY_IDN_HOST);
    if (FAILED(result) || absolute.View().size() <= kScheme.size()) {
        Trace(Severity::Error, L"No display form of {}: {}", url, Hex(result));
        return site;
    }

    const std::wstring_view shown = absolute.View().substr(kScheme.size());
    return std::wstring(shown.substr(0, shown.find_last_not_of(L'/') + 1));
}

} // namespace hexpane
