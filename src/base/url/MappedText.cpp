#include "base/url/MappedText.h"

#include <algorithm>

namespace hexpane {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;

} // namespace

MappedText::MappedText(std::wstring_view written, TextRange part)
{
    part.end = std::min(part.end, written.size());
    part.begin = std::min(part.begin, part.end);
    m_view = written.substr(part.begin, part.size());
    m_offset = part.begin;
}

bool MappedText::CanBeDecoded(bool plusIsBlank) const
{
    const std::wstring_view units = Units();
    for (size_t at = 0; at < units.size(); ++at) {
        const wchar_t unit = units[at];
        if (IsTabOrLineBreak(unit) || (plusIsBlank && unit == L'+') || (unit == L'%' && EscapedByte(units, at)))
            return true;
    }
    return false;
}

MappedText MappedText::Decoded(bool plusIsBlank) const
{
    const std::wstring_view units = Units();
    MappedText decoded;
    decoded.m_own.reserve(units.size());
    decoded.m_places.reserve(units.size() + 1);
    const auto add = [&](wchar_t unit, size_t place) {
        decoded.m_own.push_back(unit);
        decoded.m_places.push_back(place);
    };

    for (size_t at = 0; at < units.size();) {
        const wchar_t unit = units[at];
        if (IsTabOrLineBreak(unit)) {
            ++at;
            continue;
        }
        if (unit == L'%') {
            if (const std::optional<EscapedCharacter> escaped = ReadEscapedCharacter(units, at)) {
                const size_t before = decoded.m_own.size();
                AppendCodePoint(decoded.m_own, escaped->point);
                decoded.m_places.resize(decoded.m_places.size() + (decoded.m_own.size() - before), Place(at));
                at += escaped->escapes * kEscapeLength;
                continue;
            }
            if (EscapedByte(units, at)) {
                add(kReplacement, Place(at));
                at += kEscapeLength;
                continue;
            }
        }
        add(plusIsBlank && unit == L'+' ? L' ' : unit, Place(at));
        ++at;
    }
    decoded.m_places.push_back(Place(units.size()));
    return decoded;
}

MappedText MappedText::WithFront(size_t replaced, std::wstring_view prefix) const
{
    const std::wstring_view units = Units();
    replaced = std::min(replaced, units.size());
    MappedText completed;
    completed.m_own.reserve(prefix.size() + units.size() - replaced);
    completed.m_own.append(prefix).append(units.substr(replaced));
    completed.m_places.reserve(completed.m_own.size() + 1);
    completed.m_places.assign(prefix.size(), Place(0));
    for (size_t at = replaced; at <= units.size(); ++at)
        completed.m_places.push_back(Place(at));
    return completed;
}

MappedText MappedText::Part(TextRange range) const
{
    const std::wstring_view units = Units();
    range.end = std::min(range.end, units.size());
    range.begin = std::min(range.begin, range.end);
    MappedText part;
    if (m_places.empty()) {
        part.m_view = m_view.substr(range.begin, range.size());
        part.m_offset = m_offset + range.begin;
        return part;
    }
    part.m_own = units.substr(range.begin, range.size());
    part.m_places.assign(m_places.begin() + static_cast<ptrdiff_t>(range.begin),
                         m_places.begin() + static_cast<ptrdiff_t>(range.end) + 1);
    return part;
}

} // namespace hexpane
