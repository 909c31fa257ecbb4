// The five functions libQuorvantixShl.so exports, as a loader binds them by name.
#pragma once

#include <cstdint>

#include "shellext/com.hpp"

extern "C" {
// Registers (or refreshes) the menus for the main program at exe_path, an absolute path.
qx::HRESULT QxShellSync(const char* exe_path, int flag);
qx::HRESULT QxShellUninstall();
// Never null; valid until the next QxShellSync or QxShellUninstall.
const char* QxShellLastError();
qx::HRESULT DllGetClassObject(const qx::CLSID& clsid, const qx::IID& riid, void** ppv);
qx::HRESULT DllCanUnloadNow();
}

namespace qx {
using QxShellSyncFn = HRESULT (*)(const char*, int);
using QxShellUninstallFn = HRESULT (*)();
using QxShellLastErrorFn = const char* (*)();
using DllGetClassObjectFn = HRESULT (*)(const CLSID&, const IID&, void**);
using DllCanUnloadNowFn = HRESULT (*)();
}  // namespace qx
