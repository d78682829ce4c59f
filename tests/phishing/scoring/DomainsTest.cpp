#include "frame/SettingsHelper.h"
#include "phishing/scoring/methods/RememberedSite.h"
#include "phishing/scoring/methods/WebMailVocabulary.h"
#include "tests/phishing/scoring/Scoring.h"

namespace hexpane::test {
namespace {

class Domains : public ScoringTest {
protected:
    Domains()
    {
        m_lists = R"(
            "blockList": [{"host": "blocked.test", "name": "Blocked"}, {"host": "other.test", "name": "Other"}],
            "safeList": ["safe.test"], "exceptionDomains": ["exception.test"], "webHostingSites": ["hosting.test"],
            "searchServices": ["search.test"], "popularSites": ["popular.test"],
            "trustedDomains": [
                {"key": "bank", "hosts": ["mybank.test"], "words": ["my bank"], "secondWords": ["bank id"],
                 "letters": ["mybank"]},
                {"key": "shop", "hosts": ["shop.test"], "words": ["the shop"]}],)";
    }
};

TEST_F(Domains, HostsAreLookedUpInTheSelectedList)
{
    m_page.m_Links = {L"nowhere.test", L"safe.test",    L"exception.test", L"hosting.test", L"search.test",
                      L"popular.test", L"blocked.test", L"mybank.evil",    L"a.shop.test"};
    const std::pair<const char*, IndicatorResult> cases[] = {
        {R"("list": 0)", Hit(L"mybank.evil", L"bank")},
        {R"("list": 1)", Hit(L"", L"shop")},
        {R"("list": 2)", Hit(L"exception.test", L"exception.test")},
        {R"("list": 3)", Hit(L"hosting.test", L"hosting.test")},
        {R"("list": 4)", Miss()},
        {R"("list": 5)", Hit(L"search.test", L"search.test")},
        {R"("list": 6)", Hit(L"popular.test", L"popular.test")},
        {R"("list": 7)", Hit(L"blocked.test")},
        {R"("list": 8)", Miss()},
        {R"("operand": "Text", "texts": ["shop.test"])", Hit(L"a.shop.test", L"shop.test")},
        {R"("operand": "TextList", "texts": ["shop.test"])", Miss()},
    };
    for (const auto& [operand, expected] : cases)
        EXPECT_EQ(Ask("Links", "HostInList", operand), expected) << operand;

    m_page.m_FaviconHost = L"safe.test";
    EXPECT_EQ(Ask("FaviconHost", "HostInSafeList", R"("list": 4)"), Hit(L"safe.test", L"safe.test"));
    EXPECT_EQ(Ask("FaviconHost", "HostInSafeList", R"("list": 3)"), Miss());
    EXPECT_EQ(Ask("Links", "HostInSafeList", R"("list": 4)"), Miss());
}

// Hashing every parent of this text would take many minutes.
TEST_F(Domains, ATextOfAMillionLabelsIsLookedUpByItsLastOnes)
{
    m_page.m_Links = {Repeated<std::wstring>(L"abc.", 1'000'000) + L"popular.test"};
    EXPECT_EQ(Ask("Links", "HostInList", R"("list": 6)").detailText, L"popular.test");
    EXPECT_FALSE(Ask("Links", "HostInList", R"("list": 5)").matched);
}

TEST_F(Domains, TrustedPartiesAreKnownByWordsAndLetters)
{
    SetBody(L"enter your bank id at the shop");
    m_page.m_AnchorTexts = L"the shop of mybank";
    m_page.m_TextData.m_CopyrightOwners = {L"nobody", L"(c) mybank"};
    m_page.m_TextData.m_CopyrightOwnerWords = {HashWords(L"nobody", true), HashWords(L"by my bank", true)};

    EXPECT_EQ(Ask("BodyText", "TrustedWordMatch", R"("integer": 11)"), Hit(L"", L"shop"));
    EXPECT_EQ(Ask("BodyText", "TrustedWordMatch", R"("integer": 9)"), Hit(L"", L"bank"));
    EXPECT_EQ(Ask("BodyText", "TrustedWordMatch", R"("integer": 10)"), Miss());
    EXPECT_EQ(Ask("AnchorTexts", "TrustedWordMatch", R"("integer": 8)"), Hit(L"", L"bank"));
    EXPECT_EQ(Ask("AnchorTexts", "TrustedWordMatch", R"("integer": 11)"), Miss()) << "it has no word list";
    EXPECT_EQ(Ask("CopyrightOwners", "TrustedWordMatch", R"("integer": 11)"), Hit(L"", L"bank"));
    EXPECT_EQ(Ask("CopyrightOwners", "TrustedWordMatch", R"("integer": 8)"), Hit(L"", L"bank"));
}

TEST_F(Domains, ThePageMayNameItsOwnSite)
{
    TextData& text = m_page.m_TextData;
    text.m_Title = L"My-Bank Online";
    text.m_CopyrightOwners = {L"my bank", L"(c) My Bank Ltd"};
    EXPECT_EQ(AskPage("DomainMatchesTitle"), Miss()) << "there is no main label";
    EXPECT_EQ(AskPage("DomainMatchesCopyright"), Miss());

    m_page.m_PageUrl = Parsed(L"http://www.my-bank.test/");
    EXPECT_EQ(AskPage("DomainMatchesTitle"), Hit(L"", L"my-bank"));
    EXPECT_EQ(AskPage("DomainMatchesCopyright"), Hit(L"", L"(c) my bank ltd"));

    text.m_Title = L"Bank";
    text.m_CopyrightOwners = {L"my own bank ltd"};
    EXPECT_EQ(AskPage("DomainMatchesTitle"), Miss(L"", L"my-bank"));
    EXPECT_EQ(AskPage("DomainMatchesCopyright"), Miss());
}

using Words = ScoringTest;

TEST_F(Words, AreFoundInTheNormalizedText)
{
    const std::tuple<const wchar_t*, const char*, bool> cases[] = {
        {L"BAANK!!", R"("text": "bank")", true},       {L"b.a.n.k", R"("texts": ["x", "bank"])", true},
        {L"Bank", R"("text": "Bank")", false},         {L"citi", R"("text": "citi")", true},
        {L"my geocities", R"("text": "citi")", false}, {L"geocities/citibank", R"("text": "citi")", true},
    };
    for (const auto& [text, operand, expected] : cases) {
        m_page.m_AnchorTexts = text;
        EXPECT_EQ(Ask("AnchorTexts", "NormalizedContains", operand), expected ? Hit() : Miss()) << text;
    }
    EXPECT_EQ(Ask("Links", "NormalizedContains", R"("text": "")"), Miss());
}

TEST_F(Words, ASecretInAPlainFieldCountsUnlessExcused)
{
    const auto asks = [&](const wchar_t* labels) {
        m_page.m_TextData.m_LabelTextLower = labels;
        return AskPage("PageTextWordLists", R"("texts": ["forgot"], "secondTexts": ["hint"], "thirdTexts": ["PIN"])")
            .matched;
    };
    EXPECT_TRUE(asks(L"your p. i. n."));
    EXPECT_FALSE(asks(L"forgot pin"));
    EXPECT_FALSE(asks(L"pin hint"));
    EXPECT_FALSE(asks(L""));
    m_page.m_nPasswordInputs = 1;
    EXPECT_FALSE(asks(L"pin"));
}

TEST_F(Words, TermsAreSoughtInTheBodyAndThenInImageSources)
{
    const std::string tries = R"("texts": ["org"], "secondWords": ["act now"], "thirdLetters": ["urgent"])";
    const std::string operand = R"("text": "on", )" + tries;
    SetBody(L"Please Act  Now!");
    m_page.m_ImageSources = {L"a.gif", L"urgent.gif"};
    for (const wchar_t* url : {L"http://a.ORG/", L"http://intranet/"}) {
        m_page.m_PageUrl = Parsed(url);
        EXPECT_EQ(AskPage("TermsOnPage", operand), Miss()) << url;
    }

    m_page.m_PageUrl = Parsed(L"http://a.test/");
    EXPECT_EQ(AskPage("TermsOnPage", operand), Hit(L"", L"Act  Now"));
    EXPECT_EQ(AskPage("TermsOnPage", tries), Miss());
    m_page.m_TextData.m_BodyText = L"cut";
    EXPECT_EQ(AskPage("TermsOnPage", operand), Hit()) << "the words lie outside the text";
    SetBody(L"act later");
    EXPECT_EQ(AskPage("TermsOnPage", operand), Hit(L"", L"urgent.gif"));
}

class WebMail : public ScoringTest {
protected:
    static std::wstring Remembered()
    {
        vxSettingsHelper settings;
        std::wstring digest;
        EXPECT_EQ(settings.Initialize(), S_OK);
        settings.GetString(SettingsScope::Machine, L"Dynamic\\VLX\\ZPEX", L"WHITELIST", digest);
        return digest;
    }

    bool IsMailPage(const wchar_t* url, bool withMailButtons)
    {
        m_page = {};
        m_page.m_PageUrl = Parsed(url);
        if (withMailButtons) {
            m_page.m_ButtonTexts = {L"Inbox", L"Compose"};
            m_page.m_LinkTexts = {L"Reply", L"Spam"};
        }
        return AskPage("WebMailPage").matched;
    }

    bool CameFromMail(const wchar_t* referrer)
    {
        m_page.m_Referrer = referrer;
        return AskPage("ReferrerWhitelisted").matched;
    }
};

TEST_F(WebMail, ItsSiteIsRememberedAndNoOther)
{
    const struct {
        const wchar_t *url, *key, *sameSite, *otherSite;
    } cases[] = {
        {L"http://Mail.Post.test/", L"post.test", L"http://www.post.test/x", L"http://other.test/"},
        {L"http://mail.post.co.uk/", L"post.co.uk", L"http://post.co.uk/", L"http://evil.co.uk/"},
        {L"http://10.0.0.1/", L"10.0.0.1", L"http://10.0.0.1/x", L"http://10.1.0.1/"},
    };
    for (const auto& [url, key, sameSite, otherSite] : cases) {
        SCOPED_TRACE(testing::Message() << url);
        EXPECT_FALSE(IsMailPage(url, false));
        EXPECT_TRUE(IsMailPage(url, true));
        EXPECT_EQ(Remembered(), ComplexMethods::SiteDigest(key));
        EXPECT_TRUE(IsMailPage(sameSite, false));
        EXPECT_TRUE(CameFromMail(sameSite));
        EXPECT_FALSE(IsMailPage(otherSite, false));
        EXPECT_FALSE(CameFromMail(otherSite));
    }
}

TEST_F(WebMail, AnEmptyKeyIsNeitherRememberedNorMatched)
{
    EXPECT_TRUE(IsMailPage(L"http://intranet/", true));
    EXPECT_TRUE(IsMailPage(L"no url", true));
    EXPECT_TRUE(Ask("FaviconHost", "EqualsAndRemember", R"("texts": [""])").matched);
    EXPECT_EQ(Remembered(), L"");

    vxSettingsHelper settings;
    ASSERT_EQ(settings.Initialize(), S_OK);
    ASSERT_EQ(
        settings.SetString(SettingsScope::Machine, kEngineKey, L"WHITELIST", ComplexMethods::SiteDigest(L"").c_str()),
        S_OK);
    EXPECT_FALSE(CameFromMail(L""));
    EXPECT_FALSE(CameFromMail(L"http://intranet/"));
}

TEST_F(WebMail, InTestModeOnlyAnEqualTextIsRemembered)
{
    m_liveMode = false;
    EXPECT_FALSE(IsMailPage(L"http://mail.post.test/", true));
    EXPECT_FALSE(Ask("UrlHost", "EqualsAndRemember", R"("texts": ["post.test"])").matched);
    EXPECT_EQ(Remembered(), L"");

    EXPECT_EQ(Ask("UrlHost", "EqualsAndRemember", R"("texts": ["mail.post.test"])"),
              Hit(L"mail.post.test", L"mail.post.test"));
    EXPECT_FALSE(CameFromMail(L"http://mail.post.test/"));
    m_liveMode = true;
    EXPECT_TRUE(CameFromMail(L"http://mail.post.test/"));
    EXPECT_FALSE(CameFromMail(L"http://www.post.test/"));
}

TEST_F(WebMail, IsKnownByItsVocabulary)
{
    const auto apart = [](size_t lines, const wchar_t* indent) {
        return L"from: a\r" + Repeated<std::wstring>(L"x\r \r", lines) + indent + L"to: b";
    };
    const struct {
        std::wstring body, buttons, url;
        bool expected;
    } cases[] = {
        {L"", L"inbox: trash draft sent", L"http://a.com/", true},
        {L"", L"inbox: trash draft consent", L"http://a.com/", false},
        {L"", L"posteingang l\u00F6schen ordner spam", L"http://a.de/", true},
        {L"", L"posteingang l\u00F6schen ordner spam", L"http://a.com/", false},
        {L"", L"in arrivo cestino bozza rubrica", L"http://a.it/", true},
        {L"\u00E0: x\robjet: y", L"", L"http://a.fr/", true},
        {L"", L"buz\u00F3n papelera carpeta basura", L"http://a.com.mx/", true},
        {apart(5, L""), L"", L"http://a.de/", true},
        {apart(6, L""), L"", L"", false},
        {apart(5, L" "), L"", L"", false},
        {L"update\rsubject: x", L"", L"", false},
        {L"from: a\nto: b", L"", L"", false},
        {L"tomorrow\rfrom: a\rto: b", L"", L"", false},
    };
    for (const auto& [body, buttons, url, expected] : cases)
        EXPECT_EQ(ComplexMethods::IsWebMailVocabulary(body, buttons, url), expected) << body << buttons << url;
}

} // namespace
} // namespace hexpane::test
