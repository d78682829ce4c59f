#pragma once

#include "frame/ObjectBase.h"
#include "frame/SettingsKeys.h"

#include <hexpane/Settings.h>

namespace hexpane {

// The process's writer of single DWORD settings. It lives from the first GetInstance to the last Release, and answers
// no interface id.
class CSettingsWriter final : public CObject<IObjectBase> {
public:
    // Null when it cannot be made. The owner, which may be null, is attached to a new writer only.
    static RefPtr<CSettingsWriter> GetInstance(IObjectOwner* owner);

    // Without a manager every write fails.
    explicit CSettingsWriter(RefPtr<ISettingsManager> manager = nullptr) : m_manager(std::move(manager)) {}

    // Borrowed; may be null.
    ISettingsManager* Manager() const { return m_manager.Get(); }

    // Both create a missing key.
    HRESULT WriteEnabled(const wchar_t* path, uint32_t value);
    // Gives the stored value, or stores the caller's when there is none.
    HRESULT ReadOrInitDword(const wchar_t* path, const wchar_t* name, uint32_t& value);

    uint64_t Release() override;

private:
    HRESULT Initialize();
    void Uninitialize();
    HRESULT OpenOrCreateKey(const wchar_t* path, RefPtr<ISettingsKey>& key, bool& created);
    HRESULT Commit(ISettingsKey* key, uint32_t flags);

    void FinalRelease() override { Uninitialize(); }
    void* FindInterface(const GUID&) override { return nullptr; }

    RefPtr<ISettingsManager> m_manager;
};

} // namespace hexpane
