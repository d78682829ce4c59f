#include "phishing/server/HTTPUtilities.h"

#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/platform/CodePage.h"
#include "base/text/StringUtilities.h"
#include "base/text/Url.h"
#include "frame/ProductInfo.h"
#include "phishing/server/WinHttpClient.h"
#include "phishing/storage/Encryption.h"
#include "phishing/url/UrlUtilities.h"

#include <fmt/format.h>

#include <cstring>

namespace hexpane {
namespace {

constexpr wchar_t kUserAgent[] = L"InetURL/1.0";
constexpr wchar_t kFormHeader[] = L"Content-Type: application/x-www-form-urlencoded";
constexpr wchar_t kDefaultProduct[] = L"VLX";
constexpr uint16_t kServerPort = 443;
constexpr uint32_t kTimeoutSeconds = 10;
constexpr uint32_t kStatusOk = 200;

enum class Reply { Ignored, Read };

std::string ToAnsi(std::wstring_view text)
{
    return ToNarrow(text, CodePage::ThreadAnsi);
}

// Nothing unless the server answers with status 200; then the reply's body, when that is asked for.
std::optional<std::string> PostRequest(const std::wstring& host, StringIndex path, const std::string& body, Reply reply,
                                       WaitHandle cancel)
{
    if (IsStopSignalled(cancel)) {
        Trace(Severity::Warning, L"The request to {} was cancelled", host);
        return std::nullopt;
    }

    ZELT_WinHttpClient client;
    ZELT_WinHttpClient::Request request = nullptr;
    uint32_t status = 0;
    HRESULT result = client.Open(kUserAgent, host.c_str(), kServerPort, kTimeoutSeconds, true);
    if (SUCCEEDED(result))
        result = client.SendRequest(L"POST", EncodedStringTable::Get(path), kFormHeader, body, {}, request);
    if (SUCCEEDED(result))
        result = client.ReceiveResponse(request, status);

    // No reply is longer than a verdict, so a server that never stops talking is not listened to.
    std::string answer;
    if (status == kStatusOk && reply == Reply::Read)
        result = client.ReadData(request, answer, sizeof(Verdict));

    if (FAILED(result) || status != kStatusOk) {
        Trace(Severity::Error, L"The request to {} failed: status {}, {}", host, status, Hex(result));
        return std::nullopt;
    }
    return answer;
}

std::optional<Verdict> ParseVerdict(const std::string& reply)
{
    Verdict verdict{};
    if (reply.size() != sizeof verdict) {
        Trace(Severity::Error, L"A reply of {} bytes is no verdict", reply.size());
        return std::nullopt;
    }
    std::memcpy(&verdict, reply.data(), sizeof verdict);
    if (verdict < Verdict::Trusted || verdict > Verdict::XssAttack) {
        Trace(Severity::Error, L"The reply {} is no verdict", verdict);
        return std::nullopt;
    }
    return verdict;
}

} // namespace

std::optional<Verdict> HTTPUtilities::CheckURL(std::wstring_view url, const std::wstring& host, uint32_t privacy,
                                               WaitHandle cancel)
{
    return AskForVerdict(StringIndex::CheckCommand, url, host, privacy, cancel);
}

std::optional<Verdict> HTTPUtilities::LookupURL(std::wstring_view url, const std::wstring& host, uint32_t privacy,
                                                WaitHandle cancel)
{
    return AskForVerdict(StringIndex::LookupCommand, url, host, privacy, cancel);
}

ReportResult HTTPUtilities::ReportURL(std::wstring_view url, const std::wstring& host, uint32_t kind,
                                      const wchar_t* context, WaitHandle cancel)
{
    return Guarded(ReportResult::NotAccepted, [&] {
        std::string body = BuildBaseQuery(url, StringIndex::ReportUrlCommand);
        body += fmt::format("&er={}", static_cast<int32_t>(kind));
        if (context)
            body += "&ctx=" + ToAnsi(context);
        const bool accepted = PostRequest(host, StringIndex::RequestPath, body, Reply::Ignored, cancel).has_value();
        return accepted ? ReportResult::Accepted : ReportResult::NotAccepted;
    });
}

bool HTTPUtilities::ReportPageAnalysis(std::wstring_view url, const std::wstring& host, uint32_t privacy,
                                       const wchar_t* code, WaitHandle cancel, float score,
                                       std::span<const IndicatorResult> results)
{
    return Guarded(false, [&] {
        std::string body = BuildBaseQuery(url, StringIndex::PageReportCommand);
        body += fmt::format("&Code={}&PRIV={},&Score={:f}&Indicators=", ToAnsi(code), static_cast<int32_t>(privacy),
                            double{score});
        for (size_t position = 0; position < results.size(); ++position) {
            if (results[position].matched)
                body += fmt::format("{:02X}", position);
        }
        return PostRequest(host, StringIndex::PageReportPath, body, Reply::Ignored, cancel).has_value();
    });
}

std::optional<Verdict> HTTPUtilities::AskForVerdict(StringIndex command, std::wstring_view url,
                                                    const std::wstring& host, uint32_t privacy, WaitHandle cancel)
{
    return Guarded(std::nullopt, [&] {
        const std::string body = BuildBaseQuery(url, command) + fmt::format("&PRIV={}", static_cast<int32_t>(privacy));
        const std::optional<std::string> reply = PostRequest(host, StringIndex::RequestPath, body, Reply::Read, cancel);
        return reply ? ParseVerdict(*reply) : std::nullopt;
    });
}

// Throws when memory is short: half a request, or one whose URL is in the clear, must not go out.
std::string HTTPUtilities::BuildBaseQuery(std::wstring_view url, StringIndex command)
{
    m_lastUrl = url;
    std::string bytes = StringUtilities::WideToUtf8(m_lastUrl);
    if (!Encrypt(bytes.data(), bytes.data(), bytes.size()))
        throw std::bad_alloc();

    ProductInfo& product = ProductInfo::Instance();
    return fmt::format("cmd={}&ver={}-{}&el={}", ToAnsi(EncodedStringTable::Get(command)),
                       ToAnsi(product.GetProductName().value_or(kDefaultProduct)), ToAnsi(product.GetVersion()),
                       PercentEncode(bytes));
}

} // namespace hexpane
