#pragma once

#include <hexpane/ObjectModel.h>

// What the host sees of the module: the two plug-in objects and their subscriptions to browser events.
namespace hexpane {

struct IPluginHost;

// Object ids for GetFactory.
inline constexpr GUID kPhishingPluginId = MakeGuid("{3E9BAD84-2ABB-4139-B85C-A78616E14183}");
inline constexpr GUID kRatingsPluginId = MakeGuid("{A5E74B7E-0857-4203-BD0B-F3BB00866013}");

// The host's number for a browser window or tab.
using InstanceId = uint32_t;
inline constexpr InstanceId kNoInstance = 0xFFFFFFFF;

struct IPluginObject : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{D695C161-70C3-40A5-BB90-CBE1FB6192ED}");

    // A plug-in that took the host is initialised even when its component then fails to start.
    virtual HRESULT Initialize(IPluginHost* host) = 0;        // 3: S_FALSE when already initialised
    virtual HRESULT Uninitialize() = 0;                       // 4: S_FALSE when not initialised
    virtual HRESULT CreateInstance(InstanceId instance) = 0;  // 5
    virtual HRESULT DestroyInstance(InstanceId instance) = 0; // 6
};

// The target of a subscription.
struct ISubscriber : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{0BDBEB05-B808-43ED-B204-6A7FA907EB51}");

    virtual HRESULT Reserved3() = 0;
    virtual void Destroy() = 0; // 4: the destructor slot; everyone but the object itself uses Release
};

using EventHandler = HRESULT (*)(ISubscriber* target, IObjectBase* event);

// The key of a subscription: which event of which browser instance.
struct IEventAspect : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{CA857AF9-1C26-430E-9EF2-9FDB31018C46}");

    virtual HRESULT GetInstanceId(InstanceId* instance) = 0; // 3
    virtual HRESULT GetEventId(GUID* eventId) = 0;           // 4
    virtual bool IsEqual(IEventAspect* other) = 0;           // 5
};

// A whole subscription.
struct ISubscriberAspect : IEventAspect {
    static constexpr GUID kIid = MakeGuid("{0BF0D972-94F7-4ADA-B600-77A49A4AECE5}");

    virtual HRESULT GetPriority(uint32_t* priority) = 0;                         // 6
    virtual HRESULT GetHandler(ISubscriber** target, EventHandler* handler) = 0; // 7
    virtual bool IsSameHandler(ISubscriberAspect* other) = 0;                    // 8
};

// A subscriber's list of subscriptions, as the event broker reads it, on any thread.
struct IPublisher : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{DE10A79D-221E-40FB-A37B-B6352B00DA05}");

    virtual HRESULT GetCount(uint32_t* count) = 0;                         // 3
    virtual HRESULT GetAt(uint32_t index, ISubscriberAspect** aspect) = 0; // 4
};

} // namespace hexpane
