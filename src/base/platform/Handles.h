#pragma once

#include <windows.h>

#include <utility>

namespace hexpane {

// Owns a Windows handle of any kind. Null and INVALID_HANDLE_VALUE both mean none.
template <class Handle, auto Close>
class UniqueResource {
public:
    UniqueResource() = default;
    explicit UniqueResource(Handle handle) : m_handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    UniqueResource(UniqueResource&& other) noexcept : m_handle(other.Detach()) {}
    ~UniqueResource() { Reset(); }

    UniqueResource& operator=(UniqueResource&& other) noexcept
    {
        UniqueResource taken(std::move(other));
        std::swap(m_handle, taken.m_handle);
        return *this;
    }

    void Reset()
    {
        if (m_handle)
            Close(Detach());
    }

    [[nodiscard]] Handle Detach() { return std::exchange(m_handle, nullptr); }

    // Closes what is held, and gives the place for an out-parameter.
    Handle* Put()
    {
        Reset();
        return &m_handle;
    }

    Handle Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

private:
    Handle m_handle = nullptr;
};

using UniqueHandle = UniqueResource<HANDLE, CloseHandle>;
using UniqueModule = UniqueResource<HMODULE, FreeLibrary>;
using UniqueRegistryKey = UniqueResource<HKEY, RegCloseKey>;
using UniqueIcon = UniqueResource<HICON, DestroyIcon>;
template <class T>
using UniqueLocal = UniqueResource<T*, LocalFree>;

} // namespace hexpane
