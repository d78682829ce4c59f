#pragma once

#include <hexpane/ObjectModel.h>

#include <wtypes.h>

// The product's libraries that lie in the install folder and are loaded when they are needed.
namespace hexpane {

// Holds the annotation images, as resources named after their files. It has no code.
inline constexpr wchar_t kImageModuleName[] = L"vxUICtlr.dll";

inline constexpr wchar_t kSharedObjectModuleName[] = L"vxShdObj.dll";
inline constexpr GUID kSharedObjectModuleId = MakeGuid("{5F95B753-5F64-47B1-8A2A-9A865A481970}");

enum class SharedListId : uint32_t {
    // Each item is "entry name;regular expression", optionally followed by ";canonical search URL".
    SearchPagePatterns = 14,
};

// Texts by index. An index past the end gives E_INVALIDARG.
struct ISharedList : IObjectBase {
    virtual HRESULT GetCount(uint32_t* count) = 0;                       // 3
    virtual HRESULT GetItemLength(uint32_t index, uint32_t* length) = 0; // 4: in characters, without a terminator
    // Fails when the buffer is shorter than the item, and writes a terminator only when there is room for one.
    virtual HRESULT CopyItem(uint32_t index, wchar_t* buffer, uint32_t length) = 0; // 5
};

// The scripts and lists that the product's modules share.
struct ISharedObjectModule : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{CD07E013-91B5-49B3-B222-E3125F4A8FEC}");

    virtual HRESULT GetScript(const wchar_t* name, BSTR* text) = 0;   // 3
    virtual HRESULT GetList(SharedListId id, ISharedList** list) = 0; // 4
};

inline constexpr wchar_t kPasswordModuleName[] = L"klPwd.dll";

// The id of the interface is that of its object too.
struct IPasswordModule : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{B3B08EED-DBBD-44E7-8162-368B84E03900}");

    virtual bool IsStoreReady() = 0; // 3: whether the user has set up a password store
};

} // namespace hexpane
