#include "frame/FactoryModule.h"

#include "base/diagnostics/Guard.h"
#include "base/platform/Errors.h"
#include "base/platform/Module.h"
#include "base/platform/Path.h"

#include <hexpane/Channels.h>
#include <hexpane/RuntimeExports.h>

#include <vector>

namespace hexpane {

HRESULT CFactoryModule::CheckFile(const wchar_t*)
{
    return kOk;
}

HRESULT CFactoryModule::Load(const wchar_t* path)
{
    if (IsLoaded())
        return kOk;
    if (!path)
        return kBadArgument;
    if (const HRESULT result = CheckFile(path); FAILED(result))
        return result;

    UniqueModule library(LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!library)
        return kLibraryNotFound;
    const auto getFactory = FindExport<GetFactoryFunction>(library.Get(), "GetFactory");
    if (!getFactory || !FindExport<GetObjectCountFunction>(library.Get(), "GetObjectCount"))
        return kExportMissing;

    m_library = std::move(library);
    m_getFactory = getFactory;
    return kOk;
}

HRESULT CFactoryModule::LoadFromRuntimeFolder(const wchar_t* library)
{
    return Guarded(kOutOfMemory, [&] {
        constexpr uint32_t kUsualSize = (MAX_PATH + 1) * sizeof(wchar_t);
        uint32_t size = kUsualSize;
        std::vector<wchar_t> folder(size / sizeof(wchar_t) + 1);
        if (!qzGetRuntimeDir(folder.data(), &size)) {
            if (size <= kUsualSize)
                return kLibraryNotFound;
            folder.resize(size / sizeof(wchar_t) + 1);
            if (!qzGetRuntimeDir(folder.data(), &size))
                return kNoRuntimeFolder;
        }
        return Load(JoinPath(folder.data(), library).c_str());
    });
}

HRESULT CFactoryModule::CreateObject(const GUID& classId, const GUID& iid, void** object) const
{
    if (!object || !IsLoaded())
        return kBadArgument;
    *object = nullptr;

    RefPtr<IObjectFactory> factory;
    const HRESULT result = m_getFactory(&classId, factory.Put());
    return SUCCEEDED(result) && factory ? factory->CreateInstance(iid, object) : AsFailure(result);
}

HRESULT CTrustedFactoryModule::CheckFile(const wchar_t* path)
{
    if (!path)
        return kBadArgument;
    if (!m_checker)
        CreateChecker();

    if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
        return kLibraryNotFound;
    if (m_checker && m_checker->CheckFile(path, ITrustChecker::kLibraryCheck) == ITrustChecker::kRefused)
        return kLibraryRefused;
    return kOk;
}

void CTrustedFactoryModule::CreateChecker()
{
    RefPtr<ITrustObject> trustObject;
    if ((!m_trustLibrary.IsLoaded() && FAILED(LoadTrustLibrary())) ||
        FAILED(m_trustLibrary.CreateObject(ITrustObject::kClassId, ITrustObject::kIid, trustObject.PutVoid())))
        return;

    RefPtr<ITrustChecker> checker = Query<ITrustChecker>(trustObject);
    if (!checker || checker->Prepare(true) != ITrustChecker::kReady)
        return;
    trustObject->Enable(true);
    m_trustObject = std::move(trustObject);
    m_checker = std::move(checker);
}

HRESULT CIpcLibraryModule::LoadIpcLibrary()
{
    return LoadFromRuntimeFolder(kChannelLibrary);
}

} // namespace hexpane
