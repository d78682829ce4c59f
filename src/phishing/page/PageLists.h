#pragma once

#include "phishing/page/PageAnalysisData.h"
#include "phishing/page/UrlCacheEntry.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace hexpane {

// Sorts the links, images and script sources of one page into absolute, relative and unusable URLs, and counts them by
// URL, host and path. All arguments are in lower case. An operation on an item gives false when memory runs out.
class PageLists {
public:
    // Neither the collection script nor the walk reports more scripts than this; a forged string may.
    static constexpr size_t kMaxScriptLookups = 50;

    PageLists(CPageAnalysisData& page, const UrlData& pageUrl, ScriptSource scriptSource)
        : m_page(page), m_pageUrl(pageUrl), m_scriptSource(scriptSource)
    {}

    bool ProcessLink(std::wstring href);
    bool ProcessImage(std::wstring source, int32_t width, int32_t height);
    bool ProcessScripts(std::wstring source);

    // After the last image.
    void FinishImages();

    // After the last item: each credits its list's hosts to the trusted domains, once. Without a configuration in the
    // page record the statistic becomes 1.
    void LinkListStatistic();
    void ImageListStatistic();
    void ScriptListStatistic();

private:
    struct ResolvedImage {
        std::wstring url; // empty when the source cannot be combined with the page's URL
        std::wstring path;
    };

    void AddArchivedImage(const std::wstring& source);
    void AddAbsoluteImage(const std::wstring& source);
    void AddRelativeImage(const std::wstring& source);
    const ResolvedImage& Resolve(const std::wstring& source);
    void AddScriptUrl(std::wstring url);
    void AddScriptText(const std::wstring& url);

    CPageAnalysisData& m_page;
    const UrlData& m_pageUrl;
    ScriptSource m_scriptSource;

    // WinINet is slow, so it is asked about each URL once.
    std::map<std::wstring, ResolvedImage> m_resolvedImages;
    std::map<std::wstring, std::optional<size_t>> m_scriptTextIndexes;
    size_t m_scriptLookups = 0;
};

} // namespace hexpane
