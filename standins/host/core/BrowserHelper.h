#pragma once

#include "base/platform/CriticalSection.h"
#include "frame/ObjectBase.h"

#include <hexpane/Browser.h>
#include <hexpane/ProductModules.h>

#include <map>
#include <string>
#include <vector>

namespace hexpane::standin {

// For each form, the indices of its fields.
using FormFields = std::vector<std::vector<uint32_t>>;

RefPtr<IHostForms> MakeForms(const FormFields& forms);

class BrowserHelper final : public CObject<IBrowserHelperService> {
public:
    // Every other URL has the flags 0.
    void SetUrlFlags(const std::wstring& url, uint32_t flags);
    // In place of the one from vxShdObj.dll.
    void SetSharedObjectModule(RefPtr<ISharedObjectModule> module);

    std::vector<RefPtr<IFormSink>> FormSinks(InstanceId instance) const;
    // Calls the instance's sinks on this thread.
    void ReportForms(InstanceId instance, const FormFields& forms) const;

    HRESULT GetSharedObjectModule(ISharedObjectModule** module) override;
    HRESULT RegisterFormSink(InstanceId instance, IFormSink* sink) override;
    HRESULT UnregisterFormSink(InstanceId instance, IFormSink* sink) override;
    HRESULT GetUrlFlags(const wchar_t* url, IUrlFlags** flags) override;

private:
    mutable CriticalSection m_lock;
    std::map<std::wstring, uint32_t, std::less<>> m_urlFlags;
    std::multimap<InstanceId, RefPtr<IFormSink>> m_formSinks;
    RefPtr<ISharedObjectModule> m_sharedObjects;
};

} // namespace hexpane::standin
