/*
 * Answers what a tab's browser would tell: type, windows, scale, current document and held page
 * data. The fixed answers come straight from the traits, which are read without a lock, while the
 * document, the page and the list of navigations can change during use and are guarded. Navigating
 * only records the URL and tells the callback; it leaves the document as it is.
 */
#include "standins/host/core/BrowserService.h"

#include "base/diagnostics/Guard.h"
#include "base/platform/Bstr.h"
#include "frame/OutParameter.h"

#include <mutex>

namespace hexpane::standin {

void BrowserService::SetDocument(RefPtr<IHostDocument> document)
{
    const std::scoped_lock lock(m_lock);
    // The old document moves into the parameter, which outlives the lock, so its last Release
    // can't run under it.
    std::swap(m_document, document);
}

std::vector<std::wstring> BrowserService::Navigations() const
{
    const std::scoped_lock lock(m_lock);
    return m_navigations;
}

HRESULT BrowserService::Navigate(const wchar_t* url, uint32_t, uint32_t)
{
    if (!url)
        return E_INVALIDARG;

    return Guarded(E_FAIL, [&] {
        // The callback runs before the lock is taken and may call back into the service. It
        // doesn't yet see this URL in Navigations, and if it throws, the URL is not recorded.
        if (traits.onNavigate)
            traits.onNavigate(url);
        const std::scoped_lock lock(m_lock);
        m_navigations.emplace_back(url);
        return S_OK;
    });
}

HRESULT BrowserService::GetResourceProtocol(BSTR* protocol)
{
    // Without a protocol in the traits the caller gets a null BSTR.
    return traits.resourceProtocol ? CopyToBstr(*traits.resourceProtocol, protocol) : CopyOut<BSTR>(nullptr, protocol);
}

HRESULT BrowserService::GetDocument(IHostDocument** document)
{
    const std::scoped_lock lock(m_lock);
    return m_document ? CopyOut(m_document, document) : E_FAIL;
}

HRESULT BrowserService::GetBrowserType(BrowserType* type)
{
    return CopyOut(traits.type, type);
}

HRESULT BrowserService::GetBrowserVersion(uint32_t* major, uint32_t* minor)
{
    const HRESULT result = CopyOut(traits.majorVersion, major);
    // The minor version is fixed at 0, so the default traits give 11 and 0.
    return FAILED(result) ? result : CopyOut(0, minor);
}

HRESULT BrowserService::GetFrameWindow(HWND* window)
{
    return CopyOut(traits.frameWindow, window);
}

HRESULT BrowserService::GetContentWindow(HWND* window)
{
    return CopyOut(traits.contentWindow, window);
}

HRESULT BrowserService::IsRightToLeft(uint8_t* rightToLeft)
{
    return CopyOut(traits.rightToLeft, rightToLeft);
}

HRESULT BrowserService::GetPageURL(BSTR* url)
{
    RefPtr<IHostDocument> document;
    // GetDocument locks for itself and has left the lock before the document is asked for its URL.
    // Without a document its E_FAIL is passed on.
    const HRESULT result = GetDocument(document.Put());
    return FAILED(result) ? result : document->GetURL(url);
}

HRESULT BrowserService::GetScaleFactor(float* pixelsPerPageUnit)
{
    return CopyOut(traits.scale, pixelsPerPageUnit);
}

void PageDataService::Hold(RefPtr<IHostDocument> page)
{
    const std::scoped_lock lock(m_lock);
    std::swap(m_page, page);
}

HRESULT PageDataService::GetPageData(IHostDocument** page)
{
    const std::scoped_lock lock(m_lock);
    return m_page ? CopyOut(m_page, page) : E_FAIL;
}

HRESULT PageDataService::HasPageData(uint8_t* held)
{
    const std::scoped_lock lock(m_lock);
    return CopyOut(!!m_page, held);
}

} // namespace hexpane::standin
