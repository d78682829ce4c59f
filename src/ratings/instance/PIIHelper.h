#pragma once

#include "frame/SettingsWriter.h"
#include "ratings/annotation/AnnotationPageState.h"
#include "ratings/instance/FormRating.h"

#include <hexpane/Browser.h>
#include <hexpane/Host.h>
#include <hexpane/Runtime.h>

namespace hexpane {

// Form-data protection for one browser instance. It learns which fields the page's forms have and which of them the
// site's rating wants protected, in either order and on any threads, and tells the host once it knows both.
//
// Its lock comes after the rating instance's. It is held while a status is handed to the host, so that one page's
// status cannot follow the next page's, but never while the browser is asked about the page.
class PIIHelper final : public CObject<IFormSink, ISettingsChangeCallback>, private qzThread {
public:
    // Without a writer, Init takes the process's.
    explicit PIIHelper(RefPtr<CSettingsWriter> settings = nullptr) : m_settings(std::move(settings)) {}

    // The host and the settings store hold the helper from Init, even a failed one, to Uninit.
    HRESULT Init(InstanceId instance);
    void Uninit();

    HRESULT OnBeginNavigation(IObjectBase* event);

    // From now on only a rating of this page counts. One for the page before may have come since navigation began.
    void OnNewPage(PageNumber page);
    void OnRatingResult(IRatingCollection* ratings, PageNumber page);

    HRESULT OnFormsReady(IHostForms* forms) override;
    HRESULT OnSettingsChanged(const wchar_t* path) override;

private:
    static constexpr DWORD kWatchThreadPatienceMs = 2000;

    // The outcome of one evaluation.
    struct Selection {
        uint64_t number;
        FormRating rating;
        std::wstring fieldList;
        RefPtr<IBrowserService> browser;
    };

    void* FindInterface(const GUID& iid) override;

    // PIIHelperSettings.cpp: the switch.
    HRESULT StartWatching();
    void StopWatching();
    uint32_t Run() override;
    void WatchSettings();
    void UnregisterNotification(uint32_t cookie);
    bool IsDisabled();

    HRESULT ConnectToHost();
    HRESULT GetFormSource(RefPtr<IBrowserHelperService>& source);
    void ForgetRating();
    bool RecordFormFields(IHostForms& forms);
    void EvaluateForms();
    std::optional<Selection> SelectFields();
    void PublishProtection(Selection selection, bool secure);
    HRESULT SetStatus(StatusLevel level, IStatusDetail* detail);

    // Set before another thread can come.
    InstanceId m_instance = 0;
    RefPtr<CSettingsWriter> m_settings;

    qzCriticalSection m_lock; // guards all that follows
    std::optional<uint32_t> m_notificationCookie;
    bool m_disabled = false;
    RefPtr<IBrowserHelperService> m_formSource;
    RefPtr<ISiteStatusService> m_siteStatus;
    RefPtr<IBrowserService> m_browser;

    PageNumber m_page = 0;
    bool m_formsReady = false;
    std::optional<FormRating> m_rating;
    FieldSet m_knownFields;
    FieldSet m_requestedFields;
    FieldSet m_selectedFields;
    uint64_t m_latestSelection = 0; // also counts resets: only the latest may be published
};

} // namespace hexpane
