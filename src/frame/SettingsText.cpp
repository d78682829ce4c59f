#include "frame/SettingsText.h"

#include "base/platform/Errors.h"

namespace hexpane {
namespace {

template <class Read>
HRESULT ReadSizedText(Read read, std::wstring& text)
{
    uint32_t length = 0;
    HRESULT result = read(nullptr, &length);
    if (result != kBufferTooSmall)
        return AsFailure(result);

    // One more than the store is told of, so that the text ends whatever the store writes.
    std::vector<wchar_t> buffer(size_t{length} + 1);
    result = read(buffer.data(), &length);
    if (result != kOk)
        return AsFailure(result);
    text = buffer.data();
    return kOk;
}

} // namespace

HRESULT ReadSettingsText(ISettingsKey& key, const wchar_t* name, std::wstring& text)
{
    return ReadSizedText([&](wchar_t* buffer, uint32_t* length) { return key.GetString(name, buffer, length); }, text);
}

HRESULT ReadSettingsNames(ISettingsEnumerator& enumerator, std::vector<std::wstring>& names)
{
    uint32_t count = 0;
    if (FAILED(enumerator.GetCount(&count)))
        return E_FAIL;

    for (uint32_t i = 0; i < count; ++i) {
        // For a name any success will do.
        const auto read = [&](wchar_t* buffer, uint32_t* length) {
            const HRESULT result = enumerator.GetName(i, buffer, length);
            return SUCCEEDED(result) ? kOk : result;
        };
        std::wstring name;
        if (FAILED(ReadSizedText(read, name)))
            return E_FAIL;
        names.push_back(std::move(name));
    }
    return S_OK;
}

} // namespace hexpane
