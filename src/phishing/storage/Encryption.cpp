#include "phishing/storage/Encryption.h"

#include "base/diagnostics/ExecutionTimeTrace.h"
#include "base/diagnostics/Guard.h"
#include "base/hash/RC4Cipher.h"
#include "phishing/storage/EncodedStringTable.h"

namespace hexpane {
namespace {

std::u16string ConfigurationKey()
{
    // An empty key would leave the data in the clear.
    std::wstring key = ReadConfigurationKeySetting().value_or(L"");
    if (key.empty())
        key = EncodedStringTable::Get(StringIndex::ConfigurationKey);
    return {key.begin(), key.end()};
}

} // namespace

bool Encrypt(void* output, const void* input, size_t length)
{
    return Guarded([&] {
        const std::u16string key = ConfigurationKey();
        RC4Cipher().Process(static_cast<uint8_t*>(output), static_cast<const uint8_t*>(input), length,
                            reinterpret_cast<const uint8_t*>(key.data()), key.size() * sizeof(char16_t));
    });
}

bool Decrypt(void* output, const void* input, size_t length)
{
    const CExecutionTimeTrace timing(L"Decrypt");
    return Encrypt(output, input, length);
}

} // namespace hexpane
