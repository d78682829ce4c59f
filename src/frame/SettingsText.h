#pragma once

#include <hexpane/Settings.h>

#include <string>
#include <vector>

// The store gives a text in two calls: one for its length, one for its characters. These two may throw std::bad_alloc.
namespace hexpane {

// kOk, or the first unexpected answer of the store as a failure; the text is then left alone.
HRESULT ReadSettingsText(ISettingsKey& key, const wchar_t* name, std::wstring& text);

// Appends every name: S_OK, or E_FAIL with the names read before the failure in the list.
HRESULT ReadSettingsNames(ISettingsEnumerator& enumerator, std::vector<std::wstring>& names);

} // namespace hexpane
