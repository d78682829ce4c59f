// The module is loaded, put to work, uninitialised with that work still under way, and unloaded, many times in one
// process. Each time, nothing of it may stay behind: no object, no thread, no handle, and no code that could still run.

#include "base/platform/CodePage.h"
#include "frame/OutParameter.h"
#include "frame/VariantArrays.h"
#include "standins/host/core/LoadedModule.h"
#include "tests/e2e/trials/ProcessHandles.h"
#include "tests/e2e/trials/Trial.h"
#include "tests/phishing/EngineSamples.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LookupServer.h"
#include "tests/support/Signal.h"
#include "tests/support/TestEnvironment.h"

#include <hexpane/EngineHost.h>

#include <gmock/gmock.h>

#include <tlhelp32.h>

#include <array>
#include <filesystem>
#include <set>
#include <span>
#include <thread>

namespace hexpane::test {
namespace {

using standin::Frame;
using standin::Tab;

constexpr int kShortRuns = 2;
constexpr int kLongRuns = 100;
// Long enough for a timer, a posted message, an APC or a waiting thread that the module left behind to reach its freed
// code, and so crash the process.
constexpr DWORD kGraceAfterUnload = 500;

constexpr InstanceId kPagesTab = 1;
constexpr InstanceId kRatedTab = 2;
constexpr InstanceId kSearchTab = 3;
constexpr int kSuspiciousPages = 3;

// The service keeps the answers for these sites until it is asked about another. The module asks about a site only
// once while its rating is out.
constexpr char kRatings[] = R"([{"site": "late.test", "safety": "b", "fault": "late"},
                                {"site": "held.example", "safety": "b", "fault": "late"}])";
const std::wstring kSearchUrl = L"http://www.rummagle.example/search.html?q=boots";
// How the rating service logs a request for the one result of a search page: one URL, after the page's own.
const std::string kSearchRequest = "1 " + ToNarrow(kSearchUrl, CodePage::Ansi) + ' ';

// The start and the current instruction of one thread of this process.
struct ThreadRecord {
    DWORD id = 0;
    uintptr_t start = 0;
    uintptr_t instruction = 0; // 0 for the thread that looks
    std::wstring startModule;
};

std::wstring ModuleNameAt(uintptr_t address)
{
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<const wchar_t*>(address), &module))
        return L"?";
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(module, path, MAX_PATH);
    return std::filesystem::path(path).filename().wstring();
}

uintptr_t StartAddressOf(HANDLE thread)
{
    using QueryFunction = LONG(WINAPI*)(HANDLE, ULONG, void*, ULONG, ULONG*);
    constexpr ULONG kWin32StartAddress = 9;
    static const auto query = FindExport<QueryFunction>(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationThread");
    uintptr_t start = 0;
    if (!query || query(thread, kWin32StartAddress, &start, sizeof start, nullptr) != 0)
        return 0;
    return start;
}

std::vector<ThreadRecord> ThreadsOfThisProcess()
{
    const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    std::vector<ThreadRecord> threads;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL found = Thread32First(snapshot.Get(), &entry); found; found = Thread32Next(snapshot.Get(), &entry)) {
        if (entry.th32OwnerProcessID != GetCurrentProcessId())
            continue;
        constexpr DWORD kAccess = THREAD_QUERY_INFORMATION | THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT;
        const UniqueHandle thread(OpenThread(kAccess, FALSE, entry.th32ThreadID));
        if (!thread)
            continue; // it has ended since the snapshot
        ThreadRecord record{.id = entry.th32ThreadID, .start = StartAddressOf(thread.Get()), .startModule = {}};
        if (record.id != GetCurrentThreadId()) {
            // Nothing is allocated while the thread is held: it might own the heap's lock.
            CONTEXT context{};
            context.ContextFlags = CONTEXT_CONTROL;
            if (SuspendThread(thread.Get()) != static_cast<DWORD>(-1)) {
                if (GetThreadContext(thread.Get(), &context))
                    record.instruction = context.Rip;
                ResumeThread(thread.Get());
            }
        }
        record.startModule = ModuleNameAt(record.start);
        threads.push_back(std::move(record));
    }
    return threads;
}

std::set<std::wstring> ModulesOfThisProcess()
{
    const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0));
    std::set<std::wstring> names;
    MODULEENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL found = Module32FirstW(snapshot.Get(), &entry); found; found = Module32NextW(snapshot.Get(), &entry))
        names.insert(entry.szModule);
    return names;
}

// Where a loaded image lies.
struct ImageRange {
    uintptr_t base = 0;
    size_t size = 0;

    bool Contains(uintptr_t address) const { return address >= base && address - base < size; }

    static ImageRange Of(HMODULE module)
    {
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
        const auto* nt =
            reinterpret_cast<const IMAGE_NT_HEADERS*>(reinterpret_cast<const BYTE*>(module) + dos->e_lfanew);
        return {reinterpret_cast<uintptr_t>(module), nt->OptionalHeader.SizeOfImage};
    }

    // No page of the range is reserved or committed any more.
    bool IsFree() const
    {
        for (uintptr_t address = base; address < base + size;) {
            MEMORY_BASIC_INFORMATION region{};
            if (VirtualQuery(reinterpret_cast<const void*>(address), &region, sizeof region) == 0 ||
                region.State != MEM_FREE)
                return false;
            address = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
        }
        return true;
    }
};

// A results page of the sample engine in a browser that talks to its pages by message.
class SearchPage final : public standin::Document, public IHostFrame {
public:
    explicit SearchPage(std::wstring resultUrl) : Document(kSearchUrl), m_resultUrl(std::move(resultUrl)) {}

    uint64_t AddRef() override { return Document::AddRef(); }
    uint64_t Release() override { return Document::Release(); }
    HRESULT QueryInterface(const GUID& iid, void** object) override { return Document::QueryInterface(iid, object); }

    HRESULT GetWindowId(int32_t* id) override { return CopyOut(1, id); }
    HRESULT ElementExists(const wchar_t*, uint32_t, IObjectBase** element) override
    {
        return CopyOut(nullptr, element);
    }
    // The page would keep the sink until it is left; this one is left at once, which spares a cycle with the module.
    HRESULT AttachEventSink(IPageEventSink*) override { return S_OK; }

    // Either asks for the results' URLs, or hands over their marks.
    HRESULT SendMessage(const char* json, uint32_t, IVariantArray** answer) override
    {
        const auto reply = MakeVariantArray();
        if (std::string_view(json).find("\"setResults\"") != std::string_view::npos) {
            reply->SetUInt32(kReplyAccepted, 1);
            annotated.Set();
        } else {
            const auto urls = MakeVariantArray();
            urls->SetText(0, m_resultUrl.c_str());
            reply->SetItem(kReplyUrls, urls.Get());
            reply->SetText(kReplyDirection, L"ltr");
        }
        return CopyOut(reply, answer);
    }

    Signal annotated;

private:
    void* FindInterface(const GUID& iid) override
    {
        return iid == IHostFrame::kIid ? static_cast<IHostFrame*>(this) : Document::FindInterface(iid);
    }

    const std::wstring m_resultUrl;
};

// Lets this thread, which was the host's, deliver its messages and run its APCs for a while.
void PumpFor(DWORD milliseconds)
{
    for (const uint64_t end = GetTickCount64() + milliseconds; GetTickCount64() < end;) {
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(end - GetTickCount64()), QS_ALLINPUT,
                                    MWMO_ALERTABLE | MWMO_INPUTAVAILABLE);
        for (MSG message; PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);)
            DispatchMessageW(&message);
    }
}

// The windows of this process, message-only ones included.
std::vector<HWND> WindowsOfThisProcess()
{
    std::vector<HWND> windows;
    for (HWND parent : {static_cast<HWND>(nullptr), HWND_MESSAGE}) {
        for (HWND window = nullptr; (window = FindWindowExW(parent, window, nullptr, nullptr));) {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process == GetCurrentProcessId())
                windows.push_back(window);
        }
    }
    return windows;
}

// Skips a service's lines up to the first that begins so.
void ReadUntil(ChildProcess& service, std::string_view start)
{
    for (std::optional<std::string> line; (line = service.ReadLine());) {
        if (line->starts_with(start))
            return;
    }
    ADD_FAILURE() << "The service ended before it printed " << start;
}

bool IsBlocked(const Tab& tab)
{
    const Frame top = Frame::Top(L"http://blocked.test/");
    tab.BeginNavigation(top.url);
    tab.FrameNavigateComplete(top);
    const std::vector<standin::StatusRecord> statuses = EngineStatuses(tab);
    tab.Statuses().ClearHistory();
    return !statuses.empty() && statuses.back() == Status(700, 9);
}

class LifeCycleTrialSerial : public testing::Test {
protected:
    LifeCycleTrialSerial()
    {
        TestConfiguration{}.PublishToDataFolder();
        std::filesystem::create_directories(TempPath(L"VLX"));
        std::filesystem::copy_file(SourcePath(L"samples/WGKDX.dat"), TempPath(L"VLX\\WGKDX.dat"));
        WriteFileBytes(TempPath(L"ratings.json"), kRatings);
        ratings.emplace(L"RatingService.exe", L"--log \"" + TempPath(L"ratings.json") + L'"');
        EXPECT_EQ(ratings->ReadLine(), "ready");
    }

    struct Life {
        ImageRange image;
        std::vector<ThreadRecord> threadsAtWork;
    };

    // One life of the module, which ends while a report, pages, a rating and an annotation are out. The server's
    // request on the engine's worker has to run out its time-out before the worker stops, so a life takes seconds.
    Life LiveOnce()
    {
        const auto host = MakeObject<standin::Host>(BrowserKind::Chrome);
        EXPECT_TRUE(host->Settings().Install());
        standin::LoadedModule module(*host);
        Life life{.image = ImageRange::Of(module.Handle()), .threadsAtWork = {}};
        EXPECT_EQ(module.Phishing().initialized, S_OK);
        EXPECT_EQ(module.Ratings().initialized, S_OK);

        // The engine's worker takes a report to the server, which never answers, and the suspicious pages wait
        // behind it. The report's sender is the host's thread.
        const Tab& pages = module.OpenTab(kPagesTab);
        for (const DWORD start = GetTickCount(); !IsBlocked(pages); SwitchToThread()) {
            if (GetTickCount() - start > kPatience) {
                ADD_FAILURE() << "The configuration never came into force.";
                break;
            }
        }
        Signal reported;
        std::jthread reporter([engine = host->Service<IZPEXEngineHost>(), &reported] {
            EXPECT_EQ(engine->SubmitReport(L"http://reported.test/", 1, L"why", false), E_FAIL);
            reported.Set();
        });
        ReadUntil(lookup, "report http://reported.test/");
        for (int page = 0; page < kSuspiciousPages; ++page)
            Visit(pages, L"http://imitation.test/login?page=" + std::to_wstring(page), kSuspiciousTitle);

        // One search page is marked, the service holds back the rating of the next one's result, and the last one is
        // marked as the module likes.
        const Tab& search = module.OpenTab(kSearchTab);
        const auto marked = MakeObject<SearchPage>(L"http://result.example/");
        search.Navigate({.url = kSearchUrl, .document = marked});
        ReadUntil(*ratings, kSearchRequest + "http://result.example/");
        while (!marked->annotated.IsSet() && host->Callbacks().WaitForPending(kSearchTab))
            host->Callbacks().RunNext(kSearchTab);
        EXPECT_TRUE(marked->annotated.IsSet()) << "The results were never marked.";
        for (const std::wstring result : {L"http://held.example/", L"http://unmarked.example/"}) {
            search.Navigate({.url = kSearchUrl, .document = MakeObject<SearchPage>(result)});
            ReadUntil(*ratings, kSearchRequest + ToNarrow(result, CodePage::Ansi));
        }

        // The service holds this rating back.
        module.OpenTab(kRatedTab).Navigate(Frame::Top(L"http://late.test/"));
        ReadUntil(*ratings, "1 http://late.test/");

        life.threadsAtWork = ThreadsOfThisProcess();
        EXPECT_FALSE(reported.IsSet()) << "The report ended before the module was uninitialised.";
        EXPECT_EQ(module.Unload(), 0U) << "Objects of the module are left.";
        return life;
    }

    LookupServer lookup{"{}", L"--silent"};
    std::optional<ChildProcess> ratings;
};

std::set<DWORD> IdsOf(const std::vector<ThreadRecord>& threads)
{
    std::set<DWORD> ids;
    for (const ThreadRecord& thread : threads)
        ids.insert(thread.id);
    return ids;
}

// Under Wine the snapshot lists only the process's Windows threads, not Wine's own, so the set before the first load is
// what has to be there after each unload. The first life leaves handles of the system's libraries, which stay loaded,
// and of the runtime, which the module loaded; from then on their number stays flat.
TEST_F(LifeCycleTrialSerial, EachUnloadLeavesNoObjectThreadHandleOrCode)
{
    const int runs = IsLongTrial() ? kLongRuns : kShortRuns;
    const std::vector<ThreadRecord> before = ThreadsOfThisProcess();
    const size_t handlesBefore = HandlesOfThisProcess().size();
    const std::set<std::wstring> modulesBefore = ModulesOfThisProcess();
    std::optional<std::set<HANDLE>> handlesAfterFirst;
    int run = 0;
    const uint64_t startedAt = GetTickCount64();

    for (; run < runs && !HasFailure(); ++run) {
        const Life life = LiveOnce();
        EXPECT_EQ(GetModuleHandleW(L"Hexpane.dll"), nullptr) << run;
        EXPECT_TRUE(life.image.IsFree()) << run;
        EXPECT_GT(life.threadsAtWork.size(), before.size()) << "The module had no thread of its own at work.";

        PumpFor(kGraceAfterUnload);
        for (HWND window : WindowsOfThisProcess()) {
            const auto procedure = static_cast<uintptr_t>(GetWindowLongPtrW(window, GWLP_WNDPROC));
            EXPECT_FALSE(life.image.Contains(procedure)) << "A window of the module is left after run " << run;
        }
        const std::vector<ThreadRecord> threads = ThreadsOfThisProcess();
        for (const ThreadRecord& thread : threads) {
            EXPECT_FALSE(life.image.Contains(thread.start)) << "Thread " << thread.id << " began in the module.";
            EXPECT_FALSE(life.image.Contains(thread.instruction)) << "Thread " << thread.id << " is in the module.";
            if (!IdsOf(before).contains(thread.id))
                ADD_FAILURE() << "Thread " << thread.id << " from " << ToNarrow(thread.startModule, CodePage::Ansi)
                              << " is left after run " << run;
        }

        const std::set<HANDLE> handles = HandlesOfThisProcess();
        if (!handlesAfterFirst) {
            // What keeps the first life's handles.
            std::printf("libraries that stay loaded:");
            for (const std::wstring& name : ModulesOfThisProcess()) {
                if (!modulesBefore.contains(name))
                    std::printf(" %ls", name.c_str());
            }
            std::printf("\n");
            handlesAfterFirst = handles;
        }
        for (HANDLE handle : handles) {
            if (!handlesAfterFirst->contains(handle))
                ADD_FAILURE() << "Handle " << handle << " is left after run " << run << ": " << DescribeHandle(handle);
        }
        EXPECT_EQ(handles.size(), handlesAfterFirst->size()) << "after run " << run;
        std::printf("run %d: %zu threads at work, %zu after; %zu handles after\n", run, life.threadsAtWork.size(),
                    threads.size(), handles.size());
    }
    std::printf("%d runs in %llu ms; before the first: %zu threads, %zu handles\n", run, GetTickCount64() - startedAt,
                before.size(), handlesBefore);
}

} // namespace
} // namespace hexpane::test
