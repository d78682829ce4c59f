#pragma once

#include <string>
#include <string_view>

namespace hexpane {

// The host that a browser goes to, for a host as a URL writes it: what stands between the authority's "@" or slashes
// and its port. The browser reads it in this order, and each step keeps what it does not understand:
//
//     X%41.TEST          ->  xa.test              escapes that spell, in UTF-8, a character a host may hold; A to Z
//     B%C3%9Ccher.test   ->  xn--bcher-kva.test   then the platform's IDN form, when anything beyond ASCII is left
//     0x7f.1             ->  127.0.0.1            then an IPv4 address, when the last label is a number
//
// An escape that spells no such character ("%C3", "%2F", "%00") stays as it is written. A host whose IDN form would
// hold one keeps its letters, and a host that ends in a number but is no address ("1.2.3.4.5", "256.0.0.1") stays as
// it is: the browser goes to none of these. A bracketed IPv6 address is left alone. Linear in the host, and nothing
// beyond a copy of it is allocated.
std::wstring ReadHost(std::wstring_view written);

// Whether the browser goes to a host that ReadHost gave: one of ASCII that no sign ends early and that is no number
// but an IPv4 address. "a%2fb.test" and "1.2.3.4.5" are none, and a browser goes nowhere with a URL that names them.
bool IsHostTheBrowserGoesTo(std::wstring_view host);

} // namespace hexpane
