#pragma once

#include "ratings/search/AnnotationDataImpl.h"

#include <optional>

namespace hexpane {

// The rating provider's answers to questions about the configuration; see ISiteRatingProvider. What they need is read
// from the settings data on first use, and kept. They throw when memory is short, and then keep nothing half read.
class SearchConfig {
public:
    HRESULT MatchSearchUrl(std::wstring_view url, IAnnotationData** engine);
    HRESULT GetSearchEngine(std::wstring_view name, IAnnotationData** engine);
    HRESULT MatchUrlList(const wchar_t* hostName, BSTR* engineName);
    HRESULT GetReportServerUrl(BSTR* url);

    // Has the engines and rules read again when they are next needed.
    void ClearSearchConfig();

private:
    void LoadSearchConfig();

    qzCriticalSection m_lock;
    SearchEngines m_engines;
    std::vector<SearchUrlRule> m_rules;
    std::optional<std::wstring> m_reportServerUrl;
};

} // namespace hexpane
