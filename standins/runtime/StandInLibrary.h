#pragma once

#include "frame/ObjectFactory.h"

// The two exports of a stand-in library, which lists them with StandInLibrary.def:
//
//     extern "C" HRESULT GetFactory(const GUID* classId, IObjectFactory** factory)
//     {
//         return standin::GetFactoryOf<Foo, Bar>(classId, factory);
//     }
//
// Include this header in that one source file only.
namespace hexpane::standin {

// Each class names its id as kClassId.
template <class... Classes>
HRESULT GetFactoryOf(const GUID* classId, IObjectFactory** factory)
{
    HRESULT result = kBadArgument;
    if (classId && factory)
        ((result = *classId == Classes::kClassId ? CObjectFactory<Classes>::Create(factory) : result), ...);
    return result;
}

extern "C" [[gnu::used]] inline uint32_t GetObjectCount()
{
    return ModuleObjectCount::Get();
}

} // namespace hexpane::standin
