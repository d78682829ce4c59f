#include "frame/HostAccess.h"
#include "frame/SubscriberBase.h"
#include "standins/host/core/Host.h"
#include "tests/support/Slots.h"
#include "tests/support/TraceCapture.h"

#include <gmock/gmock.h>

namespace hexpane::test {
namespace {

constexpr GUID kFirstEvent = MakeGuid("{00000000-0000-0000-0000-0000000000A1}");
constexpr GUID kSecondEvent = MakeGuid("{00000000-0000-0000-0000-0000000000A2}");

class Listener final : public CSubscriberBase<> {
public:
    HRESULT Initialize(InstanceId instance) override
    {
        static constexpr Subscription kSubscriptions[] = {
            {kFirstEvent, HandlerOf<Listener, &Listener::OnFirst>},
            {kSecondEvent, HandlerOf<Listener, &Listener::OnSecond>},
        };
        return m_subscriptions.Subscribe(L"Listener", this, instance, kSubscriptions, 400);
    }

    HRESULT Uninitialize() override
    {
        m_subscriptions.Unsubscribe();
        return S_OK;
    }

    HRESULT OnFirst(IObjectBase*) { return ++heard; }
    HRESULT OnSecond(IObjectBase*) { throw std::bad_alloc(); }

    int heard = 0;
};

class Subscriptions : public testing::Test {
protected:
    Subscriptions() { AcquireProcessHost(m_host.Get()); }
    ~Subscriptions() override { ReleaseProcessHost(); }

    const RefPtr<standin::Host> m_host = MakeObject<standin::Host>();
    const RefPtr<Listener> m_listener = MakeObject<Listener>();
};

TEST_F(Subscriptions, DeliverTheEventsOfOneInstanceUntilTheyAreTakenBack)
{
    ASSERT_EQ(m_listener->Initialize(7), S_OK);
    EXPECT_EQ(m_listener->Initialize(7), E_FAIL);
    EXPECT_EQ(m_host->Broker().Subscriptions(7).at(1).priority, 400U);

    m_host->Broker().Fire(7, kFirstEvent, nullptr);
    m_host->Broker().Fire(8, kFirstEvent, nullptr);
    EXPECT_EQ(m_host->Broker().Fire(7, kSecondEvent, nullptr), E_OUTOFMEMORY);
    m_listener->Uninitialize();
    m_host->Broker().Fire(7, kFirstEvent, nullptr);
    EXPECT_EQ(m_listener->heard, 1);
}

TEST_F(Subscriptions, FailWithoutABrokerOrWithoutEntries)
{
    const auto empty = MakeObject<CPublisherImpl>(m_listener.Get(), 7);
    EXPECT_EQ(empty->Register(m_host.Get()), E_FAIL);
    EXPECT_EQ(empty->Register(nullptr), E_INVALIDARG);
    EXPECT_EQ(MakeObject<CPublisherImpl>(nullptr, 7)->Add(kFirstEvent, nullptr, 1), E_FAIL);

    const TraceCapture traces;
    m_host->SetService(IEventBrokerService::kIid, nullptr);
    EXPECT_TRUE(FAILED(m_listener->Initialize(7)));
    EXPECT_TRUE(traces.Contains(Severity::Error, L"Listener CPublisherImpl::Register() FAILED. hr : 0x8"));
    m_listener->Uninitialize();
}

TEST_F(Subscriptions, AreComparedByContentButKeptByIdentity)
{
    const auto list = MakeObject<CPublisherImpl>(m_listener.Get(), 7);
    for (const GUID& event : {kFirstEvent, kFirstEvent, kSecondEvent})
        ASSERT_EQ(list->Add(event, HandlerOf<Listener, &Listener::OnFirst>, 1), S_OK);
    ASSERT_EQ(list->Add(kFirstEvent, HandlerOf<Listener, &Listener::OnSecond>, 1), S_OK);

    RefPtr<ISubscriberAspect> entries[5];
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(CallSlot<HRESULT>(list.Get(), 4, i, entries[i].Put()), i < 4 ? S_OK : E_FAIL);
    EXPECT_EQ(list->AddAspect(entries[0].Get()), E_FAIL);

    constexpr size_t kIsEqual = 5, kIsSameHandler = 8;
    EXPECT_TRUE(CallSlot<bool>(entries[0].Get(), kIsSameHandler, entries[1].Get()));
    EXPECT_FALSE(CallSlot<bool>(entries[0].Get(), kIsSameHandler, entries[2].Get()));
    EXPECT_FALSE(CallSlot<bool>(entries[0].Get(), kIsSameHandler, entries[3].Get()));
    EXPECT_TRUE(CallSlot<bool>(Query<IEventAspect>(entries[0]).Get(), kIsEqual, entries[3].Get()));
}

} // namespace
} // namespace hexpane::test
