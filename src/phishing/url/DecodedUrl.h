#pragma once

#include "base/text/Url.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// Where each unit of a text that UnescapeUrl decoded stems from in the written text, and where the end does: a place of
// an escape or of a character. They can be told only where decoding gave one unit a byte, as a code page of one byte a
// character does; otherwise there are none. A text that decoding left as it was is its own origin.
std::vector<size_t> EscapeOrigins(std::wstring_view written, std::wstring_view decoded);

// Between places of the two texts, by their origins; nothing for a place that is none of the other.
std::optional<size_t> WrittenPlace(std::span<const size_t> origins, size_t decodedPlace);
std::optional<size_t> DecodedPlace(std::span<const size_t> origins, size_t writtenPlace);

// Where the units of a DecodedUrl's text behind the host (port, path, query and fragment) stood in the received text,
// and the way back: the decoded path and extra info by their origins, and the port as it stands. In front of the port
// a place has no counterpart, and neither has any where the origins cannot be told.
class DecodedPlaces {
public:
    // The decoded tail is the decoded text's path and extra info.
    DecodedPlaces(std::wstring_view received, std::wstring_view decoded, size_t decodedTailLength);

    std::optional<size_t> Received(size_t decodedPlace) const;
    std::optional<size_t> Decoded(size_t receivedPlace) const;

private:
    size_t m_receivedTail = 0;
    size_t m_decodedTail = 0;
    std::vector<size_t> m_origins;        // of the decoded tail; empty when they cannot be told
    std::optional<size_t> m_receivedPort; // where the units between the host and the tail begin, when they are the same
    size_t m_decodedPort = 0;
};

} // namespace hexpane
