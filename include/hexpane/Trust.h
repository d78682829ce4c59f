#pragma once

#include <hexpane/ObjectModel.h>

// qzVrTrst.dll: tells whether a library file may be loaded.
namespace hexpane {

inline constexpr wchar_t kTrustLibrary[] = L"qzVrTrst.dll";

struct ITrustObject : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{17C9B88B-8B72-4F4E-AC70-DE0BDF8AC9FB}");
    static constexpr GUID kClassId = kIid;

    virtual uint32_t Enable(bool enable) = 0; // 3
};

// Asked of the trust object.
struct ITrustChecker : IObjectBase {
    static constexpr GUID kIid = MakeGuid("{D8F30E00-8F44-44FE-986F-F9BCBDF19F6B}");

    static constexpr uint32_t kReady = 1;        // the answer of a checker that can work
    static constexpr uint32_t kLibraryCheck = 3; // the check for a library that is about to be loaded
    static constexpr uint32_t kRefused = 3;      // any other answer accepts the file

    virtual uint32_t Prepare(bool enable) = 0;                           // 3
    virtual uint32_t CheckFile(const wchar_t* path, uint32_t check) = 0; // 4
};

} // namespace hexpane
