#pragma once

#include "base/platform/Module.h"
#include "base/platform/Path.h"
#include "base/platform/RefPtr.h"

#include <hexpane/RuntimeExports.h>

namespace hexpane::standin {

// The product's libraries lie beside the program.
inline std::wstring ProductPath(std::wstring_view fileName)
{
    const std::wstring program = ModulePath(nullptr);
    return JoinPath(SplitPath(program).folder, fileName);
}

// An object of one of them; null on failure.
template <class Interface>
RefPtr<Interface> CreateProductObject(std::wstring_view fileName, const GUID& classId)
{
    constexpr uint32_t kLoadFlags = 3;
    RefPtr<Interface> object;
    if (const auto loader = RefPtr<IModuleLoader>::Adopt(qzCreateModuleLoader()))
        loader->CreateObject(ProductPath(fileName).c_str(), classId, Interface::kIid, kLoadFlags, object.PutVoid());
    return object;
}

} // namespace hexpane::standin
