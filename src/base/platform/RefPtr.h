#pragma once

#include <concepts>
#include <cstddef>
#include <utility>

namespace hexpane {

// Owns one reference to anything that has AddRef and Release.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}

    // Takes a reference of its own.
    RefPtr(T* object) : m_object(object)
    {
        if (m_object)
            m_object->AddRef();
    }

    RefPtr(const RefPtr& other) : RefPtr(other.m_object) {}
    RefPtr(RefPtr&& other) noexcept : m_object(other.Detach()) {}

    template <std::derived_from<T> U>
    RefPtr(RefPtr<U> other) : m_object(other.Detach())
    {}

    ~RefPtr() { Reset(); }

    RefPtr& operator=(RefPtr other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }

    // Takes over the caller's reference.
    static RefPtr Adopt(T* object)
    {
        RefPtr adopted;
        adopted.m_object = object;
        return adopted;
    }

    void Reset()
    {
        if (T* object = Detach())
            object->Release();
    }

    // Hands the reference to the caller.
    [[nodiscard]] T* Detach() { return std::exchange(m_object, nullptr); }

    // Hands out a further reference.
    template <class U>
    void CopyTo(U** out) const
    {
        *out = RefPtr(*this).Detach();
    }

    // Releases what is held, and gives the place for an out-parameter.
    T** Put()
    {
        Reset();
        return &m_object;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    friend bool operator==(const RefPtr&, const RefPtr&) = default;

private:
    T* m_object = nullptr;
};

// Asks an object for another of its interfaces. Null when it has none, and for a null object.
template <class Interface, class T, class Id = decltype(Interface::kIid)>
RefPtr<Interface> Query(T* object, const Id& iid = Interface::kIid)
{
    void* found = nullptr;
    if (!object || object->QueryInterface(iid, &found) < 0)
        return nullptr;
    return RefPtr<Interface>::Adopt(static_cast<Interface*>(found));
}

template <class Interface, class T, class Id = decltype(Interface::kIid)>
RefPtr<Interface> Query(const RefPtr<T>& object, const Id& iid = Interface::kIid)
{
    return Query<Interface>(object.Get(), iid);
}

} // namespace hexpane
