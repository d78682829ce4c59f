/*
 * Builds the certificate and key that the server shows in its TLS handshakes. One RSA key, kept in
 * a file between runs, signs both the trusted and the untrusted certificate; they differ in their
 * subject name and in whether they are added to the machine's root store. Since the certificate is
 * rebuilt at each start, everything that goes into it has to be constant.
 */
#include "standins/services/lookup/Identity.h"

#include "base/platform/Handles.h"
#include "base/platform/Path.h"
#include "standins/services/lookup/Mbed.h"

#include <wincrypt.h>

#include <filesystem>
#include <fstream>

namespace hexpane::standin {
namespace {

constexpr wchar_t kKeyFile[] = L"C:\\HexpaneLookupServer.key";

// The library writes at the end of its buffer, and gives the length or a negative error.
template <class Write>
std::string Der(Write write)
{
    // With a length of 1190, for example, the DER bytes start at offset 4096 - 1190 = 2906. A
    // failed write, or one of no bytes, gives an empty string.
    std::string buffer(4096, '\0');
    const int length = write(reinterpret_cast<unsigned char*>(buffer.data()), buffer.size());
    return length > 0 ? buffer.substr(buffer.size() - length) : std::string();
}

// A client remembers the roots that it has seen, so a restarted server must have the same key.
std::string StoredKey()
{
    // An empty file counts as no key, so a new one is then made.
    if (std::optional<std::string> stored = ReadWholeFile(kKeyFile); stored && !stored->empty())
        return *stored;

    constexpr int kBits = 2048, kExponent = 65537;
    MbedKey key;
    if (mbedtls_pk_setup(&key, mbedtls_pk_info_from_type(MBEDTLS_PK_RSA)) != 0 ||
        mbedtls_rsa_gen_key(mbedtls_pk_rsa(key), RandomBytes, nullptr, kBits, kExponent) != 0)
        return {};
    std::string made = Der([&](unsigned char* out, size_t size) { return mbedtls_pk_write_key_der(&key, out, size); });
    std::ofstream(std::filesystem::path(kKeyFile), std::ios::binary) << made;
    return made;
}

// The same key and name always give the same bytes.
std::string SelfSigned(MbedKey& key, const char* name)
{
    Mbed<mbedtls_x509write_cert, mbedtls_x509write_crt_init, mbedtls_x509write_crt_free> draft;
    mbedtls_x509write_crt_set_subject_key(&draft, &key);
    mbedtls_x509write_crt_set_issuer_key(&draft, &key);
    mbedtls_x509write_crt_set_subject_name(&draft, name);
    mbedtls_x509write_crt_set_issuer_name(&draft, name);
    mbedtls_x509write_crt_set_md_alg(&draft, MBEDTLS_MD_SHA256);
    mbedtls_x509write_crt_set_validity(&draft, "20200101000000", "20490101000000");
    // The serial number is fixed, like the dates above: a random serial or the current time would
    // give a new certificate at each start.
    mbedtls_mpi_lset(&draft.serial, 1);
    return Der([&](unsigned char* out, size_t size) {
        return mbedtls_x509write_crt_der(&draft, out, size, RandomBytes, nullptr);
    });
}

// Adding a certificate that the store already holds succeeds too, so this can run at each start.
bool Trust(const std::string& certificate)
{
    constexpr auto kClose = [](HCERTSTORE store) { CertCloseStore(store, 0); };
    const UniqueResource<HCERTSTORE, kClose> roots(
        CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root"));
    return roots && CertAddEncodedCertificateToStore(roots.Get(), X509_ASN_ENCODING, BytesOf(certificate),
                                                     static_cast<DWORD>(certificate.size()),
                                                     CERT_STORE_ADD_USE_EXISTING, nullptr);
}

} // namespace

bool MakeIdentity(bool trusted, Identity& identity)
{
    if (!GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version"))
        return false;

    // If no key could be made this is empty, and the parsing below then fails.
    identity.key = StoredKey();
    MbedKey key;
    if (mbedtls_pk_parse_key(&key, BytesOf(identity.key), identity.key.size(), nullptr, 0) != 0)
        return false;
    identity.certificate = SelfSigned(key, trusted ? "CN=localhost,OU=Lookup" : "CN=localhost,OU=Impostor");
    return !identity.certificate.empty() && (!trusted || Trust(identity.certificate));
}

} // namespace hexpane::standin
