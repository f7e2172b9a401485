#pragma once
// Move-only owner of one GObject reference (or any ref-counted GLib type with an unref function).

#include <glib-object.h>

#include <utility>

namespace nerith {

template <class T, void (*Unref)(gpointer) = g_object_unref>
class GPtr {
 public:
  GPtr() = default;
  // Takes over a reference the caller owns (a "transfer full" return value).
  explicit GPtr(T* owned) : p_(owned) {}
  static GPtr ref(T* borrowed) {
    if (borrowed) g_object_ref(borrowed);
    return GPtr(borrowed);
  }
  GPtr(const GPtr&) = delete;
  GPtr& operator=(const GPtr&) = delete;
  GPtr(GPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  GPtr& operator=(GPtr&& o) noexcept {
    if (this != &o) {
      reset();
      p_ = std::exchange(o.p_, nullptr);
    }
    return *this;
  }
  ~GPtr() { reset(); }

  void reset() {
    if (p_) Unref(p_);
    p_ = nullptr;
  }
  T* get() const { return p_; }
  T* release() { return std::exchange(p_, nullptr); }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

}  // namespace nerith
