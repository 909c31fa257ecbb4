// The IUnknown half every object of the library shares: an interlocked reference count, the
// module's object count, and QueryInterface over the interfaces the class lists.
#pragma once

#include <atomic>
#include <new>
#include <utility>

#include "module.hpp"
#include "shellext/com.hpp"

namespace qx {

template <class I>
struct InterfaceId;
template <>
struct InterfaceId<IAgileObject> {
  static constexpr const IID& value = IID_IAgileObject;
};
template <>
struct InterfaceId<IClassFactory> {
  static constexpr const IID& value = IID_IClassFactory;
};
template <>
struct InterfaceId<IShellExtInit> {
  static constexpr const IID& value = IID_IShellExtInit;
};
template <>
struct InterfaceId<IContextMenu> {
  static constexpr const IID& value = IID_IContextMenu;
};
template <>
struct InterfaceId<IExplorerCommand> {
  static constexpr const IID& value = IID_IExplorerCommand;
};
template <>
struct InterfaceId<IEnumExplorerCommand> {
  static constexpr const IID& value = IID_IEnumExplorerCommand;
};

// Every object also answers IAgileObject: nothing in the library is bound to a thread.
template <class... Interfaces>
class ComObject : public IAgileObject, public Interfaces... {
 public:
  ComObject() { object_count_increment(); }
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;
  virtual ~ComObject() { object_count_decrement(); }

  HRESULT QueryInterface(const IID& riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown || riid == IID_IAgileObject) {
      *ppv = static_cast<IAgileObject*>(this);
    } else {
      ((riid == InterfaceId<Interfaces>::value ? (void)(*ppv = static_cast<Interfaces*>(this)) : (void)0),
       ...);
    }
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return refs_.fetch_add(1) + 1; }
  ULONG Release() override {
    const ULONG left = refs_.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return left;
  }

 private:
  std::atomic<ULONG> refs_{1};  // the creator's reference
};

// Makes an object, asks it for riid and drops the creator's reference, so a failed query
// destroys the object at once.
template <class T, class... Args>
HRESULT create_and_query(const IID& riid, void** ppv, Args&&... args) {
  T* object = new T(std::forward<Args>(args)...);
  const HRESULT hr = object->QueryInterface(riid, ppv);
  object->Release();
  return hr;
}

// Text handed to the host through an out parameter (the host frees it with free()).
HRESULT duplicate_text(const std::string& text, char** out);

}  // namespace qx
