#pragma once
// The IUnknown part of our own COM objects: a thread-safe count, and QueryInterface over the
// interfaces the object lists. Objects are made with make_com and end at their last Release,
// which is the one place that deletes them, as COM asks.

#include <unknwn.h>

#include <atomic>
#include <tuple>
#include <utility>

#include "shell/platform/windows/com_ptr.h"

namespace nerith {

// Interfaces: the COM interfaces the object implements, the first being its main one; each one's
// IID comes from __uuidof.
template <class... Interfaces>
class ComObject : public Interfaces... {
  using Main = std::tuple_element_t<0, std::tuple<Interfaces...>>;

 public:
  virtual ~ComObject() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == __uuidof(IUnknown)) {
      *out = static_cast<IUnknown*>(static_cast<Main*>(this));
    } else {
      ((iid == __uuidof(Interfaces) ? (*out = static_cast<Interfaces*>(this), true) : false) ||
       ...);
    }
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++count_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --count_;
    if (left == 0) delete this;
    return left;
  }

 private:
  std::atomic<ULONG> count_{1};
};

// A new object with the one reference the result holds.
template <class Object, class... Args>
ComPtr<Object> make_com(Args&&... args) {
  return ComPtr<Object>::adopt(new Object(std::forward<Args>(args)...));
}

}  // namespace nerith
