#pragma once
// A counted reference to a COM object: Release when it ends, AddRef when copied.

#include <unknwn.h>

#include <utility>

namespace nerith {

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes over a reference the caller already holds (an out parameter's, a new object's).
  static ComPtr adopt(T* owned) {
    ComPtr p;
    p.p_ = owned;
    return p;
  }
  // Adds a reference of its own.
  static ComPtr share(T* borrowed) {
    if (borrowed) borrowed->AddRef();
    return adopt(borrowed);
  }
  ComPtr(const ComPtr& o) : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ComPtr& operator=(ComPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~ComPtr() { reset(); }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void reset() {
    if (T* old = std::exchange(p_, nullptr)) old->Release();
  }
  // For out parameters: releases what is held and hands out the slot.
  T** put() {
    reset();
    return &p_;
  }

  // The object's interface U, or null when it has none.
  template <class U>
  ComPtr<U> as(const IID& iid) const {
    ComPtr<U> other;
    if (p_) p_->QueryInterface(iid, reinterpret_cast<void**>(other.put()));
    return other;
  }

 private:
  T* p_ = nullptr;
};

}  // namespace nerith
