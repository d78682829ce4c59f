#pragma once

#include "phishing/config/Configuration.h"
#include "phishing/page/DOMDataExtraction.h"
#include "phishing/url/UrlParser.h"
#include "tests/support/CollectedString.h"

#include <gmock/gmock.h>

namespace hexpane::test {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;
using Texts = std::vector<std::wstring>;
using Counts = std::vector<WordCounter::Entry>;

inline UrlData ParsedUrl(std::wstring_view url)
{
    UrlParser parser;
    EXPECT_TRUE(parser.parse(url));
    return parser.m_urlData;
}

// A page at http://site.test/Dir/page.html?q=1, with an empty configuration.
class PageTest : public testing::Test {
protected:
    PageTest() { Reset(); }

    void Reset()
    {
        page = {};
        page.m_pConfiguration = configuration;
        page.m_PageUrl = ParsedUrl(L"http://site.test/Dir/page.html?q=1");
    }

    bool Process(PageDomData& input, bool testMode = false)
    {
        return DOMDataExtraction::ProcessPageData(input, *configuration, page, page.m_PageUrl, testMode, cancellation);
    }

    bool Process(std::wstring collected)
    {
        PageDomData input;
        input.m_bCollectedString = true;
        input.m_CollectedData = std::move(collected);
        return Process(input);
    }

    std::shared_ptr<Configuration> configuration = std::make_shared<Configuration>();
    Cancellation cancellation = Cancellation::Never();
    CPageAnalysisData page;
    const TextData& text = page.m_TextData;
};

} // namespace hexpane::test
