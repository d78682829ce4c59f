#pragma once

#include "base/platform/Handles.h"
#include "base/platform/RefPtr.h"

#include <hexpane/Trust.h>

// Libraries of the product that the module loads by itself, without the runtime's module loader.
namespace hexpane {

// Keeps one library loaded. Its objects must be released before this goes.
class CFactoryModule {
public:
    virtual ~CFactoryModule() = default;

    // Asked before a library is loaded; a failure prevents that.
    virtual HRESULT CheckFile(const wchar_t* path);

    // Both succeed at once when a library is loaded already.
    HRESULT Load(const wchar_t* path);
    HRESULT LoadFromRuntimeFolder(const wchar_t* library);

    bool IsLoaded() const { return m_getFactory != nullptr; }
    HRESULT CreateObject(const GUID& classId, const GUID& iid, void** object) const;

private:
    UniqueModule m_library;
    GetFactoryFunction m_getFactory = nullptr;
};

// Loads only what the trust library does not refuse. Without a working trust library no check is made.
class CTrustedFactoryModule : public CFactoryModule {
public:
    HRESULT CheckFile(const wchar_t* path) override;

private:
    HRESULT LoadTrustLibrary() { return m_trustLibrary.LoadFromRuntimeFolder(kTrustLibrary); }
    void CreateChecker();

    CFactoryModule m_trustLibrary;
    RefPtr<ITrustObject> m_trustObject;
    RefPtr<ITrustChecker> m_checker;
};

class CIpcLibraryModule final : public CTrustedFactoryModule {
public:
    HRESULT LoadIpcLibrary();
};

} // namespace hexpane
