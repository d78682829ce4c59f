// Hexpane.dll with one of its allocations refused: while it loads, classifies a page, rates one, annotates a search
// page and unloads. Whichever allocation it is, the host must get result codes, the module must come to rest and give
// back every object, and the library must unload.

#include "base/platform/Variant.h"
#include "standins/host/core/LoadedModule.h"
#include "standins/runtime/Profile.h"
#include "tests/e2e/trials/ImportPatches.h"
#include "tests/e2e/trials/Trial.h"
#include "tests/phishing/EngineSamples.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FakeDocument.h"

#include <hexpane/Ratings.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace hexpane::test {
namespace {

using standin::Frame;
using standin::kHostPatience;
using standin::StatusRecord;

constexpr InstanceId kTab = 1;
constexpr RatingOwnerId kMarkerOwner = 1000;
constexpr wchar_t kSuspiciousUrl[] = L"http://imitation.test/login";
constexpr wchar_t kSearchUrl[] = L"https://www.rummagle.example/search.html?q=boots";
constexpr char kRatings[] = R"([
    {"site": "imitation.test", "safety": "w"},
    {"site": "shop.test", "safety": "g"},
    {"site": "tools.test", "safety": "b"}
])";
const StatusRecord kSuspicious = Status(600, 3, true);
const StatusRecord kCaution{1, 4, 500, 1, 0};

// How many rounds of posts, ratings and work a page may need before it rests. Each round takes one answer further.
constexpr int kSettlingRounds = 8;
// The short form refuses every third allocation of the module's threads, and some of the host's thread: a spread over
// the whole scenario, the first ones, which fall while the module loads, and those around the search patterns'
// expressions, where the standard library's locales once ended the process.
constexpr uint64_t kWorkerStride = 3;
constexpr uint64_t kFirstRuns = 12;
constexpr std::pair<uint64_t, uint64_t> kPatternRuns{420, 505};
constexpr uint64_t kHostSpread = 60;

// Where a refused allocation falls. The host's thread calls the module in the same order each run, so its count is
// repeatable; the module's own threads share a count whose order depends on timing.
enum class Side { Host, Workers };

struct Fault {
    Side side = Side::Host;
    uint64_t number = 0; // from 1; 0 refuses none
};

struct Counts {
    uint64_t host = 0;
    uint64_t workers = 0;
};

// Counts the module's allocations while armed, and refuses the one that the fault names.
class AllocationFaults {
public:
    static void Arm(Fault fault)
    {
        s_hostThread = GetCurrentThreadId();
        s_hostCount = s_workerCount = 0;
        s_fault = fault;
        s_armed = true;
    }

    static Counts Disarm()
    {
        s_armed = false;
        return {s_hostCount, s_workerCount};
    }

    static bool Refuse()
    {
        if (!s_armed)
            return false;
        const Side side = GetCurrentThreadId() == s_hostThread ? Side::Host : Side::Workers;
        const uint64_t number = ++(side == Side::Host ? s_hostCount : s_workerCount);
        return side == s_fault.side && number == s_fault.number;
    }

private:
    static inline std::atomic<bool> s_armed = false;
    static inline std::atomic<DWORD> s_hostThread = 0;
    static inline std::atomic<uint64_t> s_hostCount = 0;
    static inline std::atomic<uint64_t> s_workerCount = 0;
    static inline Fault s_fault;
};

void* RefusingMalloc(size_t size)
{
    return AllocationFaults::Refuse() ? (errno = ENOMEM, nullptr) : std::malloc(size);
}

void* RefusingCalloc(size_t count, size_t size)
{
    return AllocationFaults::Refuse() ? (errno = ENOMEM, nullptr) : std::calloc(count, size);
}

void* RefusingRealloc(void* block, size_t size)
{
    return AllocationFaults::Refuse() ? (errno = ENOMEM, nullptr) : std::realloc(block, size);
}

FILE* RefusingFopen(const char* path, const char* mode)
{
    return AllocationFaults::Refuse() ? (errno = ENOMEM, nullptr) : std::fopen(path, mode);
}

FILE* RefusingWfopen(const wchar_t* path, const wchar_t* mode)
{
    return AllocationFaults::Refuse() ? (errno = ENOMEM, nullptr) : _wfopen(path, mode);
}

HLOCAL WINAPI RefusingLocalAlloc(UINT flags, SIZE_T size)
{
    return AllocationFaults::Refuse() ? (SetLastError(ERROR_NOT_ENOUGH_MEMORY), nullptr) : LocalAlloc(flags, size);
}

BSTR WINAPI RefusingSysAllocStringLen(const OLECHAR* text, UINT length)
{
    return AllocationFaults::Refuse() ? nullptr : SysAllocStringLen(text, length);
}

SAFEARRAY* WINAPI RefusingSafeArrayCreateVector(VARTYPE type, LONG lowerBound, ULONG count)
{
    return AllocationFaults::Refuse() ? nullptr : SafeArrayCreateVector(type, lowerBound, count);
}

HRESULT WINAPI RefusingVariantChangeType(VARIANTARG* target, VARIANTARG* source, USHORT flags, VARTYPE type)
{
    return AllocationFaults::Refuse() ? E_OUTOFMEMORY : VariantChangeType(target, source, flags, type);
}

// A search page whose script gives two results and takes their marks.
class SearchPage final : public standin::Document {
public:
    SearchPage() : Document(kSearchUrl) {}

    HRESULT InsertScript(const wchar_t*, const wchar_t*) override { return S_OK; }

    HRESULT CallFunction(BSTR name, VARIANT*, uint32_t, VARIANT* result) override
    {
        const std::wstring_view function(name, SysStringLen(name));
        Variant answer;
        if (function == L"wg_collectURLs") {
            Variant urls[] = {Variant::FromText(L"http://shop.test/"), Variant::FromText(L"http://tools.test/")};
            answer = Variant::FromArray(urls);
        } else if (function == L"wg_getPageDirection") {
            answer = Variant::FromText(L"ltr");
        } else if (function == L"wg_setResults") {
            m_marked = true;
            answer = Variant::FromBool(true);
        } else {
            return E_INVALIDARG;
        }
        if (result)
            *result = answer.Detach();
        return S_OK;
    }

    bool Marked() const { return m_marked; }

private:
    std::atomic<bool> m_marked = false;
};

class MarkerAnswer final : public CObject<IRatingCallback> {
public:
    bool Wait() const { return m_answered.Wait(kHostPatience); }
    HRESULT OnRatingsComplete(IRatingCollection*, HRESULT, uint64_t, uint64_t) override
    {
        return m_answered.Set(), S_OK;
    }

private:
    const Signal m_answered;
};

struct Outcome {
    Counts allocations;
    bool classified = false;
    bool rated = false;
    bool annotated = false;
};

class OutOfMemoryTrialTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestConfiguration().PublishToDataFolder();
        WriteFileBytes(TempPath(L"ratings.json"), kRatings);
        // The search engine of the samples, where the module looks for it.
        WriteFileBytes(TempPath(L"VLX\\WGKDX.dat"), "");
        ASSERT_TRUE(CopyFileW(SourcePath(L"samples\\WGKDX.dat").c_str(), TempPath(L"VLX\\WGKDX.dat").c_str(), FALSE));

        m_service.emplace(L"RatingService.exe", L'"' + TempPath(L"ratings.json") + L'"');
        ASSERT_EQ(m_service->ReadLine(), "ready");
    }

    // Posts, timers, ratings and the module's workers, until none of them has anything left to do. False when one of
    // them does not come to rest.
    static bool Settle(standin::Host& host)
    {
        for (int round = 0; round < kSettlingRounds; ++round) {
            // The service answers in order, so every earlier rating is in when the marker's is.
            if (const auto provider = host.Service<ISiteRatingProvider>()) {
                const auto marker = MakeObject<MarkerAnswer>();
                RatingRequestId request = kNoRatingRequest;
                const HRESULT asked =
                    provider->GetRatingAsync(kMarkerOwner, L"http://marker.invalid/", marker.Get(), 0, 0, &request);
                if (SUCCEEDED(asked) && request != kNoRatingRequest && !marker->Wait())
                    return false;
            }
            if (!standin::qzStandInWaitForIdleWorkers(kHostPatience))
                return false;
            bool ran = false;
            while (host.Callbacks().RunNext(kTab))
                ran = true;
            if (!ran)
                return true;
        }
        return false;
    }

    static Frame SuspiciousPage()
    {
        FakeNode form{.tag = L"FORM",
                      .children = {FakeNode{.tag = L"INPUT", .attributes = {{L"type", L"password"}}},
                                   FakeNode{.tag = L"A", .attributes = {{L"href", L"http://bank.test/"}}}}};
        const auto document = MakeObject<FakeDocument>(
            FakeNode{.tag = L"BODY", .text = L"Sign in to your bank", .children = {std::move(form)}});
        document->url = kSuspiciousUrl;
        document->title = kSuspiciousTitle;
        return {.url = kSuspiciousUrl, .document = document};
    }

    // The host's events of a page, as a browser of this kind fires them. Their codes are the module's business.
    static void Load(const standin::Tab& tab, const Frame& page, std::wstring_view title)
    {
        tab.Statuses().ClearHistory();
        tab.Navigate(page);
        bool collectionRequested = false;
        tab.DocumentComplete(page, &collectionRequested);
        if (collectionRequested)
            tab.ScriptMessage(L"zpex", CollectedPage(title), page.document);
    }

    // One run of the scenario, with the allocation of that number refused; 0 refuses none.
    Outcome Run(Fault fault)
    {
        const char* side = fault.side == Side::Host ? "the host's thread" : "the module's threads";
        SCOPED_TRACE(testing::Message() << "refusing allocation " << fault.number << " on " << side);
        // A crash ends the process, so it is told beforehand which run it was.
        std::fprintf(stderr, "refusing allocation %llu on %s\n", static_cast<unsigned long long>(fault.number), side);
        std::fflush(stderr);

        Outcome outcome;
        const auto host = MakeObject<standin::Host>(BrowserKind::FirstDom);
        EXPECT_TRUE(host->Settings().Install());
        const std::wstring path = standin::ProductPath(L"Hexpane.dll");

        AllocationFaults::Arm(fault);
        // Held apart from the host's, so that the count can be read whatever the host manages.
        const HMODULE library = LoadLibraryW(path.c_str());
        if (library) {
            Exercise(*host, outcome);
            const auto objectCount = FindExport<GetObjectCountFunction>(library, "GetObjectCount");
            const uint32_t left = objectCount();
            EXPECT_EQ(left, 0U) << "the module keeps objects";
            if (left == 0)
                FreeLibrary(library);
        }
        outcome.allocations = AllocationFaults::Disarm();
        EXPECT_FALSE(GetModuleHandleW(L"Hexpane.dll")) << "the library stays loaded";
        return outcome;
    }

    void Exercise(standin::Host& host, Outcome& outcome)
    {
        std::optional<standin::LoadedModule> module;
        try {
            module.emplace(host);
        } catch (const std::runtime_error&) {
            return; // a plug-in object was refused, with a result code
        }
        try {
            const standin::Tab& tab = module->OpenTab(kTab);
            Load(tab, SuspiciousPage(), kSuspiciousTitle);
            EXPECT_TRUE(Settle(host)) << "the module does not come to rest";
            const auto engine = EngineStatuses(tab);
            outcome.classified = std::ranges::find(engine, kSuspicious) != engine.end();
            const auto rating = tab.Statuses().History(StatusType::Safety, StatusSource::SafetyRating);
            outcome.rated = std::ranges::find(rating, kCaution) != rating.end();

            const auto search = MakeObject<SearchPage>();
            Load(tab, {.url = kSearchUrl, .document = search}, kHarmlessTitle);
            EXPECT_TRUE(Settle(host)) << "the module does not come to rest";
            outcome.annotated = search->Marked();
        } catch (const std::runtime_error&) {
            // an instance was refused, with a result code
        }
        EXPECT_EQ(module->Unload(kHostPatience), 0U);
    }

    std::optional<ChildProcess> m_service;
    const ImportPatches m_patches{{
        {"malloc", RefusingMalloc},
        {"calloc", RefusingCalloc},
        {"realloc", RefusingRealloc},
        {"fopen", RefusingFopen},
        {"_wfopen", RefusingWfopen},
        {"LocalAlloc", RefusingLocalAlloc},
        {"SysAllocStringLen", RefusingSysAllocStringLen},
        {"SafeArrayCreateVector", RefusingSafeArrayCreateVector},
        {"VariantChangeType", RefusingVariantChangeType},
    }};
};

// Gives every number up to the count in the long form; else the first ones, a range, and a spread.
std::set<uint64_t> SomeNumbers(uint64_t count, uint64_t first, std::pair<uint64_t, uint64_t> range, uint64_t spread)
{
    std::set<uint64_t> numbers;
    const auto add = [&](uint64_t number) {
        if (number >= 1 && number <= count)
            numbers.insert(number);
    };
    for (uint64_t number = 1; number <= (IsLongTrial() ? count : first); ++number)
        add(number);
    for (uint64_t number = range.first; !IsLongTrial() && number < range.second; ++number)
        add(number);
    for (uint64_t i = 0; !IsLongTrial() && i < spread; ++i)
        add(1 + i * count / spread);
    return numbers;
}

TEST_F(OutOfMemoryTrialTest, EveryRefusedAllocationEndsInResultCodesAndAnUnload)
{
    const Outcome whole = Run({});
    ASSERT_TRUE(whole.classified && whole.rated && whole.annotated) << "the scenario does not reach all three";
    ASSERT_GT(whole.allocations.workers, 0U) << "the module's threads allocate nothing";

    // The module's threads may allocate less in one run than in another, so a run may refuse none.
    std::vector<Fault> faults;
    for (const uint64_t number : SomeNumbers(whole.allocations.host, kFirstRuns, kPatternRuns, kHostSpread))
        faults.push_back({Side::Host, number});
    for (uint64_t number = 1; number <= whole.allocations.workers; number += IsLongTrial() ? 1 : kWorkerStride)
        faults.push_back({Side::Workers, number});

    const DWORD start = GetTickCount();
    for (const Fault& fault : faults) {
        Run(fault);
        if (HasFailure())
            break;
    }
    std::printf("%llu allocations on the host's thread and %llu on the module's, %zu runs, %lu ms\n",
                static_cast<unsigned long long>(whole.allocations.host),
                static_cast<unsigned long long>(whole.allocations.workers), faults.size(), GetTickCount() - start);
}

} // namespace
} // namespace hexpane::test
