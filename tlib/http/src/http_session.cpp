/*
 * Builds one libcurl share handle for the whole process on first demand and holds the settings
 * that later requests copy. http_session and other callers go through detail::shared_handle, which
 * loads libcurl, initialises it, and then publishes a SharedState that is not changed again except
 * for its locks. Settings have a mutex of their own, so replacing them does not wait for the
 * handle to be created.
 */
#include <array>
#include <atomic>
#include <memory>
#include <mutex>

#include "http_internal.hpp"

namespace tlib::http {
namespace {

struct SharedState {
  CURLSH* share = nullptr;
  // One mutex per kind of shared data, indexed by the curl_lock_data value, so a thread in the DNS
  // cache does not block one in the TLS session cache.
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
};

std::atomic<SharedState*> g_state{nullptr};
std::mutex g_create_lock;  // only while creating; the ready state is read without it

std::mutex g_settings_lock;
HttpSettings g_settings;

// libcurl passes back the CURLSHOPT_USERDATA pointer as user. Locking and unlocking are two
// separate callbacks, so a scoped guard cannot be used here.
void lock_shared(CURL*, curl_lock_data data, curl_lock_access, void* user) {
  static_cast<SharedState*>(user)->locks[static_cast<std::size_t>(data)].lock();
}
void unlock_shared(CURL*, curl_lock_data data, void* user) {
  static_cast<SharedState*>(user)->locks[static_cast<std::size_t>(data)].unlock();
}

}  // namespace

void http_configure(HttpSettings settings) {
  std::lock_guard lock(g_settings_lock);
  g_settings = std::move(settings);
}

namespace detail {

// Returns a copy, so a request keeps consistent settings even if http_configure runs meanwhile.
HttpSettings current_settings() {
  std::lock_guard lock(g_settings_lock);
  return g_settings;
}

// Prefers the detailed buffer and falls back to the generic text for a null or empty one.
// "Failed\n" with code 7 becomes "Failed (curl 7)".
std::string curl_error_text(CURLcode code, const char* error_buffer) {
  std::string text = (error_buffer && *error_buffer) ? error_buffer : curl().easy_strerror(code);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text + " (curl " + std::to_string(static_cast<int>(code)) + ")";
}

std::expected<CURLSH*, HttpError> shared_handle() {
  if (SharedState* s = g_state.load(std::memory_order_acquire)) return s->share;
  std::lock_guard lock(g_create_lock);
  // Another thread may have finished the setup while this one waited for the lock.
  if (SharedState* s = g_state.load(std::memory_order_acquire)) return s->share;
  auto api = curl_api();
  if (!api) return std::unexpected(HttpError::transport(api.error()));
  // A failed attempt leaves nothing behind, so a later call tries again.
  if (const CURLcode rc = curl().global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK)
    return std::unexpected(HttpError::transport("curl_global_init: " + curl_error_text(rc, nullptr)));
  auto state = std::make_unique<SharedState>();
  state->share = curl().share_init();
  if (!state->share) return std::unexpected(HttpError::transport("curl_share_init: out of memory"));
  curl().share_setopt(state->share, CURLSHOPT_LOCKFUNC, lock_shared);
  curl().share_setopt(state->share, CURLSHOPT_UNLOCKFUNC, unlock_shared);
  curl().share_setopt(state->share, CURLSHOPT_USERDATA, state.get());
  curl().share_setopt(state->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  curl().share_setopt(state->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  // Kept for the life of the process, like the original session handle.
  SharedState* ready = state.release();
  // Published last: the release store pairs with the acquire loads above, so a reader that sees
  // the pointer also sees the finished setup.
  g_state.store(ready, std::memory_order_release);
  return ready->share;
}

}  // namespace detail

std::expected<void, HttpError> http_session() {
  auto s = detail::shared_handle();
  if (!s) return std::unexpected(std::move(s.error()));
  return {};
}

}  // namespace tlib::http
