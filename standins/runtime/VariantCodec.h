#pragma once

#include "base/platform/RefPtr.h"

#include <hexpane/Variants.h>

#include <cstring>
#include <string>
#include <string_view>

// Variant arrays and text items as bytes, for channels and event logs. An element is a tag byte and then:
//
//     unset, or a text item without a text    nothing
//     UInt32, Status, UInt64                  the number, little-endian
//     text                                    u32 length, UTF-16 units
//     array                                   u32 count, the elements
namespace hexpane::standin {

// The item may be null. False for an item of another kind, and for arrays nested too deeply.
bool EncodeItem(IObjectBase* item, std::string& bytes);

// Takes one item off the front of the bytes. False when they are malformed.
bool DecodeItem(std::string_view& bytes, RefPtr<IObjectBase>& item);

template <class T>
void PutRaw(std::string& bytes, const T& value)
{
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <class T>
bool TakeRaw(std::string_view& bytes, T& value)
{
    if (bytes.size() < sizeof value)
        return false;
    std::memcpy(&value, bytes.data(), sizeof value);
    bytes.remove_prefix(sizeof value);
    return true;
}

} // namespace hexpane::standin
