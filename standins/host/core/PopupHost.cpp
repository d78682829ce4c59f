/*
 * Plays the browser's side of the popup: hands out resource modules, makes controls through a
 * callback and records reports. Both ways of reporting end in Record, which appends to one list in
 * order of arrival. The modules are loaded when first asked for and kept in the object.
 */
#include "standins/host/core/PopupHost.h"

#include "base/diagnostics/Guard.h"
#include "frame/OutParameter.h"
#include "standins/host/core/ProductLibraries.h"

#include <hexpane/ProductModules.h>

namespace hexpane::standin {
namespace {

std::wstring BrandingModulePath()
{
    wchar_t listed[MAX_PATH]{};
    wchar_t expanded[MAX_PATH]{};
    // The full path matters: Windows looks for a bare file name in its own directory, not beside
    // the program.
    GetPrivateProfileStringW(L"MODULES", L"branding.loc", L"", listed, MAX_PATH, ProductPath(L"stdres.dat").c_str());
    qzExpandPath(listed, expanded, MAX_PATH);
    return expanded;
}

} // namespace

HRESULT PopupHost::GetResourceModule(uint8_t which, HMODULE* module)
{
    return Guarded(E_OUTOFMEMORY, [&] {
        // A value other than kBrandingModule means the image module.
        const bool branding = which == kBrandingModule;
        UniqueModule& loaded = branding ? m_branding : m_images;
        if (!loaded)
            loaded =
                UniqueModule(LoadLibraryW((branding ? BrandingModulePath() : ProductPath(kImageModuleName)).c_str()));
        // The handle is passed on even when it is null, and the load failure is reported after
        // that. A failed load is not remembered, so the next call tries again.
        const HRESULT result = CopyOut(loaded.Get(), module);
        return loaded ? result : E_FAIL;
    });
}

HRESULT PopupHost::GetValue(uint8_t which, uint64_t* value)
{
    HMODULE module = nullptr;
    const HRESULT result = GetResourceModule(which, &module);
    // The value is the module handle itself, widened to 64 bits.
    return FAILED(result) ? result : CopyOut(reinterpret_cast<uint64_t>(module), value);
}

HRESULT PopupHost::CreateControl(IPopupControl** control)
{
    return makeControl ? Guarded(E_OUTOFMEMORY, [&] { return CopyOut(makeControl(), control); }) : E_NOTIMPL;
}

HRESULT PopupHost::OpenReport(const wchar_t* url, uint8_t, uint32_t)
{
    return Record(url, true, 0);
}

HRESULT PopupHost::ReportSite(const wchar_t* url, uint32_t paneState)
{
    return Record(url, false, paneState);
}

HRESULT PopupHost::Record(const wchar_t* url, bool fullReport, uint32_t paneState)
{
    if (!url)
        return E_INVALIDARG;

    return Guarded(E_FAIL, [&] {
        m_reports.push_back({url, fullReport, paneState});
        // The report is stored first, so the callback finds it in Reports() too. Its reference
        // holds only until another report is appended.
        if (onReport)
            onReport(m_reports.back());
        return S_OK;
    });
}

} // namespace hexpane::standin
