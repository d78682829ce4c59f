/*
 * Supplies self-signed localhost certificates whose private keys live in named CryptoAPI key
 * containers. The trusted one is first looked up in the machine's root store, and is made and
 * added there only when absent. The untrusted one is made afresh at each call and goes into no
 * store. Both come from the same creation routine, and a failure gives an empty handle.
 */
#include "standins/services/lookup/Certificate.h"

#include "base/platform/ScopeExit.h"

#include <string>

namespace hexpane::standin {
namespace {

CRYPT_KEY_PROV_INFO KeyIn(std::wstring& container)
{
    // The result points into the caller's string, which must therefore outlive each use of the
    // structure.
    CRYPT_KEY_PROV_INFO key{};
    key.pwszContainerName = container.data();
    key.dwProvType = PROV_RSA_AES;
    key.dwKeySpec = AT_KEYEXCHANGE;
    return key;
}

// Makes a new key in the container, and a certificate for it that names the container as its unit.
UniqueCertificate MakeCertificate(std::wstring container)
{
    constexpr DWORD kKeyBits = 2048;
    HCRYPTPROV provider = 0;
    HCRYPTKEY pair = 0;
    // CRYPT_NEWKEYSET fails if the container exists, so an old one is deleted first. The result is
    // ignored, since there may be none to delete.
    CryptAcquireContextW(&provider, container.c_str(), nullptr, PROV_RSA_AES, CRYPT_DELETEKEYSET);
    if (!CryptAcquireContextW(&provider, container.c_str(), nullptr, PROV_RSA_AES, CRYPT_NEWKEYSET))
        return {};
    const ScopeExit release([&] { CryptReleaseContext(provider, 0); });
    // The upper 16 bits of the flags carry the key length: 2048 << 16 is 0x08000000.
    if (!CryptGenKey(provider, AT_KEYEXCHANGE, kKeyBits << 16 | CRYPT_EXPORTABLE, &pair))
        return {};
    // This frees only the handle; the key itself stays in the container.
    CryptDestroyKey(pair);

    BYTE encoded[256];
    CERT_NAME_BLOB subject{sizeof encoded, encoded};
    if (!CertStrToNameW(X509_ASN_ENCODING, (L"CN=localhost, OU=" + container).c_str(), CERT_X500_NAME_STR, nullptr,
                        encoded, &subject.cbData, nullptr))
        return {};

    CRYPT_KEY_PROV_INFO key = KeyIn(container);
    CRYPT_ALGORITHM_IDENTIFIER signature{const_cast<char*>(szOID_RSA_SHA256RSA), {}};
    SYSTEMTIME start{2020, 1, 0, 1, 0, 0, 0, 0}, end{2049, 1, 0, 1, 0, 0, 0, 0};
    return UniqueCertificate(
        CertCreateSelfSignCertificate(provider, &subject, 0, &key, &signature, &start, &end, nullptr));
}

} // namespace

UniqueCertificate TrustedCertificate()
{
    if (!GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version"))
        return {};

    const HCERTSTORE roots = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
    if (!roots)
        return {};
    const ScopeExit close([&] { CertCloseStore(roots, 0); });

    // A client remembers the roots that it has seen, so a restarted server must have the same certificate.
    std::wstring container = L"HexpaneLookupServer";
    if (const UniqueCertificate stored{CertFindCertificateInStore(roots, X509_ASN_ENCODING, 0, CERT_FIND_SUBJECT_STR_W,
                                                                  container.c_str(), nullptr)}) {
        // The key property is set on a separate context with the same bytes, so the store's own
        // entry is left as it is.
        UniqueCertificate copy(
            CertCreateCertificateContext(X509_ASN_ENCODING, stored.Get()->pbCertEncoded, stored.Get()->cbCertEncoded));
        const CRYPT_KEY_PROV_INFO key = KeyIn(container);
        CertSetCertificateContextProperty(copy.Get(), CERT_KEY_PROV_INFO_PROP_ID, 0, &key);
        return copy;
    }

    UniqueCertificate made = MakeCertificate(container);
    if (!made || !CertAddEncodedCertificateToStore(roots, X509_ASN_ENCODING, made.Get()->pbCertEncoded,
                                                   made.Get()->cbCertEncoded, CERT_STORE_ADD_NEW, nullptr))
        return {};
    return made;
}

UniqueCertificate UntrustedCertificate()
{
    return MakeCertificate(L"HexpaneImpostor");
}

} // namespace hexpane::standin
