#pragma once

#include "base/platform/Module.h"
#include "base/platform/RefPtr.h"

#include <hexpane/ObjectModel.h>

#include <atomic>
#include <initializer_list>
#include <utility>

namespace hexpane {

// Counts as one of the module's objects while it lives. The host may unload the module when there is none.
class ModuleObjectCount {
public:
    ModuleObjectCount() { ++s_count; }
    ~ModuleObjectCount() { --s_count; }
    ModuleObjectCount(const ModuleObjectCount&) = delete;
    ModuleObjectCount& operator=(const ModuleObjectCount&) = delete;

    static uint32_t Get() { return s_count; }

private:
    static inline std::atomic<uint32_t> s_count{0};
};

// The life of an object: its reference count, which starts at 0, and its owner.
class CObjectBase : private ModuleObjectCount {
public:
    virtual ~CObjectBase() = default;

    // Called by whoever creates the object, for work that can fail.
    virtual HRESULT FinalConstruct() { return kOk; }

    // Called once when the last reference has gone, while the object is still whole. It must not throw.
    virtual void FinalRelease() {}

protected:
    CObjectBase() = default;

    uint64_t AddReference() { return ++m_references; }

    uint64_t ReleaseReference()
    {
        const uint64_t left = DropReference();
        if (left == 0)
            Dispose();
        return left;
    }

    // The two halves of ReleaseReference, for a class that must drop its count under a lock.
    uint64_t DropReference() { return --m_references; }

    void Dispose()
    {
        // A reference that is taken and dropped on the way out must not dispose of the object again.
        constexpr uint64_t kDying = uint64_t{1} << 62;
        m_references = kDying;

        FinalRelease();
        const RefPtr<IObjectOwner> owner = m_owner;
        delete this;
        if (owner)
            owner->OnObjectDestroyed(ThisModule());
    }

    // Set before the object is shared; not locked.
    RefPtr<IObjectOwner> m_owner;

private:
    std::atomic<uint64_t> m_references{0};
};

// The base of every class that implements interfaces of the object model:
//
//     class CSiteStatus final : public CObject<ISiteStatus> { ... };
//
// QueryInterface answers the kIid of each interface listed, and the base id with the first. A class with further ids
// overrides FindInterface.
template <class Primary, class... Others>
class CObject : public Primary, public Others..., public CObjectBase {
public:
    // The compiler appends this class's virtuals to the primary interface's table in the order of their declaration,
    // and callers expect these three directly behind the interface's own. They must stay first. An interface with
    // operations behind them declares the three itself, and then these override them.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
    // NOLINTBEGIN(modernize-use-override)
    virtual IObjectOwner* GetOwner() { return m_owner.Get(); }

    virtual void SetOwner(IObjectOwner* owner)
    {
        if (owner != m_owner.Get())
            m_owner = owner;
    }

    virtual HRESULT AttachOwner(IObjectOwner* owner)
    {
        if (owner) {
            if (const HRESULT result = owner->OnObjectAttached(ThisModule()); FAILED(result))
                return result;
        }
        SetOwner(owner);
        return kOk;
    }
    // NOLINTEND(modernize-use-override)
#pragma clang diagnostic pop

    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        if (!object)
            return kBadArgument;
        *object = FindInterface(iid);
        if (!*object)
            return kNoInterface;
        AddRef();
        return kOk;
    }

    uint64_t AddRef() override { return AddReference(); }
    uint64_t Release() override { return ReleaseReference(); }

protected:
    // The interface with that id, without a reference, or null.
    virtual void* FindInterface(const GUID& iid)
    {
        if (iid == kObjectBaseIid)
            return static_cast<Primary*>(this);
        for (void* found : {Offer<Primary>(iid), Offer<Others>(iid)...}) {
            if (found)
                return found;
        }
        return nullptr;
    }

private:
    template <class Interface>
    void* Offer([[maybe_unused]] const GUID& iid)
    {
        if constexpr (requires { Interface::kIid; }) {
            if (iid == Interface::kIid)
                return static_cast<Interface*>(this);
        }
        return nullptr;
    }
};

// A new object with its first reference. Throws std::bad_alloc, and whatever the constructor throws.
template <class T, class... Arguments>
RefPtr<T> MakeObject(Arguments&&... arguments)
{
    return RefPtr<T>(new T(std::forward<Arguments>(arguments)...));
}

} // namespace hexpane
