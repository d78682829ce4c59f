// The members of the string classes, compiled here so that the module unwinds through them. The linker keeps the copy
// that it meets first. When that is the static C++ library's, the linker drops its unwind tables, and an exception
// thrown inside, std::bad_alloc above all, ends the process instead of reaching its handler. This file is linked
// before any library.

#include <string>

template class std::basic_string<char>;
template class std::basic_string<wchar_t>;
