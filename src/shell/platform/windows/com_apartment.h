#pragma once
// COM for the calling thread for as long as the holder lives. The shell's open operation and the
// file dialogs run shell extensions through COM, which a runtime worker or a dialog thread has
// not set up. A thread that already has COM in the other model keeps it, and is not torn down.

// clang-format off
#include <windows.h>
#include <objbase.h>
// clang-format on

namespace nerith::shell {

class ComApartment {
 public:
  ComApartment()
      : initialised_(SUCCEEDED(
            ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment() {
    if (initialised_) ::CoUninitialize();
  }

 private:
  bool initialised_;
};

}  // namespace nerith::shell
