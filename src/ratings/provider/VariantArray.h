#pragma once

#include "frame/ObjectBase.h"

#include <hexpane/Ratings.h>

#include <span>
#include <string>
#include <vector>

namespace hexpane {

// The list of texts in which URLs reach the provider and shopping lists leave a record.
class CVariantArray final : public CObject<IStringList> {
public:
    // S_OK with a list of copies; E_OUTOFMEMORY or, when only the copying fails, E_FAIL.
    static HRESULT Create(std::span<const std::wstring> texts, IStringList** list);

    HRESULT GetAt(uint32_t index, BSTR* text) override;
    HRESULT GetCount(uint32_t* count) override;

private:
    HRESULT Assign(std::span<const std::wstring> texts);

    std::vector<std::wstring> m_texts;
};

} // namespace hexpane
