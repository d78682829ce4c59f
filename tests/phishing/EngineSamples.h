#pragma once

#include "frame/EventLogWriter.h"
#include "frame/VariantArrays.h"
#include "standins/host/core/Tab.h"
#include "standins/services/publisher/Publisher.h"
#include "tests/support/CollectedString.h"
#include "tests/support/Signal.h"
#include "tests/support/TestEnvironment.h"

#include <gmock/gmock.h>

// What the tests of the engine share, from inside and through the DLL.
namespace hexpane::test {

// Under the test configuration a page's title decides. The halves are harmless, except together in a whole page.
inline constexpr wchar_t kHarmlessTitle[] = L"Allotments";
inline constexpr wchar_t kSuspiciousTitle[] = L"Verify your account";
inline constexpr wchar_t kFirstHalfTitle[] = L"First half";
inline constexpr wchar_t kSecondHalfTitle[] = L"Second half";

struct TestConfiguration {
    std::string blockedHost = "blocked.test";
    bool wholePages = true;
    bool reportWholePages = false;
    std::string moreIndicators{}; // each behind a comma

    std::vector<uint8_t> Image() const
    {
        const auto flag = [](bool value) { return value ? "true" : "false"; };
        return standin::CompileDescription(std::string(R"({
            "resources": {"lookupServerHost": "localhost", "pageReportHost": "localhost", "wholePageAnalysis": )") +
                                           flag(wholePages) + R"(, "reportPageAnalysis": )" + flag(reportWholePages) +
                                           R"(},
            "proxyPatterns": [{"pattern": "http://proxy.test/go", "parameter": "u"},
                              {"pattern": "http://cproxy.test/", "parameter": "u"},
                              {"pattern": "http://csproxy.test/browse/", "completeScheme": true},
                              {"pattern": "http://ssproxy.test/", "skipToSlash": true}],
            "blockList": [")" + blockedHost +
                                           R"(", "cleared.safe.test", "evil.users.safe.test"],
            "safeList": ["safe.test"],
            "exceptionDomains": ["users.safe.test"],
            "searchServices": ["search.test"],
            "popularSites": ["popular.test"],
            "trustedDomainSites": ["bank.test"],
            "indicators": [
                {"stage": 0, "ifMatched": "DecidesNotPhishing", "expressions": [
                    {"field": "UrlPath", "method": "Contains", "text": "decided"}]},
                {"stage": 1, "priority": 1, "ifMatched": 0.95, "ifNotMatched": 0.25, "expressions": [
                    {"field": "Title", "method": "Contains", "text": "verify"}]},
                {"stage": 3, "ifMatched": "DecidesPhishing", "expressions": [
                    {"field": "EndOfPage", "method": "IsTrue"},
                    {"field": "Title", "method": "Contains", "text": "first half"},
                    {"field": "Title", "method": "Contains", "text": "second half"}]})" +
                                           moreIndicators + R"(
            ]})");
    }

    void PublishToDataFolder() const { standin::PublishToFile(Image(), TempPath(L"rzpw.dat")); }
};

// What the collection script returns for a page that has only a title and a text.
inline std::wstring CollectedPage(std::wstring_view title, std::wstring_view body = L"")
{
    return CollectedString().Text(L"TITL", title).Text(L"BODY", body).Build();
}

// The events of a frame in a browser whose pages are collected by the script.
inline void LoadFrame(const standin::Tab& tab, const standin::Frame& frame, std::wstring_view title, uint32_t index = 0)
{
    bool collectionRequested = false;
    EXPECT_EQ(tab.DocumentComplete(frame, &collectionRequested), S_OK);
    if (collectionRequested)
        EXPECT_EQ(tab.ScriptMessage(L"zpex", CollectedPage(title), frame.document, index), S_OK);
}

inline void Visit(const standin::Tab& tab, const std::wstring& url, std::wstring_view title)
{
    const standin::Frame top = standin::Frame::Top(url);
    tab.Navigate(top);
    LoadFrame(tab, top, title);
}

// One of the engine's site statuses.
inline standin::StatusRecord Status(uint32_t level, uint32_t code, bool pageComplete = false)
{
    return {1, 1, level, pageComplete, code};
}

inline std::vector<standin::StatusRecord> EngineStatuses(const standin::Tab& tab)
{
    return tab.Statuses().History(StatusType::Safety, StatusSource::PhishingEngine);
}

// The first status that says that all frames are answered.
inline std::optional<standin::StatusRecord> Settled(const standin::Tab& tab)
{
    return tab.Statuses().WaitForFlagged(StatusType::Safety, StatusSource::PhishingEngine);
}

using LoggedSite = std::pair<std::wstring, uint32_t>;

inline std::vector<LoggedSite> LoggedSites()
{
    CEventLogWriter log;
    RefPtr<IVariantArray> records;
    EXPECT_TRUE(SUCCEEDED(log.Open(kSiteEventLog)) && SUCCEEDED(log.OpenQuery()) && SUCCEEDED(log.GetQuery(records)));

    std::vector<LoggedSite> sites;
    for (uint32_t i = 0; records && i < records->GetCount(); ++i) {
        const RefPtr<IVariantArray> site = ArrayAt(*ArrayAt(*records, i), 1);
        EXPECT_TRUE(site->GetUInt32(1, &sites.emplace_back(TextAt(*site, 0).value(), 0).second));
    }
    return sites;
}

} // namespace hexpane::test
