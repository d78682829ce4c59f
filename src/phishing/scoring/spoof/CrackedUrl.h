#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hexpane {

// The parts of a URL that the tokenizer looks at.
struct CrackedUrl {
    static constexpr int32_t kNoPort = -1;

    std::wstring scheme;
    bool hasCredentials = false;
    std::wstring host;
    int32_t port = 0;
    std::wstring path;
    std::wstring query;
};

// Undoes "+" and the percent escapes, in the thread's code page, up to the first zero byte. A malformed escape gives
// the empty text.
std::wstring DecodeUrlText(std::wstring_view text);

// Cuts a URL text with WinINet and decodes its parts. The query has neither its "?" nor a fragment.
std::optional<CrackedUrl> CrackUrl(const std::wstring& url);

} // namespace hexpane
