/*
 * Reads the settings data from the settings store if that has the root key, and otherwise from a
 * file in the user's application data. Init chooses the source once and keeps it in m_store; until
 * then the read methods return E_UNEXPECTED. Paths are prefixed with m_root, so callers use the
 * same ones for both sources.
 */
#include "ratings/search/vxSettingsKDX.h"

#include "base/diagnostics/ErrorEvent.h"
#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/platform/Errors.h"
#include "base/platform/Path.h"
#include "frame/ModuleLoader.h"

#include <hexpane/Runtime.h>

namespace hexpane {
namespace {

constexpr wchar_t kProduct[] = L"VLX";
constexpr wchar_t kDataName[] = L"WGKDX";
constexpr wchar_t kRootKey[] = LR"(KDX\VLX\WGKDX\)";
constexpr wchar_t kDataFileName[] = L"WGKDX.dat";

// Asks for the length of a text, and then for the text.
template <class Read>
bool ReadText(std::wstring& text, Read read)
{
    uint32_t length = 0;
    // The call without a buffer has to answer kBufferTooSmall. Any other code, even a success,
    // means that there is no text, and text stays unchanged.
    if (read(nullptr, &length) != kBufferTooSmall)
        return false;
    std::wstring buffer(length, L'\0');
    if (FAILED(read(buffer.data(), &length)))
        return false;
    // Cuts the text at its first null character. If "DE" is reported with the length 3, the buffer
    // shrinks from 3 to 2; otherwise the terminator would stay in the text and spoil comparisons.
    buffer.resize(wcsnlen(buffer.data(), buffer.size()));
    text = std::move(buffer);
    return true;
}

// Adds to names without clearing it. When a name cannot be read, those before it stay in the list,
// so the list is complete only after S_OK.
HRESULT AppendNames(HRESULT opened, ISettingsEnumerator* enumerator, std::vector<std::wstring>& names)
{
    uint32_t count = 0;
    if (opened != kOk || !enumerator || enumerator->GetCount(&count) != kOk)
        return E_FAIL;

    for (uint32_t i = 0; i < count; ++i) {
        std::wstring name;
        if (!ReadText(name, [&](wchar_t* buffer, uint32_t* length) { return enumerator->GetName(i, buffer, length); }))
            return E_FAIL;
        names.push_back(std::move(name));
    }
    return S_OK;
}

} // namespace

HRESULT vxSettingsKDX::Init()
{
    if (m_store)
        return S_OK;

    return Guarded(E_FAIL, [&] {
        RefPtr<ISettingsStore> settings;
        if (const HRESULT result = CreateSettingsManager(GetModuleLoader(), settings); !settings)
            return AsFailure(result);

        // The key is opened just to learn whether it exists, and is let go at the end of this
        // block.
        if (RefPtr<ISettingsKey> root; SUCCEEDED(settings->OpenKey(kRootKey, root.Put()))) {
            // Set before m_store, because an m_store that is not null marks the object as ready.
            // If copying the prefix throws, Init can still be called again.
            m_root = kRootKey;
            m_store = settings;
            return S_OK;
        }

        const HRESULT result = OpenDataFile(kDataFileName);
        if (FAILED(result))
            Trace(Severity::Error, L"Cannot open the settings data {} {}: {}", kProduct, kDataName, Hex(result));
        return result;
    });
}

HRESULT vxSettingsKDX::OpenDataFile(const wchar_t* fileName)
{
    return Guarded(E_OUTOFMEMORY, [&] {
        RefPtr<ISettingsStore> data;
        if (const HRESULT result = CreateSettingsDataManager(GetModuleLoader(), data); FAILED(result) || !data) {
            ReportErrorEvent(AsFailure(result));
            return E_FAIL;
        }

        std::wstring folder;
        if (!qzExpandPathVariable(L"%APPDATA%", folder)) {
            ReportErrorEvent(GetLastError());
            return E_FAIL;
        }
        const std::wstring path = JoinPath(JoinPath(folder, kProduct), fileName);
        // A missing file gets its own error code and no error event, unlike the other failures
        // here.
        if (!PathExists(path))
            return ResultFromError(ERROR_PATH_NOT_FOUND);

        if (const HRESULT result = data->OpenFile(path.c_str(), ISettingsStore::kOpenReadOnly, 0); FAILED(result)) {
            ReportErrorEvent(result);
            return E_FAIL;
        }
        // Set only when the file is open, or the next Init would take a failed one for done.
        m_store = data;
        return S_OK;
    });
}

// Uses m_store unchecked, so callers test it first. Under the root key, Quillo\Config becomes
// KDX\VLX\WGKDX\Quillo\Config.
RefPtr<ISettingsKey> vxSettingsKDX::OpenKey(const wchar_t* path) const
{
    RefPtr<ISettingsKey> key;
    return m_store->OpenKey((m_root + path).c_str(), key.Put()) == kOk ? key : nullptr;
}

HRESULT vxSettingsKDX::ReadValue(const wchar_t* path, const wchar_t* name, std::wstring& text) const
{
    if (!m_store)
        return E_UNEXPECTED;
    if (!path || !name)
        return E_INVALIDARG;

    return Guarded(E_OUTOFMEMORY, [&] {
        const auto key = OpenKey(path);
        // The key may be null here; the lambda runs only after the test in the next line.
        const auto read = [&](wchar_t* buffer, uint32_t* length) { return key->GetString(name, buffer, length); };
        return key && ReadText(text, read) ? S_OK : E_FAIL;
    });
}

HRESULT vxSettingsKDX::ReadValueNames(const wchar_t* path, std::vector<std::wstring>& names) const
{
    if (!m_store)
        return E_UNEXPECTED;
    if (!path)
        return E_INVALIDARG;

    return Guarded(E_OUTOFMEMORY, [&] {
        const auto key = OpenKey(path);
        RefPtr<ISettingsEnumerator> values;
        const HRESULT opened = key ? key->OpenValueEnumerator(values.Put()) : E_FAIL;
        return AppendNames(opened, values.Get(), names);
    });
}

HRESULT vxSettingsKDX::ReadSubkeyNames(const wchar_t* path, std::vector<std::wstring>& names) const
{
    if (!m_store)
        return E_UNEXPECTED;
    if (!path)
        return E_INVALIDARG;

    return Guarded(E_OUTOFMEMORY, [&] {
        RefPtr<ISettingsEnumerator> subkeys;
        // The store lists subkeys straight from a path, whereas ReadValueNames has to open the key
        // first.
        const HRESULT opened = m_store->OpenEnumerator((m_root + path).c_str(), subkeys.Put());
        return AppendNames(opened, subkeys.Get(), names);
    });
}

} // namespace hexpane
