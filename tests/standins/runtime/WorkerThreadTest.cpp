#include "base/platform/RefPtr.h"
#include "tests/support/Signal.h"

#include <hexpane/Runtime.h>

#include <gmock/gmock.h>

#include <functional>

namespace hexpane::test {
namespace {

using testing::ElementsAre;

class Job final : public qzRefCounted {
public:
    static void Queue(qzWorkerThread& worker, std::function<void(HANDLE)> body)
    {
        ASSERT_TRUE(worker.Queue(RefPtr(new Job(std::move(body))).Get()));
    }

    void Destroy() override { delete this; }
    void Run(HANDLE cancel) override { m_body(cancel); }

private:
    explicit Job(std::function<void(HANDLE)> body) : m_body(std::move(body)) {}

    const std::function<void(HANDLE)> m_body;
};

TEST(WorkerThread, LosesNoItemWhenItStopsItselfAndIsStartedAgain)
{
    qzWorkerThread worker;
    std::vector<int> ran;
    const Signal stopped, done;
    Job::Queue(worker, [&](HANDLE cancel) {
        EXPECT_TRUE(worker.Stop());
        EXPECT_EQ(WaitForSingleObject(cancel, 0), DWORD{WAIT_TIMEOUT});
        ran.push_back(1);
        stopped.Set();
    });
    Job::Queue(worker, [&](HANDLE) { ran.push_back(2); });
    Job::Queue(worker, [&](HANDLE) { done.Set(); });

    ASSERT_TRUE(worker.Start());
    ASSERT_TRUE(stopped.Wait());
    EXPECT_FALSE(worker.IsRunning());
    worker.Stop();
    EXPECT_THAT(ran, ElementsAre(1));

    ASSERT_TRUE(worker.Start());
    ASSERT_TRUE(done.Wait());
    EXPECT_THAT(ran, ElementsAre(1, 2));
}

TEST(WorkerThread, FinishesItsQueueWhenAskedToStopOnceIdle)
{
    const Signal go, done;
    qzWorkerThread worker;
    worker.Start();
    Job::Queue(worker, [&](HANDLE) { go.Wait(); });
    Job::Queue(worker, [&](HANDLE) { done.Set(); });

    worker.StopWhenIdle();
    EXPECT_FALSE(worker.IsRunning());
    go.Set();
    EXPECT_TRUE(done.Wait());
}

TEST(WorkerThread, CanBeDestroyedByItsOwnItem)
{
    const Signal started, done;
    auto worker = std::make_unique<qzWorkerThread>();
    Job::Queue(*worker, [&](HANDLE) {
        started.Wait();
        worker.reset();
        done.Set();
    });
    Job::Queue(*worker, [](HANDLE) { ADD_FAILURE() << "ran without a worker"; });
    worker->Start();
    started.Set();
    EXPECT_TRUE(done.Wait());
}

} // namespace
} // namespace hexpane::test
