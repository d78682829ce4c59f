/*
 * Gives tests a real control and page, with a sink and a callback that record what the engine
 * tells them. Start publishes a configuration, initializes the control and waits for the load; the
 * Check helpers then send one request and take one answer. Answers are handed out in the order of
 * their arrival, so one that a test leaves untaken is what the next Check helper returns. The sink
 * may be called on the worker while the test waits, so its list is guarded by a lock and counted
 * by a semaphore.
 */
#pragma once

#include "base/platform/Bstr.h"
#include "phishing/engine/ZPEXControl.h"
#include "phishing/scoring/EngineResults.h"
#include "tests/phishing/EngineSamples.h"

#include <functional>

namespace hexpane::test {

// What a sink was told.
struct Answer {
    RequestId id = 0;
    Verdict verdict{};
    float score = 0;
    std::wstring url{};
    std::wstring reason{}; // or the text of an error
    std::optional<ScanError> error{};
    std::optional<std::wstring> serverQuery{};
    EngineResults results{};
    // Evaluated where the Answer is made, inside the sink's call, so it names the thread that
    // delivered.
    DWORD thread = GetCurrentThreadId();
};

class RecordingSink final : public CObject<IZPEXScanSink> {
public:
    // Runs inside each call that brings a result.
    std::function<void(IZPEXScanResult&)> onResult;

    void OnScanError(RequestId id, ScanError code, const wchar_t* text) override
    {
        Keep({.id = id, .reason = text, .error = code});
    }
    void OnURLResult(RequestId id, IZPEXScanResult* result) override { OnPageResult(id, result); }

    void OnPageResult(RequestId id, IZPEXScanResult* result) override
    {
        const auto textOf = [&](HRESULT (IZPEXScanResult::*getter)(BSTR*)) {
            Bstr text;
            EXPECT_EQ((result->*getter)(text.Put()), S_OK);
            return text.String();
        };
        // Everything is read out during the call, so the test does not have to hold on to the
        // result object.
        Answer answer{.id = id, .url = textOf(&IZPEXScanResult::GetURL), .reason = textOf(&IZPEXScanResult::GetReason)};
        result->GetVerdict(&answer.verdict);
        result->GetScore(&answer.score);
        result->GetEngineResults(&answer.results, true);
        // Without a server query the optional stays empty, which differs from a query with an
        // empty URL.
        if (result->WasServerQueried())
            answer.serverQuery = textOf(&IZPEXScanResult::GetServerQueryURL);
        // The hook runs before the answer is kept. As long as it blocks, neither Take nor Untaken
        // sees this answer.
        if (onResult)
            onResult(*result);
        Keep(std::move(answer));
    }

    // Waits for the oldest answer that has not been taken.
    Answer Take()
    {
        // The semaphore counts the answers not yet taken, so a successful wait means that
        // m_answers[m_taken] exists. On a time-out the exception ends the test before that element
        // is read.
        if (WaitForSingleObject(m_available.Get(), kPatience) != WAIT_OBJECT_0)
            throw std::runtime_error("no answer came");
        const qzScopedLock lock(m_lock);
        return m_answers[m_taken++];
    }

    size_t Untaken()
    {
        const qzScopedLock lock(m_lock);
        return m_answers.size() - m_taken;
    }

private:
    void Keep(Answer answer)
    {
        const qzScopedLock lock(m_lock);
        m_answers.push_back(std::move(answer));
        // Released after the answer is in the list, so whoever wakes up finds it there.
        ReleaseSemaphore(m_available.Get(), 1, nullptr);
    }

    qzCriticalSection m_lock;
    std::vector<Answer> m_answers;
    size_t m_taken = 0;
    const UniqueHandle m_available{CreateSemaphoreW(nullptr, 0, LONG_MAX, nullptr)};
};

struct RecordingCallback final : CObject<IZPEXControlCallback> {
    HRESULT OnError(uint64_t, ScanError, const wchar_t* text) override
    {
        // The text is stored before the signal is set, so a test that waits for `failed` can read
        // `error`.
        error = text;
        failed.Set();
        return S_OK;
    }
    HRESULT Reserved4() override { return S_OK; }
    HRESULT Reserved5() override { return S_OK; }

    std::wstring error;
    Signal failed;
};

// A real control with one page object. The data folder is the test's own, and the install folder lies in it.
class ControlFixture : public testing::Test {
protected:
    ControlFixture()
    {
        RefPtr<IZPEXControl> made;
        EXPECT_EQ(CZPEXControl::CreateInstance(made.Put()), S_OK);
        control = static_cast<CZPEXControl*>(made.Get());
        EXPECT_EQ(control->CreatePage(page.Put()), S_OK);
    }

    void TearDown() override
    {
        // A test may have let go of the control itself.
        if (control)
            control->Shutdown();
    }

    // For tests that lay out the configuration files themselves; Start would publish one to the
    // data folder first.
    HRESULT Initialize(bool testMode = false)
    {
        return control->Initialize(BrowserKind::Chrome, 0, TempPath(L"install\\").c_str(), TempPath().c_str(),
                                   L"rzpw.dat", testMode, callback.Get());
    }

    void Start(const TestConfiguration& configuration = {}, bool testMode = false)
    {
        configuration.PublishToDataFolder();
        ASSERT_EQ(Initialize(testMode), S_OK);
        ASSERT_TRUE(control->WaitForConfigLoaded());
    }

    // Needs a configuration that can judge the URL: if the call fails, no answer comes and Take
    // throws.
    Answer CheckURL(const std::wstring& url)
    {
        EXPECT_EQ(page->ClassifyURL(kRequest, kPage, url.c_str(), sink.Get()), S_OK);
        return sink->Take();
    }

    // Returns the result unchecked and takes the page as an argument, so refusals and other page
    // objects can be tested too.
    HRESULT SendFrame(IZPEXPage& pageObject, const std::wstring& url, const std::wstring& collected, RunMode mode)
    {
        return pageObject.ClassifyPageDOM(BrowserKind::Chrome, kRequest, kPage, url.c_str(), collected.c_str(),
                                          MakeObject<standin::Document>(url).Get(), sink.Get(), mode);
    }

    void QueueFrame(const std::wstring& url = L"http://plain.test/")
    {
        EXPECT_EQ(SendFrame(*page, url, CollectedPage(kHarmlessTitle), RunMode::Queued), S_OK);
    }

    Answer CheckFrame(const std::wstring& url, std::wstring_view title = kHarmlessTitle)
    {
        EXPECT_EQ(SendFrame(*page, url, CollectedPage(title), RunMode::Queued), S_OK);
        return sink->Take();
    }

    // Needs 33 bits: cut to 32 it would come back as 0x0007'0002.
    static constexpr RequestId kRequest = 0x1'0007'0002;
    static constexpr PageId kPage = 7;

    // Declared before the control, so the sink and the callback are destroyed after the fixture
    // has released control and page.
    const RefPtr<RecordingCallback> callback = MakeObject<RecordingCallback>();
    const RefPtr<RecordingSink> sink = MakeObject<RecordingSink>();
    RefPtr<CZPEXControl> control;
    RefPtr<IZPEXPage> page;
};

} // namespace hexpane::test
