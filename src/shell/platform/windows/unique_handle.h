/*
 * The template takes the handle type and its close function as parameters, and the three aliases
 * differ only in those. Moving or release() hands the handle on and leaves the source null.
 * reset() closes the held handle before it takes the new one.
 */
#pragma once
// Move-only owners of Win32 handles: kernel objects (CloseHandle), registry keys, windows.

#include <windows.h>

#include <type_traits>
#include <utility>

namespace nerith {

template <class Handle, auto Close>
class BasicUniqueHandle {
 public:
  BasicUniqueHandle() = default;
  explicit BasicUniqueHandle(Handle owned) : h_(owned) {}
  BasicUniqueHandle(const BasicUniqueHandle&) = delete;
  BasicUniqueHandle& operator=(const BasicUniqueHandle&) = delete;
  BasicUniqueHandle(BasicUniqueHandle&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
  BasicUniqueHandle& operator=(BasicUniqueHandle&& o) noexcept {
    if (this != &o) reset(std::exchange(o.h_, nullptr));
    return *this;
  }
  ~BasicUniqueHandle() { reset(); }

  Handle get() const { return h_; }
  Handle release() { return std::exchange(h_, nullptr); }
  // This tests validity, not only non-null: an owner holding INVALID_HANDLE_VALUE reads as false.
  explicit operator bool() const { return valid(h_); }
  void reset(Handle owned = nullptr) {
    if (valid(h_)) Close(h_);
    h_ = owned;
  }

 private:
  // CreateFileW fails with INVALID_HANDLE_VALUE, most other calls with null.
  static bool valid(Handle h) {
    // For HANDLE both sentinels count as empty, so a failed CreateFileW result is never passed to
    // CloseHandle. Other handle types treat only null as empty.
    if constexpr (std::is_same_v<Handle, HANDLE>) return h != nullptr && h != INVALID_HANDLE_VALUE;
    return h != nullptr;
  }
  Handle h_ = nullptr;
};

using UniqueHandle = BasicUniqueHandle<HANDLE, &::CloseHandle>;
using UniqueHkey = BasicUniqueHandle<HKEY, &::RegCloseKey>;
using UniqueHwnd = BasicUniqueHandle<HWND, &::DestroyWindow>;

}  // namespace nerith
