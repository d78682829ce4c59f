/*
 * Turns the browser's events for one tab into requests to the page object, with this instance as
 * the sink for the answers. A navigation moves the frame table to a new page; after that each
 * finished frame navigation leads to a check of the URL, and each finished document to a check of
 * the content. In Chrome the content check takes two steps: the document event is marked for
 * collection, and the text comes back as a script message. Requests carry a page and a frame
 * packed into their id, by which the answer is matched later. A server lookup is asked for when a
 * document completes, or else when the other analysis is done, with m_serverLookupMade linking the
 * two.
 */
#include "base/diagnostics/Trace.h"
#include "base/platform/Bstr.h"
#include "base/platform/Variant.h"
#include "base/text/StringUtilities.h"
#include "base/text/Url.h"
#include "frame/HostAccess.h"
#include "phishing/engine/ZPEXInstance.h"

#include <mutex>

namespace hexpane {
namespace {

// What a handler tells the broker when the instance is not active.
constexpr HRESULT kInactive = S_FALSE;

template <class Event>
RefPtr<Event> EventAs(IObjectBase* event, Severity severity = Severity::Error)
{
    // The severity is the caller's choice; a missing interface gives null, and the handler decides
    // what to return.
    RefPtr<Event> found = Query<Event>(event);
    if (!found)
        Trace(severity, L"The event lacks its interface {}", Event::kIid);
    return found;
}

// Null when an event or a document does not tell it.
template <class Source>
Bstr UrlOf(Source& source)
{
    // Null and empty differ for the callers: the handlers for frames and documents stop at a null
    // URL, while an empty one goes on to the scheme test.
    Bstr url;
    return SUCCEEDED(source.GetURL(url.Put())) ? std::move(url) : Bstr();
}

bool IsTopLevel(IFrameEventBase& event)
{
    // An event that cannot tell counts as a subframe, so it never resets the state of the page.
    uint8_t topLevel = 0;
    return SUCCEEDED(event.IsTopLevel(&topLevel)) && topLevel;
}

std::optional<FrameKey> FrameOf(IFrameEventBase& event)
{
    FrameKey frame = 0;
    // Any code but S_OK counts as no answer, so key 0 is not taken for a frame by mistake.
    if (const HRESULT result = event.GetFrameKey(&frame); result != S_OK) {
        Trace(Severity::Error, L"The event does not tell its frame: {}", Hex(result));
        return std::nullopt;
    }
    return frame;
}

// Null unless the message comes from the page-collection script.
RefPtr<IScriptMessageData> CollectedPageOf(IScriptMessageEvent& event)
{
    Bstr name;
    RefPtr<IObjectBase> sender;
    // Only the start of the name is compared, without regard to case, so a name that carries more
    // after the property's name is accepted too.
    if (FAILED(event.GetNameAndSender(name.Put(), sender.Put())) ||
        !StringUtilities::StartsWithNoCase(name.View(), kCollectPageProperty))
        return nullptr;
    return Query<IScriptMessageData>(sender);
}

RequestId WholePageRequest(PageId page)
{
    return FrameCookie{page, FrameCookie::kWholePage}.ToRequestId();
}

} // namespace

HRESULT CZPEXInstance::OnBeginNavigation(IObjectBase* event)
{
    const std::scoped_lock lock(m_lock);
    // Done before the event is even looked at, so that late answers to the former page are dropped
    // whatever the event holds.
    m_frames.BeginNextPage();
    m_pagePending = false;
    m_topUrl.reset();

    const auto navigation = EventAs<IBeginNavigationEvent>(event);
    if (!navigation)
        return S_OK;
    if (const Bstr url = UrlOf(*navigation); !url.IsEmpty() && m_page)
        m_page->BeginPage(this, url.Get(), WholePageRequest(m_frames.Page()), m_frames.Page());

    // After a page at KnownPhishing, the level must go back first, or UpdateSiteStatus would hold
    // back the Neutral that opens the new page. This happens even if BeginPage was skipped for
    // want of a URL or a page object.
    m_currentLevel = StatusLevel::Neutral;
    UpdateSiteStatus(StatusLevel::Neutral, EngineStatusCode::PageBegun, false);
    return S_OK;
}

HRESULT CZPEXInstance::OnEndPage(IObjectBase* event)
{
    // Taken first, so that it is released after the lock.
    const RefPtr<IZPEXPage> page = PageObject();
    // The page object comes from PageObject, not ActivePageObject, so the end is reported even
    // without a status service. The id is still that of the ending page, as only OnBeginNavigation
    // moves the table on.
    const std::scoped_lock lock(m_lock);
    const auto end = EventAs<IEndPageEvent>(event);
    if (Bstr url; end && SUCCEEDED(end->GetURL(url.Put())) && page)
        page->EndPage(this, url.Get(), WholePageRequest(m_frames.Page()), m_frames.Page(), RunMode::Now);
    return S_OK;
}

HRESULT CZPEXInstance::OnFrameNavigateComplete(IObjectBase* event)
{
    const RefPtr<IZPEXPage> page = ActivePageObject();
    if (!page)
        return kInactive;
    const auto navigation = EventAs<IFrameNavigateCompleteEvent>(event);
    // When the held page proves unsafe the event ends here: the top document is not announced and
    // the URL is not checked.
    if (!navigation || IsHeldPageUnsafe(*page, *navigation))
        return S_OK;

    const bool topLevel = IsTopLevel(*navigation);
    const std::optional<FrameKey> frame = FrameOf(*navigation);
    if (!frame)
        return S_OK;
    // Has to come before the URL check, since it clears the former document's completion and
    // lookup marks and enters the frame whose cookie decides when the page is complete.
    if (topLevel)
        AnnounceTopDocument(*frame);

    const Bstr url = UrlOf(*navigation);
    if (url.IsNull())
        Trace(Severity::Error, L"The frame {} has no URL", Hex(*frame));
    else if (IsWebURL(url.Get()))
        ClassifyFrameURL(*page, url.Get(), *frame);
    else
        FinishFrame(*frame, FrameCheck::Url);
    return S_OK;
}

// The host may have read the page before the browser shows it. Then it is analysed here and now.
bool CZPEXInstance::IsHeldPageUnsafe(IZPEXPage& page, IFrameNavigateCompleteEvent& event)
{
    if (Bstr hint; FAILED(event.GetPageDataHint(hint.Put())) || hint.IsEmpty())
        return false;
    // A page that is already complete is not analysed a second time from the host's copy.
    if (const std::scoped_lock lock(m_lock); m_pageComplete)
        return false;
    const RefPtr<IHostDocument> held = GetHeldPage();
    if (!held)
        return false;

    // The pending mark is set before the analysis, because CheckPageCompletion ignores answers
    // while it is false. An empty URL leaves it false.
    const Bstr url = UrlOf(*held);
    {
        const std::scoped_lock lock(m_lock);
        m_pagePending = !url.IsEmpty();
    }
    const PageId current = CurrentPage();
    if (FAILED(page.ClassifyPageDOM(GetHostBrowserKind(), WholePageRequest(current), current, url.CStr(), nullptr,
                                    held.Get(), this, RunMode::Now)))
        return false;

    // Read back from the host after the analysis has run in place. A level that cannot be read is
    // an empty optional, which differs from both values below, so the result is false and the
    // usual checks go on.
    const std::optional<StatusLevel> level = GetCurrentStatusLevel();
    if (level != StatusLevel::Unsafe && level != StatusLevel::KnownPhishing)
        return false;
    Trace(Severity::Information, L"The page that the host holds has level {}", *level);
    return true;
}

RefPtr<IHostDocument> CZPEXInstance::GetHeldPage() const
{
    RefPtr<IPageDataService> service;
    QueryInstanceService(service, ProcessHost(), m_instance);
    if (!service)
        return nullptr;

    // A failed call and a plain no are treated alike, and the caller falls back to the usual
    // checks.
    if (uint8_t held = 0; FAILED(service->HasPageData(&held)) || !held) {
        Trace(Severity::Warning, L"The host holds no page for instance {}", m_instance);
        return nullptr;
    }
    RefPtr<IHostDocument> document;
    return SUCCEEDED(service->GetPageData(document.Put())) ? document : nullptr;
}

void CZPEXInstance::AnnounceTopDocument(FrameKey frame)
{
    const std::scoped_lock lock(m_lock);
    m_pageComplete = false;
    // The flag starts out true, so until a top-level document has been announced OnAnalysisDone
    // asks nothing unless a lookup is forced.
    m_serverLookupMade = false;
    m_topCookie = m_frames.AddFrame(frame);
}

bool CZPEXInstance::IsWebURL(const wchar_t* url) const
{
    CUrl cracked;
    if (!SafeCrackUrl(cracked, url, CrackDepth::Host)) {
        Trace(Severity::Warning, L"Instance {} cannot crack {}", m_instance, TracedUrl(Severity::Warning, url));
        return false;
    }
    // Only these three schemes are checked. A file URL, for instance, gives false, as does one
    // that cannot be cracked, and the callers then finish the frame without a request.
    const UrlScheme scheme = cracked.GetScheme();
    if (scheme == UrlScheme::Http || scheme == UrlScheme::Https || scheme == UrlScheme::Ftp)
        return true;
    Trace(Severity::Information, L"Instance {} does not check the scheme of {}", m_instance,
          TracedUrl(Severity::Information, url));
    return false;
}

void CZPEXInstance::ClassifyFrameURL(IZPEXPage& page, const wchar_t* url, FrameKey frame)
{
    // The URL is checked even when there is no memory to keep track of its frame.
    FrameCookie cookie{CurrentPage(), FrameCookie::kNoFrame};
    // Pending is set before the request goes out. The answer may come on another thread at once,
    // and MarkFrameDone would pass over a frame whose URL state is still None. If the table
    // throws, the cookie keeps the current page and no frame, and the verdict can still set the
    // status.
    Guarded([&] {
        const std::scoped_lock lock(m_lock);
        cookie = m_frames.AddFrame(frame);
        m_frames.SetFrameState(cookie, FrameCheck::Url, CheckState::Pending);
    });

    if (const HRESULT result = page.ClassifyURL(cookie.ToRequestId(), cookie.page, url, this); FAILED(result)) {
        Trace(Severity::Warning, L"Cannot check the URL {}: {}", TracedUrl(Severity::Warning, url), Hex(result));
        const std::scoped_lock lock(m_lock);
        m_frames.SetFrameState(cookie, FrameCheck::Url, CheckState::Done);
    }
}

HRESULT CZPEXInstance::OnNavigateComplete(IObjectBase* event)
{
    if (!ActivePageObject())
        return kInactive;
    EventAs<INavigateCompleteEvent>(event);
    return S_OK;
}

HRESULT CZPEXInstance::OnDocumentComplete(IObjectBase* event)
{
    const RefPtr<IZPEXPage> page = ActivePageObject();
    if (!page)
        return kInactive;
    const auto completion = EventAs<IDocumentCompleteEvent>(event, Severity::Warning);
    if (!completion)
        return S_OK;

    const Bstr url = UrlOf(*completion);
    if (url.IsNull()) {
        Trace(Severity::Warning, L"The document has no URL");
        return S_OK;
    }
    // Set before the content is sent for analysis, so that a quick answer can already complete the
    // page. The URL is kept for OnAnalysisDone, whose event is not asked for one.
    if (IsTopLevel(*completion)) {
        const std::scoped_lock lock(m_lock);
        m_pagePending = !url.IsEmpty();
        m_topUrl = url.String();
    }

    const std::optional<FrameKey> frame = FrameOf(*completion);
    if (!frame)
        return S_OK;
    if (IsWebURL(url.Get()))
        ClassifyDocument(*page, *completion, url.Get(), *frame);
    else
        FinishFrame(*frame, FrameCheck::Page);
    return S_OK;
}

void CZPEXInstance::ClassifyDocument(IZPEXPage& page, IDocumentCompleteEvent& event, const wchar_t* url, FrameKey frame)
{
    // At KnownPhishing a further verdict would not raise the level, so the work is spared.
    if (const std::scoped_lock lock(m_lock); m_currentLevel == StatusLevel::KnownPhishing) {
        Trace(Severity::Information, L"The page is known phishing already; {} is not analysed",
              TracedUrl(Severity::Information, url));
        return;
    }
    RefPtr<IHostDocument> document;
    if (const HRESULT result = event.GetDocument(document.Put()); FAILED(result)) {
        Trace(Severity::Warning, L"The event does not give the document of {}: {}", TracedUrl(Severity::Warning, url),
              Hex(result));
        return;
    }

    // Marks the content check as pending before either request is made, for the same reason as in
    // ClassifyFrameURL.
    const FrameCookie cookie = BeginContentCheck(frame);
    // A rating that cannot be read counts as no request here, but a forced lookup still goes
    // ahead. The flag is set only if the request was accepted, so after a failure OnAnalysisDone
    // may still ask.
    const bool requested = IsServerLookupRequested().value_or(false);
    if ((requested || m_forcedLookups.load().onContentLoaded) && AskServer(page, cookie, url))
        m_serverLookupMade = true;

    bool answerWillCome = false;
    // In Chrome nothing is classified yet: OnScriptMessage does it once the text arrives.
    // Elsewhere the document itself is queued, under the whole-page id if its frame is unknown.
    if (const BrowserKind kind = GetHostBrowserKind(); kind == BrowserKind::Chrome) {
        answerWillCome = AskForCollectedPage(event, url);
    } else {
        const RequestId id =
            cookie.frame == FrameCookie::kNoFrame ? WholePageRequest(cookie.page) : cookie.ToRequestId();
        answerWillCome =
            SUCCEEDED(page.ClassifyPageDOM(kind, id, cookie.page, url, nullptr, document.Get(), this, RunMode::Queued));
    }
    // With no answer to wait for, the check is closed here; left pending, it could keep the page
    // from ever completing.
    if (!answerWillCome) {
        Trace(Severity::Warning, L"The content of {} is not analysed", TracedUrl(Severity::Warning, url));
        MarkFrameDone(cookie, FrameCheck::Page);
    }
}

FrameCookie CZPEXInstance::BeginContentCheck(FrameKey frame)
{
    const std::scoped_lock lock(m_lock);
    // A document whose frame was never entered gets a cookie with the current page and no frame.
    // Both are read under one lock, so they belong to the same page.
    const FrameCookie cookie =
        m_frames.GetFrameCookie(frame).value_or(FrameCookie{m_frames.Page(), FrameCookie::kNoFrame});
    m_frames.SetFrameState(cookie, FrameCheck::Page, CheckState::Pending);
    return cookie;
}

bool CZPEXInstance::AskServer(IZPEXPage& page, FrameCookie cookie, const wchar_t* url)
{
    const HRESULT result = page.ClassifyURLServer(cookie.ToRequestId(), cookie.page, url, this, RunMode::Queued);
    if (FAILED(result))
        Trace(Severity::Error, L"Cannot have {} looked up: {}", TracedUrl(Severity::Error, url), Hex(result));
    // True means that the request was accepted, not that the server has answered.
    return SUCCEEDED(result);
}

// The page comes later, as a script message.
bool CZPEXInstance::AskForCollectedPage(IDocumentCompleteEvent& event, const wchar_t* url)
{
    const RefPtr<IBrowserHelperService> helper = BrowserHelper();
    RefPtr<IUrlFlags> urlFlags;
    uint32_t flags = 0;
    // Collection is left out only when the flags were read and forbid it. If the helper or the
    // flags cannot be had, the page is collected.
    if (helper && SUCCEEDED(helper->GetUrlFlags(url, urlFlags.Put())) && urlFlags &&
        SUCCEEDED(urlFlags->GetFlags(&flags)) && (flags & IUrlFlags::kDoNotCollect))
        return false;

    return SUCCEEDED(event.SetProperty(kCollectPageProperty, &Variant::FromBool(true).Get()));
}

HRESULT CZPEXInstance::OnAnalysisDone(IObjectBase* event)
{
    const RefPtr<IZPEXPage> page = ActivePageObject();
    if (!page)
        return kInactive;
    const bool forced = m_forcedLookups.load().onAnalysisDone;
    // A lookup already made for this document is repeated only when forced.
    if (!EventAs<IAnalysisDoneEvent>(event) || (m_serverLookupMade && !forced))
        return S_OK;
    const std::optional<bool> requested = IsServerLookupRequested();
    // Forcing overrides a rating that counts no phishing, but not one that cannot be read: false
    // with forced asks the server, nothing with forced does not.
    if (!requested || !(*requested || forced))
        return S_OK;

    // Cookie and URL are copied under the lock, which is let go before the request. The copy keeps
    // the pointer valid if a new navigation resets m_topUrl meanwhile; with no URL stored, null is
    // passed.
    std::unique_lock lock(m_lock);
    const FrameCookie cookie = m_topCookie.value_or(FrameCookie{m_frames.Page(), FrameCookie::kNoFrame});
    const std::optional<std::wstring> url = m_topUrl;
    lock.unlock();
    AskServer(*page, cookie, url ? url->c_str() : nullptr);
    return S_OK;
}

HRESULT CZPEXInstance::OnScriptMessage(IObjectBase* event)
{
    const RefPtr<IZPEXPage> page = PageObject();
    if (!page) {
        Trace(Severity::Error, L"Instance {} has no page object", m_instance);
        return E_FAIL;
    }
    const auto message = EventAs<IScriptMessageEvent>(event);
    if (!message)
        return E_INVALIDARG;

    // Messages from other scripts are ordinary and end with S_OK. The reference in data must last
    // until the text has been handed over, since collected is a pointer obtained from it.
    const RefPtr<IScriptMessageData> data = CollectedPageOf(*message);
    const wchar_t* collected = data ? data->GetText() : nullptr;
    if (!collected)
        return S_OK;

    RefPtr<IHostDocument> frame;
    if (FAILED(message->GetFrame(frame.Put())) || !frame) {
        Trace(Severity::Error, L"The collected page comes without its frame");
        return E_FAIL;
    }
    uint32_t index = 0;
    message->GetFrameIndex(&index);
    const Bstr url = UrlOf(*frame);
    if (url.IsNull()) {
        Trace(Severity::Error, L"The frame of the collected page has no URL");
        return E_FAIL;
    }

    // The cookie is built from the index that the message gives, without the look-up by frame key
    // that BeginContentCheck does. The page is the one current now, not the one on which
    // collection was asked for.
    const FrameCookie cookie{CurrentPage(), static_cast<uint16_t>(index)};
    // Here the collected text goes along with the frame's document; the other callers pass null
    // for it. A refused request closes the check, as in ClassifyDocument.
    if (FAILED(page->ClassifyPageDOM(GetHostBrowserKind(), cookie.ToRequestId(), cookie.page, url.Get(), collected,
                                     frame.Get(), this, RunMode::Queued)))
        MarkFrameDone(cookie, FrameCheck::Page);
    return S_OK;
}

} // namespace hexpane
