/*
 * Keeps the count that decides whether the library may be unloaded and the error text the
 * registration exports share, and answers the host's two class-object exports. DllGetClassObject
 * picks a factory by class id and turns anything thrown into an HRESULT. DllCanUnloadNow reads the
 * count that living objects and locks raise.
 */
#include "module.hpp"

#include <atomic>
#include <cstdio>
#include <new>

#include "class_factory.hpp"
#include "command.hpp"
#include "menu_handler.hpp"
#include "shellext/exports.h"

namespace qx {

namespace {
std::atomic<std::int32_t> g_object_count{0};
}

// The bare throw raises the exception in flight again so that its type picks the code. With none
// in flight it ends the process through std::terminate.
HRESULT exception_to_hresult() {
  try {
    throw;
  } catch (const HresultError& e) {
    return e.code();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::out_of_range&) {
    return E_BOUNDS;
  } catch (const std::invalid_argument&) {
    return E_INVALIDARG;
  } catch (...) {
    return E_FAIL;
  }
}

void object_count_increment() { g_object_count.fetch_add(1); }

// A compare-exchange loop rather than fetch_sub: an extra call at 0 leaves 0, not -1, which
// DllCanUnloadNow would report as still in use. A failed exchange reloads now.
void object_count_decrement() {
  std::int32_t now = g_object_count.load();
  while (now > 0 && !g_object_count.compare_exchange_weak(now, now - 1)) {
  }
}

std::int32_t object_count() { return g_object_count.load(); }

std::string& last_error_text() {
  static std::string text;
  return text;
}

void set_last_error_text(const std::string& message) {
  std::string& text = last_error_text();
  if (!text.empty()) text += "; ";
  text += message;
}

std::string format_hresult(HRESULT hr) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(hr));
  return buffer;
}

}  // namespace qx

using namespace qx;

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const CLSID& clsid,
                                                                            const IID& riid, void** ppv) {
  try {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (clsid == CLSID_MenuHandler) return create_and_query<ClassFactory<MenuHandler>>(riid, ppv);
    if (clsid == CLSID_RootCommand) return create_and_query<ClassFactory<RootCommand>>(riid, ppv);
    return CLASS_E_CLASSNOTAVAILABLE;
  } catch (...) {
    return exception_to_hresult();
  }
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
  return object_count() != 0 ? S_FALSE : S_OK;
}
