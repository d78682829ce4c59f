#pragma once

#include "frame/ObjectBase.h"
#include "phishing/engine/EngineInterfaces.h"
#include "phishing/engine/ZPEXControl.h"
#include "phishing/engine/ZPEXScanResults.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace hexpane {

class UrlParser;

// One tab's way into the engine. On the browser's thread it does only what the lists answer at once and what needs the
// browser's objects; the rest becomes a request, which calls back here for its verdict.
class CZPEXPage final : public CObject<IZPEXPage> {
public:
    static HRESULT CreateInstance(IZPEXPage** page, CZPEXControl* control);

    explicit CZPEXPage(CZPEXControl& control) : m_pControl(&control) {}

    HRESULT ClassifyURL(RequestId id, PageId page, const wchar_t* url, IZPEXScanSink* sink) override;
    HRESULT ClassifyPageDOM(BrowserKind kind, RequestId id, PageId page, const wchar_t* url, const wchar_t* collected,
                            IHostDocument* document, IZPEXScanSink* sink, RunMode mode) override;
    HRESULT ClassifyURLServer(RequestId id, PageId page, const wchar_t* url, IZPEXScanSink* sink,
                              RunMode mode) override;
    HRESULT BeginPage(IZPEXScanSink* sink, const wchar_t* url, RequestId id, PageId page) override;
    HRESULT EndPage(IZPEXScanSink* sink, const wchar_t* url, RequestId id, PageId page, RunMode mode) override;

    // For a running request, on its thread. Each settles the verdict, with the server if need be, and delivers it.
    // They may throw.
    void HandleAnalysisResult(CZPEXScanResults& request, const CombinedScore& outcome, const CPageAnalysisData& page,
                              const IndicatorsData& indicators, std::span<const IndicatorResult> results) const;
    void LookupURL(CZPEXScanResults& request, const CPageAnalysisData& page) const;

    CZPEXControl& Control() const { return *m_pControl; }

    // Whether it is anything but a page from the web.
    static bool IsResourceURL(std::wstring_view url);

private:
    // A verdict that needs no analysis.
    struct QuickAnswer {
        static QuickAnswer ForResource() { return {Verdict::NotPhishing, L"Resource"}; }
        void Fill(CZPEXScanResults& request) &&;

        Verdict verdict = Verdict::NotPhishing;
        std::wstring reason;
    };

    // What the browser's thread makes of a page: a verdict at once, or none, because it is to be analysed or because no
    // configuration could be had within the waits to judge it by.
    struct PageAnswer {
        std::optional<QuickAnswer> quick;
        bool lacksConfiguration = false;
    };

    // A URL, and the configuration by which it was parsed.
    struct ParsedUrl;

    void FinalRelease() override;

    RefPtr<CZPEXScanResults> InitResults(IZPEXScanSink* sink, RequestId id, PageId page, RequestKind kind);
    HRESULT InitPageProcessing(std::wstring_view url, CZPEXScanResults& request, ParsedUrl& parsed) const;
    bool ParseURLW(std::wstring_view url, ParsedUrl& parsed) const;
    void HandOn(CZPEXScanResults& request, RunMode mode) const;

    std::optional<QuickAnswer> AnswerURL(std::wstring_view url, CZPEXScanResults& request) const;
    PageAnswer AnswerPage(std::wstring_view url, CZPEXScanResults& request);
    std::optional<QuickAnswer> MatchURLLists(ParsedUrl& parsed) const;
    std::optional<QuickAnswer> MatchPageLists(ParsedUrl& parsed);
    static bool CheckBlockList(UrlParser& url, const Configuration& configuration, std::wstring& name);
    // The same, but nothing when the list could not be had within its wait.
    static std::optional<bool> FindOnBlockList(UrlParser& url, const Configuration& configuration, std::wstring& name);
    bool CheckSafeList(UrlParser& url, const Configuration& configuration, std::wstring& name) const;
    bool IsBeginPageSafe(const Configuration& configuration, std::wstring& name);
    void CollectPage(BrowserKind kind, const wchar_t* collected, IHostDocument* document,
                     CZPEXScanResults& request) const;

    // These give S_FALSE, and leave the verdict alone, when the server gave none.
    HRESULT CheckURLWithServer(CZPEXScanResults& request, std::wstring_view url, PrivacyMode mode,
                               Verdict& verdict) const;
    HRESULT LookupURLWithServer(CZPEXScanResults& request, std::wstring_view url, PrivacyMode mode,
                                Verdict& verdict) const;
    Verdict CheckSuspectedPage(CZPEXScanResults& request, const UrlData& url) const;
    void ReportSuspectedPage(CZPEXScanResults& request, const UrlData& url,
                             std::span<const IndicatorResult> results) const;
    static bool SetServerSideResults(CZPEXScanResults& request, std::span<const IndicatorResult> results,
                                     Verdict serverVerdict);

    const RefPtr<CZPEXControl> m_pControl;

    // The browser's thread only. All frames of a page that was begun on a safe site are trusted.
    std::wstring m_beginPageUrl;
    bool m_beginUrlChecked = false;
    bool m_beginUrlSafe = false;
};

} // namespace hexpane
