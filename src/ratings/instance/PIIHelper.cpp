#include "ratings/instance/PIIHelper.h"

#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/platform/Bstr.h"
#include "base/platform/Errors.h"
#include "base/text/StringUtilities.h"
#include "base/text/Url.h"
#include "base/url/UrlPasswords.h"
#include "frame/HostAccess.h"
#include "frame/SiteStatus.h"
#include "ratings/instance/PIIStatusDetail.h"

#include <hexpane/BrowserEvents.h>

namespace hexpane {
namespace {

// The items of a list that have the interface.
template <class Interface>
std::vector<RefPtr<Interface>> ItemsOf(IHostObjectList& list)
{
    std::vector<RefPtr<Interface>> items;
    uint32_t count = 0;
    if (FAILED(list.GetCount(&count)))
        return items;

    for (uint32_t i = 0; i < count; ++i) {
        RefPtr<IObjectBase> object;
        list.GetItem(i, object.Put());
        if (auto item = Query<Interface>(object))
            items.push_back(std::move(item));
        else
            Trace(Severity::Information, L"Item {} of the page's forms is no {}", i, Interface::kIid);
    }
    return items;
}

std::wstring JoinFields(const FieldSet& fields)
{
    std::wstring list;
    for (const uint32_t field : fields)
        list += (list.empty() ? L"" : L",") + StringUtilities::IntToString(field);
    return list;
}

bool ShowsHttpsPage(IBrowserService* browser)
{
    Bstr url;
    CUrl parts;
    if (!browser || FAILED(browser->GetPageURL(url.Put())) || !SafeCrackUrl(parts, url.Get(), CrackDepth::Host)) {
        Trace(Severity::Warning, L"Cannot tell whether the page is secure");
        return false;
    }
    return parts.GetScheme() == UrlScheme::Https;
}

bool ReadDocument(IBrowserService* browser, FormProtection& protection)
{
    if (!browser) {
        Trace(Severity::Error, L"m_spBrSrvc is NULL");
        return false;
    }
    RefPtr<IHostDocument> document;
    if (const HRESULT result = browser->GetDocument(document.Put()); FAILED(result)) {
        Trace(Severity::Error, L"GetDocument failed: {}", Hex(result));
        return false;
    }
    if (!document) {
        Trace(Severity::Error, L"The browser has no document");
        return false;
    }

    Bstr text;
    if (const HRESULT result = document->GetURL(text.Put()); SUCCEEDED(result))
        protection.documentUrl = UrlWithoutPassword(text.View()); // it leaves the module with the status
    else
        Trace(Severity::Warning, L"Cannot read the document's URL: {}", Hex(result));
    if (const HRESULT result = document->GetPageText(text.Put()); SUCCEEDED(result))
        protection.documentText = text.View();
    else
        Trace(Severity::Warning, L"Cannot read the document's text: {}", Hex(result));
    return true;
}

} // namespace

void* PIIHelper::FindInterface(const GUID& iid)
{
    return CObject::FindInterface(iid == IFormSink::kAlternateIid ? IFormSink::kIid : iid);
}

HRESULT PIIHelper::Init(InstanceId instance)
{
    m_instance = instance;
    return Guarded(E_OUTOFMEMORY, [&] {
        HRESULT result = StartWatching();
        if (SUCCEEDED(result))
            result = ConnectToHost();
        if (FAILED(result))
            return result;

        RefPtr<IBrowserHelperService> source;
        result = GetFormSource(source);
        if (SUCCEEDED(result))
            result = source->RegisterFormSink(instance, this);
        if (FAILED(result))
            Trace(Severity::Error, L"Cannot ask for the forms of instance {}: {}", instance, Hex(result));
        return FAILED(result) ? result : S_OK;
    });
}

HRESULT PIIHelper::ConnectToHost()
{
    const qzScopedLock lock(m_lock);
    if (const HRESULT result = m_siteStatus ? S_OK : QuerySiteStatusService(m_siteStatus, m_instance); !m_siteStatus) {
        Trace(Severity::Error, L"Instance {} has no site-status service: {}", m_instance, Hex(result));
        return AsFailure(result);
    }
    if (const HRESULT result = m_browser ? S_OK : QueryBrowserService(m_browser, ProcessHost(), m_instance);
        !m_browser) {
        Trace(Severity::Error, L"Instance {} has no browser service: {}", m_instance, Hex(result));
        return AsFailure(result);
    }
    return S_OK;
}

HRESULT PIIHelper::GetFormSource(RefPtr<IBrowserHelperService>& source)
{
    const qzScopedLock lock(m_lock);
    const HRESULT result = m_formSource ? S_OK : QueryBrowserHelperService(m_formSource, ProcessHost());
    source = m_formSource;
    return source ? S_OK : AsFailure(result);
}

void PIIHelper::Uninit()
{
    RefPtr<IBrowserHelperService> source;
    {
        const qzScopedLock lock(m_lock);
        source = std::move(m_formSource);
        m_browser.Reset();
        m_siteStatus.Reset();
    }
    if (source)
        source->UnregisterFormSink(m_instance, this);
    StopWatching();
}

HRESULT PIIHelper::OnBeginNavigation(IObjectBase* event)
{
    if (!Query<IBeginNavigationEvent>(event)) {
        Trace(Severity::Error, L"The event is no BeginNavigation");
        return S_OK;
    }

    const qzScopedLock lock(m_lock);
    if (const HRESULT result = SetStatus(StatusLevel::Neutral, nullptr); FAILED(result))
        return result;
    ForgetRating();
    m_formsReady = false;
    m_knownFields.clear();
    return S_OK;
}

void PIIHelper::OnNewPage(PageNumber page)
{
    const qzScopedLock lock(m_lock);
    m_page = page;
    ForgetRating();
}

void PIIHelper::ForgetRating()
{
    m_rating.reset();
    m_requestedFields.clear();
    m_selectedFields.clear();
    ++m_latestSelection;
}

void PIIHelper::OnRatingResult(IRatingCollection* ratings, PageNumber page)
{
    if (IsDisabled())
        return;
    auto rating = FormRating::Read(ratings);
    if (!rating)
        return;

    {
        const qzScopedLock lock(m_lock);
        if (page != m_page) {
            Trace(Severity::Information, L"The rating of page {} does not protect page {}", page, m_page);
            return;
        }
        rating->AddNamedFields(m_requestedFields);
        m_rating = std::move(rating);
    }
    EvaluateForms();
}

HRESULT PIIHelper::OnFormsReady(IHostForms* forms)
{
    if (IsDisabled())
        return S_OK;
    if (!forms) {
        Trace(Severity::Error, L"The host has reported no forms object");
        return E_INVALIDARG;
    }

    return Guarded(OnException{E_OUTOFMEMORY, E_UNEXPECTED}, [&] {
        const bool changed = RecordFormFields(*forms);
        {
            const qzScopedLock lock(m_lock);
            m_formsReady = true;
        }
        if (changed)
            EvaluateForms();
        return S_OK;
    });
}

// Tells whether any field was new.
bool PIIHelper::RecordFormFields(IHostForms& forms)
{
    RefPtr<IHostObjectList> list;
    if (FAILED(forms.GetForms(list.Put())) || !list) {
        Trace(Severity::Warning, L"The page has no list of forms");
        return false;
    }

    std::vector<uint32_t> found;
    for (const auto& form : ItemsOf<IHostForm>(*list)) {
        RefPtr<IHostObjectList> fields;
        if (FAILED(form->GetFields(fields.Put())) || !fields)
            continue;
        for (const auto& field : ItemsOf<IHostFormField>(*fields)) {
            if (uint32_t index = 0; SUCCEEDED(field->GetIndex(&index)))
                found.push_back(index);
        }
    }

    const qzScopedLock lock(m_lock);
    const size_t before = m_knownFields.size();
    for (const uint32_t index : found)
        AddField(m_knownFields, index);
    return m_knownFields.size() != before;
}

void PIIHelper::EvaluateForms()
{
    if (auto selection = SelectFields()) {
        const bool secure = selection->rating.RewardsHttps() && ShowsHttpsPage(selection->browser.Get());
        PublishProtection(std::move(*selection), secure);
    }
}

// Nothing when there is nothing to protect, or not yet.
std::optional<PIIHelper::Selection> PIIHelper::SelectFields()
{
    const qzScopedLock lock(m_lock);
    if (!m_formsReady || !m_rating) {
        Trace(Severity::Information, L"Forms ready: {}, rating ready: {}", m_formsReady ? L"true" : L"false",
              m_rating ? L"true" : L"false");
        return std::nullopt;
    }
    if (!m_rating->AsksForProtection() || m_rating->fieldList.empty())
        return std::nullopt;

    bool found = false;
    for (const uint32_t field : m_knownFields) {
        if (m_rating->NamesAllFields() || m_requestedFields.contains(field)) {
            m_selectedFields.insert(field);
            found = true;
        }
    }
    if (!found) {
        Trace(Severity::Information, L"The page has none of the fields {}", m_rating->fieldList);
        return std::nullopt;
    }
    return Selection{++m_latestSelection, *m_rating, JoinFields(m_selectedFields), m_browser};
}

void PIIHelper::PublishProtection(Selection selection, bool secure)
{
    FormProtection protection;
    if (!ReadDocument(selection.browser.Get(), protection))
        return;
    protection.scoreBits = selection.rating.ScoreBits();
    protection.fieldList = std::move(selection.fieldList);
    protection.detailText = std::move(selection.rating.detailText);
    protection.ratedSite = std::move(selection.rating.ratedSite);
    protection.secure = secure;
    protection.letterS = selection.rating.HasLetterS();
    const StatusLevel level = protection.secure || protection.letterS ? StatusLevel::Safe : StatusLevel::Unsafe;

    RefPtr<IStatusDetail> detail;
    if (!Guarded([&] { detail = MakeObject<CPIIStatusDetail>(std::move(protection)); })) {
        Trace(Severity::Error, L"Cannot describe the protection of instance {}: {}", m_instance, Hex(E_OUTOFMEMORY));
        return;
    }

    const qzScopedLock lock(m_lock);
    if (selection.number == m_latestSelection)
        SetStatus(level, detail.Get());
}

// Under the lock. A status with a detail has its flag set.
HRESULT PIIHelper::SetStatus(StatusLevel level, IStatusDetail* detail)
{
    const auto service = m_siteStatus;
    if (!service) {
        Trace(Severity::Error, L"Instance {} has no site-status service", m_instance);
        return E_FAIL;
    }

    RefPtr<ISiteStatus> status;
    HRESULT result = CSiteStatus::Create(StatusType::Safety, StatusSource::FormProtection, level, detail != nullptr,
                                         detail, status.Put());
    if (SUCCEEDED(result))
        result = service->SetStatus(status.Get());
    if (FAILED(result))
        Trace(Severity::Error, L"Cannot set the form status of instance {}: {}", m_instance, Hex(result));
    return result;
}

} // namespace hexpane
