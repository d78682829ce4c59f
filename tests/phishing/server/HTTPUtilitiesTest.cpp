/*
 * Runs the server requests against a local lookup server and checks both sides: the verdict that
 * comes back and the line that the server recorded. The server's table maps hosts to verdict
 * numbers, and its options make it refuse, answer nonsense, present an untrusted certificate or
 * stay silent. Failures of a check are expected to surface as an empty optional. The last test
 * uses the HTTP client directly, without a server.
 */
#include "phishing/server/HTTPUtilities.h"

#include "phishing/server/WinHttpClient.h"
#include "tests/support/LookupServer.h"
#include "tests/support/Signal.h"
#include "tests/support/TraceCapture.h"

#include <gmock/gmock.h>

namespace hexpane::test {
namespace {

class ServerRequestsSerial : public testing::Test {
protected:
    std::optional<Verdict> Check(const wchar_t* url = L"http://bad.test/", const wchar_t* host = L"localhost")
    {
        return m_requests.CheckURL(url, host, 1, m_cancel.Handle());
    }

    static constexpr char kTable[] = R"({"bad.test": 5, "good.test": 1, "odd.test": 7})";

    // Passed to the requests as their cancel handle; once a test sets it, later requests give up.
    const Signal m_cancel;
    HTTPUtilities m_requests;
};

TEST_F(ServerRequestsSerial, CarryTheirParametersAndBringBackVerdicts)
{
    LookupServer server(kTable);
    // The accented letter travels as the UTF-8 bytes C3 A9, and the ampersand inside the URL must
    // not be mistaken for the start of the next parameter.
    EXPECT_EQ(Check(L"http://bad.test/\u00E9?a=1&b=2"), Verdict::KnownPhishing);
    EXPECT_EQ(server.ReadLine(), "check http://bad.test/\xC3\xA9?a=1&b=2 ver=VLX-1.0.0&PRIV=1");

    // A URL this long must arrive whole, which would expose a fixed-size buffer or a cut on either
    // side.
    const std::wstring longUrl = L"http://good.test/" + std::wstring(16'000, L'x');
    EXPECT_EQ(m_requests.LookupURL(longUrl, L"localhost", 2, m_cancel.Handle()), Verdict::Trusted);
    EXPECT_EQ(server.ReadLine(), "lookup http://good.test/" + std::string(16'000, 'x') + " ver=VLX-1.0.0&PRIV=2");
    EXPECT_EQ(m_requests.LastURL(), longUrl);

    EXPECT_EQ(m_requests.ReportURL(L"http://a.test/", L"localhost", 3, L"why&more=1", m_cancel.Handle()),
              ReportResult::Accepted);
    EXPECT_EQ(server.ReadLine(), "report http://a.test/ ver=VLX-1.0.0&er=3&ctx=why&more=1");

    // Matched indicators are sent as two hexadecimal digits each: 0, 2 and 26 become 00, 02 and
    // 1A, joined to 00021A.
    std::vector<IndicatorResult> results(27);
    results[0].matched = results[2].matched = results[26].matched = true;
    EXPECT_TRUE(
        m_requests.ReportPageAnalysis(L"http://a.test/", L"localhost", 1, L"WPA", m_cancel.Handle(), 0.95F, results));
    EXPECT_EQ(server.ReadLine(),
              "analysis http://a.test/ ver=VLX-1.0.0&Code=WPA&PRIV=1,&Score=0.950000&Indicators=00021A");
}

TEST_F(ServerRequestsSerial, TakeNothingButAVerdictFromAServerThatTheyTrust)
{
    // No server is running yet, so this covers a failed connection.
    EXPECT_EQ(Check(), std::nullopt);
    {
        // The two refusals are used up by the check and the report that follow, so the later
        // results depend on the table and the host name. The closing check succeeds and shows that
        // earlier failures do not linger. The scope ends this server before the next one starts.
        const LookupServer server(kTable, L"--refuse 2");
        EXPECT_EQ(Check(), std::nullopt);
        EXPECT_EQ(m_requests.ReportURL(L"http://a.test/", L"localhost", 1, nullptr, m_cancel.Handle()),
                  ReportResult::NotAccepted);
        EXPECT_EQ(Check(L"http://odd.test/"), std::nullopt);
        EXPECT_EQ(Check(L"http://unknown.test/"), std::nullopt);
        EXPECT_EQ(Check(L"http://bad.test/", L"127.0.0.1"), std::nullopt) << "the certificate is for another name";
        EXPECT_EQ(Check(), Verdict::KnownPhishing);
    }
    {
        const LookupServer server(kTable, L"--nonsense");
        const TraceCapture traces;
        EXPECT_EQ(Check(), std::nullopt);
        EXPECT_TRUE(traces.Contains(Severity::Error, L"bytes is no verdict"));
    }
    LookupServer server(kTable, L"--untrusted");
    // Capturing begins before the request, so that the error it traces is seen.
    const TraceCapture traces;
    EXPECT_EQ(Check(), std::nullopt);
    EXPECT_TRUE(traces.Contains(Severity::Error, L"error 12157"));
    server.Finish();
    // No request line was recorded, so the URL was not sent before the certificate was rejected.
    EXPECT_EQ(server.ReadLine(), std::nullopt);
}

TEST_F(ServerRequestsSerial, NeverConnectOnceCancelled)
{
    LookupServer server(kTable);
    // A null cancel handle counts as cancelled and does not mean that the request cannot be
    // cancelled.
    EXPECT_EQ(m_requests.CheckURL(L"http://bad.test/", L"localhost", 1, nullptr), std::nullopt);
    m_cancel.Set();
    EXPECT_EQ(Check(), std::nullopt);
    server.Finish();
    EXPECT_EQ(server.ReadLine(), std::nullopt);
}

TEST_F(ServerRequestsSerial, GiveUpOnASilentServerAfterTenSeconds)
{
    const LookupServer server(kTable, L"--silent");
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(Check(), std::nullopt);
    // The lower bound shows that the client really waited instead of failing at once, and the wide
    // upper bound leaves room for a slow machine.
    EXPECT_THAT(GetTickCount64() - start, testing::AllOf(testing::Ge(9'000U), testing::Lt(25'000U)));
}

TEST(HttpClient, RefusesRequestsBeforeOpenAndHandlesThatAreNotItsOwn)
{
    ZELT_WinHttpClient client;
    // Starts as a non-null pointer, so that the null check below proves that a failed call clears
    // it.
    ZELT_WinHttpClient::Request request = &client;
    EXPECT_EQ(client.SendRequest(L"POST", L"/", nullptr, {}, {}, request), E_UNEXPECTED);
    EXPECT_EQ(request, nullptr);

    // Open succeeds without reaching the host; a failed connection shows only when a request is
    // sent.
    ASSERT_EQ(client.Open(L"agent", L"localhost", 9, 2, false), S_OK);
    EXPECT_EQ(client.SendRequest(L"POST", L"/", nullptr, "body", {}, request), HRESULT_FROM_WIN32(12029));
    EXPECT_EQ(request, nullptr);
    uint32_t status = 0;
    std::string body;
    // The address of the client is no request handle that it gave out, so both calls must reject
    // it by comparison and not try to use it.
    EXPECT_EQ(client.ReceiveResponse(&client, status), E_INVALIDARG);
    EXPECT_EQ(client.ReadData(&client, body), E_INVALIDARG);
}

} // namespace
} // namespace hexpane::test
