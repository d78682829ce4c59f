#include "ratings/search/SearchUrlRule.h"

#include "base/text/StringUtilities.h"

#include <algorithm>

namespace hexpane {
namespace {

constexpr size_t kNowhere = std::wstring::npos;

// A mark at least as long as the text is not looked for.
bool Applies(std::wstring_view mark, std::wstring_view text)
{
    return !mark.empty() && mark.size() < text.size();
}

} // namespace

SearchUrlRule::SearchUrlRule(std::wstring front, std::wstring back, std::wstring_view requiredTexts)
    : m_front(std::move(front)), m_back(std::move(back)), m_requiresText(!requiredTexts.empty())
{
    StringUtilities::Split(requiredTexts, m_requiredTexts, L';');

    if (const size_t open = m_front.find(L'(');
        open != kNowhere && open + 2 < m_front.size() && m_front[open + 2] == L')') {
        m_longFront = m_front.substr(0, open) + m_front[open + 1] + m_front.substr(open + 3);
        m_front.erase(open, 3);
    }
}

void SearchUrlRule::AddEngine(std::wstring middlePart, std::wstring engineName)
{
    m_engineNames.emplace(std::move(middlePart), std::move(engineName));
}

// Empty when the URL lacks the front or the back.
std::wstring_view SearchUrlRule::MiddlePart(std::wstring_view url) const
{
    if (Applies(m_front, url)) {
        if (url.starts_with(m_front))
            url.remove_prefix(m_front.size());
        else if (Applies(m_longFront, url) && url.starts_with(m_longFront))
            url.remove_prefix(m_longFront.size());
        else
            return {};
    }
    if (!Applies(m_back, url))
        return url;
    const size_t back = url.find(m_back);
    return back == kNowhere ? std::wstring_view() : url.substr(0, back);
}

const std::wstring* SearchUrlRule::Match(std::wstring_view lowerCaseUrl) const
{
    const std::wstring_view middle = MiddlePart(lowerCaseUrl);
    if (middle.empty())
        return nullptr;
    // A host name may end with a dot, and is the same host without it.
    const auto entry = m_engineNames.find(StringUtilities::ReplaceAll(middle, L"./", L"/"));
    if (entry == m_engineNames.end())
        return nullptr;

    const auto occurs = [&](const std::wstring& text) { return lowerCaseUrl.find(text) != kNowhere; };
    return !m_requiresText || std::ranges::any_of(m_requiredTexts, occurs) ? &entry->second : nullptr;
}

} // namespace hexpane
