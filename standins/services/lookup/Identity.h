#pragma once

#include <string>

namespace hexpane::standin {

// A self-signed certificate for "localhost" and its key, both in DER.
struct Identity {
    std::string certificate;
    std::string key;
};

// The key is made on first use and stays in the Wine prefix, as does a trusted certificate in the prefix's root store.
// Fails outside Wine, where that would be a real user's store.
bool MakeIdentity(bool trusted, Identity& identity);

} // namespace hexpane::standin
