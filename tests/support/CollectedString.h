#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace hexpane::test {

// Writes what the collection script would return, without a browser. Every item here has its separator behind it.
//
//     CollectedString().Text(L"TITL", L"Sign in").Objects(L"ATGS", {Link(L"http://a.test/", L"Home")}).Build()
class CollectedString {
public:
    using Items = std::vector<std::wstring>;

    static std::wstring TextItem(std::wstring_view text)
    {
        return L"S" + std::to_wstring(text.size()) + L"`" + std::wstring(text) + L"`";
    }

    static std::wstring NumberItem(int64_t number) { return L"#" + std::to_wstring(number) + L"`"; }

    static std::wstring Input(std::wstring_view type, std::wstring_view name = {}, std::wstring_view value = {})
    {
        return TextItem(L"INPT") + TextItem(name) + TextItem(value) + TextItem(type);
    }

    static std::wstring Form(std::wstring_view action, const Items& inputs, int64_t selects = 0, int64_t textAreas = 0)
    {
        return TextItem(L"FORM") + TextItem(action) + NumberItem(selects) + NumberItem(textAreas) + Counted(inputs);
    }

    static std::wstring Image(std::wstring_view source, int64_t width = 1, int64_t height = 1)
    {
        return TextItem(L"IMAG") + TextItem(source) + NumberItem(width) + NumberItem(height);
    }

    static std::wstring Link(std::wstring_view href, std::wstring_view text = {}, std::wstring_view rel = {})
    {
        return TextItem(L"LINK") + TextItem(href) + TextItem(rel) + TextItem(text);
    }

    static std::wstring Script(std::wstring_view text, std::wstring_view source = {}, std::wstring_view language = {})
    {
        return TextItem(L"SCRT") + TextItem(language) + TextItem(source) + TextItem(text);
    }

    // Each sets the value of one group. A group that is not set is 0 or empty.
    CollectedString& Number(const wchar_t* tag, int64_t number) { return Raw(tag, NumberItem(number)); }
    CollectedString& Text(const wchar_t* tag, std::wstring_view text) { return Raw(tag, TextItem(text)); }
    CollectedString& Objects(const wchar_t* tag, const Items& objects) { return Raw(tag, Counted(objects)); }

    CollectedString& List(const wchar_t* tag, Items texts)
    {
        for (std::wstring& text : texts)
            text = TextItem(text);
        return Objects(tag, texts);
    }

    CollectedString& Raw(const wchar_t* tag, std::wstring items)
    {
        m_values[tag] = std::move(items);
        return *this;
    }

    std::wstring Build() const
    {
        std::wstring all;
        for (const std::wstring tag :
             {L"FLAS", L"PTAG", L"VPTG", L"BRTG", L"TRTG", L"NSEL", L"NELM", L"IMAG", L"BIMG",
              L"BHTM", L"BODY", L"BTXT", L"COMT", L"FRMS", L"FAMS", L"IFMS", L"INPS", L"IMGS",
              L"LTGS", L"ARTG", L"ATGS", L"PSIG", L"HIST", L"SCPS", L"TITL", L"URL ", L"TAGS"}) {
            all += TextItem(tag);
            if (const auto value = m_values.find(tag); value != m_values.end())
                all += value->second;
            else
                all += kTextGroups.find(tag) != std::wstring_view::npos ? TextItem(L"") : NumberItem(0);
        }
        return all + L"S4`Done";
    }

private:
    static constexpr std::wstring_view kTextGroups = L"IMAG,BHTM,BODY,PSIG,HIST,TITL,URL ";

    static std::wstring Counted(const Items& items)
    {
        std::wstring all = NumberItem(std::ssize(items));
        for (const std::wstring& item : items)
            all += item;
        return all;
    }

    std::map<std::wstring, std::wstring> m_values;
};

} // namespace hexpane::test
