// How the rating instance recognises a search page, and when it has it annotated.

#include "base/diagnostics/ErrorEvent.h"
#include "base/diagnostics/Trace.h"
#include "base/platform/Errors.h"
#include "base/text/StringUtilities.h"
#include "frame/HostAccess.h"
#include "frame/ModuleLoader.h"
#include "frame/SettingsHelper.h"
#include "ratings/instance/EventReading.h"
#include "ratings/instance/SearchPatterns.h"
#include "ratings/instance/WGInstance.h"

namespace hexpane {
namespace {

constexpr uint32_t kMinimalDelayMs = 1;
constexpr uint32_t kScriptedResultsDelayMs = 100;
constexpr uint32_t kMessagedResultsDelayMs = 500;

constexpr uint32_t kFirstVersionWithLateResults = 8;
constexpr uint32_t kUnknownVersion = 0xFFFFFFFF;
std::atomic<uint32_t> g_browserVersion{kUnknownVersion};

// What cannot be read counts as on.
bool IsWayguardEnabled()
{
    RefPtr<ISettingsStore> settings;
    RefPtr<ISettingsKey> key;
    uint32_t enabled = 0;
    return FAILED(CreateSettingsManager(GetModuleLoader(), settings)) || !settings ||
           FAILED(settings->OpenKey(kWayguardKey, key.Put())) || !key ||
           FAILED(key->GetDword(kEnabledValue, &enabled)) || enabled != 0;
}

bool EngineNameEquals(std::wstring_view name, IAnnotationData& entry)
{
    Bstr entryName;
    return SUCCEEDED(entry.GetName(entryName.Put())) && StringUtilities::EqualsNoCase(entryName.View(), name);
}

// The sub-frames of a document. What cannot be read counts as not there.
class SubFrames {
public:
    explicit SubFrames(IHostDocument& document)
    {
        if (FAILED(document.GetFrames(m_frames.Put())) || !m_frames || FAILED(m_frames->GetCount(&m_count)))
            m_count = 0;
    }

    uint32_t Count() const { return m_count; }

    RefPtr<IHostDocument> DocumentAt(uint32_t index) const
    {
        RefPtr<IHostSubFrame> frame;
        RefPtr<IHostDocument> document;
        if (FAILED(m_frames->GetItem(index, frame.Put())) || !frame || FAILED(frame->GetDocument(document.Put())))
            return nullptr;
        return document;
    }

private:
    RefPtr<IHostFrameCollection> m_frames;
    uint32_t m_count = 0;
};

std::optional<std::wstring> UrlOfOnlySubFrame(IHostDocument& document)
{
    const SubFrames frames(document);
    const auto frame = frames.Count() == 1 ? frames.DocumentAt(0) : nullptr;
    Bstr url;
    if (!frame || FAILED(frame->GetURL(url.Put())) || url.IsNull())
        return std::nullopt;
    return url.String();
}

bool IsBlankPage(std::wstring_view url)
{
    return StringUtilities::EqualsNoCase(url, L"about:blank") ||
           (GetHostBrowserKind() == BrowserKind::Chrome && url.find(L"/blank.html") != std::wstring_view::npos);
}

} // namespace

void CWGInstance::ResetAnnotationPageState()
{
    const qzScopedLock lock(m_lock);
    if (m_annotationStatePage == m_page)
        return;

    m_listMatch = ListMatch::NotAsked;
    m_matchedEntryName.clear();
    if (m_annotations)
        m_annotations->ClearRequests();
    m_annotationStatePage = m_page;
}

void CWGInstance::CountFrameNavigation()
{
    const qzScopedLock lock(m_lock);
    if (m_listMatch != ListMatch::NotMatched)
        m_subFrameSeen = true;
}

HRESULT CWGInstance::OnNavigateComplete(IObjectBase* object)
{
    const auto event = Query<INavigateCompleteEvent>(object);
    const auto url = event ? ReadUrl(*event) : std::nullopt;
    const auto topLevel = url ? ReadTopLevelFlag(*event) : std::nullopt;
    if (!url || !topLevel || !ReadFrameKey(*event))
        return S_OK;

    Guarded([&] {
        MatchHostName(*event, *topLevel, url->Get());
        if (!*topLevel)
            return;

        const BrowserKind kind = GetBrowserKind();
        if (kind == BrowserKind::SecondDom)
            m_lastNavigatedUrl = url->View();
        if (!m_ratingRequested) {
            m_skipUrlEvent = false;
            RateUrl(url->Get());
        }
        if (kind != BrowserKind::Chrome || IsWayguardEnabled())
            HandleNavigateComplete(*event, url->Get());
    });
    return S_OK;
}

HRESULT CWGInstance::OnDocumentComplete(IObjectBase* object)
{
    const auto event = Query<IDocumentCompleteEvent>(object);
    if (!event || ReadTopLevelFlag(*event) != true || !ReadFrameKey(*event))
        return S_OK;
    const auto url = ReadUrl(*event);
    if (!url)
        return S_OK;

    const bool secondDom = GetBrowserKind() == BrowserKind::SecondDom;
    if (secondDom && url->View() == m_lastNavigatedUrl && url->View() != m_lastFrameUrl)
        return S_OK;

    Guarded([&] {
        if (const auto annotations = Hold(m_annotations))
            annotations->HideStatusPane();
        if (secondDom)
            HandleDocumentComplete(*event, url->Get());
    });
    return S_OK;
}

// Asks once a page which engine, if any, claims the page's host.
void CWGInstance::MatchHostName(IFrameEventBase& event, bool topLevel, const wchar_t* url)
{
    const auto provider = Hold(m_provider);
    if (!provider || m_listMatch != ListMatch::NotAsked)
        return;

    Bstr pageUrl;
    if (!topLevel && FAILED(event.GetTopLevelURL(pageUrl.Put())))
        return;
    const auto host = GetUrlHostName(topLevel ? url : pageUrl.Get());
    if (!host || host->empty())
        return;

    Bstr name;
    const bool matched = provider->MatchUrlList(host->c_str(), name.Put()) == S_OK;
    m_listMatch = matched ? ListMatch::Matched : ListMatch::NotMatched;
    if (matched)
        m_matchedEntryName = name.View();
}

void CWGInstance::HandleNavigateComplete(IFrameEventBase& event, const wchar_t* url)
{
    const auto document = DocumentToAnnotate(event, url);
    if (!document)
        return;

    SearchCheck check = ChooseCheck(url, *document);
    CheckSearchPage(check, *document, kTopLevelPage);
    if (GetBrowserKind() != BrowserKind::Chrome)
        CheckSubFrames(check, *document);
}

// One engine has no results until its document is complete.
void CWGInstance::HandleDocumentComplete(IFrameEventBase& event, const wchar_t* url)
{
    const auto document = DocumentToAnnotate(event, url);
    if (!document)
        return;

    SearchCheck check{url, {}, L"ask"};
    CheckSearchPage(check, *document, kTopLevelPage);
    CheckSubFrames(check, *document);
}

// Null when markup is off, and for what is no web page.
RefPtr<IHostDocument> CWGInstance::DocumentToAnnotate(IFrameEventBase& event, const wchar_t* url)
{
    if (!IsMarkupEnabled() || !GetUrlHostName(url))
        return nullptr;

    RefPtr<IHostDocument> document;
    if (const HRESULT result = event.GetDocument(document.Put()); FAILED(result) || !document) {
        Trace(Severity::Error, L"Cannot get the document of {}: {}", url, Hex(result));
        return nullptr;
    }
    return document;
}

// An engine that searches without leaving its page keeps the query in the fragment, and fetches the results through a
// single hidden frame. The page's URL then matches no rule.
CWGInstance::SearchCheck CWGInstance::ChooseCheck(const wchar_t* url, IHostDocument& document)
{
    if (const qzScopedLock lock(m_lock); m_matchedEntryName.empty() || m_subFrameSeen || !wcschr(url, L'#'))
        return {url, {}};

    auto frameUrl = UrlOfOnlySubFrame(document);
    if (!frameUrl)
        return {url, {}};
    if (IsBlankPage(*frameUrl))
        return {url, m_matchedEntryName};
    return {std::move(*frameUrl), {}};
}

void CWGInstance::CheckSubFrames(SearchCheck& check, IHostDocument& document)
{
    const SubFrames frames(document);
    for (uint32_t i = 0; i < frames.Count(); ++i) {
        if (const auto frame = frames.DocumentAt(i))
            CheckSearchPage(check, *frame, PageKey{i} + 1);
    }
}

void CWGInstance::CheckSearchPage(SearchCheck& check, IHostDocument& document, PageKey key)
{
    const qzScopedLock lock(m_lock);
    // A call into the page may come back as the end of this instance.
    const auto annotations = m_annotations;
    if (!annotations || !m_provider)
        return;

    if (const HRESULT result = AnnotateIfSearchPage(check, document, key); result != S_OK) {
        Trace(Severity::Error, L"Cannot annotate document {} of {}: {}", key, check.url, Hex(result));
        annotations->ResetAllPages(false);
    }
}

HRESULT CWGInstance::AnnotateIfSearchPage(SearchCheck& check, IHostDocument& document, PageKey key)
{
    if (!check.found)
        check.found = FindEntry(check, check.entry);
    const HRESULT result = *check.found;
    const RefPtr<IAnnotationData>& entry = check.entry;
    if (result == S_FALSE)
        return S_OK;
    if (FAILED(result) || !entry)
        return AsFailure(result);
    if (GetBrowserKind() == BrowserKind::Chrome && EngineNameEquals(L"mixi", *entry))
        return S_OK;
    if (check.engineFilter && !EngineNameEquals(check.engineFilter, *entry))
        return S_OK;

    AnnotateOptions options = ChooseDelay(*entry, check.url);
    options.keepPages = key != kTopLevelPage;
    return m_annotations->Annotate({.url = check.url,
                                    .pageNumber = m_page,
                                    .pageKey = key,
                                    .entry = entry,
                                    .document = &document,
                                    .fallback = check.entryName.empty()},
                                   options);
}

// S_FALSE for what is no search page.
HRESULT CWGInstance::FindEntry(const SearchCheck& check, RefPtr<IAnnotationData>& entry)
{
    if (!check.entryName.empty())
        return m_provider->GetSearchEngine(check.entryName.c_str(), entry.Put());
    const HRESULT result = m_provider->MatchSearchUrl(check.url.c_str(), entry.Put());
    return result == S_FALSE ? MatchSearchPageByRegex(check.url, entry) : result;
}

HRESULT CWGInstance::MatchSearchPageByRegex(std::wstring_view url, RefPtr<IAnnotationData>& entry)
{
    return Guarded(E_UNEXPECTED, [&] {
        std::vector<SearchPatternItem> items;
        if (const HRESULT result = GetSearchPatternList(items); FAILED(result)) {
            Trace(Severity::Error, L"Cannot get the search-page patterns: {}", Hex(result));
            return E_FAIL;
        }

        UrlPatternMatcher matcher(url);
        HRESULT result = S_FALSE;
        for (const SearchPatternItem& item : items) {
            if (!matcher.Matches(item.expression))
                continue;
            result = item.canonicalUrl.empty() ? m_provider->GetSearchEngine(item.name.c_str(), entry.Put())
                                               : m_provider->MatchSearchUrl(item.canonicalUrl.c_str(), entry.Put());
            if (result == S_OK)
                break;
        }
        return result;
    });
}

// Some engines write their results by script, some time after the navigation.
AnnotateOptions CWGInstance::ChooseDelay(IAnnotationData& entry, const std::wstring& url)
{
    AnnotateOptions options{.delayMs = kMinimalDelayMs};
    if (uint32_t delay = 0; SUCCEEDED(entry.GetParseDelay(url.c_str(), &delay)))
        options = {.delayed = delay != 0, .delayMs = delay};

    const BrowserKind kind = GetBrowserKind();
    if (EngineNameEquals(L"yahoo", entry))
        return {.delayed = true, .delayMs = kScriptedResultsDelayMs};
    if (EngineNameEquals(L"google", entry) && (IsIE8OrLater() || kind != BrowserKind::FirstDom))
        return {.delayed = true,
                .delayMs = kind == BrowserKind::Chrome ? kMessagedResultsDelayMs : kScriptedResultsDelayMs};
    return options;
}

// It is on for as long as the setting cannot be read. A value once read stays.
bool CWGInstance::IsMarkupEnabled()
{
    if (!m_markupEnabled) {
        vxSettingsHelper settings;
        uint32_t enabled = 0;
        if (SUCCEEDED(settings.Initialize()) &&
            settings.GetDword(SettingsScope::Machine, kMarkupKey, kEnabledValue, enabled) == S_OK)
            m_markupEnabled = enabled != 0;
    }
    return m_markupEnabled.value_or(true);
}

BrowserKind CWGInstance::GetBrowserKind()
{
    return GetHostBrowserKind();
}

uint32_t CWGInstance::GetBrowserVersion() const
{
    if (const uint32_t known = g_browserVersion; known != kUnknownVersion)
        return known;

    RefPtr<IBrowserService> browser;
    if (const HRESULT result = QueryBrowserService(browser, ProcessHost(), m_instance); !browser) {
        ReportErrorEvent(AsFailure(result));
        return 0;
    }
    uint32_t major = 0;
    uint32_t minor = 0;
    if (FAILED(browser->GetBrowserVersion(&major, &minor)))
        major = 0;
    g_browserVersion = major;
    return major;
}

// Such a browser lets a page drop its images again, so the answer also tells the manager whether to watch them.
bool CWGInstance::IsIE8OrLater()
{
    if (GetBrowserKind() != BrowserKind::FirstDom)
        return false;
    const bool late = GetBrowserVersion() >= kFirstVersionWithLateResults;
    m_annotations->SetWatchResults(late);
    return late;
}

} // namespace hexpane
