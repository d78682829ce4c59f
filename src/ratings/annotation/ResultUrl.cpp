/*
 * Brings a result's URL into canonical form, by WinINet first and by the system's URI functions
 * when the host still holds a percent sign. The caller supplies the URI function, which
 * FindCreateUriFromMultiByte looks up and which may be null.
 */
#include "ratings/annotation/ResultUrl.h"

#include "base/diagnostics/Trace.h"
#include "base/platform/Bstr.h"
#include "base/platform/CodePage.h"
#include "base/platform/Internet.h"
#include "base/platform/Module.h"
#include "base/platform/RefPtr.h"
#include "base/text/Url.h"

namespace hexpane {

CreateUriFromMultiByteFunction FindCreateUriFromMultiByte(HMODULE urlMon)
{
    return urlMon ? FindExport<CreateUriFromMultiByteFunction>(urlMon, "CreateUriFromMultiByteString") : nullptr;
}

std::optional<std::string> CanonicalizeWithUri(const std::string& url, CreateUriFromMultiByteFunction createUri)
{
    if (!createUri) {
        Trace(Severity::Error, L"There is no CreateUriFromMultiByteString");
        return std::nullopt;
    }

    RefPtr<IUri> uri;
    Bstr absolute;
    HRESULT result = createUri(url.c_str(), Uri_ENCODING_USER_INFO_AND_PATH_IS_PERCENT_ENCODED_UTF8, CP_ACP,
                               Uri_CREATE_NO_DECODE_EXTRA_INFO, 0, uri.Put());
    if (result == S_OK && uri)
        result = uri->GetPropertyBSTR(Uri_PROPERTY_ABSOLUTE_URI, absolute.Put(), Uri_PUNYCODE_IDN_HOST);
    // The text decides, not the HRESULT, so a failed creation, a failed property and an empty URI
    // all end here.
    if (absolute.IsEmpty()) {
        Trace(Severity::Error, L"No absolute URI for {}: {}", url, Hex(result));
        return std::nullopt;
    }
    return ToNarrow(absolute.View(), CodePage::Ansi);
}

std::wstring CanonicalizeResultUrl(const std::wstring& url, CreateUriFromMultiByteFunction createUri)
{
    std::wstring canonical = CanonicalizeInternetUrl(url, CanonicalForm::BrowserMode).value_or(url);

    CUrl parts;
    if (SafeCrackUrl(parts, canonical, CrackDepth::Host) && parts.GetHostName().find(L'%') != std::wstring::npos) {
        // The text goes out and back in the ANSI code page, matching the CP_ACP given to the URI
        // function. If this way fails, WinINet's form stands.
        if (const auto absolute = CanonicalizeWithUri(ToNarrow(canonical, CodePage::Ansi), createUri))
            return ToWide(*absolute, CodePage::Ansi);
    }
    return canonical;
}

} // namespace hexpane
