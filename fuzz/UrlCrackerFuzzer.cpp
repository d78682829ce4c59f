#include "base/text/StringUtilities.h"
#include "base/text/Url.h"
#include "base/url/HostReading.h"
#include "fuzz/FuzzInput.h"

using namespace hexpane;
using namespace hexpane::fuzz;

namespace {

constexpr size_t kLongestReadHost = 256;

bool IsWeb(UrlScheme scheme)
{
    return scheme == UrlScheme::Http || scheme == UrlScheme::Https || scheme == UrlScheme::Ftp;
}

// As a page of each kind reads the text as a reference: once read, reading again changes nothing; and a text of a web
// scheme other than the page's names the host that the cracker finds in it, behind whatever slashes.
void CheckReference(const std::wstring& text)
{
    for (const std::wstring_view page : {L"http://a.test/b", L"https://a.test/", L"about:blank"}) {
        // A host read as the browser reads it may grow to its longest ASCII form.
        const std::wstring read = ReadReference(text, page);
        Require(ReadReference(read, page) == read && read.size() <= text.size() + 3 + kLongestReadHost);
        const std::wstring absolute = ReadHostReference(text, page);
        Require(ReadHostReference(absolute, page) == absolute);

        const std::wstring plain = ReadWrittenUrl(text);
        const auto written = SplitUrl(plain);
        if (written && IsWeb(written->scheme) && page.starts_with(L"http") &&
            !StringUtilities::StartsWithNoCase(page, std::wstring(written->schemeName) + L':')) {
            const auto parts = SplitUrl(read);
            Require(parts && parts->host == ReadHost(written->host) && parts->port == written->port);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring text = AsText({data, size});
    CheckReference(text);
    if (const auto unescaped = UnescapeUrl(text))
        Require(unescaped->size() < kMaxUrlLength);

    CUrl url;
    if (!SafeCrackUrl(url, text, CrackDepth::ExtraInfo))
        return 0;
    Require(url.GetHostName().find_first_of(L"/?#@") == std::wstring::npos);
    Require(text.starts_with(url.GetSchemeName() + L':') && text.ends_with(url.GetUrlPath() + url.GetExtraInfo()));

    // Nothing behind the host can change it.
    CUrl longer;
    Require(longer.CrackUrl(text + L"?@other.test/") && longer.GetHostName() == url.GetHostName());

    // The rebuilt text may begin its path with one more "/", which a path of the greatest length has no room for.
    if (!url.GetHostName().empty() && url.GetUrlPath().size() < kMaxPathLength) {
        CUrl again;
        Require(again.CrackUrl(url.CreateUrl()));
        Require(again.GetHostName() == url.GetHostName() && again.CreateUrl() == url.CreateUrl());
    }
    return 0;
}
