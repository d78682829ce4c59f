#pragma once

#include <hexpane/ObjectModel.h>

// The shared runtime's typed collections, in which commands, replies and event-log records travel.
namespace hexpane {

// A text as an object.
struct ITextItem : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{3F05A321-43B7-4578-93C8-CDC5F64A149A}");

    virtual void Reserved3() {}
    virtual void Reserved4() {}
    virtual uint32_t GetLength() = 0; // 5
    virtual void Reserved6() {}
    virtual void Reserved7() {}
    virtual void Reserved8() {}
    virtual void Reserved9() {}
    virtual const wchar_t* GetText() = 0; // 10: may be null; lives as long as the item
};

// Numbers and items (texts, nested arrays) by index. Setting an element past the end grows the array and leaves the
// elements in between unset. A getter fails unless the element was set by the setter of the same name.
struct IVariantArray : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{740AB61D-8B4A-46CC-9D82-86F72E055477}");

    virtual uint32_t GetCount() = 0;
    virtual bool Append(IObjectBase* item) = 0;

    virtual bool SetUInt32(uint32_t index, uint32_t value) = 0;
    virtual bool SetStatus(uint32_t index, HRESULT value) = 0;
    virtual bool SetUInt64(uint32_t index, uint64_t value) = 0;
    virtual bool SetItem(uint32_t index, IObjectBase* item) = 0;
    virtual bool SetText(uint32_t index, const wchar_t* text) = 0; // SetItem with a new ITextItem

    virtual bool GetUInt32(uint32_t index, uint32_t* value) = 0;
    virtual bool GetStatus(uint32_t index, HRESULT* value) = 0;
    virtual bool GetUInt64(uint32_t index, uint64_t* value) = 0;
    virtual bool GetItem(uint32_t index, IObjectBase** item) = 0;
};

// The runtime's arrays also answer to these two ids, which say what an array is used as. The table is the same.
inline constexpr GUID kCommandReplyIid = MakeGuid("{9958D891-C319-4C6C-BEB9-F9BFB37EA493}");
inline constexpr GUID kTextCollectionIid = MakeGuid("{D952F923-847F-48DB-B32A-DDAB0C92132E}");

} // namespace hexpane
