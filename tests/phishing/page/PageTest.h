#pragma once

#include "phishing/config/Configuration.h"
#include "phishing/page/DOMDataExtraction.h"
#include "phishing/url/UrlParser.h"
#include "tests/support/CollectedString.h"

#include <gmock/gmock.h>

namespace hexpane {

// A count as a failure shows it: the word and its count.
inline void PrintTo(const WordCounter::Entry& entry, std::ostream* out)
{
    *out << testing::PrintToString(std::wstring(entry.word)) << ": " << entry.count;
}

} // namespace hexpane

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

// Form actions as pages write them, beside what the browser posts to: the action that the record keeps, and its
// scheme, host and extension. The last lies beside the page.
struct ActionShape {
    const wchar_t* written;
    Texts read;
};
inline const ActionShape kActionShapes[] = {
    {L" https://x.test/a.php", {L"https://x.test/a.php", L"https", L"x.test", L"php"}},
    {L"\r\nhttps://x.test/a.php", {L"https://x.test/a.php", L"https", L"x.test", L"php"}},
    {L"ht\ttps://x.test/a.php", {L"https://x.test/a.php", L"https", L"x.test", L"php"}},
    {L"https://x.te\nst/a.php\x01 ", {L"https://x.test/a.php", L"https", L"x.test", L"php"}},
    {L"HTTPS:\\\\X.test\\a.php", {L"https://x.test/a.php", L"https", L"x.test", L"php"}},
    {L"\t go\n.PHP ", {L"go.php", L"http", L"site.test", L"php"}},
    // A host behind two or more slashes of either kind, or behind another scheme than the page's.
    {L"//x.test/a.php", {L"//x.test/a.php", L"http", L"x.test", L"php"}},
    {L"///x.test/a.php", {L"//x.test/a.php", L"http", L"x.test", L"php"}},
    {L"\\\\x.test\\a.php", {L"//x.test/a.php", L"http", L"x.test", L"php"}},
    {L"/\\x.test/a.php", {L"//x.test/a.php", L"http", L"x.test", L"php"}},
    {L"\\/x.test/a.php", {L"//x.test/a.php", L"http", L"x.test", L"php"}},
    {L"https:x.test/a.php", {L"https://x.test/a.php", L"https", L"x.test", L"php"}},
    {L"https:/x.test/a.php", {L"https://x.test/a.php", L"https", L"x.test", L"php"}},
    // The page's own scheme, one slash or none: a path on the page's host.
    {L"http:x.test/a.php", {L"x.test/a.php", L"http", L"site.test", L"php"}},
    {L"http:/x.test/a.php", {L"/x.test/a.php", L"http", L"site.test", L"php"}},
    {L"/x.test/a.php", {L"/x.test/a.php", L"http", L"site.test", L"php"}},
    {L"x.test/a.php", {L"x.test/a.php", L"http", L"site.test", L"php"}},
    {L"mailto:a@x.test", {L"mailto:a@x.test", L"mailto", L"site.test", L""}},
    // The host that the browser posts to, and none where it posts nowhere.
    {L"//X%41.TEST/a.php", {L"//xa.test/a.php", L"http", L"xa.test", L"php"}},
    {L"https://0x7f.1/a.php", {L"https://127.0.0.1/a.php", L"https", L"127.0.0.1", L"php"}},
    {L"//1.2.3.4.5/a.php", {L"//1.2.3.4.5/a.php", L"http", L"", L"php"}},
    {L"//a%2Fb.test/a.php", {L"//a%2fb.test/a.php", L"http", L"", L"php"}},
};

// A reference as a page writes it, and the host from which the browser fetches it.
struct ReferenceShape {
    const wchar_t* written;
    const wchar_t* host;
};

// Shortcut icons, beside the host from which the browser fetches each. Where none is named, it is the page's; an empty
// reference names no icon.
inline const ReferenceShape kIconShapes[] = {
    {L"i.ico", L"site.test"},
    {L"/i.ico", L"site.test"},
    {L"../i.ico?v=2", L"site.test"},
    {L"http:i.ico", L"site.test"},
    {L"//x.test/i.ico", L"x.test"},
    {L"https://x.test/i.ico", L"x.test"},
    {L"https:x.test/i.ico", L"x.test"},
    {L"data:image/x-icon;base64,AAAB", L""},
    {L"", L""},
};

// References that name a host, as pages write them: each that the browser refuses, or fetches nothing for, beside a
// near miss from which it fetches. The host is the one from which it fetches a link, an image, a script or a shortcut
// icon so written, and none where it fetches or goes nowhere.
inline const ReferenceShape kReferenceShapes[] = {
    // Escapes that would end the host early, or spell what a host cannot hold.
    {L"//bank.test%2Fx.png", L""},
    {L"//bank.test/x.png", L"bank.test"},
    {L"//bank.test%23.x/", L""},
    {L"//bank.test/%23.x/", L"bank.test"},
    {L"//evil.test%23.good.test/i.ico", L""},
    {L"//good.test%40evil.test/i.ico", L""},
    {L"//good.test@evil.test/i.ico", L"evil.test"},
    {L"//bank%2Dtest/", L"bank-test"},
    // A blank, which the browser keeps as "%20", and signs that a host may hold.
    {L"//a%20b.test/x.png", L"a b.test"},
    {L"//a%22b%60c%7Bd*e.test/x.png", L"a\"b`c{d*e.test"},
    {L"//good%C3.test/i.ico", L""},
    {L"//good%C3%A9.test/i.ico", L"xn--good-epa.test"},
    // Numbers that are no address.
    {L"//1.2.3.4.5/s.js", L""},
    {L"//1.2.3.4/s.js", L"1.2.3.4"},
    {L"https://256.1.1.1/i.ico", L""},
    {L"https://255.1.1.1/i.ico", L"255.1.1.1"},
    // Schemes from which the browser fetches no image or script, and follows no link that it counts.
    {L"mailto:a@bank.test", L""},
    {L"file://bank.test/s.js", L""},
    {L"wss://bank.test/s.js", L""},
    {L"ftp://bank.test/s.js", L""},
    {L"http+x://bank.test/s.js", L""},
    {L"https://bank.test/s.js", L"bank.test"},
    // An address of IPv6: the engine reads none, though the browser goes there.
    {L"//[::1]/s.js", L""},
};

inline Texts ActionOf(const FormRecord& form)
{
    return {form.m_Action, form.m_ActionScheme, form.m_ActionHost, form.m_ActionExtension};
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

    // Links, images, scripts and the favicon of both ways' ReadsPageUrlsAsTheBrowserDoes: each host that a URL names
    // is its own, however the URL is written.
    void ExpectUrlsOfTheBrowser() const
    {
        EXPECT_EQ(page.m_FaviconHost, L"icon.test");
        EXPECT_THAT(page.m_ImageUrls, ElementsAre(L"http://img.test/a.png", L"http://img.test/b.png"));
        EXPECT_EQ(page.m_ImageHostCounts.Count(L"img.test"), 2);
        EXPECT_THAT(page.m_HttpLinks, ElementsAre(L"http://link.test/", L"http://bank.test/"));
        EXPECT_EQ(page.m_LinkHostCounts.Count(L"bank.test"), 1);
        EXPECT_THAT(page.m_ScriptUrls, ElementsAre(L"http://js.test/a.js", L"http://bank.test/a.js",
                                                   L"http://site.test/dir/bank.test/b.js"));
        EXPECT_THAT(page.m_RelativeLinks, IsEmpty());
        EXPECT_THAT(page.m_RelativeImages, IsEmpty());
    }

    // What the page of one link, image, script and shortcut icon, each written as the shape is, counts on hosts.
    void ExpectHostOf(const ReferenceShape& shape) const
    {
        const std::wstring host = shape.host;
        const Counts counted = host.empty() ? Counts{} : Counts{{host, 1}};
        EXPECT_EQ(page.m_LinkHostCounts.InOrder(), counted) << "a link";
        EXPECT_EQ(page.m_ImageHostCounts.InOrder(), counted) << "an image";
        EXPECT_EQ(page.m_ScriptHostCounts.InOrder(), counted) << "a script";
        EXPECT_EQ(page.m_FaviconHost, host) << "an icon";
        // Every item is still in the lists of all that the page holds.
        EXPECT_EQ(std::tuple(page.m_Links.size(), page.m_ImageSources.size(), page.m_ScriptSources.size()),
                  std::tuple(1u, 1u, 1u));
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
