#pragma once
// The SDK's completion and event handlers (interfaces with one Invoke method) from a function.

#include <functional>

#include "shell/platform/windows/com_object.h"

namespace nerith {

template <class Interface, class... Args>
class ComCallback final : public ComObject<Interface> {
 public:
  explicit ComCallback(std::function<HRESULT(Args...)> invoke) : invoke_(std::move(invoke)) {}
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return invoke_(args...); }

 private:
  std::function<HRESULT(Args...)> invoke_;
};

namespace detail {
template <class Method>
struct CallbackOf;
template <class Interface, class... Args>
struct CallbackOf<HRESULT (STDMETHODCALLTYPE Interface::*)(Args...)> {
  using type = ComCallback<Interface, Args...>;
};
}  // namespace detail

// A handler of type Interface whose Invoke calls `invoke` with Invoke's own arguments.
template <class Interface, class Function>
ComPtr<Interface> make_callback(Function invoke) {
  using Object = typename detail::CallbackOf<decltype(&Interface::Invoke)>::type;
  ComPtr<Object> object = make_com<Object>(std::move(invoke));
  return ComPtr<Interface>::share(object.get());
}

}  // namespace nerith
