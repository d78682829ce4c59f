/*
 * Splits a text at its first slash and makes an inclusive address range from the two halves.
 */
#include "phishing/config/CidrRange.h"

#include "base/platform/CodePage.h"
#include "phishing/url/UrlUtilities.h"

namespace hexpane {

int32_t ParseCidrRange(CidrRange& range, const char* text)
{
    constexpr int32_t kParsed = 0;
    constexpr int32_t kRefused = 1;
    constexpr size_t kMaxLength = 255;

    const NullableNarrowText whole(text);
    const size_t slash = whole.find('/');
    if (slash == std::string_view::npos || whole.size() > kMaxLength)
        return kRefused;

    const uint32_t start = ParseIPv4(ToWide(whole.substr(0, slash), CodePage::ThreadAnsi));
    range = {start, start + ParseIPv4Complement(ToWide(whole.substr(slash + 1), CodePage::ThreadAnsi))};
    return kParsed;
}

} // namespace hexpane
