#pragma once

#include "standins/services/ratings/SiteRating.h"

#include <map>

namespace hexpane::standin {

// What the service does with a request that names the site. All but the first are faults, for clients to survive.
enum class Delivery {
    Normal,
    Late,      // the ratings wait until the next request that is not late
    NoArray,   // the message is a bare text
    NoRatings, // it ends after the status
    Garbled,   // every rating in it is a bare text
};

// The sites of a file such as samples/ratings.json, whose form samples/README.md describes.
class RatingsFile {
public:
    struct Entry {
        SiteRating rating;
        Delivery delivery = Delivery::Normal;
    };

    // Throws a std::exception that says what is wrong with it.
    explicit RatingsFile(const std::wstring& path);

    // That of the URL's host or of its nearest parent domain. A site that is not listed is untested and not cached.
    Entry Find(std::wstring_view url) const;

private:
    std::map<std::wstring, Entry, std::less<>> m_entries;
};

} // namespace hexpane::standin
