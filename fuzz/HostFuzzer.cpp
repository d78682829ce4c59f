#include "base/platform/CharacterType.h"
#include "base/text/Url.h"
#include "base/url/HostReading.h"
#include "fuzz/FuzzInput.h"

#include <algorithm>

using namespace hexpane;
using namespace hexpane::fuzz;

namespace {

bool IsCapital(wchar_t unit)
{
    return unit >= L'A' && unit <= L'Z';
}

// Looser than the browser's test: "0x" alone is a number, and so is "0xfe".
bool MayEndInNumber(std::wstring_view host)
{
    if (host.ends_with(L'.'))
        host.remove_suffix(1);
    return !host.empty() && (HexDigitValue(host.back()) >= 0 || host.back() == L'x');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring written = AsText({data, size});
    const std::wstring host = ReadHost(written);
    if (written.starts_with(L'[')) {
        Require(host == written);
        return 0;
    }

    // Decoding shortens, and only an IDN form or an address can be longer than what was written.
    Require(host.size() <= std::max(written.size(), kMaxHostLength));
    Require(std::ranges::none_of(host, IsCapital));

    // A host that needs none of the steps comes back as it is.
    const auto plain = [](wchar_t unit) { return IsAscii(unit) && unit != L'%' && !IsCapital(unit); };
    if (std::ranges::all_of(written, plain) && !MayEndInNumber(written))
        Require(host == written);

    // Read again, a host changes no more: no escape is made of what is decoded beside a "%" that begins none, so the
    // reading of a reference can be repeated.
    Require(ReadHost(host) == host);
    return 0;
}
