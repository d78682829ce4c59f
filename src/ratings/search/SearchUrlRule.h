#pragma once

#include <map>
#include <string>
#include <vector>

namespace hexpane {

// Tells which URLs are result pages, and of which search engine. All its texts are in lower case.
//
//     http(s)://www.    find.example    /search    ?q=shoes
//     front             middle part     back       must hold one of the required texts, if there are any
class SearchUrlRule {
public:
    // One character of the front may stand in parentheses, which makes it optional. The required texts are separated by
    // semicolons. An empty argument switches its step off.
    SearchUrlRule(std::wstring front, std::wstring back, std::wstring_view requiredTexts);

    // A middle part keeps the first engine that it is given.
    void AddEngine(std::wstring middlePart, std::wstring engineName);

    // The name of the engine, or null when the rule does not match.
    const std::wstring* Match(std::wstring_view lowerCaseUrl) const;

private:
    std::wstring_view MiddlePart(std::wstring_view url) const;

    std::wstring m_front;     // without the optional character
    std::wstring m_longFront; // with it; empty when there is none
    std::wstring m_back;
    bool m_requiresText;
    std::vector<std::wstring> m_requiredTexts;
    std::map<std::wstring, std::wstring> m_engineNames; // by middle part
};

} // namespace hexpane
