#pragma once

#include <hexpane/Results.h>

#include <cstdint>

// The object model that the host, the module and the product's other libraries all speak: tables of virtual operations,
// identified by GUIDs, on reference-counted objects. An out-pointer always comes back with a reference for the caller.
//
// Callers may have been built by another compiler, so an interface has no virtual destructor, no overloads, no
// standard-library type and no exception. The numbers in the margins are slots; they never change.
namespace hexpane {

// Makes a GUID of its braced text form.
consteval GUID MakeGuid(const char (&text)[39])
{
    const auto hex = [&](int first, int digits) {
        uint32_t value = 0;
        for (int i = first; i < first + digits; ++i)
            value = value * 16 + (text[i] <= '9' ? text[i] - '0' : text[i] - 'A' + 10);
        return value;
    };
    GUID guid{hex(1, 8), static_cast<uint16_t>(hex(10, 4)), static_cast<uint16_t>(hex(15, 4)), {}};
    for (int i = 0; i < 8; ++i)
        guid.Data4[i] = static_cast<uint8_t>(hex(i < 2 ? 20 + 2 * i : 21 + 2 * i, 2));
    return guid;
}

// Every other interface carries its id as the member kIid. This one does not, so that none inherits it by accident.
inline constexpr GUID kObjectBaseIid = MakeGuid("{00000000-0000-0000-0000-000000000000}");

struct IObjectBase {
    virtual HRESULT QueryInterface(const GUID& iid, void** object) = 0; // 0
    virtual uint64_t AddRef() = 0;                                      // 1
    virtual uint64_t Release() = 0;                                     // 2

protected:
    ~IObjectBase() = default;
};

// Is told when the objects attached to it come and go, and of which module they are.
struct IObjectOwner : IObjectBase {
    virtual void Reserved3() {}
    virtual void Reserved4() {}
    virtual void Reserved5() {}
    virtual void Reserved6() {}
    virtual void Reserved7() {}
    virtual void Reserved8() {}
    virtual HRESULT OnObjectDestroyed(HMODULE module) = 0; // 9
    virtual HRESULT OnObjectAttached(HMODULE module) = 0;  // 10: a failure refuses the attachment
};

struct IObjectFactory : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{00000001-0000-0000-0000-000000000000}");
    static constexpr GUID kAlternateIid = MakeGuid("{AE9A53F3-AF14-4C9D-A26E-77B5D287A9CF}");

    virtual HRESULT CreateInstance(const GUID& iid, void** object) = 0;                           // 3
    virtual HRESULT CreateOwnedInstance(const GUID& iid, void** object, IObjectOwner* owner) = 0; // 4
};

// The two exports of every library of the model. It may be unloaded once its object count is 0.
using GetFactoryFunction = HRESULT (*)(const GUID* objectId, IObjectFactory** factory);
using GetObjectCountFunction = uint32_t (*)();

} // namespace hexpane
