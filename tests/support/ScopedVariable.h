#pragma once

#include <windows.h>

#include <string>

namespace hexpane::test {

// Sets an environment variable that was not set, for as long as it lives.
class ScopedVariable {
public:
    ScopedVariable(const wchar_t* name, const std::wstring& value) : m_name(name) { Set(value); }
    ~ScopedVariable() { SetEnvironmentVariableW(m_name, nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

    void Set(const std::wstring& value) const { SetEnvironmentVariableW(m_name, value.c_str()); }

private:
    const wchar_t* m_name;
};

} // namespace hexpane::test
