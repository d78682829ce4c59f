#pragma once

#include "base/platform/CriticalSection.h"
#include "phishing/server/ProxySettings.h"

#include <map>
#include <string>
#include <string_view>

namespace hexpane {

// A synchronous HTTP client for one server, over WinHTTP and through the user's proxy. The server's certificate is
// always validated. It belongs to one thread; WinHTTP's failures come back as result codes.
class ZELT_WinHttpClient {
public:
    using Request = void*;

    static constexpr uint32_t kNoTimeout = 0xFFFFFFFF;

    ZELT_WinHttpClient() = default;
    ~ZELT_WinHttpClient() { CloseAllRequests(); }
    ZELT_WinHttpClient(const ZELT_WinHttpClient&) = delete;
    ZELT_WinHttpClient& operator=(const ZELT_WinHttpClient&) = delete;

    // The time-out bounds each step of a request by itself.
    HRESULT Open(const wchar_t* agent, const wchar_t* host, uint16_t port, uint32_t timeoutSeconds, bool secure);

    // The headers may be null. The optional data travel with the headers, ahead of the body.
    HRESULT SendRequest(const wchar_t* verb, const wchar_t* path, const wchar_t* headers, std::string_view body,
                        std::string_view optionalData, Request& request);
    HRESULT ReceiveResponse(Request request, uint32_t& status);

    // Reads the reply's body, but stops as soon as it has more than the limit. The body is empty after a failure.
    HRESULT ReadData(Request request, std::string& body, size_t limit = SIZE_MAX);

    HRESULT CloseRequest(Request request);
    HRESULT CloseAllRequests();

private:
    void SetTimeouts(uint32_t seconds) const;
    HRESULT Send(Request request, const wchar_t* headers, std::string_view body, std::string_view optionalData);
    HRESULT ApplyProxy(Request request) const;
    std::optional<HRESULT> ApplyAutomaticProxy(Request request, const wchar_t* scriptUrl) const;
    bool Holds(Request request);

    std::wstring m_host;
    bool m_secure = false;
    ProxySettings m_proxy;

    CriticalSection m_lock;
    void* m_session = nullptr;
    void* m_connection = nullptr;
    std::map<Request, std::string> m_requests; // with their optional data, which WinHTTP reads until they are closed
};

} // namespace hexpane
