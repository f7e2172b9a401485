#pragma once
// What the facilities ask of the desktop: open an address with the user's default program and show
// a message box. The platform provides the real one; tests install a recorder on the app.

#include <functional>
#include <memory>
#include <string>

#include "shell/result.h"

namespace nerith::shell {

class App;

struct MessageBox {
  std::string title;
  std::string message;
};

class Desktop {
 public:
  virtual ~Desktop() = default;
  // Main thread. Starts the default program for `uri` (never through a command interpreter) and
  // calls `done` on the main thread once the launch has succeeded or failed.
  virtual void open_uri(const std::string& uri, std::function<void(Status)> done) = 0;
  // Main thread. Shows the box and returns at once; the box closes itself when answered.
  virtual void show_message(const MessageBox& box) = 0;
};

// The platform's desktop.
std::shared_ptr<Desktop> platform_desktop();

// The desktop the app's facilities use: the platform's unless replaced. Main thread only.
Desktop& app_desktop(App& app);
void set_app_desktop(App& app, std::shared_ptr<Desktop> desktop);

class Invocation;

// Takes over `call`, opens `uri` with the app's desktop and answers null, or "<step>: <error>".
void open_uri_and_answer(App& app, Invocation& call, const std::string& uri, std::string step);

}  // namespace nerith::shell
