/*
 * Maps libcurl at run time and fills a table of function pointers from it, once per process. The
 * first call to curl_api() or loaded_curl() runs load() inside a function-local static, so threads
 * that race to be first wait for a single attempt, and its outcome, good or bad, is kept.
 * curl_api() turns a recorded failure into an error; loaded_curl() skips that check, so it needs
 * an earlier curl_api() success.
 */
#include "curl_library.hpp"

#include <dlfcn.h>

namespace tlib::http::detail {
namespace {

// The run-time name of the library the headers belong to, found on the system's library path.
constexpr const char* CURL_LIBRARY = "libcurl.so.4";

// Either failure is empty and every pointer in api is bound, or failure has text and every pointer
// is null.
struct Loaded {
  CurlApi api{};
  std::string failure;  // empty once every entry point is bound
};

// Fn is deduced from the slot, so the slot's declared type decides the cast; nothing compares it
// with the library's real signature.
template <typename Fn>
bool bind(void* handle, const char* name, Fn& slot, std::string& failure) {
  void* p = dlsym(handle, name);
  if (!p) {
    failure = std::string(CURL_LIBRARY) + " has no " + name;
    return false;
  }
  slot = reinterpret_cast<Fn>(p);
  return true;
}

Loaded load() {
  Loaded l;
  // RTLD_NOW resolves symbols here, so a broken library fails at load and not in the middle of a
  // request.
  void* handle = dlopen(CURL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror() may return null, which std::string must not be given.
    const char* why = dlerror();
    l.failure = std::string("libcurl could not be loaded: ") + (why ? why : CURL_LIBRARY);
    return l;
  }
  CurlApi& a = l.api;
  std::string& f = l.failure;
  // The chain stops at the first missing entry point, so the failure names that one.
  const bool ok = bind(handle, "curl_global_init", a.global_init, f) &&
                  bind(handle, "curl_easy_strerror", a.easy_strerror, f) &&
                  bind(handle, "curl_easy_init", a.easy_init, f) &&
                  bind(handle, "curl_easy_setopt", a.easy_setopt, f) &&
                  bind(handle, "curl_easy_getinfo", a.easy_getinfo, f) &&
                  bind(handle, "curl_easy_cleanup", a.easy_cleanup, f) &&
                  bind(handle, "curl_multi_init", a.multi_init, f) &&
                  bind(handle, "curl_multi_add_handle", a.multi_add_handle, f) &&
                  bind(handle, "curl_multi_remove_handle", a.multi_remove_handle, f) &&
                  bind(handle, "curl_multi_perform", a.multi_perform, f) &&
                  bind(handle, "curl_multi_timeout", a.multi_timeout, f) &&
                  bind(handle, "curl_multi_poll", a.multi_poll, f) &&
                  bind(handle, "curl_multi_info_read", a.multi_info_read, f) &&
                  bind(handle, "curl_multi_strerror", a.multi_strerror, f) &&
                  bind(handle, "curl_multi_cleanup", a.multi_cleanup, f) &&
                  bind(handle, "curl_share_init", a.share_init, f) &&
                  bind(handle, "curl_share_setopt", a.share_setopt, f) &&
                  bind(handle, "curl_slist_append", a.slist_append, f) &&
                  bind(handle, "curl_slist_free_all", a.slist_free_all, f) &&
                  bind(handle, "curl_url", a.url, f) && bind(handle, "curl_url_set", a.url_set, f) &&
                  bind(handle, "curl_url_get", a.url_get, f) &&
                  bind(handle, "curl_url_cleanup", a.url_cleanup, f) && bind(handle, "curl_free", a.free_text, f);
  // A library without some entry point is of no use; it stays mapped, as a loaded one would.
  if (!ok) l.api = CurlApi{};
  return l;
}

const Loaded& loaded() {
  static const Loaded l = load();
  return l;
}

}  // namespace

std::expected<const CurlApi*, std::string> curl_api() {
  const Loaded& l = loaded();
  if (!l.failure.empty()) return std::unexpected(l.failure);
  return &l.api;
}

const CurlApi& loaded_curl() { return loaded().api; }

}  // namespace tlib::http::detail
