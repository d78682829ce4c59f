#include "standins/host/program/ScriptValues.h"

#include "standins/host/program/DriverLink.h"

#include <span>

namespace hexpane::standin {
namespace {

constexpr VARTYPE kVariantArray = VT_ARRAY | VT_VARIANT;

std::span<VARIANT> Elements(const SAFEARRAY& array)
{
    return {static_cast<VARIANT*>(array.pvData), array.rgsabound[0].cElements};
}

Variant MakeArray(const Json::Value& items)
{
    Variant made;
    VARIANT& array = *made.Put();
    array.parray = SafeArrayCreateVector(VT_VARIANT, 0, items.size());
    if (!array.parray)
        throw std::bad_alloc();
    array.vt = kVariantArray;
    for (Json::ArrayIndex i = 0; i < items.size(); ++i)
        Elements(*array.parray)[i] = ToVariant(items[i]).Detach();
    return made;
}

} // namespace

Json::Value ToJson(const VARIANT& value)
{
    if (value.vt == VT_BSTR)
        return JsonText({value.bstrVal, SysStringLen(value.bstrVal)});
    if (value.vt == VT_BOOL)
        return value.boolVal != VARIANT_FALSE;
    if (value.vt == kVariantArray && value.parray) {
        Json::Value items(Json::arrayValue);
        for (const VARIANT& item : Elements(*value.parray))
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
