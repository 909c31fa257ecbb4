// Process-wide theme flags and the list of live captions that a theme change reaches.
#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "caption_registry.hpp"
#include "tlib/caption.hpp"

namespace tlib {
namespace {

std::atomic<bool> g_rtl{false};
std::atomic<bool> g_dark{false};
std::atomic<bool> g_theme_known{false};

std::mutex g_registry_lock;
std::vector<Caption*>& registry() {
  static std::vector<Caption*> captions;
  return captions;
}

}  // namespace

void caption_set_rtl(bool rtl) { g_rtl = rtl; }
void caption_set_dark(bool dark) { g_dark = dark; }
void caption_set_theme_known(bool known) { g_theme_known = known; }
bool caption_rtl() { return g_rtl; }
bool caption_dark() { return g_dark; }
bool caption_theme_known() { return g_theme_known; }

void register_caption(Caption* caption) {
  std::lock_guard lock(g_registry_lock);
  registry().push_back(caption);
}

void unregister_caption(Caption* caption) {
  std::lock_guard lock(g_registry_lock);
  std::erase(registry(), caption);
}

void caption_broadcast_theme(bool relayout) {
  std::vector<QPointer<Caption>> own_thread;
  {
    // Queuing to another thread happens under the lock: a caption cannot finish its destructor
    // (which takes the lock) while it is being posted to, and its QObject teardown then drops
    // the posted call. Captions of this thread are called after the lock is released.
    std::lock_guard lock(g_registry_lock);
    for (Caption* caption : registry()) {
      if (caption->thread() == QThread::currentThread()) {
        own_thread.emplace_back(caption);
      } else {
        QMetaObject::invokeMethod(caption, [caption, relayout] { caption->apply_theme(relayout); },
                                  Qt::QueuedConnection);
      }
    }
  }
  for (const auto& caption : own_thread) {
    if (caption) caption->apply_theme(relayout);
  }
}

}  // namespace tlib
