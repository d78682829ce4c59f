#pragma once

#include <span>
#include <string_view>

namespace hexpane::ComplexMethods {

// Whether a page speaks like a mail program, in English or in the language of its top-level label: by the words on its
// buttons and links, or by the header of a message in its body. The body and the URL are in lower case.
bool IsWebMailVocabulary(std::wstring_view body, std::wstring_view buttonsAndLinks, std::wstring_view url);

// Whether two of the words, each where it first occurs, begin lines that are fewer lines apart than there are words.
// Only CR ends a line, and blank lines do not count.
bool HeaderWordsAtLineStarts(std::wstring_view body, std::span<const wchar_t* const> words);

} // namespace hexpane::ComplexMethods
