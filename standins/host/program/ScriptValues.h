#pragma once

#include "base/platform/Variant.h"

#include <json/json.h>

// Texts, numbers, booleans and arrays of them, between a page's scripts and VARIANTs. Anything else is null or empty.
namespace hexpane::standin {

Json::Value ToJson(const VARIANT& value);
Variant ToVariant(const Json::Value& value);

} // namespace hexpane::standin
