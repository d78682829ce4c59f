#pragma once

#include <hexpane/ObjectModel.h>
#include <hexpane/Plugin.h>
#include <hexpane/SiteStatus.h>

// The host and its basic services. The id of a service is the id of its interface.
namespace hexpane {

struct IPluginHost : IObjectBase {
    virtual void Reserved3() {}
    virtual HRESULT RegisterService(const GUID& serviceId, IObjectBase* service) = 0; // 4
    // For these two only S_OK is success.
    virtual HRESULT QueryInstanceService(InstanceId instance, const GUID& serviceId, void** service) = 0;        // 5
    virtual HRESULT QueryService(const GUID& serviceId, void** service) = 0;                                     // 6
    virtual HRESULT UnregisterServiceByCookie(uint32_t cookie, const GUID& serviceId, IObjectBase* service) = 0; // 7
    virtual HRESULT UnregisterService(const GUID& serviceId, IObjectBase* service) = 0;                          // 8
};

enum class BrowserKind : uint32_t {
    Unknown = 0,
    // The pages of these two are reached through the host's page objects.
    FirstDom = 1,
    SecondDom = 2,
    // Pages are reached only through scripts and their messages.
    Chrome = 3,
};

struct IHostSettingsKey : IObjectBase {
    virtual HRESULT GetDword(const wchar_t* name, uint32_t* value) = 0; // 3: kSettingNotFound when there is none
};

struct IHostSettingsService : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{FE493A59-DD53-4A95-9C48-165A841F6B2D}");

    virtual HRESULT GetBrowserType(BrowserKind* kind) = 0; // 3
    // Set for an instance whose first page is to be rated when it has loaded, and not on the URL event.
    virtual HRESULT GetInstanceFlag(InstanceId instance, uint8_t* flag) = 0; // 4
    virtual void Reserved5() {}
    virtual void Reserved6() {}
    virtual void Reserved7() {}
    virtual void Reserved8() {}
    virtual HRESULT OpenKey(const wchar_t* path, IHostSettingsKey** key) = 0; // 9
};

// Holds the lists that are attached to it, and calls their handlers for each browser event.
struct IEventBrokerService : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{B76A61AA-F4E9-40AA-A440-D8386FD900B6}");

    virtual void Reserved3() {}
    virtual void Reserved4() {}
    virtual HRESULT Attach(IPublisher* subscriptions) = 0; // 5
    virtual HRESULT Detach(IPublisher* subscriptions) = 0; // 6
};

// One for each browser instance. It takes calls from any thread.
struct ISiteStatusService : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{A98CCC28-796D-4FD8-BB75-F16C35ADF8A9}");

    virtual void Reserved3() {}
    virtual HRESULT GetCurrentStatus(StatusType type, ISiteStatus** status) = 0; // 4: the worst of all sources
    virtual HRESULT SetStatus(ISiteStatus* status) = 0;                          // 5
    virtual void Reserved6() {}
    virtual HRESULT GetStatus(StatusType type, StatusSource source, ISiteStatus** status) = 0; // 7
};

} // namespace hexpane
