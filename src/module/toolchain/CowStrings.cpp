// The same for the older string classes, which the C++ library builds its exceptions and locales on.

#include <string>

template class std::basic_string<char>;
template class std::basic_string<wchar_t>;
