#include "module/PluginImpl.h"

#include "frame/SubscriberBase.h"
#include "standins/host/core/Host.h"
#include "tests/support/FailingAllocations.h"
#include "tests/support/Signal.h"

#include <gmock/gmock.h>

#include <functional>
#include <thread>

namespace hexpane::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Its id says how its Initialize goes.
struct Instance final : CSubscriberBase<> {
    static constexpr InstanceId kHalfHearted = 100;
    static constexpr InstanceId kThrowing = 101;

    static inline std::vector<InstanceId> uninitialized;

    HRESULT Initialize(InstanceId instance) override
    {
        id = instance;
        if (id == kThrowing)
            throw std::bad_alloc();
        return id == kHalfHearted ? S_FALSE : S_OK;
    }

    HRESULT Uninitialize() override
    {
        uninitialized.push_back(id);
        return S_OK;
    }

    InstanceId id = kNoInstance;
};

// The first one made leaves no memory for filing it in the plug-in's map.
struct UnfileableInstance final : CSubscriberBase<> {
    UnfileableInstance()
    {
        if (!failure)
            failure.emplace();
    }

    HRESULT Initialize(InstanceId) override { return S_OK; }
    HRESULT Uninitialize() override { return S_OK; }

    static inline std::optional<AllocationFailure> failure;
};

// A host that does something of its own when it goes.
class PassingHost final : public CObject<IPluginHost> {
public:
    explicit PassingHost(std::function<void()> atTheEnd) : m_atTheEnd(std::move(atTheEnd)) {}

    HRESULT RegisterService(const GUID&, IObjectBase*) override { return E_NOTIMPL; }
    HRESULT QueryInstanceService(InstanceId, const GUID&, void**) override { return E_NOTIMPL; }
    HRESULT QueryService(const GUID&, void**) override { return E_NOTIMPL; }
    HRESULT UnregisterServiceByCookie(uint32_t, const GUID&, IObjectBase*) override { return E_NOTIMPL; }
    HRESULT UnregisterService(const GUID&, IObjectBase*) override { return E_NOTIMPL; }

private:
    void FinalRelease() override { m_atTheEnd(); }

    const std::function<void()> m_atTheEnd;
};

class Plugin : public testing::Test {
protected:
    Plugin() { Instance::uninitialized.clear(); }

    const RefPtr<standin::Host> m_host = MakeObject<standin::Host>();
    RefPtr<IPluginObject> m_plugin = MakeObject<CPluginImpl<Instance>>();
};

TEST_F(Plugin, SharesOneHostUntilTheLastLetsGo)
{
    EXPECT_EQ(m_plugin->CreateInstance(1), E_FAIL);
    EXPECT_EQ(m_plugin->Uninitialize(), S_FALSE);
    EXPECT_EQ(m_plugin->Initialize(nullptr), E_INVALIDARG);
    EXPECT_EQ(m_plugin->Initialize(m_host.Get()), S_OK);
    EXPECT_EQ(m_plugin->Initialize(m_host.Get()), S_FALSE);

    RefPtr<IPluginObject> other = MakeObject<CPluginImpl<Instance>>();
    EXPECT_EQ(other->Initialize(MakeObject<standin::Host>().Get()), E_FAIL);
    EXPECT_EQ(other->Initialize(nullptr), E_FAIL);
    EXPECT_EQ(other->Initialize(m_host.Get()), S_OK);

    EXPECT_EQ(m_plugin->Uninitialize(), S_OK);
    EXPECT_EQ(ProcessHost(), m_host.Get());
    other.Reset();
    EXPECT_EQ(ProcessHost(), nullptr);
}

// The host's last release waits for a thread of its own, which starts a plug-in for the next host meanwhile.
TEST_F(Plugin, LetsGoOfTheHostWithoutHoldingUpTheNext)
{
    std::thread starter;
    const Signal started;
    const RefPtr<IPluginObject> next = MakeObject<CPluginImpl<Instance>>();
    const auto startNext = [&] {
        starter = std::thread([&] {
            EXPECT_EQ(next->Initialize(m_host.Get()), S_OK);
            started.Set();
        });
        EXPECT_TRUE(started.Wait());
    };
    EXPECT_EQ(m_plugin->Initialize(MakeObject<PassingHost>(startNext).Get()), S_OK);

    m_plugin->Uninitialize();
    starter.join();
    EXPECT_EQ(ProcessHost(), m_host.Get());
    next->Uninitialize();
}

TEST_F(Plugin, KeepsOneInstanceAnIdAndRemovesLeftoversInOrder)
{
    m_plugin->Initialize(m_host.Get());
    for (const InstanceId id : {5, 3, 5, 9, 4})
        EXPECT_EQ(m_plugin->CreateInstance(id), S_OK);
    EXPECT_EQ(m_plugin->DestroyInstance(77), S_OK);
    EXPECT_THAT(Instance::uninitialized, IsEmpty());

    EXPECT_EQ(m_plugin->DestroyInstance(9), S_OK);
    m_plugin->Uninitialize();
    EXPECT_THAT(Instance::uninitialized, ElementsAre(9, 3, 4, 5));
}

TEST_F(Plugin, DropsAnInstanceThatDoesNotInitialise)
{
    m_plugin->Initialize(m_host.Get());
    const uint32_t objects = ModuleObjectCount::Get();
    EXPECT_EQ(m_plugin->CreateInstance(Instance::kHalfHearted), S_FALSE);
    EXPECT_EQ(m_plugin->CreateInstance(Instance::kThrowing), E_OUTOFMEMORY);
    EXPECT_THAT(Instance::uninitialized, ElementsAre(Instance::kHalfHearted, Instance::kThrowing));
    EXPECT_EQ(ModuleObjectCount::Get(), objects);
}

TEST_F(Plugin, ReleasesAnInstanceThatCannotBeFiled)
{
    const RefPtr<IPluginObject> plugin = MakeObject<CPluginImpl<UnfileableInstance>>();
    plugin->Initialize(m_host.Get());
    const uint32_t objects = ModuleObjectCount::Get();
    EXPECT_EQ(plugin->CreateInstance(1), E_OUTOFMEMORY);
    EXPECT_TRUE(UnfileableInstance::failure->Happened());
    EXPECT_EQ(ModuleObjectCount::Get(), objects);

    EXPECT_EQ(plugin->CreateInstance(1), S_OK);
    EXPECT_EQ(ModuleObjectCount::Get(), objects + 1);
    plugin->Uninitialize();
    EXPECT_EQ(ModuleObjectCount::Get(), objects);
    UnfileableInstance::failure.reset();
}

} // namespace
} // namespace hexpane::test
