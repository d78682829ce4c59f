#pragma once

#include "base/text/Url.h"

#include <string>
#include <string_view>

namespace hexpane {

// A URL and its components, with percent escapes decoded and the host in punycode.
//
// User, password and host are delimited before anything is decoded. Otherwise http://good.test%2F@evil.test/ would pass
// for a page of good.test. A URL that needs no decoding is only viewed, so the received text must outlive the object.
class DecodedUrl {
public:
    explicit DecodedUrl(std::wstring_view received);
    DecodedUrl(const DecodedUrl&) = delete;
    DecodedUrl& operator=(const DecodedUrl&) = delete;

    std::wstring_view Text() const { return m_text; }

    // All empty when the text is no URL.
    const UrlComponents& Components() const { return m_components; }

private:
    void UnescapeURL();
    void UnescapeAroundHost(std::wstring_view receivedHost);
    void ConvertHost();

    std::wstring_view m_text;
    UrlComponents m_components;

    // The credentials as they stand in m_text.
    std::wstring_view m_writtenUser;
    std::wstring_view m_writtenPassword;

    // What the views above show when it is not the received text.
    std::wstring m_ownText;
    std::wstring m_ownUser;
    std::wstring m_ownPassword;
    std::wstring m_ownHost;
    std::wstring m_ownTail;
};

} // namespace hexpane
