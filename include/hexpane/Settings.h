#pragma once

#include <hexpane/ObjectModel.h>
#include <hexpane/Variants.h>

// qzSet.dll, the settings store: a tree of keys with named DWORD and string values, shared by the product's processes.
// Success is kOk. Lengths are in characters and count the terminator; a buffer that is null or too short gives
// kBufferTooSmall and the length needed.
namespace hexpane {

inline constexpr wchar_t kSettingsLibrary[] = L"qzSet.dll";
inline constexpr GUID kSettingsManagerClass = MakeGuid("{4F3E0BE1-5FE1-4C22-859B-A6FB7586B828}");
inline constexpr GUID kSettingsDataManagerClass = MakeGuid("{A91C8C44-02B9-4B02-97B6-6196893C6F2B}");

// A list of names, as it was when the enumerator was opened.
struct ISettingsEnumerator : IObjectBase {
    virtual HRESULT GetCount(uint32_t* count) = 0;                                // 3
    virtual HRESULT GetName(uint32_t index, wchar_t* name, uint32_t* length) = 0; // 4
};

struct ISettingsKey : IObjectBase {
    virtual HRESULT GetDword(const wchar_t* name, uint32_t* value) = 0; // 3
    virtual void Reserved4() {}
    virtual HRESULT SetDword(const wchar_t* name, uint32_t value) = 0; // 5
    virtual void Reserved6() {}
    virtual HRESULT GetString(const wchar_t* name, wchar_t* text, uint32_t* length) = 0; // 7
    virtual void Reserved8() {}
    virtual HRESULT SetString(const wchar_t* name, const wchar_t* text) = 0; // 9
    virtual HRESULT OpenValueEnumerator(ISettingsEnumerator** names) = 0;    // 10
};

struct ISettingsKeyEx : ISettingsKey {
    static constexpr GUID kIid = MakeGuid("{75FC3B98-0BFB-45EA-A1CF-6E6BE1444F20}");

    virtual HRESULT GetText(const wchar_t* name, ITextItem** text) = 0; // 11
};

struct ISettingsChangeCallback : IObjectBase {
    // Comes on a thread of the store.
    virtual HRESULT OnSettingsChanged(const wchar_t* path) = 0; // 3
};

// Reads and writes a tree of keys: the shared store or, for the data manager, a data file.
struct ISettingsManager : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{AAB487C2-7199-4D92-B6DC-C57A4454FADB}");

    virtual HRESULT CreateKey(const wchar_t* path, ISettingsKey** key) = 0; // 3: kSettingsKeyCreated for a new key
    virtual void Reserved4() {}
    virtual HRESULT OpenKey(const wchar_t* path, ISettingsKey** key) = 0; // 5
    virtual void Reserved6() {}
    virtual void Reserved7() {}
    virtual HRESULT OpenEnumerator(const wchar_t* path, ISettingsEnumerator** subkeys) = 0; // 8
    virtual void Reserved9() {}
    virtual void Reserved10() {}
    virtual void Reserved11() {}
    virtual HRESULT CreateUserKey(const wchar_t* user, const wchar_t* path, ISettingsKey** key) = 0; // 12
    virtual void Reserved13() {}
    virtual HRESULT OpenUserKey(const wchar_t* user, const wchar_t* path, ISettingsKey** key) = 0; // 14
    virtual void Reserved15() {}
    virtual void Reserved16() {}
    virtual void Reserved17() {}
    virtual void Reserved18() {}
    virtual void Reserved19() {}
    virtual HRESULT CreateUserStore(const wchar_t* user) = 0; // 20
    virtual void Reserved21() {}
    virtual void Reserved22() {}
    virtual void Reserved23() {}
    virtual void Reserved24() {}
    virtual HRESULT OpenUserStore(const wchar_t* user) = 0; // 25
    virtual void Reserved26() {}
    virtual HRESULT Commit(ISettingsKey* key, uint32_t flags) = 0;      // 27
    virtual HRESULT DeleteKey(const wchar_t* path, uint32_t flags) = 0; // 28: with all below it

    // The store holds the callback until it is unregistered; no call is under way or follows once that has returned.
    virtual HRESULT RegisterChangeNotification(const wchar_t* path, uint32_t reserved1, uint32_t reserved2,
                                               ISettingsChangeCallback* callback, uint32_t reserved3,
                                               uint32_t* cookie) = 0;  // 29
    virtual HRESULT UnregisterChangeNotification(uint32_t cookie) = 0; // 30
};

// What both manager classes are created as.
struct ISettingsStore : ISettingsManager {
    static constexpr GUID kIid = MakeGuid("{B0A55002-DA4A-473B-AEBB-09795F618EDF}");

    static constexpr uint32_t kOpenReadOnly = 8;

    // Data manager only: from now on its keys are those of this file.
    virtual HRESULT OpenFile(const wchar_t* path, uint32_t options, uint32_t reserved) = 0; // 31
};

} // namespace hexpane
