#pragma once

#include "base/platform/RefPtr.h"

#include <hexpane/Settings.h>

#include <new>
#include <string>
#include <vector>

namespace hexpane {

// Reads the settings data "WGKDX", which lies in the shared settings store or, failing that, in a data file. Paths are
// relative to its root. A reader makes one, initialises it, reads and drops it, all on one thread. Nothing throws.
class vxSettingsKDX {
public:
    HRESULT Init();

    // Each gives E_FAIL for what is missing, and E_UNEXPECTED without a successful Init. Names are appended.
    HRESULT ReadValue(const wchar_t* path, const wchar_t* name, std::wstring& text) const;
    HRESULT ReadValueNames(const wchar_t* path, std::vector<std::wstring>& names) const;
    HRESULT ReadSubkeyNames(const wchar_t* path, std::vector<std::wstring>& names) const;

private:
    HRESULT OpenDataFile(const wchar_t* fileName);
    RefPtr<ISettingsKey> OpenKey(const wchar_t* path) const;

    RefPtr<ISettingsManager> m_store;
    std::wstring m_root;
};

// For a reader that keeps what it reads. A lack of memory throws: if it passed for a missing value, the gap would stay.
inline bool IsPresent(HRESULT read)
{
    if (read == E_OUTOFMEMORY)
        throw std::bad_alloc();
    return SUCCEEDED(read);
}

} // namespace hexpane
