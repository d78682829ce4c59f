#include "base/text/Url.h"
#include "fuzz/FuzzInput.h"

using namespace hexpane;
using namespace hexpane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring text = AsText({data, size});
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
