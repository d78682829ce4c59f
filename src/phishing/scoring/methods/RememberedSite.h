#pragma once

#include <string>
#include <string_view>

// The settings store remembers one site, as the digest of its key: its address, or its domain with the label that was
// registered, so example.com but example.co.uk. An empty key is neither remembered nor matched.
namespace hexpane::ComplexMethods {

std::wstring SiteDigest(std::wstring_view key);

// Whether the key of the URL, or its whole host, is the remembered one.
bool IsSiteRemembered(std::wstring_view url);

void RememberSite(std::wstring_view url);
void RememberSiteKey(std::wstring_view key);

} // namespace hexpane::ComplexMethods
