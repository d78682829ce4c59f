#pragma once

#include <hexpane/ObjectModel.h>
#include <hexpane/Variants.h>

#include <cstdarg>

// The exports of qzL120U.dll, the shared runtime. Runtime.h wraps those that come in pairs or fill buffers.
namespace hexpane {

// Loads the product's libraries and keeps them loaded while their objects live.
struct IModuleLoader : IObjectOwner {
    virtual HRESULT CreateObject(const wchar_t* path, const GUID& classId, const GUID& iid, uint32_t flags,
                                 void** object) = 0;
};

// Room for a re-entrant lock, so that making one cannot fail.
struct qzLockStorage {
    void* opaque[5];
};

struct qzWorkerState;
class qzRefCounted;

struct qzExceptionDetails {
    uint32_t kind;
    const wchar_t* typeName;
    const wchar_t* message;
    const char* file;
    uint32_t line;
};

using qzThreadBody = uint32_t (*)(void* context);
using qzTraceLevelCallback = void (*)(uint32_t level);

extern "C" {

void qzLockInitialize(qzLockStorage* lock);
void qzLockDelete(qzLockStorage* lock);
void qzLockEnter(qzLockStorage* lock);
void qzLockLeave(qzLockStorage* lock);

// An unsignalled event, or null. A named event that exists already is opened, with the given access.
HANDLE qzEventCreate(bool manualReset, const wchar_t* name, DWORD access);

// Waits for any of the handles and pumps window messages meanwhile. Gives the index of the signalled handle (the
// lowest, when there are several), WAIT_TIMEOUT or WAIT_FAILED.
DWORD qzMessageWaitForAny(const HANDLE* handles, uint32_t count, DWORD milliseconds);

// A new thread, or null. The module that holds the body stays loaded until the body has returned.
HANDLE qzThreadStart(qzThreadBody body, void* context);

// See qzWorkerThread. While its thread runs, the module that holds the given address stays loaded.
qzWorkerState* qzWorkerCreate(const void* addressInModule);
void qzWorkerDestroy(qzWorkerState* worker);
bool qzWorkerStart(qzWorkerState* worker);
bool qzWorkerStop(qzWorkerState* worker);
void qzWorkerStopWhenIdle(qzWorkerState* worker);
bool qzWorkerIsRunning(qzWorkerState* worker);
bool qzWorkerQueue(qzWorkerState* worker, qzRefCounted* item, HANDLE cancel);
void qzWorkerDiscardQueue(qzWorkerState* worker);

// Writes the two texts of an error report, each cut to its buffer.
void qzFormatExceptionReport(const qzExceptionDetails* details, wchar_t* summary, uint32_t summarySize, wchar_t* report,
                             uint32_t reportSize);

// Enters an HRESULT or a Windows error into the error log. The module name may be null.
void qzErrorEvent(const wchar_t* moduleName, const void* address, uint32_t code);

// The callback is told the log's level (0 is off) at once, and again whenever it changes.
void qzTraceLogRegister(const wchar_t* name, qzTraceLevelCallback callback);
void qzTraceLogUnregister(qzTraceLevelCallback callback);
void qzTraceLogWrite(uint32_t level, const char* file, uint32_t line, const wchar_t* text);

// These come with a reference for the caller, or are null when memory is short.
IModuleLoader* qzCreateModuleLoader();
IVariantArray* qzCreateVariantArray();
ITextItem* qzCreateTextItem(const wchar_t* text);

// The folder of the runtime's libraries. The size is in bytes; when it is too small, the size needed comes back.
bool qzGetRuntimeDir(wchar_t* folder, uint32_t* size);

// The next three give the length of their result with its terminator, and write it when the buffer has that many
// characters. They give 0 on failure.

// Replaces "%INSTALLDIR%", "%INSTALLCACHEDIR%", "%VLXDataDir%" and "%APPDATA%"; fails on any other variable.
uint32_t qzExpandPath(const wchar_t* path, wchar_t* buffer, uint32_t size);
// The full path of the version of a file that suits the user's language.
uint32_t qzLocalizePath(const wchar_t* folder, const wchar_t* fileName, wchar_t* buffer, uint32_t size);
// As printf, where "%s" and "%ls" both take wide text.
uint32_t qzFormatText(const wchar_t* format, va_list arguments, wchar_t* buffer, uint32_t size);

bool qzIs64BitWindows();
// The product's key below HKEY_LOCAL_MACHINE, or null.
const wchar_t* qzGetProductRegistryKey();
// Tells this installation of the product from others on the machine; empty for the usual one.
const wchar_t* qzGetInstanceName();
void qzSetIsolationSilo(const wchar_t* silo);
void qzSetIsolationRegHive(const wchar_t* hive);

} // extern "C"

} // namespace hexpane
