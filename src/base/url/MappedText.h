#pragma once

#include "base/url/UrlReading.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace hexpane {

// A text read from another, and for each of its units where it stands in that written text. A reader that finds a part
// in what it has decoded, completed or cut out of a text can so name that part where it is written, and change the
// written text there and nowhere else.
//
//     written   "a%3Ab%2540c"
//     decoded   "a:b%40c"      places 0 1 4 5 8 9 10, and 11 for the end
//     again     "a:b@c"        places 0 1 4 5 10, and 11
//
// A unit that an escape made stands where its escape begins; a unit put in front stands where the text begins.
class MappedText {
public:
    // The written text itself, or a part of it: its places are those of the units in the whole text.
    explicit MappedText(std::wstring_view written, TextRange part);
    explicit MappedText(std::wstring_view written) : MappedText(written, {0, written.size()}) {}

    std::wstring_view Units() const { return m_places.empty() ? m_view : std::wstring_view(m_own); }
    size_t size() const { return Units().size(); }

    // Where a unit, or the end when `at` is the size, stands in the written text.
    size_t Place(size_t at) const { return m_places.empty() ? m_offset + at : m_places[at]; }
    TextRange Place(TextRange range) const { return {Place(range.begin), Place(range.end)}; }

    // One percent-decoding: escapes that spell a character in UTF-8 become it, an escape of a byte that begins none
    // becomes U+FFFD, and a "%" that begins no escape stays. With `plusIsBlank`, as in a query or a form, "+" is a
    // blank. The units that the browser drops anywhere in a URL (tab, line feed, carriage return) are dropped first.
    MappedText Decoded(bool plusIsBlank) const;

    // Whether decoding would change the text.
    bool CanBeDecoded(bool plusIsBlank) const;

    // The text with its first `replaced` units standing in for `prefix`: "http/x" with 5 and "http://" is
    // "http://x", whose first seven units stand where "http/" began.
    MappedText WithFront(size_t replaced, std::wstring_view prefix) const;

    // Units [begin, end) of the text, with their places.
    MappedText Part(TextRange range) const;

private:
    MappedText() = default;

    std::wstring_view m_view;     // the units when they are the written ones
    size_t m_offset = 0;          // and where the first of them stands
    std::wstring m_own;           // the units otherwise,
    std::vector<size_t> m_places; // with one place more than units; empty for the written ones
};

} // namespace hexpane
