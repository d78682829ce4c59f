#pragma once

#include "base/platform/Cancellation.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hexpane {

// Reads the string that ZPEX_CHROME.JS returns: items with a "`" between them.
//
//     number    #-12
//     text      S5`a`b c        the length in UTF-16 units, then the text, which may hold separators
//     list      #2`S1`a`S0`     a count, then so many texts
//     group     S4`PTAG`#7      a text that is the tag, then a number, a text, a list, or a count and so many objects
//     object    S4`IMAG`S5`a.gif`#1`#1
//
// Every item that is read must have a separator behind it; the string's last item, the text "Done", is never read.
//
// A format error or a stop makes the reader invalid for good. From then on all reads fail, and those of groups leave
// their result alone. Texts are given as views of the string.
class BstrFieldReader {
public:
    explicit BstrFieldReader(Cancellation& cancellation) : m_cancellation(cancellation) {}

    // False for an empty string.
    bool Attach(std::wstring_view data);

    bool IsValid() const { return m_valid; }
    size_t Remaining() const { return m_rest.size(); }

    // What is no number reads as 0. A text ends at a zero character.
    bool ReadNumber(int32_t& number);
    bool ReadText(std::wstring_view& text);
    bool ReadStrings(std::vector<std::wstring>& texts, bool lower);

    bool ReadGroupNumber(std::wstring_view tag, int32_t& number) { return ReadTag(tag) && ReadNumber(number); }
    bool ReadGroupText(std::wstring_view tag, std::wstring_view& text) { return ReadTag(tag) && ReadText(text); }
    bool ReadGroupText(std::wstring_view tag, std::wstring& text, bool lower);
    bool ReadGroupStrings(std::wstring_view tag, std::vector<std::wstring>& texts, bool lower);

private:
    bool ReadTag(std::wstring_view tag);
    bool ReadHeader(wchar_t marker, int32_t& number);
    size_t FindNextItem(size_t from);
    bool Fail();

    Cancellation& m_cancellation;
    std::wstring_view m_rest;
    bool m_valid = false;
};

} // namespace hexpane
