#pragma once

#include "frame/ObjectBase.h"

#include <hexpane/Ratings.h>

#include <map>
#include <string>

namespace hexpane {

// Every record offers one to other modules, though no reply has anything to put into it so far.
class CNamedValueMap final : public CObject<INamedValueMap> {
public:
    using Values = std::map<std::wstring, uint32_t, std::less<>>;

    static HRESULT Create(INamedValueMap** map);

    explicit CNamedValueMap(Values values = {}) : m_values(std::move(values)) {}

    HRESULT Clear() override;
    HRESULT Lookup(const wchar_t* name, uint32_t* value) override;
    HRESULT GetCount(uint32_t* count) override;
    HRESULT Reset() override;
    HRESULT Next(BSTR* name) override;

private:
    Values m_values;
    Values::const_iterator m_cursor = m_values.begin();
};

} // namespace hexpane
