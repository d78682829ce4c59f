/*
 * Lets scoring tests describe a page and a few indicators and read back the results. Free
 * functions build expected results and parsed URLs, while the fixture joins its lists and the
 * indicators into JSON, loads that and evaluates stage 0 on its page. Page, lists, weight and live
 * mode must be set before a question is asked, as each question loads a new configuration from
 * their current values.
 */
#pragma once

#include "base/platform/CodePage.h"
#include "phishing/page/PageAnalysisData.h"
#include "phishing/url/UrlParser.h"
#include "standins/services/publisher/LoadedConfiguration.h"

#include <gmock/gmock.h>

#include <span>

namespace hexpane {

// GoogleTest finds this function through the namespace of its argument, so it belongs in hexpane
// and not in hexpane::test.
inline void PrintTo(const IndicatorResult& result, std::ostream* out)
{
    *out << (result.valid ? "" : "invalid, ") << (result.matched ? "matched" : "not matched") << ", found '"
         << ToNarrow(result.foundText, CodePage::Utf8) << "', detail '" << ToNarrow(result.detailText, CodePage::Utf8)
         << "'";
}

} // namespace hexpane

namespace hexpane::test {

inline IndicatorResult Hit(std::wstring found = {}, std::wstring detail = {})
{
    return {true, true, std::move(found), std::move(detail)};
}

// A miss is still a valid result, unlike the ones that PrintTo marks as invalid.
inline IndicatorResult Miss(std::wstring found = {}, std::wstring detail = {})
{
    return {true, false, std::move(found), std::move(detail)};
}

// Uses EXPECT because ASSERT needs a function that returns void. A URL that cannot be parsed fails
// the test, but the data is returned all the same.
inline UrlData Parsed(std::wstring_view url)
{
    UrlParser parser;
    EXPECT_TRUE(parser.parse(url));
    return parser.m_urlData;
}

// Zero times gives an empty text. The piece must be a string object: a literal would be deduced as
// an array, which a function cannot return.
template <class Text>
Text Repeated(const Text& piece, size_t times)
{
    Text text;
    for (; times; --times)
        text += piece;
    return text;
}

// Evaluates indicators, written as for the publisher, on a page that the test fills.
class ScoringTest : public testing::Test {
protected:
    static constexpr char kHolds[] = R"({"field": "Url", "method": "StartsWith", "text": ""})";
    static constexpr char kFails[] = R"({"field": "Url", "method": "AlwaysFalse"})";

    // The results of stage 0.
    std::vector<IndicatorResult> Evaluate(const std::string& indicators)
    {
        standin::LoadedConfiguration loaded("{" + m_lists + R"("indicators": [)" + indicators + "]}");
        loaded.configuration.m_bLiveMode = m_liveMode;
        std::vector<IndicatorResult> results(loaded.indicators.Count());
        Cancellation never = Cancellation::Never();
        loaded.indicators.Evaluate(loaded.configuration, m_page, 0, results, never);
        return results;
    }

    // The members go in front of the expressions, so each of them must bring its own trailing
    // comma.
    static std::string Rule(const std::string& expressions, const std::string& members = {})
    {
        return "{" + members + R"("expressions": [)" + expressions + "]}";
    }

    // One expression, behind the indicators 0 (not matched), 1 and 2 (matched).
    IndicatorResult Ask(const std::string& field, const std::string& method, const std::string& operand = {})
    {
        // With the operand "text": "a" this ends in , "text": "a"} and without an operand it ends
        // right after the method, so the JSON never has a dangling comma.
        const std::string expression = R"({"field": ")" + field + R"(", "method": ")" + method + '"' +
                                       (operand.empty() ? "" : ", " + operand) + "}";
        const std::string weighted = Rule(kHolds, R"("ifMatched": )" + m_weightSoFar + ",");
        // The question comes fourth, so its result is at index 3, and its operand can name 0, 1 or
        // 2 as earlier indicators with a known outcome.
        return Evaluate(Rule(kFails) + "," + weighted + "," + Rule(kHolds) + "," + Rule(expression)).at(3);
    }

    // One expression, asked as Ask does, and the record that it must give.
    struct Question {
        const char* field;
        const char* method;
        // Must be an empty text and not null when there is no operand, as Ask turns it into a
        // std::string.
        const char* operand;
        IndicatorResult expected;
    };

    void ExpectAnswers(std::span<const Question> questions)
    {
        for (const auto& [field, method, operand, expected] : questions)
            EXPECT_EQ(Ask(field, method, operand), expected) << field << ' ' << method << ' ' << operand;
    }

    // For a method that does not look at its field.
    IndicatorResult AskPage(const std::string& method, const std::string& operand = {})
    {
        return Ask("Url", method, operand);
    }

    // The text is stored unchanged as the lower-case body too, so pass it in lower case if the two
    // are to agree.
    void SetBody(const std::wstring& text)
    {
        m_page.m_TextData.m_BodyText = text;
        m_page.m_TextData.m_BodyTextLower = text;
        m_page.m_TextData.m_BodyWords = HashWords(text + L"  ", true);
    }

    // Keeps the page totals in step with the form. One text and one password input make a
    // credential form and raise all three totals by 1; a single input makes a form with inputs
    // only. Changes made later through the returned reference do not reach the totals.
    FormRecord& AddForm(int32_t textInputs, int32_t passwordInputs)
    {
        FormRecord& form = m_page.m_Forms.emplace_back();
        form.m_nTextInputs = textInputs;
        form.m_nPasswordInputs = passwordInputs;
        form.m_bHasInputs = textInputs + passwordInputs > 0;
        form.m_bCredentialForm = textInputs + passwordInputs > 1;
        m_page.m_nFormsWithInputs += form.m_bHasInputs;
        m_page.m_nTextInputs += textInputs;
        m_page.m_nPasswordInputs += passwordInputs;
        return form;
    }

    CPageAnalysisData m_page;
    std::string m_lists; // members of the description, each followed by a comma
    std::string m_weightSoFar = "2";
    bool m_liveMode = true;
};

} // namespace hexpane::test
