#pragma once

#include "base/platform/CriticalSection.h"
#include "frame/ObjectBase.h"

#include <hexpane/Host.h>
#include <hexpane/Settings.h>

#include <optional>
#include <set>

namespace hexpane::standin {

// The host's settings service. Its keys are those of the shared settings store.
class HostSettings final : public CObject<IHostSettingsService> {
public:
    explicit HostSettings(BrowserKind kind) : m_kind(kind) {}

    // Does what the product's installer does: names the product, makes the components' keys, without which the engine
    // stays off, and turns the form-data protection on. Values that are there already stay.
    bool Install();
    // Makes the key too.
    bool SetDword(const wchar_t* path, const wchar_t* name, uint32_t value);
    std::optional<uint32_t> GetDword(const wchar_t* path, const wchar_t* name);
    void SetInstanceFlag(InstanceId instance);

    HRESULT GetBrowserType(BrowserKind* kind) override;
    HRESULT GetInstanceFlag(InstanceId instance, uint8_t* flag) override;
    HRESULT OpenKey(const wchar_t* path, IHostSettingsKey** key) override;

private:
    bool InstallProduct();
    RefPtr<ISettingsManager> Store();
    RefPtr<ISettingsKey> CreateKey(const wchar_t* path);

    const BrowserKind m_kind;
    CriticalSection m_lock;
    RefPtr<ISettingsManager> m_store; // made on first use
    std::set<InstanceId> m_flagged;
};

} // namespace hexpane::standin
