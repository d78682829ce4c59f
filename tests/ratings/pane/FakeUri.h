/*
 * Supplies an IUri that answers a single question: GetPropertyBSTR for the absolute URI, asked
 * with exactly the flags given at construction. The other queries fail with E_NOTIMPL or
 * E_NOINTERFACE, so code that reaches for the address in another way gets nothing. An object is
 * made with new, handed out through an out pointer and destroyed by the first Release.
 */
#pragma once

#include "base/platform/Bstr.h"

#include <urlmon.h>

namespace hexpane::test {

// Knows its absolute URI in one form only. It is born with its one reference.
class FakeUri final : public IUri {
public:
    FakeUri(const wchar_t* absolute, DWORD form) : m_absolute(absolute), m_form(form) {}

    HRESULT GetPropertyBSTR(Uri_PROPERTY property, BSTR* text, DWORD form) override
    {
        // The form is compared as a whole, not bit by bit: a caller that adds another flag to the
        // expected one gets E_NOTIMPL.
        return property == Uri_PROPERTY_ABSOLUTE_URI && form == m_form ? CopyToBstr(m_absolute, text) : E_NOTIMPL;
    }

    // There is no counter behind this. The first call frees the object, so a second one would
    // touch freed memory.
    ULONG Release() override
    {
        delete this;
        return 0;
    }

    // A second reference would dangle after the first Release, so taking one ends the test run at
    // once.
    ULONG AddRef() override { std::abort(); }
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    HRESULT GetPropertyLength(Uri_PROPERTY, DWORD*, DWORD) override { return E_NOTIMPL; }
    HRESULT GetPropertyDWORD(Uri_PROPERTY, DWORD*, DWORD) override { return E_NOTIMPL; }
    HRESULT HasProperty(Uri_PROPERTY, BOOL*) override { return E_NOTIMPL; }
    HRESULT GetAbsoluteUri(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetAuthority(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetDisplayUri(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetDomain(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetExtension(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetFragment(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetHost(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetPassword(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetPath(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetPathAndQuery(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetQuery(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetRawUri(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetSchemeName(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetUserInfo(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetUserName(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetHostType(DWORD*) override { return E_NOTIMPL; }
    HRESULT GetPort(DWORD*) override { return E_NOTIMPL; }
    HRESULT GetScheme(DWORD*) override { return E_NOTIMPL; }
    HRESULT GetZone(DWORD*) override { return E_NOTIMPL; }
    HRESULT GetProperties(DWORD*) override { return E_NOTIMPL; }
    HRESULT IsEqual(IUri*, BOOL*) override { return E_NOTIMPL; }

private:
    // The text is not copied and must outlive the object, as a string literal does.
    const wchar_t* const m_absolute;
    const DWORD m_form;
};

} // namespace hexpane::test
