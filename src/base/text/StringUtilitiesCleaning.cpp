#include "base/text/StringUtilities.h"

#include <algorithm>

namespace hexpane::StringUtilities {
namespace {

template <class Predicate>
int KeepOnly(std::wstring& text, Predicate keep)
{
    if (text.size() > kMaxCleanedLength)
        return 0;
    return static_cast<int>(std::erase_if(text, [&](wchar_t unit) { return !keep(unit); }));
}

} // namespace

bool StripDigitRunsAndControls(std::wstring& text)
{
    constexpr size_t kYearLength = 4;
    if (text.size() <= kYearLength)
        return false;

    bool changed = false;
    size_t kept = 0;
    for (std::wstring_view rest = text; !rest.empty();) {
        if (rest.size() > kYearLength && std::ranges::all_of(rest.substr(0, kYearLength), IsDecimalDigit)) {
            rest.remove_prefix(kYearLength);
            changed = true;
            continue;
        }
        const bool printable = rest.front() >= L' ' && rest.front() <= L'~';
        changed |= !printable;
        text[kept++] = printable ? rest.front() : L' ';
        rest.remove_prefix(1);
    }
    text.resize(kept);
    return changed;
}

int RemovePunctuation(std::wstring& text)
{
    return KeepOnly(text, [](wchar_t unit) { return IsAlphanumeric(unit) || IsWhitespace(unit) || unit == L'/'; });
}

int RemoveNonAlphanumeric(std::wstring& text)
{
    return KeepOnly(text, IsAlphanumeric);
}

int CollapseRepeatedChars(std::wstring& text)
{
    if (text.size() > kMaxCleanedLength)
        return 0;

    int collapses = 0;
    size_t kept = 0;
    for (size_t start = 0, end = 0; start < text.size(); start = end) {
        const wchar_t unit = text[start];
        end = std::min(text.find_first_not_of(unit, start), text.size());
        size_t length = end - start;
        const bool isDoubleVowel = length == 2 && (unit == L'o' || unit == L'e');
        if (length > 1 && !isDoubleVowel && end < text.size()) {
            length = 1;
            ++collapses;
        }
        std::fill_n(&text[kept], length, unit);
        kept += length;
    }
    text.resize(kept);
    return collapses;
}

int NormalizeWord(std::wstring& text)
{
    RemovePunctuation(text);
    CollapseRepeatedChars(text);
    return 0;
}

std::wstring CollapseWhitespace(NullableText text, bool spacesOnly)
{
    std::wstring result(text.size(), L'\0');
    size_t length = 0;
    bool inRun = true;
    for (const wchar_t unit : text) {
        const bool isBlank = unit <= L' ';
        if (!isBlank)
            result[length++] = unit;
        else if (!inRun)
            result[length++] = !spacesOnly && (unit == L'\t' || unit == L'\r' || unit == L'\n') ? unit : L' ';
        inRun = isBlank;
    }
    result.resize(length);
    return result;
}

} // namespace hexpane::StringUtilities
