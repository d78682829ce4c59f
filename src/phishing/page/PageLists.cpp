#include "phishing/page/PageLists.h"

#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/platform/ScopeExit.h"
#include "base/text/StringUtilities.h"
#include "base/text/Url.h"
#include "phishing/config/Configuration.h"
#include "phishing/page/Saturate.h"
#include "phishing/url/UrlParser.h"
#include "phishing/url/UrlUtilities.h"

namespace hexpane {
namespace {

constexpr uint32_t kStatisticWithoutConfiguration = 1;

template <class Body>
bool GuardedItem(const wchar_t* kind, Body&& body, std::source_location where = std::source_location::current())
{
    const bool done = Guarded(std::forward<Body>(body), where);
    if (!done)
        TraceAt(where, Severity::Error, L"Cannot record {} of the page", kind);
    return done;
}

// The members of the page record that one list's statistic reads and fills.
struct HostStatistic {
    const WordCounter& hosts;
    WordCounter& trusted;
    WordCounter& others;
    uint32_t& statistic;
    std::wstring* commonestName; // null for a list that counts each trusted host once, and names none
    bool& done;
};

void CreditTrustedDomains(const Configuration* configuration, const HostStatistic& list)
{
    if (!configuration) {
        list.statistic = kStatisticWithoutConfiguration;
        return;
    }
    if (list.done)
        return;

    std::wstring name;
    for (const auto& [host, count] : list.hosts.InAnyOrder()) {
        if (!configuration->m_exceptionDomains.ContainsHost(host, name) &&
            configuration->m_trustedDomainInfo.FindByURL(host, name))
            list.trusted.Add(name, list.commonestName ? count : 1);
        else
            list.others.Add(host, count);
    }

    int32_t highest = 0;
    for (const auto& [domain, count] : list.trusted.InOrder()) {
        AddSaturating(list.statistic, count);
        if (list.commonestName && count > highest) {
            highest = count;
            *list.commonestName = domain;
        }
    }
    list.done = true;
}

} // namespace

bool PageLists::ProcessLink(std::wstring href)
{
    return GuardedItem(L"a link", [&] {
        href = ReadHostReference(std::move(href), m_pageUrl.m_urlLower);
        m_page.m_Links.push_back(href);
        if (!IsHttpUrl(href)) {
            m_page.m_RelativeLinkCounts.Add(href);
            m_page.m_RelativeLinks.push_back(std::move(href));
        } else if (UrlParser parser; IsUrlTheBrowserGoesTo(href) && parser.parse(href)) {
            m_page.m_LinkUrlCounts.Add(href);
            m_page.m_LinkHostCounts.Add(parser.GetHost());
            m_page.m_HttpLinks.push_back(std::move(href));
        } else {
            m_page.m_BadLinks.push_back(std::move(href));
        }
    });
}

bool PageLists::ProcessImage(std::wstring source, int32_t width, int32_t height)
{
    return GuardedItem(L"an image", [&] {
        source = ReadHostReference(std::move(source), m_pageUrl.m_urlLower);
        // The three lists stay side by side even when memory runs out between them.
        const ScopeExit align([&] {
            m_page.m_ImageWidths.resize(m_page.m_ImageSources.size());
            m_page.m_ImageHeights.resize(m_page.m_ImageSources.size());
        });
        m_page.m_ImageWidths.push_back(width);
        m_page.m_ImageHeights.push_back(height);
        const std::wstring& stored = m_page.m_ImageSources.emplace_back(std::move(source));
        if (width >= 1 && height >= 1)
            AddSaturating(m_page.m_nImageArea, int64_t{width} * height);

        if (IsMhtmlUrl(stored))
            AddArchivedImage(StringUtilities::DecodeNumericEntities(std::wstring_view(stored)));
        else if (IsHttpUrl(stored))
            AddAbsoluteImage(stored);
        else
            AddRelativeImage(stored);
    });
}

void PageLists::AddArchivedImage(const std::wstring& source)
{
    m_page.m_RelativeImages.push_back(source);
    m_page.m_ImageUrls.push_back(source);
    m_page.m_RelativeImageCounts.Add(source);
    m_page.m_ImageUrlCounts.Add(source);
    m_page.m_ImagePathCounts.Add(source);
}

void PageLists::AddAbsoluteImage(const std::wstring& source)
{
    UrlParser parser;
    if (!IsUrlTheBrowserGoesTo(source) || !parser.parse(source)) {
        m_page.m_BadImageUrls.push_back(source);
        return;
    }
    m_page.m_ImageUrls.push_back(source);
    m_page.m_ImageUrlCounts.Add(source);
    m_page.m_ImageHostCounts.Add(parser.GetHost());
    m_page.m_ImagePathCounts.Add(parser.GetPath());
}

void PageLists::AddRelativeImage(const std::wstring& source)
{
    m_page.m_RelativeImages.push_back(source);
    m_page.m_RelativeImageCounts.Add(source);

    const ResolvedImage& image = Resolve(source);
    if (!image.url.empty()) {
        m_page.m_ImageUrls.push_back(image.url);
        m_page.m_ImageUrlCounts.Add(image.url);
    }
    m_page.m_ImagePathCounts.Add(image.path);
}

const PageLists::ResolvedImage& PageLists::Resolve(const std::wstring& source)
{
    if (const auto known = m_resolvedImages.find(source); known != m_resolvedImages.end())
        return known->second;

    ResolvedImage image;
    UrlParser parser;
    const bool parsed = CombineUrl(m_pageUrl.m_urlLower, source, image.url) && parser.parse(image.url);
    image.path = parsed ? parser.GetPath() : source;
    return m_resolvedImages.emplace(source, std::move(image)).first->second;
}

void PageLists::FinishImages()
{
    m_resolvedImages.clear();

    m_page.m_ImagePaths.reserve(m_page.m_ImagePathCounts.Size());
    for (const auto& [path, count] : m_page.m_ImagePathCounts.InOrder())
        m_page.m_ImagePaths.emplace_back(path);

    m_page.m_nDistinctImageUrls = static_cast<uint32_t>(m_page.m_ImageUrlCounts.Size());
    m_page.m_nSameHostImages =
        static_cast<uint32_t>(m_page.m_ImageHostCounts.Count(m_pageUrl.m_host) + m_page.m_RelativeImageCounts.Size());
}

bool PageLists::ProcessScripts(std::wstring source)
{
    return GuardedItem(L"a script", [&] {
        source = ReadHostReference(std::move(source), m_pageUrl.m_urlLower);
        m_page.m_ScriptSources.push_back(source);
        if (IsHttpUrl(source)) {
            m_page.m_HttpScriptSources.push_back(source);
            AddScriptUrl(std::move(source));
            return;
        }

        m_page.m_RelativeScriptSources.push_back(source);
        m_page.m_RelativeScriptCounts.Add(source);
        if (std::wstring combined; CombineUrl(m_pageUrl.m_urlLower, source, combined))
            AddScriptUrl(std::move(combined));
    });
}

void PageLists::AddScriptUrl(std::wstring url)
{
    if (std::wstring canonical; CanonicalizeUrl(url, canonical))
        url = std::move(canonical);
    // The browser fetches a script over http and https only: a source of another scheme (mailto:, ws:, ftp:, file:
    // from a web page, or data:, which names no host) is a relative source and no more, as one that cannot be joined.
    if (!IsHttpUrl(url))
        return;

    UrlParser parser;
    if (!IsUrlTheBrowserGoesTo(url) || !parser.parse(url)) {
        m_page.m_BadScriptUrls.push_back(std::move(url));
        return;
    }
    m_page.m_ScriptUrls.push_back(url);
    m_page.m_ScriptUrlCounts.Add(url);
    m_page.m_ScriptHostCounts.Add(parser.GetHost());
    if (m_scriptLookups++ < kMaxScriptLookups)
        AddScriptText(StripUrlFragment(url));
}

// Lets the detection methods see an external script's source beside those of the inline scripts.
void PageLists::AddScriptText(const std::wstring& url)
{
    std::vector<std::wstring>& texts = m_page.m_ScriptTexts;
    const auto [entry, isNew] = m_scriptTextIndexes.try_emplace(url);
    std::optional<size_t>& index = entry->second;

    if (index) {
        texts.push_back(texts[*index]);
    } else if (isNew) {
        if (std::wstring text = m_scriptSource(url); !text.empty()) {
            texts.push_back(std::move(text));
            index = texts.size() - 1;
        }
    }
}

void PageLists::LinkListStatistic()
{
    CreditTrustedDomains(m_page.m_pConfiguration.get(),
                         {m_page.m_LinkHostCounts, m_page.m_LinkTrustedCounts, m_page.m_LinkOtherHostCounts,
                          m_page.m_nLinkStatistic, &m_page.m_LinkStatisticText, m_page.m_bLinkStatisticDone});
}

void PageLists::ImageListStatistic()
{
    CreditTrustedDomains(m_page.m_pConfiguration.get(),
                         {m_page.m_ImageHostCounts, m_page.m_ImageTrustedCounts, m_page.m_ImageOtherHostCounts,
                          m_page.m_nImageStatistic, &m_page.m_ImageStatisticText, m_page.m_bImageStatisticDone});
}

void PageLists::ScriptListStatistic()
{
    CreditTrustedDomains(m_page.m_pConfiguration.get(),
                         {m_page.m_ScriptHostCounts, m_page.m_ScriptTrustedCounts, m_page.m_ScriptOtherHostCounts,
                          m_page.m_nScriptStatistic, nullptr, m_page.m_bScriptStatisticDone});
}

} // namespace hexpane
