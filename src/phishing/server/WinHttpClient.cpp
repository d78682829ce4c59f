#include "phishing/server/WinHttpClient.h"

#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/platform/Clock.h"
#include "base/platform/Errors.h"
#include "base/platform/Handles.h"

#include <windows.h>
#include <winhttp.h>

#include <mutex>

namespace hexpane {
namespace {

using UniqueInternet = UniqueResource<HINTERNET, WinHttpCloseHandle>;
using UniqueGlobalText = UniqueResource<wchar_t*, GlobalFree>;

HRESULT Failed(const wchar_t* function, std::source_location where = std::source_location::current())
{
    TraceAt(where, Severity::Error, L"{} failed: error {}", function, GetLastError());
    return LastErrorAsFailure();
}

HRESULT SetProxy(HINTERNET request, WINHTTP_PROXY_INFO proxy)
{
    return WinHttpSetOption(request, WINHTTP_OPTION_PROXY, &proxy, sizeof proxy) ? S_OK : Failed(L"WinHttpSetOption");
}

HRESULT ApplyManualProxy(HINTERNET request, const ManualProxy& proxy)
{
    if (proxy.server.empty()) {
        Trace(Severity::Error, L"The manual proxy has no server");
        return E_FAIL;
    }

    std::wstring address = proxy.Address();
    const HRESULT result = SetProxy(request, {WINHTTP_ACCESS_TYPE_NAMED_PROXY, address.data(), nullptr});
    if (SUCCEEDED(result) && proxy.HasCredentials() &&
        !WinHttpSetCredentials(request, WINHTTP_AUTH_TARGET_PROXY, WINHTTP_AUTH_SCHEME_BASIC, proxy.userName.c_str(),
                               proxy.password.c_str(), nullptr))
        return Failed(L"WinHttpSetCredentials");
    return result;
}

HRESULT ReadResponse(HINTERNET request, std::string& body, size_t limit)
{
    while (body.size() <= limit) {
        DWORD available = 0, read = 0;
        if (!WinHttpQueryDataAvailable(request, &available))
            return Failed(L"WinHttpQueryDataAvailable");
        if (available == 0)
            break;

        const size_t before = body.size();
        body.resize(before + available);
        if (!WinHttpReadData(request, body.data() + before, available, &read))
            return Failed(L"WinHttpReadData");
        body.resize(before + read);
        if (read == 0)
            break;
    }
    return S_OK;
}

} // namespace

HRESULT ZELT_WinHttpClient::Open(const wchar_t* agent, const wchar_t* host, uint16_t port, uint32_t timeoutSeconds,
                                 bool secure)
{
    return Guarded(E_OUTOFMEMORY, [&] {
        const std::scoped_lock lock(m_lock);
        CloseAllRequests();
        m_host = host;
        m_secure = secure;
        m_proxy = {};

        m_session = WinHttpOpen(agent, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
        if (!m_session)
            return Failed(L"WinHttpOpen");
        SetTimeouts(timeoutSeconds);

        m_connection = WinHttpConnect(m_session, host, port, 0);
        if (!m_connection)
            return Failed(L"WinHttpConnect");

        if (const HRESULT result = Guarded(E_OUTOFMEMORY, [&] { return LoadProxySettings(m_proxy); }); FAILED(result))
            Trace(Severity::Information, L"Going without a proxy: {}", Hex(result));
        return S_OK;
    });
}

HRESULT ZELT_WinHttpClient::SendRequest(const wchar_t* verb, const wchar_t* path, const wchar_t* headers,
                                        std::string_view body, std::string_view optionalData, Request& request)
{
    request = nullptr;
    if (!m_session || !m_connection)
        return E_UNEXPECTED;

    const DWORD flags = WINHTTP_FLAG_REFRESH | (m_secure ? WINHTTP_FLAG_SECURE : 0);
    UniqueInternet opened(
        WinHttpOpenRequest(m_connection, verb, path, nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
    if (!opened)
        return Failed(L"WinHttpOpenRequest");

    const Request handle = opened.Get();
    const HRESULT result = Guarded(E_OUTOFMEMORY, [&] {
        std::unique_lock lock(m_lock);
        const std::string& keptData = m_requests.emplace(handle, optionalData).first->second;
        std::ignore = opened.Detach();
        lock.unlock();
        return Send(handle, headers, body, keptData);
    });
    if (SUCCEEDED(result))
        request = handle;
    else
        CloseRequest(handle);
    return result;
}

HRESULT ZELT_WinHttpClient::ReceiveResponse(Request request, uint32_t& status)
{
    if (!Holds(request))
        return E_INVALIDARG;
    if (!WinHttpReceiveResponse(request, nullptr))
        return Failed(L"WinHttpReceiveResponse");

    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        return Failed(L"WinHttpQueryHeaders");
    return S_OK;
}

HRESULT ZELT_WinHttpClient::ReadData(Request request, std::string& body, size_t limit)
{
    body.clear();
    if (!Holds(request))
        return E_INVALIDARG;

    const HRESULT result = Guarded(E_OUTOFMEMORY, [&] { return ReadResponse(request, body, limit); });
    if (FAILED(result))
        body.clear();
    return result;
}

HRESULT ZELT_WinHttpClient::CloseRequest(Request request)
{
    std::unique_lock lock(m_lock);
    const auto record = m_requests.extract(request);
    lock.unlock();
    if (record)
        WinHttpCloseHandle(request);
    return S_OK;
}

HRESULT ZELT_WinHttpClient::CloseAllRequests()
{
    while (!m_requests.empty())
        CloseRequest(m_requests.begin()->first);

    for (void** handle : {&m_connection, &m_session}) {
        if (const UniqueInternet closing{std::exchange(*handle, nullptr)})
            WinHttpSetStatusCallback(closing.Get(), nullptr, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0);
    }
    return S_OK;
}

void ZELT_WinHttpClient::SetTimeouts(uint32_t seconds) const
{
    DWORD milliseconds = seconds >= kNoTimeout / kMillisecondsPerSecond ? kNoTimeout : seconds * kMillisecondsPerSecond;
    const auto set = [&](DWORD option) {
        const bool done = WinHttpSetOption(m_session, option, &milliseconds, sizeof milliseconds);
        if (!done)
            Trace(Severity::Warning, L"Cannot set the time-out {}: error {}", option, GetLastError());
        return done;
    };

    if (set(WINHTTP_OPTION_CONNECT_TIMEOUT) && set(WINHTTP_OPTION_SEND_TIMEOUT))
        set(WINHTTP_OPTION_RECEIVE_TIMEOUT);
    set(WINHTTP_OPTION_RESOLVE_TIMEOUT);
    // None of those bounds a server that takes the request and never answers.
    set(WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT);
}

HRESULT ZELT_WinHttpClient::Send(Request request, const wchar_t* headers, std::string_view body,
                                 std::string_view optionalData)
{
    ApplyProxy(request);

    constexpr auto kUntilTerminator = static_cast<DWORD>(-1);
    if (headers && !WinHttpAddRequestHeaders(request, headers, kUntilTerminator,
                                             WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE))
        return Failed(L"WinHttpAddRequestHeaders");

    const auto bodySize = static_cast<DWORD>(body.size());
    const auto optionalSize = static_cast<DWORD>(optionalData.size());
    void* optional = optionalData.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(optionalData.data());
    if (!WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, optional, optionalSize, optionalSize + bodySize,
                            reinterpret_cast<DWORD_PTR>(this)))
        return Failed(L"WinHttpSendRequest");

    if (DWORD written = 0; bodySize != 0 && !WinHttpWriteData(request, body.data(), bodySize, &written))
        return Failed(L"WinHttpWriteData");
    return S_OK;
}

HRESULT ZELT_WinHttpClient::ApplyProxy(Request request) const
{
    std::optional<HRESULT> result;
    if (m_proxy.autoDetect)
        result = ApplyAutomaticProxy(request, nullptr);
    if (!result && !m_proxy.autoConfigUrl.empty())
        result = ApplyAutomaticProxy(request, m_proxy.autoConfigUrl.c_str());
    if (!result && m_proxy.manual)
        result = ApplyManualProxy(request, *m_proxy.manual);
    return result.value_or(S_OK);
}

// Without a script's address the script is looked for by DHCP. Nothing when this way finds no answer.
std::optional<HRESULT> ZELT_WinHttpClient::ApplyAutomaticProxy(Request request, const wchar_t* scriptUrl) const
{
    WINHTTP_AUTOPROXY_OPTIONS options{};
    options.dwFlags = scriptUrl ? WINHTTP_AUTOPROXY_CONFIG_URL : WINHTTP_AUTOPROXY_AUTO_DETECT;
    options.dwAutoDetectFlags = scriptUrl ? 0 : WINHTTP_AUTO_DETECT_TYPE_DHCP;
    options.lpszAutoConfigUrl = scriptUrl;
    options.fAutoLogonIfChallenged = TRUE;

    const std::wstring address = (m_secure ? L"https://" : L"http://") + m_host;
    WINHTTP_PROXY_INFO found{};
    if (!WinHttpGetProxyForUrl(m_session, address.c_str(), &options, &found))
        return std::nullopt;

    const UniqueGlobalText proxy(found.lpszProxy), bypass(found.lpszProxyBypass);
    return SetProxy(request, found);
}

bool ZELT_WinHttpClient::Holds(Request request)
{
    const std::scoped_lock lock(m_lock);
    const bool held = m_requests.contains(request);
    if (!held)
        Trace(Severity::Error, L"The request {} is not one of this client's", request);
    return held;
}

} // namespace hexpane
