#pragma once

#include "base/platform/Handles.h"

#include <windows.h>
#include <wincrypt.h>

namespace hexpane::standin {

using UniqueCertificate = UniqueResource<PCCERT_CONTEXT, CertFreeCertificateContext>;

// A self-signed certificate for "localhost", with its key. The trusted one is made on first use and then stays in the
// root store of the Wine prefix; outside Wine there is none, since that would be a real user's store. Null on failure.
UniqueCertificate TrustedCertificate();
UniqueCertificate UntrustedCertificate();

} // namespace hexpane::standin
