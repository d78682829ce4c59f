#include "standins/host/program/ScriptValues.h"

#include "standins/host/program/DriverLink.h"

#include <vector>

namespace hexpane::standin {
namespace {

Variant MakeArray(const Json::Value& values)
{
    std::vector<Variant> items;
    for (const Json::Value& value : values)
        items.push_back(ToVariant(value));
    return Variant::FromArray(items);
}

} // namespace

Json::Value ToJson(const VARIANT& value)
{
    if (value.vt == VT_BSTR)
        return JsonText({value.bstrVal, SysStringLen(value.bstrVal)});
    if (value.vt == VT_BOOL)
        return value.boolVal != VARIANT_FALSE;
    if (value.vt == (VT_ARRAY | VT_VARIANT)) {
        Json::Value items(Json::arrayValue);
        for (const VARIANT& item : ElementsOf(&value))
            items.append(ToJson(item));
        return items;
    }

    VARIANT lent = value;
    VARIANT number{};
    if (value.vt != VT_EMPTY && SUCCEEDED(VariantChangeType(&number, &lent, 0, VT_R8)))
        return number.dblVal;
    return {};
}

Variant ToVariant(const Json::Value& value)
{
    if (value.isString())
        return Variant::FromText(WideText(value));
    if (value.isBool())
        return Variant::FromBool(value.asBool());
    if (value.isInt())
        return Variant::FromInt32(value.asInt());
    if (value.isArray())
        return MakeArray(value);

    Variant made;
    if (value.isDouble()) {
        VARIANT& number = *made.Put();
        number.vt = VT_R8;
        number.dblVal = value.asDouble();
    }
    return made;
}

} // namespace hexpane::standin
