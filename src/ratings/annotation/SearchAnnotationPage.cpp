#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/platform/CodePage.h"
#include "base/platform/Errors.h"
#include "base/text/StringUtilities.h"
#include "frame/HostAccess.h"
#include "frame/VariantArrays.h"
#include "ratings/annotation/PageScript.h"
#include "ratings/annotation/SearchAnnotationMgr.h"
#include "ratings/search/AnnotationScript.h"

#include <hexpane/ProductModules.h>

#include <json/value.h>
#include <json/writer.h>

namespace hexpane {
namespace {

using StringUtilities::EqualsNoCase;
using StringUtilities::ReplaceAll;

constexpr uint32_t kReplyTimeoutMs = 1000;
constexpr std::wstring_view kRightToLeft = L"rtl";

// From this version on, the script is told that it runs in a newer browser of BrowserType::Second.
constexpr uint32_t kFirstNewerVersion = 30;

// The path of the library that holds the images.
bool GetResourcesPath(std::wstring& path)
{
    if (!qzExpandPathVariable(L"%INSTALLDIR%", path))
        return false;
    path.erase(path.find_last_not_of(L'\\') + 1);
    path.append(L"\\").append(kImageModuleName);
    return true;
}

// Adds the members that every message has, sends it and waits for the reply.
HRESULT Ask(IHostDocument& document, InstanceId instance, const char* callerId, Json::Value message,
            RefPtr<IVariantArray>& reply)
{
    const auto frame = Query<IHostFrame>(&document);
    if (!frame) {
        Trace(Severity::Error, L"The document takes no messages");
        return E_INVALIDARG;
    }

    int32_t window = 0;
    frame->GetWindowId(&window);
    message["callerId"] = callerId;
    message["caller_thread_id"] = static_cast<Json::Int>(GetCurrentThreadId());
    message["windowId"] = window;
    message["tabId"] = instance;

    const HRESULT result = frame->SendMessage(Json::FastWriter().write(message).c_str(), kReplyTimeoutMs, reply.Put());
    if (FAILED(result) || !reply) {
        Trace(Severity::Error, L"The page did not answer {}: {}", callerId, Hex(result));
        return E_FAIL;
    }
    return S_OK;
}

HRESULT MalformedReply(uint32_t element)
{
    Trace(Severity::Error, L"Cannot read element {} of the page's reply", element);
    return E_FAIL;
}

HRESULT SetResultsByMessage(IHostDocument& document, InstanceId instance, const std::wstring& xml)
{
    Json::Value message;
    message["annotateURLRatingsArray"] = ToNarrow(xml, CodePage::Utf8);
    RefPtr<IVariantArray> reply;
    if (const HRESULT result = Ask(document, instance, "setResults", std::move(message), reply); FAILED(result))
        return result;

    uint32_t accepted = 0;
    if (!reply->GetUInt32(IHostFrame::kReplyAccepted, &accepted))
        return MalformedReply(IHostFrame::kReplyAccepted);
    return accepted ? S_OK : S_FALSE;
}

HRESULT SetResultsByFunction(IHostDocument& document, const std::wstring& xml)
{
    Variant arguments[] = {Variant::FromText(xml)};
    Variant answer;
    const HRESULT result = CallPageFunction(document, L"wg_setResults", arguments, answer);
    if (answer.Type() != VT_BOOL)
        return result;
    return answer.Get().boolVal ? S_OK : S_FALSE;
}

} // namespace

// Where pages are reached through messages, the script is there already.
HRESULT CSearchAnnotationMgr::EnsureScript(IAnnotationData& entry, IHostDocument& document,
                                           std::optional<bool> hasScript)
{
    if (UsesMessages() || (hasScript ? *hasScript : ElementExists(document, kScriptElement)))
        return S_OK;
    const HRESULT result = BuildScript(entry, document);
    if (FAILED(result))
        Trace(Severity::Error, L"Cannot put the annotation script into the page: {}", Hex(result));
    return result;
}

HRESULT CSearchAnnotationMgr::BuildScript(IAnnotationData& entry, IHostDocument& document)
{
    std::wstring resources;
    if (!GetResourcesPath(resources))
        return E_FAIL;

    Bstr protocol;
    if (const auto browser = GetBrowser())
        browser->GetResourceProtocol(protocol.Put());
    const BrowserType type = GetBrowserType();

    std::wstring script;
    if (const HRESULT result = BuildAnnotationScript(&entry, script); FAILED(result) || script.empty())
        return AsFailure(result);

    // The path stands inside a string literal of the script.
    script = ReplaceAll(script, L"$RESOURCES$", ReplaceAll(resources, L"\\", L"\\\\") + L'/');
    if (!protocol.IsNull()) {
        const bool hasImageFolder = type == BrowserType::Third || type == BrowserType::Fourth;
        script =
            ReplaceAll(script, L"$RESPROTOCOL$", protocol.String() + (hasImageFolder ? L"/images/Wayguard/" : L""));
    }
    return document.InsertScript(script.c_str(), kScriptElement);
}

bool CSearchAnnotationMgr::ElementExists(IHostDocument& document, const wchar_t* id)
{
    bool exists = false;
    if (UsesMessages()) {
        const auto frame = Query<IHostFrame>(&document);
        RefPtr<IObjectBase> element;
        exists = frame && SUCCEEDED(frame->ElementExists(id, m_instance, element.Put())) && element;
    } else {
        RefPtr<IHostElement> element;
        exists = SUCCEEDED(document.GetElementById(id, element.Put())) && element;
    }
    Trace(Severity::Information, L"The element {} {}", id, exists ? L"exists" : L"does not exist");
    return exists;
}

// Whether the document is annotated or about to be. `hasScript` is set when the page has been asked for the script.
bool CSearchAnnotationMgr::HasScripts(const CollectRequest& request, std::optional<bool>& hasScript)
{
    bool samePage = false;
    {
        const qzScopedLock lock(m_lock);
        const PagePtr page = FindPage(request.pageKey);
        if (!page)
            return false;
        samePage = page->pageNumber == request.pageNumber;
        if (samePage && page->entry)
            return true;
    }

    if (!UsesMessages())
        hasScript = ElementExists(*request.document, kScriptElement);
    const bool hasResults = ElementExists(*request.document, kFirstResultElement);
    return hasScript.value_or(true) && hasResults && samePage;
}

HRESULT CSearchAnnotationMgr::GetPageDirection(IHostDocument& document, bool& rightToLeft)
{
    RefPtr<IHostElement> root;
    Bstr direction;
    rightToLeft = SUCCEEDED(document.GetRootElement(root.Put())) && root &&
                  SUCCEEDED(root->GetAttribute(L"dir", direction.Put())) &&
                  StringUtilities::StartsWithNoCase(direction.View(), kRightToLeft);
    if (rightToLeft)
        return S_OK;

    Variant answer;
    const HRESULT result = CallPageFunction(document, L"wg_getPageDirection", {}, answer);
    if (FAILED(result) || answer.Type() != VT_BSTR) {
        Trace(Severity::Error, L"Cannot tell the direction of the page: {}", Hex(result));
        return AsFailure(result);
    }
    rightToLeft = EqualsNoCase(answer.Text(), kRightToLeft);
    return S_OK;
}

bool CSearchAnnotationMgr::IsRightToLeft(IHostDocument& document)
{
    if (UsesMessages()) {
        const qzScopedLock lock(m_lock);
        return m_repliedRightToLeft;
    }
    bool rightToLeft = false;
    GetPageDirection(document, rightToLeft);
    return rightToLeft;
}

HRESULT CSearchAnnotationMgr::CollectUrls(IHostDocument& document, const CollectRequest& request, bool rescan,
                                          CollectedUrls& urls)
{
    if (UsesMessages())
        return Guarded(E_UNEXPECTED, [&] { return CollectByMessage(document, request, rescan, urls); });
    return Guarded(E_OUTOFMEMORY, [&] { return CollectByFunction(document, request, rescan, urls); });
}

HRESULT CSearchAnnotationMgr::CollectByFunction(IHostDocument& document, const CollectRequest& request, bool rescan,
                                                CollectedUrls& urls)
{
    const auto browser = GetBrowser();
    const bool newerBrowser = browser && IsBrowserAtLeast(*browser, BrowserType::Second, kFirstNewerVersion);
    Variant arguments[] = {Variant::FromText(FormatPageKey(request.pageKey)), Variant::FromUInt16(request.pageNumber),
                           Variant::FromBool(rescan), Variant::FromBool(newerBrowser)};
    Variant answer;
    if (const HRESULT result = CallPageFunction(document, L"wg_collectURLs", arguments, answer); FAILED(result))
        return result;

    for (const VARIANT& item : ElementsOf(&answer.Get())) {
        if (item.vt == VT_BSTR)
            urls.emplace_back(item.bstrVal ? item.bstrVal : L"");
        else
            urls.emplace_back(std::nullopt);
    }
    return S_OK;
}

HRESULT CSearchAnnotationMgr::CollectByMessage(IHostDocument& document, const CollectRequest& request, bool rescan,
                                               CollectedUrls& urls)
{
    Json::Value message;
    message["frameid"] = static_cast<Json::Int>(request.pageKey);
    message["siteid"] = Json::Int{request.pageNumber};
    message["rescan"] = rescan;
    RefPtr<IVariantArray> reply;
    if (const HRESULT result = Ask(document, m_instance, "collectURLs", std::move(message), reply); FAILED(result))
        return result;

    const auto list = Query<IVariantArray>(ItemAt(*reply, IHostFrame::kReplyUrls), kTextCollectionIid);
    if (!list)
        return MalformedReply(IHostFrame::kReplyUrls);
    const uint32_t count = list->GetCount();
    if (count == 0)
        return S_OK;
    for (uint32_t i = 0; i < count; ++i) {
        auto url = TextAt(*list, i);
        if (!url)
            return MalformedReply(IHostFrame::kReplyUrls);
        urls.push_back(std::move(url));
    }

    const auto direction = TextAt(*reply, IHostFrame::kReplyDirection);
    if (!direction)
        return MalformedReply(IHostFrame::kReplyDirection);
    const qzScopedLock lock(m_lock);
    m_repliedRightToLeft = EqualsNoCase(*direction, kRightToLeft);
    return S_OK;
}

// S_FALSE when the page refuses the list.
HRESULT CSearchAnnotationMgr::SetResults(IHostDocument& document, const std::wstring& xml)
{
    if (UsesMessages())
        return Guarded(E_UNEXPECTED, [&] { return SetResultsByMessage(document, m_instance, xml); });
    return Guarded(E_OUTOFMEMORY, [&] { return SetResultsByFunction(document, xml); });
}

} // namespace hexpane
