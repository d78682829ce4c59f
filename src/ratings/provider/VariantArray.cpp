/*
 * Copies a span of texts into a list object that hands each out as a BSTR by index.
 */
#include "ratings/provider/VariantArray.h"

#include "base/diagnostics/Guard.h"
#include "base/platform/Bstr.h"
#include "frame/OutParameter.h"

namespace hexpane {

HRESULT CVariantArray::Create(std::span<const std::wstring> texts, IStringList** list)
{
    return Guarded(E_OUTOFMEMORY, [&] {
        const auto made = MakeObject<CVariantArray>();
        const HRESULT result = made->Assign(texts);
        return FAILED(result) ? result : CopyOut(made, list);
    });
}

HRESULT CVariantArray::Assign(std::span<const std::wstring> texts)
{
    // This inner guard catches a failed copy before the guard in Create sees it, which is why the
    // result is E_FAIL and not E_OUTOFMEMORY.
    return Guarded([&] { m_texts.assign(texts.begin(), texts.end()); }) ? S_OK : E_FAIL;
}

HRESULT CVariantArray::GetAt(uint32_t index, BSTR* text)
{
    return index < m_texts.size() ? CopyToBstr(m_texts[index], text) : E_INVALIDARG;
}

HRESULT CVariantArray::GetCount(uint32_t* count)
{
    return CopyOut(static_cast<uint32_t>(m_texts.size()), count);
}

} // namespace hexpane
