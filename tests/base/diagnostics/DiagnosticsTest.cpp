#include "base/diagnostics/ExecutionTimeTrace.h"
#include "base/diagnostics/Guard.h"
#include "base/diagnostics/SlowCallTimer.h"
#include "base/platform/AtlException.h"
#include "base/url/UrlPasswords.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TraceCapture.h"

#include <hexpane/UserCommands.h>

#include <gmock/gmock.h>

#include <functional>

namespace hexpane::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::EndsWith;
using testing::IsEmpty;

TEST(Trace, ShowsEveryKindOfArgumentAndKeepsTheLastError)
{
    const TraceCapture traces(Severity::Warning);
    const wchar_t* none = nullptr;
    SetLastError(ERROR_ACCESS_DENIED);

    Trace(Severity::Error, L"{} {} {} {}", none, L"", "narrow", std::wstring(L"{}"));
    Trace(Severity::Warning, L"{} {} {} {}", -1, 0.25, Hex(E_FAIL), kUserCommandId);
    Trace(Severity::Information, L"nobody listens to this");

    EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
    EXPECT_THAT(traces.Lines(),
                ElementsAre(L"NULL <NULL> narrow {}", L"-1 0.25 0x80004005 {46081b8f-6375-47d4-8ba3-2ca71806f87f}"));
}

TEST(Trace, NeverShowsThePasswordOfAUrl)
{
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"http://me:secret@a.test/x", L"http://me@a.test/x"},
        {L"ftp://me:se:c@ret@a.test:21", L"ftp://me@a.test:21"},
        {L"http://p.test/?u=https://:secret@a.test", L"http://p.test/?u=https://@a.test"},
        {L"HTTP:me:secret@a.test and ftp:/me:secret@b.test", L"HTTP:me@a.test and ftp:/me@b.test"},
        {L"label: https:\\\\me:secret@a.test", L"label: https:\\\\me@a.test"},
        {L"http:/\\//me:secret@a.test", L"http:/\\//me@a.test"},
        {L"mailto:me@a.test", L"mailto:me@a.test"},
        {L"http://me@a.test:80/a:b@c", L"http://me@a.test:80/a:b@c"},
        {L"http://a.test:80?a@b", L"http://a.test:80?a@b"},
        // A trace's words are prose, in which the punctuation of ASCII may stand in a user name.
        {L"https://o'brien,(x):secret@a.test/", L"https://o'brien,(x)@a.test/"},
        {L"rated https://a.test\u2014see:ok@b.test", L"rated https://a.test\u2014see:ok@b.test"},
    };
    for (const auto& [url, shown] : cases) {
        const TraceCapture traces;
        Trace(Severity::Verbose, L"{}", url);
        EXPECT_THAT(traces.Lines(), ElementsAre(shown));
    }
}

TEST(Guard, ReportsWhatWasThrownAndWhere)
{
    struct Case {
        std::function<void()> body;
        std::wstring typeAndKind;
        std::wstring message;
    };
    const Case cases[] = {
        {[] { throw std::bad_alloc(); }, L"std::bad_alloc: kind 19", L"std::bad_alloc"},
        {[] { throw CAtlException(E_INVALIDARG); }, L"CAtlException: kind 21", L"0x80070057"},
        {[] { throw std::length_error("too long"); }, L"std::exception: kind 15", L"too long"},
        {[] { throw -7; }, L"int: kind 26", L"-7"},
        {[] { throw L"wide"; }, L"LPCWSTR: kind 31", L"wide"},
        {[] { throw 1.5; }, L"...: kind 1", L"Unknown"},
    };
    for (const Case& thrown : cases) {
        const TraceCapture traces;
        const std::wstring line = std::to_wstring(__LINE__ + 1);
        EXPECT_FALSE(Guarded(thrown.body));
        EXPECT_THAT(traces.Lines(Severity::Error),
                    ElementsAre(L"Caught " + thrown.typeAndKind +
                                L" at tests\\base\\diagnostics\\DiagnosticsTest.cpp:" + line + L": " + thrown.message));
    }
}

TEST(Guard, GivesTheResultOrTheFailureThatFits)
{
    constexpr OnException kFailure{E_OUTOFMEMORY, E_FAIL};
    EXPECT_EQ(Guarded(kFailure, [] { return S_FALSE; }), S_FALSE);
    EXPECT_EQ(Guarded(kFailure, []() -> HRESULT { throw std::bad_alloc(); }), E_OUTOFMEMORY);
    EXPECT_EQ(Guarded(kFailure, []() -> HRESULT { throw 1; }), E_FAIL);
}

TEST(Stopwatch, AddsUpItsRunsLessItsOwnCost)
{
    FakeClock clock;
    CHighResStopwatch stopwatch(clock, 2);

    stopwatch.Start();
    clock.Advance(1ms);
    EXPECT_EQ(stopwatch.ElapsedMilliseconds(), 0);
    clock.Advance(9ms);
    stopwatch.Stop();
    clock.Advance(100ms);
    EXPECT_EQ(stopwatch.ElapsedMilliseconds(), 8);

    stopwatch.Start();
    clock.Advance(5ms);
    EXPECT_EQ(stopwatch.ElapsedMilliseconds(), 11);
}

TEST(Stopwatch, TellsTheCounterResolutionAndTheLengthOfATick)
{
    FakeClock clock;
    const CHighResStopwatch stopwatch(clock, 0);
    EXPECT_TRUE(stopwatch.IsHighResolution());
    EXPECT_DOUBLE_EQ(stopwatch.TickSeconds(), 1e-3);
    EXPECT_DOUBLE_EQ(stopwatch.TickMilliseconds(), 1);
    EXPECT_DOUBLE_EQ(stopwatch.TickMicroseconds(), 1e3);

    clock.SetCounterFrequency(1);
    EXPECT_FALSE(stopwatch.IsHighResolution());
    EXPECT_DOUBLE_EQ(stopwatch.TickSeconds(), 1);
    EXPECT_DOUBLE_EQ(stopwatch.TickMilliseconds(), 1e3);
    EXPECT_DOUBLE_EQ(stopwatch.TickMicroseconds(), 1e6);
}

TEST(ExecutionTimeTrace, NamesItsScope)
{
    const TraceCapture traces;
    for (const wchar_t* label : {L"A::B", static_cast<const wchar_t*>(nullptr)})
        const CExecutionTimeTrace timing(label);

    const auto lines = traces.Lines(Severity::Information);
    ASSERT_THAT(lines, ElementsAre(EndsWith(L"ms"), EndsWith(L"ms")));
    double milliseconds = -1;
    EXPECT_EQ(std::swscanf(lines[0].c_str(), L"Time to execute A::B %lfms", &milliseconds), 1);
    EXPECT_EQ(std::swscanf(lines[1].c_str(), L"Time to execute %lfms", &milliseconds), 1);
}

TEST(SlowCallTimer, WarnsFromItsThresholdOnEvenWhenTheTickCountWraps)
{
    const auto warnings = [](std::chrono::milliseconds duration, const auto&... timerArguments) {
        const TraceCapture traces;
        FakeClock clock(std::chrono::milliseconds(UINT32_MAX - 10));
        {
            const CSlowCallTimer timer(timerArguments..., clock);
            clock.Advance(duration);
        }
        return traces.Lines(Severity::Warning);
    };
    EXPECT_THAT(warnings(49ms, L"Load", 50), IsEmpty());
    EXPECT_THAT(warnings(50ms, L"Load", 50), ElementsAre(L"Slow call: Load took 50 ms"));
    EXPECT_THAT(warnings(1h, nullptr, 50), IsEmpty());
    EXPECT_THAT(warnings(99ms, kUserCommandId), IsEmpty());
    EXPECT_THAT(warnings(100ms, kUserCommandId), ElementsAre(testing::HasSubstr(L"{46081b8f-")));
}

} // namespace
} // namespace hexpane::test
