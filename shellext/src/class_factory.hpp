#pragma once

#include "com_object.hpp"

namespace qx {

// One factory per DllGetClassObject call; it holds nothing but its reference count.
template <class T>
class ClassFactory final : public ComObject<IClassFactory> {
 public:
  HRESULT CreateInstance(IUnknown* outer, const IID& riid, void** ppv) override {
    try {
      if (ppv) *ppv = nullptr;
      if (outer) return CLASS_E_NOAGGREGATION;
      if (!ppv) return E_POINTER;
      return create_and_query<T>(riid, ppv);
    } catch (...) {
      return exception_to_hresult();
    }
  }
  HRESULT LockServer(int lock) override {
    if (lock)
      object_count_increment();
    else
      object_count_decrement();
    return S_OK;
  }
};

}  // namespace qx
