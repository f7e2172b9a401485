#pragma once
// One native window with its web view, as the shell core sees it. The platform layer implements
// it (GTK + WebKitGTK here); tests use an in-process fake.

#include <string>

#include "shell/result.h"

namespace nerith::shell {

class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;
  // Main thread only: hands one event to the page's listeners; the payload is JSON text.
  virtual void deliver_event(const std::string& name, const std::string& payload_json) = 0;
  virtual Status unminimize() = 0;
  virtual Status set_focus() = 0;
  // The desktop's activation token that the next set_focus presents the window with; empty for
  // none. Windows that cannot use one ignore it.
  virtual void set_activation_token(const std::string& /*token*/) {}
};

inline Status window_unminimize(Window& window) { return window.unminimize(); }
inline Status window_set_focus(Window& window) { return window.set_focus(); }

}  // namespace nerith::shell
