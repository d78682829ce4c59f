/*
 * Ties the lifetime of mbedTLS structures to C++ objects, and adapts byte strings and the system's
 * random generator to the forms that the library's functions take.
 */
#pragma once

#include <mbedtls/pk.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>

#include <windows.h>
#include <bcrypt.h>

#include <string>

// Owning types for the TLS library's structures.
namespace hexpane::standin {

// Deriving from T lets &object be passed wherever the library wants a T*. Copying is barred
// because two copies would free the same inner allocations.
template <class T, void (*Initialize)(T*), void (*Free)(T*)>
struct Mbed : T {
    Mbed() { Initialize(this); }
    ~Mbed() { Free(this); }
    Mbed(const Mbed&) = delete;
    Mbed& operator=(const Mbed&) = delete;
};

using MbedKey = Mbed<mbedtls_pk_context, mbedtls_pk_init, mbedtls_pk_free>;

inline const unsigned char* BytesOf(std::string_view bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

// Has the signature of the library's random callback. BCryptGenRandom gives 0 on success, which is
// also what mbedTLS expects.
inline int RandomBytes(void*, unsigned char* bytes, size_t size)
{
    return BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
}

} // namespace hexpane::standin
