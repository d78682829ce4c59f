#include "standins/runtime/VariantCodec.h"

#include "frame/VariantArrays.h"

namespace hexpane::standin {
namespace {

enum class Tag : uint8_t { Unset, UInt32, Status, UInt64, NoText, Text, Array };

constexpr int kMaxDepth = 16;

template <class Number>
bool PutTagged(std::string& bytes, Tag tag, Number number)
{
    PutRaw(bytes, tag);
    PutRaw(bytes, number);
    return true;
}

bool Encode(IObjectBase* item, std::string& bytes, int depth);

bool EncodeElement(IVariantArray& array, uint32_t index, std::string& bytes, int depth)
{
    if (uint32_t number = 0; array.GetUInt32(index, &number))
        return PutTagged(bytes, Tag::UInt32, number);
    if (HRESULT status = S_OK; array.GetStatus(index, &status))
        return PutTagged(bytes, Tag::Status, status);
    if (uint64_t number = 0; array.GetUInt64(index, &number))
        return PutTagged(bytes, Tag::UInt64, number);
    return Encode(ItemAt(array, index).Get(), bytes, depth);
}

bool Encode(IObjectBase* item, std::string& bytes, int depth)
{
    const auto text = Query<ITextItem>(item);
    if (!item || (text && !text->GetText())) {
        PutRaw(bytes, item ? Tag::NoText : Tag::Unset);
        return true;
    }
    if (text) {
        PutTagged(bytes, Tag::Text, text->GetLength());
        bytes.append(reinterpret_cast<const char*>(text->GetText()), text->GetLength() * sizeof(wchar_t));
        return true;
    }

    const auto array = Query<IVariantArray>(item);
    if (!array || depth == kMaxDepth)
        return false;
    PutTagged(bytes, Tag::Array, array->GetCount());
    for (uint32_t i = 0; i < array->GetCount(); ++i) {
        if (!EncodeElement(*array, i, bytes, depth + 1))
            return false;
    }
    return true;
}

bool Decode(Tag tag, std::string_view& bytes, RefPtr<IObjectBase>& item, int depth);

bool DecodeElement(std::string_view& bytes, IVariantArray& array, uint32_t index, int depth)
{
    Tag tag{};
    if (!TakeRaw(bytes, tag))
        return false;
    if (uint32_t number = 0; tag == Tag::UInt32)
        return TakeRaw(bytes, number) && array.SetUInt32(index, number);
    if (HRESULT status = S_OK; tag == Tag::Status)
        return TakeRaw(bytes, status) && array.SetStatus(index, status);
    if (uint64_t number = 0; tag == Tag::UInt64)
        return TakeRaw(bytes, number) && array.SetUInt64(index, number);

    RefPtr<IObjectBase> item;
    return Decode(tag, bytes, item, depth) && (!item || array.SetItem(index, item.Get()));
}

bool Decode(Tag tag, std::string_view& bytes, RefPtr<IObjectBase>& item, int depth)
{
    uint32_t count = 0;
    switch (tag) {
    case Tag::Unset:
        item.Reset();
        return true;
    case Tag::NoText:
        item = MakeTextItem(nullptr);
        return static_cast<bool>(item);
    case Tag::Text: {
        if (!TakeRaw(bytes, count) || count > bytes.size() / sizeof(wchar_t))
            return false;
        std::wstring text(count, L'\0');
        bytes.remove_prefix(bytes.copy(reinterpret_cast<char*>(text.data()), count * sizeof(wchar_t)));
        item = MakeTextItem(text.c_str());
        return static_cast<bool>(item);
    }
    case Tag::Array: {
        const RefPtr<IVariantArray> array = MakeVariantArray();
        if (!array || depth == kMaxDepth || !TakeRaw(bytes, count))
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            if (!DecodeElement(bytes, *array, i, depth + 1))
                return false;
        }
        item = array;
        return true;
    }
    default:
        return false;
    }
}

} // namespace

bool EncodeItem(IObjectBase* item, std::string& bytes)
{
    return Encode(item, bytes, 0);
}

bool DecodeItem(std::string_view& bytes, RefPtr<IObjectBase>& item)
{
    Tag tag{};
    return TakeRaw(bytes, tag) && Decode(tag, bytes, item, 0);
}

} // namespace hexpane::standin
