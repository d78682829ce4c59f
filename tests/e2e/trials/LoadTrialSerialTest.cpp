// Eight browsers at once, each on a thread of its own, while everything around the module comes and goes: the
// configuration is republished, URLs are reported, and the rating service and the lookup server are killed and started
// again. Freed memory is overwritten before it is released, so that a use after release shows.

#include "base/text/StringUtilities.h"
#include "tests/e2e/phishing/ModuleFixture.h"
#include "tests/e2e/trials/ImportPatches.h"
#include "tests/e2e/trials/ProcessHandles.h"
#include "tests/e2e/trials/Trial.h"
#include "tests/ratings/RatingAnswers.h"
#include "tests/support/LookupServer.h"

#include <hexpane/Ratings.h>

#include <fmt/xchar.h>

#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace hexpane::test {
namespace {

using standin::Frame;
using standin::StatusRecord;
using standin::Tab;

constexpr InstanceId kBrowsers = 8;
constexpr uint32_t kShortPages = 60;
constexpr uint32_t kLongPages = 2000;
// A page is left before its answer when its number leaves this remainder.
constexpr uint32_t kLeftEvery = 3;
constexpr uint32_t kFrameEvery = 5;
// A tab is closed after so many pages, and the browser goes on in a new one.
constexpr uint32_t kReopenEvery = 25;
constexpr uint32_t kSamples = 10;
// With no page done for this long, the trial prints where each thread is and ends.
constexpr DWORD kStallPatience = 2 * kPatience;
// Over the second half. A leak of a few hundred bytes a page would exceed them in the long form.
constexpr int64_t kPrivateGrowthBound = 16 << 20;
constexpr int64_t kHandleGrowthBound = 64;
// How often the surroundings change while the browsers work.
constexpr DWORD kChaosPeriod = 150;
constexpr uint32_t kRatingServiceEvery = 6;
constexpr uint32_t kLookupServerEvery = 8;
constexpr uint32_t kReportEvery = 2;
// Wine now and then cannot start a program: CreateProcess fails ("cannot start a child process: error 1359"), or the
// process ends before its own code runs, and its output ends before it has said "ready". Such a start is tried again.
constexpr int kStartTries = 5;
constexpr DWORD kStartPause = 500;
constexpr uint32_t kReportTimeout = 1000;
constexpr BYTE kFreedPattern = 0xFB;
constexpr DWORD kSpareHeaps = 8;
constexpr int64_t kHeapGrowthBound = 8 << 20;

constexpr uint32_t kPageBegun = 2;
constexpr const char* kBrowserNames[kBrowsers] = {"browser 1", "browser 2", "browser 3", "browser 4",
                                                  "browser 5", "browser 6", "browser 7", "browser 8"};
constexpr InstanceId kLastTab = 1000;

// ---- freed memory is poisoned ----

std::atomic<uint64_t> g_poisonedBlocks{0};

void Poison(void* block)
{
    if (!block)
        return;
    std::memset(block, kFreedPattern, _msize(block));
    ++g_poisonedBlocks;
}

void PoisoningFree(void* block)
{
    Poison(block);
    free(block);
}

// Always moves the block, so that whoever holds on to the old address reads the pattern.
void* PoisoningRealloc(void* block, size_t size)
{
    if (!block)
        return malloc(size);
    if (size == 0) {
        PoisoningFree(block);
        return nullptr;
    }
    void* moved = malloc(size);
    if (!moved)
        return nullptr;
    std::memcpy(moved, block, std::min(size, _msize(block)));
    PoisoningFree(block);
    return moved;
}

// ---- where the threads are, when the trial hangs ----

// An image of ours, whose addresses llvm-symbolizer can name: "Hexpane.dll+0x1234".
struct Image {
    const char* name;
    uintptr_t base;
    uintptr_t end;
};

Image ImageOf(const char* name, HMODULE module)
{
    MODULEINFO info{};
    K32GetModuleInformation(GetCurrentProcess(), module, &info, sizeof info);
    const auto base = reinterpret_cast<uintptr_t>(info.lpBaseOfDll);
    return {name, base, base + info.SizeOfImage};
}

class Threads {
public:
    void Add(const char* name)
    {
        constexpr DWORD kAccess = THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION;
        const std::scoped_lock lock(m_lock);
        m_threads.push_back({name, UniqueHandle(OpenThread(kAccess, FALSE, GetCurrentThreadId()))});
    }

    // The words on each stack that point into our images: a likely call chain. Nothing is allocated while a thread
    // is suspended, since it may hold the heap's lock.
    void Print(HMODULE library)
    {
        const Image images[] = {ImageOf("Hexpane.dll", library), ImageOf("e2e_trials_tests.exe", nullptr)};
        const std::scoped_lock lock(m_lock);
        for (const auto& [name, thread] : m_threads) {
            static std::array<uintptr_t, kStackWords> words;
            CONTEXT context{};
            context.ContextFlags = CONTEXT_FULL;
            SIZE_T read = 0;
            SuspendThread(thread.Get());
            if (GetThreadContext(thread.Get(), &context)) {
                words[0] = context.Rip;
                ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<void*>(context.Rsp), &words[1],
                                  (words.size() - 1) * sizeof words[0], &read);
            }
            ResumeThread(thread.Get());

            std::printf("thread %s:", name);
            for (size_t i = 0; i < 1 + read / sizeof words[0]; ++i) {
                for (const Image& image : images) {
                    if (words[i] >= image.base && words[i] < image.end)
                        std::printf(" %s+0x%llx", image.name, static_cast<unsigned long long>(words[i] - image.base));
                }
            }
            std::printf("\n");
        }
        std::fflush(stdout);
    }

private:
    static constexpr size_t kStackWords = 4096;

    struct Entry {
        const char* name;
        UniqueHandle thread;
    };

    std::mutex m_lock;
    std::vector<Entry> m_threads;
};

// ---- the pages ----

enum class Kind { Blocked, Harmless, Suspected, Safe };
constexpr Kind kKinds[] = {Kind::Blocked, Kind::Harmless, Kind::Suspected, Kind::Safe};

struct Page {
    InstanceId tab;
    uint32_t number;

    Kind GetKind() const { return kKinds[number % std::size(kKinds)]; }
    bool IsLeft() const { return number % kLeftEvery == kLeftEvery - 1; }
    bool HasFrame() const { return number % kFrameEvery == kFrameEvery - 1; }
    // The host names carry the tab and the page, so that a rating can be told from another page's.
    std::wstring Site() const
    {
        switch (GetKind()) {
        case Kind::Blocked:
            return fmt::format(L"t{}p{}.blocked.test", tab, number);
        case Kind::Harmless:
            return fmt::format(L"t{}p{}.plain.test", tab, number);
        case Kind::Suspected:
            return L"imitation.test";
        case Kind::Safe:
            return fmt::format(L"t{}p{}.safe.test", tab, number);
        }
        return {};
    }
    // The rating service answers for the site that it knows, which may be a parent domain.
    std::wstring RatedSite() const { return GetKind() == Kind::Safe ? L"safe.test" : Site(); }
    std::wstring Url() const { return fmt::format(L"http://{}/t{}/p{}", Site(), tab, number); }
    const wchar_t* Title() const { return GetKind() == Kind::Suspected ? kSuspiciousTitle : kHarmlessTitle; }
};

// The image of one edition. Every edition blocks the same host, and one of its own.
std::vector<uint8_t> Edition(uint32_t edition)
{
    return standin::CompileDescription(fmt::format(R"({{
        "resources": {{"lookupServerHost": "localhost", "pageReportHost": "localhost", "wholePageAnalysis": true}},
        "blockList": ["blocked.test", "edition{}.test"],
        "safeList": ["safe.test"],
        "indicators": [
            {{"stage": 1, "priority": 1, "ifMatched": 0.95, "ifNotMatched": 0.25, "expressions": [
                {{"field": "Title", "method": "Contains", "text": "verify"}}]}}
        ]}})",
                                                   edition));
}

constexpr char kVerdicts[] = R"({"imitation.test": 5})";
constexpr char kRatings[] = R"([
    {"site": "imitation.test", "safety": "b", "threats": {"phishing": 1}},
    {"site": "safe.test", "safety": "g"}
])";

// ---- what a tab is told ----

struct Told {
    StatusRecord status;
    std::wstring site; // of a rating, when it names one
};

// Keeps what the module tells one tab, until the tab's thread has checked it.
class Recorder {
public:
    // The listener keeps the recorder, since the module may hold the tab's service after the tab has closed.
    static std::shared_ptr<Recorder> For(Tab& tab)
    {
        auto recorder = std::make_shared<Recorder>();
        tab.Statuses().SetListener([recorder](ISiteStatus& status) { recorder->Take(status); });
        return recorder;
    }

    // Wakes the waiters, since an answer may never come once a service has been killed.
    void NotifyAll()
    {
        const std::scoped_lock lock(m_monitor);
        m_monitor.NotifyAll();
    }

    std::vector<Told> Snapshot()
    {
        const std::scoped_lock lock(m_monitor);
        return m_told;
    }

    std::vector<Told> TakeAll()
    {
        const std::scoped_lock lock(m_monitor);
        return std::exchange(m_told, {});
    }

    // False when the time runs out or the condition gives up.
    bool WaitFor(const std::function<bool(const std::vector<Told>&)>& condition)
    {
        const std::scoped_lock lock(m_monitor);
        return m_monitor.Wait(kPatience, [&] { return condition(m_told); });
    }

private:
    void Take(ISiteStatus& status)
    {
        Told told{StatusRecord::Of(status), {}};
        RefPtr<IStatusDetail> detail;
        status.GetDetail(detail.Put());
        if (const auto threats = Query<IThreatInfo>(detail))
            told.site = TextOf(*threats, &IThreatInfo::GetSite);

        const std::scoped_lock lock(m_monitor);
        m_told.push_back(std::move(told));
        m_monitor.NotifyAll();
    }

    standin::Monitor m_monitor;
    std::vector<Told> m_told;
};

// Sites that many pages share cannot tell a page.
bool IsSharedSite(const std::wstring& site)
{
    return site == L"imitation.test" || site == L"safe.test";
}

bool IsEngine(const StatusRecord& status)
{
    return status.IsFrom(StatusType::Safety, StatusSource::PhishingEngine);
}

bool IsPageBegun(const StatusRecord& status)
{
    return IsEngine(status) && status.level == 50 && !status.flag && status.id == kPageBegun;
}

bool IsRating(const StatusRecord& status)
{
    return status.IsFrom(StatusType::Safety, StatusSource::SafetyRating);
}

// What a plug-in says when it begins a page with its rating still to come.
bool IsRatingAwaited(const StatusRecord& status)
{
    return IsRating(status) && !status.flag && !status.id;
}

// What the tab was told since a plug-in began its current page; the statuses before belong to the page that was left.
std::span<const Told> OfThisPage(const std::vector<Told>& told, bool (*begins)(const StatusRecord&))
{
    const auto last = std::ranges::find_if(told.rbegin(), told.rend(), [&](const Told& t) { return begins(t.status); });
    return last == told.rend() ? std::span<const Told>() : std::span(last.base() - 1, told.end());
}

// The engine's latest status, of those given.
std::optional<StatusRecord> FinalLevel(std::span<const Told> told)
{
    std::optional<StatusRecord> last;
    for (const Told& t : told) {
        if (IsEngine(t.status))
            last = t.status;
    }
    return last;
}

// ---- the surroundings ----

// Counts the kills, so that a page can tell whether its services stayed up throughout.
struct Surroundings {
    std::atomic<uint32_t> ratingEpoch{0};
    std::atomic<bool> ratingUp{false};
};

struct Sample {
    uint32_t pages;
    int64_t privateBytes;
    int64_t heapBytes;
    int64_t handles;
    uint32_t objects;
};

// The bytes in use in all heaps of the process.
int64_t HeapBytesInUse()
{
    std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + kSpareHeaps);
    heaps.resize(GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
    int64_t bytes = 0;
    for (HANDLE heap : heaps) {
        if (!HeapLock(heap))
            continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heap, &entry)) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                bytes += entry.cbData;
        }
        HeapUnlock(heap);
    }
    return bytes;
}

Sample Measure(uint32_t pages, const standin::LoadedModule& module)
{
    PROCESS_MEMORY_COUNTERS memory{};
    K32GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
    return {pages, static_cast<int64_t>(memory.PagefileUsage), HeapBytesInUse(),
            static_cast<int64_t>(HandlesOfThisProcess().size()), module.ObjectCount()};
}

struct Tally {
    uint32_t pages = 0;
    uint32_t left = 0;
    uint32_t blocked = 0;
    uint32_t knownPhishing = 0;
    uint32_t unsafe = 0;
    uint32_t ratedWithSite = 0;
    uint32_t unanswered = 0;

    void Add(const Tally& other)
    {
        pages += other.pages;
        left += other.left;
        blocked += other.blocked;
        knownPhishing += other.knownPhishing;
        unsafe += other.unsafe;
        ratedWithSite += other.ratedWithSite;
        unanswered += other.unanswered;
    }
};

class LoadTrialSerialTest : public ModuleFixture {
protected:
    void SetUp() override
    {
        WriteFileBytes(TempPath(L"ratings.json"), kRatings);
        // A report that the server refuses waits out its time.
        SetSetting(L"ReportURLTimeoutMsec", kReportTimeout);
        section.Publish(Edition(0));
        Load();
        ASSERT_EQ(module->Ratings().initialized, S_OK);
    }

    // One browser: checks each page that it has left, and waits on those that it keeps. Now and then it closes its
    // tab, with work in flight, and goes on in a new one.
    Tally Browse(InstanceId id, uint32_t pages)
    {
        m_threads.Add(kBrowserNames[id - 1]);
        Tally tally;
        std::vector<Told> pending;
        InstanceId instance = id;
        Tab* tab = &module->OpenTab(instance);
        auto recorder = Recorder::For(*tab);
        const auto collect = [&] {
            std::vector<Told> told = recorder->TakeAll();
            pending.insert(pending.end(), told.begin(), told.end());
        };
        Watch(recorder);

        for (uint32_t number = 0; number < pages && !HasFailure() && !m_chaosFailed; ++number) {
            const Page page{id, number};
            const uint32_t ratingEpoch = surroundings.ratingEpoch;
            const bool ratingUp = surroundings.ratingUp;

            LoadPage(*tab, page);
            // The host's own history is not needed: the recorder has it all.
            tab->Statuses().ClearHistory();
            if (page.IsLeft()) {
                ++tally.left;
            } else {
                WaitForAnswers(*recorder, page, ratingEpoch, ratingUp, tally);
                CheckAnswers(*recorder, page);
                tab->AnalysisDone(page.Url());
                tab->EndPage(page.Url());
            }
            collect();
            CheckFinishedPages(pending, id, number + 1, tally);

            if (number % kReopenEvery == kReopenEvery - 1 || number == pages - 1) {
                module->CloseTab(instance);
                collect();
                CheckFinishedPages(pending, id, number + 1, tally, true);
                pending.clear();
                if (number != pages - 1) {
                    instance += kBrowsers;
                    tab = &module->OpenTab(instance);
                    recorder = Recorder::For(*tab);
                    Watch(recorder);
                }
            }
            ++tally.pages;
            {
                // Under the lock, so that the waiter cannot miss it between its test and its sleep.
                const std::scoped_lock lock(m_progress);
                ++m_pagesDone;
            }
            m_progress.NotifyAll();
        }
        return tally;
    }

    // Some pages have a frame, which is loaded first.
    static void LoadPage(const Tab& tab, const Page& page)
    {
        const Frame top = Frame::Top(page.Url());
        tab.Navigate(top);
        if (page.HasFrame()) {
            const Frame child = top.Child(1, fmt::format(L"http://frame.test/t{}/p{}", page.tab, page.number));
            tab.Navigate(child);
            LoadFrame(tab, child, kHarmlessTitle, 1);
        }
        LoadFrame(tab, top, page.Title());
    }

    // Until that many pages are done in all. False only when no page at all is done within the patience: a slow
    // machine takes longer, a stopped one makes no progress.
    bool WaitForPages(uint32_t due)
    {
        const std::scoped_lock lock(m_progress);
        for (;;) {
            const uint32_t before = m_pagesDone;
            const auto isDue = [&] { return m_pagesDone >= due || HasFailure() || m_chaosFailed; };
            if (!m_progress.Wait(kStallPatience, [&] { return m_pagesDone != before || isDue(); }))
                return false;
            if (isDue())
                return true;
        }
    }

    void Watch(const std::shared_ptr<Recorder>& recorder)
    {
        const std::scoped_lock lock(m_recordersLock);
        std::erase_if(m_recorders, [](const std::weak_ptr<Recorder>& watched) { return watched.expired(); });
        m_recorders.push_back(recorder);
    }

    // The engine always answers. A rating may be lost with a killed service, which wakes the waiter.
    void WaitForAnswers(Recorder& recorder, const Page& page, uint32_t ratingEpoch, bool ratingUp, Tally& tally)
    {
        // A known phishing page is not analysed further, so it is never complete. A suspected page may be complete
        // before its content is judged: an answer of the server finishes the frame too.
        const auto answered = [&page](const StatusRecord& status) {
            switch (page.GetKind()) {
            case Kind::Blocked:
                return status.level == 700;
            case Kind::Suspected:
                return status.level >= 600;
            case Kind::Harmless:
            case Kind::Safe:
                break;
            }
            return status.flag != 0;
        };
        const bool engineAnswered = recorder.WaitFor([&](const std::vector<Told>& told) {
            return std::ranges::any_of(OfThisPage(told, IsPageBegun),
                                       [&](const Told& t) { return IsEngine(t.status) && answered(t.status); });
        });
        EXPECT_TRUE(engineAnswered) << "The engine gave no answer to " << Narrow(page.Url());

        // An answer to a page that was left also says "answered", with the levels of a page not yet rated. With the
        // service up all along, the page's own rating must come.
        const bool rated = recorder.WaitFor([&](const std::vector<Told>& told) {
            return surroundings.ratingEpoch != ratingEpoch ||
                   std::ranges::any_of(OfThisPage(told, IsRatingAwaited), [&](const Told& t) {
                       return IsRating(t.status) && t.status.flag && (!ratingUp || t.site == page.RatedSite());
                   });
        });
        EXPECT_TRUE(rated) << "The rating of " << Narrow(page.Url()) << " did not come";
        if (surroundings.ratingEpoch != ratingEpoch)
            ++tally.unanswered;
    }

    void CheckAnswers(Recorder& recorder, const Page& page)
    {
        const std::vector<Told> told = recorder.Snapshot();
        const std::optional<StatusRecord> engine = FinalLevel(OfThisPage(told, IsPageBegun));
        const std::string url = Narrow(page.Url());
        if (!engine)
            return;
        switch (page.GetKind()) {
        case Kind::Blocked:
            EXPECT_EQ(*engine, Status(700, 9)) << url;
            break;
        case Kind::Harmless:
            EXPECT_EQ(*engine, Status(50, 1, true)) << url;
            break;
        case Kind::Suspected:
            EXPECT_GE(engine->level, 600U) << url;
            break;
        case Kind::Safe:
            EXPECT_LT(engine->level, 600U) << url;
            break;
        }
    }

    // Splits what the tab was told by the engine's page-begun status, and checks each page that is over. A page's
    // statuses belong to it alone: its level never falls, a blocked page reaches 700, and no page gets a level that
    // only its neighbour could have earned.
    // When the tab is closed, its last page is over too.
    void CheckFinishedPages(std::vector<Told>& pending, InstanceId id, uint32_t current, Tally& tally,
                            bool closed = false)
    {
        for (;;) {
            const auto begun = [](const Told& t) { return IsPageBegun(t.status); };
            const auto first = std::ranges::find_if(pending, begun);
            if (first == pending.end())
                return;
            const auto next = std::find_if(first + 1, pending.end(), begun);
            if (next == pending.end() && !closed)
                return;

            const uint32_t number = m_checked[id]++;
            ASSERT_LT(number, current) << "tab " << id << " was told of more pages than it visited";
            CheckPage(Page{id, number}, std::span(first, next), tally);
            pending.erase(pending.begin(), next);
        }
    }

    void CheckPage(const Page& page, std::span<const Told> told, Tally& tally)
    {
        const std::string url = Narrow(page.Url());
        uint32_t level = 0;
        uint32_t highest = 0;
        // The rating plug-in begins a page with the top frame's navigation, after the engine: until then the
        // previous page's rating may still come.
        bool ratingBegun = false;
        const std::wstring previousSite = page.number ? Page{page.tab, page.number - 1}.RatedSite() : L"";
        for (const Told& t : told) {
            if (IsEngine(t.status)) {
                EXPECT_GE(t.status.level, level) << url << ": the level fell to " << t.status;
                level = t.status.level;
                highest = std::max(highest, level);
            } else if (IsRatingAwaited(t.status)) {
                ratingBegun = true;
            } else if (!t.site.empty() && !IsSharedSite(t.site) && !(!ratingBegun && t.site == previousSite)) {
                EXPECT_EQ(Narrow(t.site), Narrow(page.RatedSite())) << url << " was rated as another site";
            }
        }
        switch (page.GetKind()) {
        case Kind::Blocked:
            EXPECT_EQ(highest, 700U) << url << " was not blocked";
            tally.blocked += highest == 700;
            break;
        case Kind::Harmless:
        case Kind::Safe:
            EXPECT_LT(highest, 600U) << url << " has a neighbour's verdict";
            break;
        case Kind::Suspected:
            tally.knownPhishing += highest == 700;
            tally.unsafe += highest == 600;
            break;
        }
        tally.ratedWithSite += std::ranges::any_of(told, [&](const Told& t) { return t.site == page.RatedSite(); });
    }

    static std::string Narrow(const std::wstring& text) { return StringUtilities::WideToUtf8(text); }

    // The other side of the trial: everything that the browsers depend on changes under them.
    void Disturb(const Signal& done)
    {
        const RefPtr<IZPEXEngineHost> engineHost = host->Service<IZPEXEngineHost>();
        std::optional<ChildProcess> ratingService;
        std::optional<LookupServer> lookupServer;
        const auto startRatings = [&] {
            ratingService.emplace(L"RatingService.exe", L'"' + TempPath(L"ratings.json") + L'"');
            if (const auto line = ratingService->ReadLine(); line != "ready")
                throw std::runtime_error(line ? "its first line was \"" + *line + '"' : "its output ended at once");
            surroundings.ratingUp = true;
        };
        // The server throws when it has not said "ready".
        const auto startLookup = [&] { lookupServer.emplace(kVerdicts); };
        const bool started = StartService("rating service", startRatings) && StartService("lookup server", startLookup);
        m_chaosReady.Set();
        if (!started)
            return;

        // Reports wait for their answer, so they have a thread of their own.
        m_threads.Add("surroundings");
        std::jthread reporter([&](const std::stop_token& stop) {
            m_threads.Add("reporter");
            for (uint32_t i = 0; !stop.stop_requested(); ++i) {
                engineHost->SubmitReport(fmt::format(L"http://reported{}.test/", i).c_str(), 1 + i % 5, L"load", false);
                ++m_reports;
                if (done.Wait(kChaosPeriod * kReportEvery))
                    break;
            }
        });

        for (uint32_t round = 1; !done.Wait(kChaosPeriod); ++round) {
            section.Publish(Edition(round));
            reload.Signal();
            ++m_editions;
            if (round % kRatingServiceEvery == 0) {
                surroundings.ratingUp = false;
                ++surroundings.ratingEpoch;
                ratingService.reset();
                WakeBrowsers();
                if (!StartService("rating service", startRatings))
                    return;
                ++m_ratingRestarts;
            }
            if (round % kLookupServerEvery == 0) {
                lookupServer.reset();
                if (!StartService("lookup server", startLookup))
                    return;
                ++m_lookupRestarts;
            }
        }
    }

    // Starts a service, which throws when it has not started, and tries again after a pause. When the last try fails
    // too, the failure is kept for the test's own thread, which reports it, and the browsers stop.
    template <class Starter>
    bool StartService(const char* service, const Starter& start)
    {
        std::string error;
        for (int tried = 1; tried <= kStartTries; ++tried) {
            if (tried > 1)
                Sleep(kStartPause);
            try {
                start();
                return true;
            } catch (const std::exception& failure) {
                error = failure.what();
            }
        }
        {
            const std::scoped_lock lock(m_progress);
            m_chaosFailure = fmt::format("The {} did not start in {} tries (the last: {}), with {} pages done and {} "
                                         "rating-service and {} lookup-server restarts before",
                                         service, kStartTries, error, m_pagesDone.load(), m_ratingRestarts.load(),
                                         m_lookupRestarts.load());
            m_chaosFailed = true;
        }
        m_progress.NotifyAll();
        return false;
    }

    std::string ChaosFailure()
    {
        const std::scoped_lock lock(m_progress);
        return m_chaosFailure;
    }

    void WakeBrowsers()
    {
        const std::scoped_lock lock(m_recordersLock);
        for (const std::weak_ptr<Recorder>& watched : m_recorders) {
            if (const auto recorder = watched.lock())
                recorder->NotifyAll();
        }
    }

    standin::ConfigurationSection section;
    const standin::ReloadEvent reload;
    const ImportPatches poisoning{{{"free", PoisoningFree}, {"realloc", PoisoningRealloc}}};
    Surroundings surroundings;

    Threads m_threads;
    std::mutex m_recordersLock;
    std::vector<std::weak_ptr<Recorder>> m_recorders;
    std::array<uint32_t, kBrowsers + 1> m_checked{};
    std::atomic<uint32_t> m_pagesDone{0};
    standin::Monitor m_progress;
    Signal m_chaosReady;
    std::atomic<uint32_t> m_editions{0};
    std::atomic<uint32_t> m_reports{0};
    std::atomic<uint32_t> m_ratingRestarts{0};
    std::atomic<uint32_t> m_lookupRestarts{0};
    // Set once, by the thread that changes the surroundings, when a service could not be started.
    std::atomic<bool> m_chaosFailed{false};
    std::string m_chaosFailure; // under m_progress
};

TEST_F(LoadTrialSerialTest, EightBrowsersKeepTheirOwnVerdictsWhileTheServicesComeAndGo)
{
    const uint32_t pagesEach = IsLongTrial() ? kLongPages : kShortPages;
    const uint32_t total = pagesEach * kBrowsers;
    const Signal done;
    std::jthread chaos([&] { Disturb(done); });
    ASSERT_TRUE(m_chaosReady.Wait());
    if (m_chaosFailed) {
        chaos.join();
        FAIL() << ChaosFailure();
    }

    const uint64_t start = GetTickCount64();
    std::array<Tally, kBrowsers> tallies{};
    std::vector<std::jthread> browsers;
    for (InstanceId id = 1; id <= kBrowsers; ++id)
        browsers.emplace_back([&, id] { tallies[id - 1] = Browse(id, pagesEach); });

    // A hang fails the trial instead of stopping it: no wait of a browser may take longer than its patience.
    std::vector<Sample> samples{Measure(0, *module)};
    for (uint32_t sample = 1; sample <= kSamples; ++sample) {
        if (!WaitForPages(total * sample / kSamples)) {
            ADD_FAILURE() << "No progress: " << m_pagesDone << " of " << total << " pages";
            m_threads.Print(module->Handle());
            TerminateProcess(GetCurrentProcess(), 3);
        }
        if (m_chaosFailed)
            break;
        samples.push_back(Measure(m_pagesDone, *module));
    }
    browsers.clear();
    const double seconds = static_cast<double>(GetTickCount64() - start) / 1000;
    done.Set();
    chaos.join();
    if (m_chaosFailed)
        FAIL() << ChaosFailure() << ", of " << total << " pages";
    // The editions did reach the engine.
    WaitUntilBlocked(module->OpenTab(kLastTab), fmt::format(L"edition{}.test", m_editions.load()));

    Tally tally;
    for (const Tally& each : tallies)
        tally.Add(each);
    std::printf("%u pages in %.1f s: %u left, %u blocked, suspected %u at 700 and %u at 600, %u rated by site, %u "
                "ratings lost to a kill; %u editions, %u reports, %u rating-service and %u lookup-server restarts\n",
                tally.pages, seconds, tally.left, tally.blocked, tally.knownPhishing, tally.unsafe, tally.ratedWithSite,
                tally.unanswered, m_editions.load(), m_reports.load(), m_ratingRestarts.load(),
                m_lookupRestarts.load());
    for (const Sample& sample : samples)
        std::printf("  after %5u pages: private %8lld KB, heap %8lld KB, %5lld handles, %5u objects\n", sample.pages,
                    static_cast<long long>(sample.privateBytes >> 10), static_cast<long long>(sample.heapBytes >> 10),
                    static_cast<long long>(sample.handles), sample.objects);

    EXPECT_EQ(tally.pages, total);
    std::printf("%llu blocks poisoned as the module released them\n",
                static_cast<unsigned long long>(g_poisonedBlocks.load()));
    EXPECT_GT(g_poisonedBlocks, 0U) << "The module's releases were not redirected";
    // The highest of the second half, against its start: the tabs that close at the end must not hide a growth.
    const Sample& half = samples[kSamples / 2];
    const auto highest = [&](int64_t Sample::* field) {
        return std::ranges::max(std::span(samples).subspan(kSamples / 2), {}, field).*field - half.*field;
    };
    EXPECT_LT(highest(&Sample::privateBytes), kPrivateGrowthBound);
    EXPECT_LT(highest(&Sample::heapBytes), kHeapGrowthBound);
    EXPECT_LT(highest(&Sample::handles), kHandleGrowthBound);
}

} // namespace
} // namespace hexpane::test
