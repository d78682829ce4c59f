/*
 * Stands in for the shared-object module and, as the same object, for the list that it hands out.
 * A test fills the public fields, runs the code that reads them, and can then check how often
 * scripts and the list were asked for.
 */
#pragma once

#include "base/platform/Bstr.h"
#include "frame/ObjectBase.h"
#include "frame/OutParameter.h"

#include <hexpane/ProductModules.h>

#include <map>
#include <vector>

namespace hexpane::test {

// A shared-object module whose scripts and search-page patterns are the test's.
class FakeSharedObjects final : public CObject<ISharedObjectModule, ISharedList> {
public:
    std::map<std::wstring, std::wstring> scripts;
    std::vector<std::wstring> patterns;
    int scriptReads = 0;
    int listReads = 0;

    HRESULT GetScript(const wchar_t* name, BSTR* text) override
    {
        ++scriptReads;
        // Looking with contains first keeps a missing name from being added to the map by the
        // index operator.
        return scripts.contains(name) ? CopyToBstr(scripts[name], text) : STG_E_FILENOTFOUND;
    }

    HRESULT GetList(SharedListId id, ISharedList** list) override
    {
        ++listReads;
        return id == SharedListId{14} ? CopyOut(RefPtr(this), list) : E_INVALIDARG;
    }

    HRESULT GetCount(uint32_t* count) override { return CopyOut(static_cast<uint32_t>(patterns.size()), count); }

    HRESULT GetItemLength(uint32_t index, uint32_t* length) override
    {
        return CopyOut(static_cast<uint32_t>(patterns.at(index).size()), length);
    }

    HRESULT CopyItem(uint32_t index, wchar_t* buffer, uint32_t length) override
    {
        // Copies at most length characters and no closing null. A pattern of 4 with a length of 3
        // leaves 3 characters in the buffer and fails.
        return patterns.at(index).copy(buffer, length) == patterns[index].size() ? S_OK : E_INVALIDARG;
    }
};

} // namespace hexpane::test
