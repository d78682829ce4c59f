#include "base/diagnostics/Guard.h"
#include "base/platform/Bstr.h"
#include "base/platform/CodePage.h"
#include "frame/OutParameter.h"
#include "standins/runtime/StandInLibrary.h"

#include <hexpane/ProductModules.h>

#include <span>

namespace hexpane::standin {
namespace {

// The sample search engine's pages that its rules in the settings data do not cover.
constexpr std::wstring_view kSearchPagePatterns[] = {
    LR"(rummagle;https?://[a-z]{2}\.rummagle\.example/search\.html\?.*)",
    LR"(rummagle;https?://www\.rummagle\.example/topics/[^/]+;https://www.rummagle.example/search.html?q=topic)",
};

class SharedList final : public CObject<ISharedList> {
public:
    explicit SharedList(std::span<const std::wstring_view> items) : m_items(items) {}

    HRESULT GetCount(uint32_t* count) override { return CopyOut(static_cast<uint32_t>(m_items.size()), count); }

    HRESULT GetItemLength(uint32_t index, uint32_t* length) override
    {
        return index < m_items.size() ? CopyOut(static_cast<uint32_t>(m_items[index].size()), length) : E_INVALIDARG;
    }

    HRESULT CopyItem(uint32_t index, wchar_t* buffer, uint32_t length) override
    {
        if (index >= m_items.size() || !buffer || length < m_items[index].size())
            return E_INVALIDARG;
        if (const size_t copied = m_items[index].copy(buffer, length); copied < length)
            buffer[copied] = L'\0';
        return S_OK;
    }

private:
    const std::span<const std::wstring_view> m_items;
};

class SharedObjectModule final : public CObject<ISharedObjectModule> {
public:
    static constexpr GUID kClassId = kSharedObjectModuleId;

    HRESULT GetScript(const wchar_t* name, BSTR* text) override
    {
        const auto bytes = name ? FindResourceBytes(ThisModule(), name, RT_RCDATA) : std::nullopt;
        if (!bytes)
            return E_INVALIDARG;
        return Guarded(E_OUTOFMEMORY, [&] { return CopyToBstr(ToWide(*bytes, CodePage::Utf8), text); });
    }

    HRESULT GetList(SharedListId id, ISharedList** list) override
    {
        if (id != SharedListId::SearchPagePatterns)
            return E_INVALIDARG;
        return Guarded(E_OUTOFMEMORY, [&] { return CopyOut(MakeObject<SharedList>(kSearchPagePatterns), list); });
    }
};

} // namespace

extern "C" HRESULT GetFactory(const GUID* classId, IObjectFactory** factory)
{
    return GetFactoryOf<SharedObjectModule>(classId, factory);
}

} // namespace hexpane::standin
