#pragma once

#include "base/platform/Cancellation.h"
#include "phishing/scoring/IndicatorResult.h"
#include "phishing/scoring/Verdict.h"
#include "phishing/storage/EncodedStringTable.h"

#include <optional>
#include <span>
#include <string>

namespace hexpane {

// What a URL report comes to, in the numbers that its traces show.
enum class ReportResult : uint32_t {
    Accepted = 0,
    NotAccepted = 1,
};

// The requests to the lookup server. Each is one HTTPS POST of a form that begins
//
//     cmd=<command word>&ver=<product>-<version>&el=<the URL, enciphered and percent-encoded>
//
// They block the calling thread, never connect when the cancel handle is set or invalid, and let no exception out. The
// URL is given as it may be shown (UrlData::ShownUrl, UrlParser::ShownReceivedUrl): without the passwords that the
// browser, a reader of the URLs that it carries or a web proxy finds in it, which were cut where the URL entered.
class HTTPUtilities {
public:
    // Nothing when the server gave no verdict.
    std::optional<Verdict> CheckURL(std::wstring_view url, const std::wstring& host, uint32_t privacy,
                                    WaitHandle cancel);
    std::optional<Verdict> LookupURL(std::wstring_view url, const std::wstring& host, uint32_t privacy,
                                     WaitHandle cancel);

    // Both tell whether the server accepted the report. The context may be null; it is appended as it stands, since
    // callers put further form parameters there.
    ReportResult ReportURL(std::wstring_view url, const std::wstring& host, uint32_t kind, const wchar_t* context,
                           WaitHandle cancel);
    bool ReportPageAnalysis(std::wstring_view url, const std::wstring& host, uint32_t privacy, const wchar_t* code,
                            WaitHandle cancel, float score, std::span<const IndicatorResult> results);

    // The URL of the last request, as the caller gave it; empty before the first.
    const std::wstring& LastURL() const { return m_lastUrl; }

private:
    std::optional<Verdict> AskForVerdict(StringIndex command, std::wstring_view url, const std::wstring& host,
                                         uint32_t privacy, WaitHandle cancel);
    std::string BuildBaseQuery(std::wstring_view url, StringIndex command);

    std::wstring m_lastUrl;
};

} // namespace hexpane
