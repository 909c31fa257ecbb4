// The test host: an installation folder of its own (the built library copied to shell/x64, the
// fake main program as "Quorvantix"), temporary XDG and registry folders, the library loaded
// with dlopen, and the host's side of the COM-like interfaces.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "qv/test_support.hpp"
#include "shellext/exports.h"

namespace qx::test {

namespace fs = std::filesystem;

// The arguments a fake main program was started with, NUL-separated in its record.
inline std::vector<std::string> split_record(const std::string& record) {
  std::vector<std::string> args;
  std::size_t start = 0;
  while (start < record.size()) {
    // Each argument ends at its NUL, which end - start leaves out; the bytes a, NUL, NUL, b, NUL
    // give "a", "" and "b", so an empty argument keeps its place.
    const std::size_t end = record.find('\0', start);
    args.push_back(record.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

// SetUp builds a fresh installation for each test and binds the exports to the members. A test has
// to release the library's objects before its body ends, because TearDown closes the library that
// holds their code.
class ShellHost : public ::testing::Test {
 protected:
  void SetUp() override {
    // Launched programs are detached from their starter; as subreaper the test still reaps them.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    install_ = tmp_ / install_name();
    fs::create_directories(install_ / "shell" / "x64");
    library_ = install_ / "shell" / "x64" / "libQuorvantixShl.so";
    fs::copy_file(QV_SHELLEXT_LIBRARY, library_);
    program_ = install_ / "Quorvantix";
    fs::copy_file(QV_SHELLEXT_FAKE_MAIN, program_);
    record_ = tmp_ / "record";
    fs::create_directories(tmp_ / "data");
    fs::create_directories(tmp_ / "config");
    fs::create_directories(tmp_ / "registry");
    setenv("XDG_DATA_HOME", (tmp_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (tmp_ / "config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (tmp_ / "etc-xdg").c_str(), 1);
    setenv("QUORVANTIX_REGISTRY_DIR", (tmp_ / "registry").c_str(), 1);
    setenv("QX_FAKE_RECORD", record_.c_str(), 1);
    setenv("LC_ALL", "C", 1);
    // The environment is set first, so code that runs while the library loads already sees the
    // temporary folders. RTLD_NOW makes an unresolved symbol fail here and not in the middle of a
    // test.
    handle_ = dlopen(library_.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    get_class_object = bind<DllGetClassObjectFn>("DllGetClassObject");
    can_unload_now = bind<DllCanUnloadNowFn>("DllCanUnloadNow");
    sync = bind<QxShellSyncFn>("QxShellSync");
    uninstall = bind<QxShellUninstallFn>("QxShellUninstall");
    last_error = bind<QxShellLastErrorFn>("QxShellLastError");
  }
  void TearDown() override {
    // A failed ASSERT in SetUp skips the test body but not TearDown, so the handle may still be
    // null.
    if (handle_) dlclose(handle_);
  }

  // A folder name that needs quoting in every format a face uses.
  virtual std::string install_name() const { return "inst all"; }

  template <class F>
  F bind(const char* name) {
    void* p = dlsym(handle_, name);
    // EXPECT lets SetUp go on to the other exports when one is missing; that member stays null and
    // the test counts as failed.
    EXPECT_NE(p, nullptr) << name;
    return reinterpret_cast<F>(p);
  }

  // The argument vector of the next launched program; empty when nothing was started.
  std::vector<std::string> wait_for_launch() {
    // Children are reaped until waitpid reports that none is left, so the record is read after the
    // launched programs have ended. The call blocks while one of them still runs.
    int status = 0;
    for (;;) {
      const pid_t pid = waitpid(-1, &status, 0);
      if (pid < 0 && errno == EINTR) continue;
      if (pid < 0) break;  // no child left
    }
    if (!fs::exists(record_)) return {};
    auto args = split_record(qv::test::read_text(record_));
    // Without the removal, a later call that follows no launch would return these arguments again.
    fs::remove(record_);
    return args;
  }

  qv::test::TempDir tmp_;
  fs::path install_, library_, program_, record_;
  void* handle_ = nullptr;
  DllGetClassObjectFn get_class_object = nullptr;
  DllCanUnloadNowFn can_unload_now = nullptr;
  QxShellSyncFn sync = nullptr;
  QxShellUninstallFn uninstall = nullptr;
  QxShellLastErrorFn last_error = nullptr;
};

// Reference counting for the host's own objects.
template <class I>
class HostObject : public I {
 public:
  // Release deletes through this class, so the destructor must be virtual for the derived fakes to
  // free their strings and vectors.
  virtual ~HostObject() = default;
  HRESULT QueryInterface(const IID& riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == own_iid()) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    // The count is copied because refs_ is gone once the object has deleted itself.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  virtual const IID& own_iid() const = 0;

 private:
  // The creator holds the first reference. CreatePopup and GetItemAt therefore hand out a new
  // object without AddRef, and the receiver's Release frees it.
  ULONG refs_ = 1;
};

inline char* dup_text(const std::string& s) {
  char* p = static_cast<char*>(std::malloc(s.size() + 1));
  std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

class FakeDataObject final : public HostObject<IDataObject> {
 public:
  // With has_list false GetFileCount fails, which differs from an empty paths vector: that
  // succeeds with a count of 0.
  explicit FakeDataObject(std::vector<std::string> paths, bool has_list = true)
      : paths_(std::move(paths)), has_list_(has_list) {}
  const IID& own_iid() const override { return IID_IDataObject; }
  HRESULT GetFileCount(std::uint32_t* count) override {
    if (!has_list_) return E_FAIL;
    *count = static_cast<std::uint32_t>(paths_.size());
    return S_OK;
  }
  HRESULT GetFilePath(std::uint32_t index, char** path) override {
    *path = dup_text(paths_.at(index));
    return S_OK;
  }

 private:
  std::vector<std::string> paths_;
  bool has_list_;
};

// A host menu that writes down what the handler put into it.
class FakeMenu final : public HostObject<IMenu> {
 public:
  struct Item {
    std::uint32_t command_id;
    std::string text;
  };
  const IID& own_iid() const override { return IID_IMenu; }
  HRESULT CreatePopup(IMenu** popup) override {
    *popup = new FakeMenu();
    return S_OK;
  }
  HRESULT InsertItem(std::uint32_t, std::uint32_t command_id, const char* text) override {
    items.push_back({command_id, text});
    return S_OK;
  }
  // The cast holds only for popups made by FakeMenu. Their items are copied now, so entries added
  // to the popup afterwards do not appear in popup_items.
  HRESULT InsertPopup(std::uint32_t, const char* title, IMenu* popup) override {
    popup_title = title;
    popup_items = static_cast<FakeMenu*>(popup)->items;
    return S_OK;
  }
  HRESULT SetItemIcon(std::uint32_t, const char* icon_path) override {
    icon = icon_path;
    return S_OK;
  }
  std::vector<Item> items, popup_items;
  std::string popup_title, icon;
};

class FakeItem final : public HostObject<IShellItem> {
 public:
  explicit FakeItem(std::string path) : path_(std::move(path)) {}
  const IID& own_iid() const override { return IID_IShellItem; }
  // An empty path makes the item fail like a request for any other name form, and name stays
  // unwritten.
  HRESULT GetDisplayName(std::uint32_t form, char** name) override {
    if (form != SIGDN_FILESYSPATH || path_.empty()) return E_FAIL;
    *name = dup_text(path_);
    return S_OK;
  }

 private:
  std::string path_;
};

class FakeItemArray final : public HostObject<IShellItemArray> {
 public:
  explicit FakeItemArray(std::vector<std::string> paths) : paths_(std::move(paths)) {}
  const IID& own_iid() const override { return IID_IShellItemArray; }
  HRESULT GetCount(std::uint32_t* count) override {
    *count = static_cast<std::uint32_t>(paths_.size());
    return S_OK;
  }
  HRESULT GetItemAt(std::uint32_t index, IShellItem** item) override {
    *item = new FakeItem(paths_.at(index));
    return S_OK;
  }

 private:
  std::vector<std::string> paths_;
};

// Releases a COM-like pointer when the scope ends.
template <class I>
struct Ref {
  I* p = nullptr;
  Ref() = default;
  explicit Ref(I* q) : p(q) {}
  // Ref takes over a reference without AddRef, so a copy would release the same one twice; a move
  // empties its source instead.
  Ref(const Ref&) = delete;
  Ref(Ref&& o) noexcept : p(o.p) { o.p = nullptr; }
  ~Ref() {
    if (p) p->Release();
  }
  I* operator->() const { return p; }
  // The call that fills this overwrites the stored pointer without a Release, so use it on an
  // empty Ref.
  void** out() { return reinterpret_cast<void**>(&p); }
};

// Takes ownership of text and frees it after copying; null gives an empty string.
inline std::string take_text(char* text) {
  std::string s = text ? text : "";
  std::free(text);
  return s;
}

}  // namespace qx::test
