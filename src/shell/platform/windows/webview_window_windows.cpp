/*
 * Hosts a page in a WebView2 control inside a native top-level window. create_webview_window
 * creates the window, registers it with the app and starts the environment. The environment's
 * callback creates the controller, and the controller's callback configures settings, registers
 * the request, navigation and message handlers, sizes the view and adds the page scripts;
 * navigation starts only once every script is in. Callbacks hold the window weakly and do nothing
 * once it is gone or its handle is destroyed. Custom-scheme requests are answered by the app, and
 * web messages become page calls or file-drop phases.
 */
#include "shell/platform/windows/webview_window_windows.h"

#include <shlwapi.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "shell/file_drop.h"
#include "shell/page_channel.h"
#include "shell/page_origin.h"
#include "shell/page_scripts.h"
#include "shell/path_utf8.h"
#include "shell/platform/windows/com_callback.h"
#include "shell/platform/windows/long_path.h"
#include "shell/platform/windows/webview2_options.h"
#include "shell/platform/windows/wide_text.h"
#include "shell/scheme_request.h"
#include "shell/system_error.h"

namespace nerith::shell::windows_platform {
namespace {

using nerith::windows_platform::long_path_form;
using nerith::windows_platform::to_utf8;
using nerith::windows_platform::to_wide;

constexpr wchar_t kWindowClass[] = L"NerithWindow";
// The page's messages: "<id> <call JSON>" for a call, "file-drop <JSON>" for a drag's phase.
constexpr std::string_view kDropMessage = "file-drop ";
// A drop phase longer than this is ignored before it is parsed. The paths of a drop come from the
// message's attached objects, not from its text.
constexpr size_t kMaxDropMessageBytes = 1024;

// A string the SDK handed out, freed as it asks.
class CoString {
 public:
  CoString() = default;
  CoString(const CoString&) = delete;
  CoString& operator=(const CoString&) = delete;
  ~CoString() { ::CoTaskMemFree(text_); }
  // Lends the slot to an SDK getter as its out parameter; the destructor frees whatever the getter
  // wrote there.
  LPWSTR* put() { return &text_; }
  // A string left null by a failed getter reads as empty.
  std::string utf8() const { return text_ ? to_utf8(text_) : std::string(); }

 private:
  LPWSTR text_ = nullptr;
};

// Converts logical pixels (96 per inch) to physical ones. At 144 dpi, for example, 800 becomes
// 1200.
int scale(int logical, UINT dpi) { return ::MulDiv(logical, static_cast<int>(dpi), 96); }

class WebViewWindow;

// One call's answer, as a web message under the call's id.
class WebMessageReply : public PageReply {
 public:
  // The window is held weakly, so a reply that arrives after the window is gone is dropped and
  // does not keep the window alive. The id is kept as the digits the page sent.
  WebMessageReply(std::weak_ptr<WebViewWindow> window, std::string id)
      : window_(std::move(window)), id_(std::move(id)) {}
  void send(const Result<Json>& answer) override;

 private:
  std::weak_ptr<WebViewWindow> window_;
  std::string id_;
};

class WebViewWindow : public Window, public std::enable_shared_from_this<WebViewWindow> {
 public:
  WebViewWindow(App& app, const WindowConfig& config, const WebViewHost& host)
      : app_(app),
        config_(config),
        host_(host),
        label_(config.label),
        first_load_(first_load_address(config)),
        drops_(*this) {}

  const std::string& label() const override { return label_; }

  // The payload is spliced in as given, so payload_json must already be valid JSON; only the name
  // is escaped, through json_text.
  void deliver_event(const std::string& name, const std::string& payload_json) override {
    post_json("{\"event\":" + json_text(Json(name)) + ",\"payload\":" + payload_json + "}");
  }

  Status unminimize() override {
    if (!hwnd_) return make_error("the window is gone");
    if (::IsIconic(hwnd_)) ::ShowWindow(hwnd_, SW_RESTORE);
    return {};
  }

  // A minimized window is restored first, then brought forward, and keyboard focus moves into the
  // web view once the controller exists.
  Status set_focus() override {
    if (!hwnd_) return make_error("the window is gone");
    if (::IsIconic(hwnd_)) ::ShowWindow(hwnd_, SW_RESTORE);
    ::SetForegroundWindow(hwnd_);
    if (controller_) controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
    return {};
  }

  // Main thread only.
  void post_json(const std::string& json) {
    // Until the controller's callback supplies the web view, messages are dropped rather than
    // queued.
    if (!webview_) return;
    webview_->PostWebMessageAsJson(to_wide(json).c_str());
  }

  bool create_native_window();
  void start_web_view();

  // The window procedure's; the handle is known from the window's first message on.
  LRESULT handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  HRESULT on_environment(HRESULT result, ICoreWebView2Environment* environment);
  HRESULT on_controller(HRESULT result, ICoreWebView2Controller* controller);
  void configure_settings();
  void register_handlers();
  void add_scripts_then_navigate();
  void fail(const std::string& why);
  void follow_client_area();

  HRESULT on_resource_requested(ICoreWebView2WebResourceRequestedEventArgs* args);
  HRESULT on_navigation_starting(ICoreWebView2NavigationStartingEventArgs* args);
  HRESULT on_web_message(ICoreWebView2WebMessageReceivedEventArgs* args);
  void on_drop_message(std::string_view json, ICoreWebView2WebMessageReceivedEventArgs* args);

  App& app_;
  WindowConfig config_;
  WebViewHost host_;
  std::string label_;
  HWND hwnd_ = nullptr;  // destroyed by the window manager's close or ours; cleared on destroy
  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> webview_;
  std::string first_load_;
  // The gate is built from first_load_, so first_load_ must stay declared, and so initialized,
  // before it.
  FirstLoadGate navigation_gate_{first_load_};
  FileDropEvents drops_;
};

// Builds {"id":N,"ok":...} or {"id":N,"error":"..."}. The id goes in unquoted, which
// on_web_message allows only for digits without a leading zero.
void WebMessageReply::send(const Result<Json>& answer) {
  auto window = window_.lock();
  if (!window) return;
  window->post_json(
      "{\"id\":" + id_ +
      (answer ? ",\"ok\":" + json_text(*answer) : ",\"error\":" + json_text(answer.error())) + "}");
}

// --- the native window --------------------------------------------------------------------------

LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // The this pointer given to CreateWindowExW arrives here and is stored in the window's user
  // data, so that later messages reach the object.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* window = reinterpret_cast<WebViewWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Messages that come before WM_NCCREATE, such as the first WM_GETMINMAXINFO, and those after
  // WM_DESTROY clears the pointer go to the default procedure.
  if (!window) return ::DefWindowProcW(hwnd, message, wparam, lparam);
  return window->handle(hwnd, message, wparam, lparam);
}

void register_window_class() {
  // The class is registered once per process. A failed registration leaves the flag false, so the
  // next window tries again.
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXW klass{};
  klass.cbSize = sizeof klass;
  klass.style = CS_HREDRAW | CS_VREDRAW;
  klass.lpfnWndProc = window_proc;
  klass.hInstance = ::GetModuleHandleW(nullptr);
  // The executable's icon group 1; programs without one get the system's.
  klass.hIcon = ::LoadIconW(klass.hInstance, MAKEINTRESOURCEW(1));
  klass.hIconSm = static_cast<HICON>(::LoadImageW(klass.hInstance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                  ::GetSystemMetrics(SM_CXSMICON),
                                                  ::GetSystemMetrics(SM_CYSMICON), 0));
  klass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  klass.lpszClassName = kWindowClass;
  registered = ::RegisterClassExW(&klass) != 0;
}

DWORD window_style(const WindowConfig& config) {
  // Without decorations the window is a bare popup. Clearing the sizing border and maximize box
  // matters only for WS_OVERLAPPEDWINDOW, which has them.
  DWORD style = config.decorations ? WS_OVERLAPPEDWINDOW : WS_POPUP;
  if (!config.resizable) style &= ~static_cast<DWORD>(WS_THICKFRAME | WS_MAXIMIZEBOX);
  return style;
}

// The outer size whose client area is width x height logical pixels at `dpi`.
SIZE outer_size(const WindowConfig& config, int width, int height, UINT dpi) {
  // For example, 800x600 logical pixels at 120 dpi is a 1000x750 client rectangle, which
  // AdjustWindowRectExForDpi then grows by the frame and caption for that dpi.
  RECT rect{0, 0, scale(width, dpi), scale(height, dpi)};
  ::AdjustWindowRectExForDpi(&rect, window_style(config), FALSE, 0, dpi);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

bool WebViewWindow::create_native_window() {
  register_window_class();
  // this goes in as the creation parameter for window_proc to store. CW_USEDEFAULT lets the system
  // place the window, and the size is fixed just after, once its dpi is known.
  hwnd_ = ::CreateWindowExW(0, kWindowClass, to_wide(config_.title).c_str(), window_style(config_),
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                            nullptr, ::GetModuleHandleW(nullptr), this);
  if (!hwnd_) return false;
  // The size is the client area's at the monitor the window opened on.
  const SIZE size = outer_size(config_, config_.width, config_.height, ::GetDpiForWindow(hwnd_));
  ::SetWindowPos(hwnd_, nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (config_.visible) {
    ::ShowWindow(hwnd_, SW_SHOWNORMAL);
    ::UpdateWindow(hwnd_);
  }
  return true;
}

void WebViewWindow::follow_client_area() {
  // The controller exists only after on_controller. Until then WM_SIZE has nothing to resize, so
  // on_controller calls this itself once the view is there.
  if (!controller_ || !hwnd_) return;
  RECT client{};
  ::GetClientRect(hwnd_, &client);
  controller_->put_Bounds(client);
}

LRESULT WebViewWindow::handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // hwnd_ is set at WM_NCCREATE, before CreateWindowExW returns, so the creation-time messages
  // already have the handle.
  if (message == WM_NCCREATE) hwnd_ = hwnd;
  switch (message) {
    case WM_SIZE:
      follow_client_area();
      return 0;
    case WM_MOVE:
      if (controller_) controller_->NotifyParentWindowPositionChanged();
      return 0;
    case WM_GETMINMAXINFO: {
      // With neither minimum set, the default tracking size stands; with only one set, the other
      // counts as zero logical pixels.
      if (!config_.min_width && !config_.min_height) break;
      const SIZE least = outer_size(config_, config_.min_width.value_or(0),
                                    config_.min_height.value_or(0), ::GetDpiForWindow(hwnd_));
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      info->ptMinTrackSize = {least.cx, least.cy};
      return 0;
    }
    case WM_DPICHANGED: {
      // The system's suggestion keeps the window's logical size on the new monitor.
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      ::SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SETFOCUS:
      if (controller_) controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
      return 0;
    case WM_DESTROY:
      // The controller is closed and the COM references dropped before hwnd_ is cleared. Pending
      // callbacks check hwnd_ or webview_ and so find nothing to act on. The quit message then
      // ends the message loop.
      if (controller_) controller_->Close();
      webview_.reset();
      controller_.reset();
      environment_.reset();
      ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      hwnd_ = nullptr;
      ::PostQuitMessage(0);
      return 0;
  }
  return ::DefWindowProcW(hwnd, message, wparam, lparam);
}

void WebViewWindow::fail(const std::string& why) {
  // The failure is reported first, then the window is destroyed, which runs the WM_DESTROY
  // teardown. If no window is left, only the report happens.
  if (host_.on_failure) host_.on_failure(why);
  if (hwnd_) ::DestroyWindow(hwnd_);
}

// --- the web view -------------------------------------------------------------------------------

void WebViewWindow::start_web_view() {
  auto options = make_environment_options({
      // The page's own files; its documents' images come from the local-file scheme, which
      // only the page's origin may fetch from.
      {L"nerith", {}, true, true},
      {L"asset", {L"nerith://localhost"}, true, true},
  });
  // Callbacks keep only a weak reference: if the window object is released before the runtime
  // answers, the callback returns S_OK and does nothing.
  std::weak_ptr<WebViewWindow> weak = weak_from_this();
  auto completed = make_callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      [weak](HRESULT result, ICoreWebView2Environment* environment) {
        auto window = weak.lock();
        return window ? window->on_environment(result, environment) : S_OK;
      });
  const HRESULT started =
      host_.environment(host_.user_data_folder.c_str(), options.get(), completed.get());
  // A factory that fails at once is reported here; later failures arrive through on_environment.
  if (FAILED(started)) fail(environment_failure_text(started));
}

HRESULT WebViewWindow::on_environment(HRESULT result, ICoreWebView2Environment* environment) {
  // The window may have been closed while the environment was starting; its result is then
  // ignored.
  if (!hwnd_) return S_OK;
  if (FAILED(result) || !environment) {
    // A success that brings a null environment is reported as E_POINTER, so the message still
    // carries a code.
    fail(environment_failure_text(FAILED(result) ? result : E_POINTER));
    return S_OK;
  }
  environment_ = ComPtr<ICoreWebView2Environment>::share(environment);
  std::weak_ptr<WebViewWindow> weak = weak_from_this();
  const HRESULT started = environment->CreateCoreWebView2Controller(
      hwnd_, make_callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
                 [weak](HRESULT done, ICoreWebView2Controller* controller) {
                   auto window = weak.lock();
                   return window ? window->on_controller(done, controller) : S_OK;
                 })
                 .get());
  if (FAILED(started)) fail(environment_failure_text(started));
  return S_OK;
}

HRESULT WebViewWindow::on_controller(HRESULT result, ICoreWebView2Controller* controller) {
  if (!hwnd_) return S_OK;
  if (FAILED(result) || !controller) {
    fail(environment_failure_text(FAILED(result) ? result : E_POINTER));
    return S_OK;
  }
  controller_ = ComPtr<ICoreWebView2Controller>::share(controller);
  // The controller is kept even when it yields no web view, so the teardown in WM_DESTROY, which
  // fail triggers, still closes it.
  if (FAILED(controller->get_CoreWebView2(webview_.put())) || !webview_) {
    fail("start the WebView2 runtime: the controller has no web view");
    return S_OK;
  }
  // Settings and handlers come before navigation so that the first document already runs under
  // them. The bounds are set here because earlier WM_SIZE messages found no controller.
  configure_settings();
  register_handlers();
  follow_client_area();
  add_scripts_then_navigate();
  return S_OK;
}

void WebViewWindow::configure_settings() {
  ComPtr<ICoreWebView2Settings> settings;
  // If the settings cannot be had, the runtime's defaults stay and the view still starts.
  if (FAILED(webview_->get_Settings(settings.put())) || !settings) return;
  settings->put_IsScriptEnabled(TRUE);
  settings->put_IsWebMessageEnabled(TRUE);
  settings->put_AreDefaultScriptDialogsEnabled(TRUE);
  // The page has its own context menu, zoom and status messages.
  settings->put_AreDefaultContextMenusEnabled(FALSE);
  settings->put_IsZoomControlEnabled(config_.zoom_hotkeys_enabled ? TRUE : FALSE);
  settings->put_IsStatusBarEnabled(FALSE);
  settings->put_AreHostObjectsAllowed(FALSE);
#ifdef NDEBUG
  settings->put_AreDevToolsEnabled(FALSE);
#else
  settings->put_AreDevToolsEnabled(TRUE);
#endif
  // Find, reload, print and zoom keys are the page's own (its shortcuts call print itself);
  // editing and moving keys stay the web view's.
  if (auto keys = settings.as<ICoreWebView2Settings3>(IID_ICoreWebView2Settings3))
    keys->put_AreBrowserAcceleratorKeysEnabled(FALSE);
}

void WebViewWindow::register_handlers() {
  // One token receives every registration and is not kept afterwards, so nothing here removes the
  // handlers.
  EventRegistrationToken token{};
  std::weak_ptr<WebViewWindow> weak = weak_from_this();
  // forward turns a member function into an event handler that holds the window weakly. Its inner
  // lambda is generic, so one helper serves all three argument types.
  auto forward = [weak](auto method) {
    return [weak, method](ICoreWebView2*, auto* args) -> HRESULT {
      auto window = weak.lock();
      return window ? ((*window).*method)(args) : S_OK;
    };
  };
  // Only requests to the two custom schemes raise WebResourceRequested; any other URL is not
  // passed to on_resource_requested.
  for (const wchar_t* filter : {L"nerith:*", L"asset:*"})
    webview_->AddWebResourceRequestedFilter(filter, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  webview_->add_WebResourceRequested(make_callback<ICoreWebView2WebResourceRequestedEventHandler>(
                                         forward(&WebViewWindow::on_resource_requested))
                                         .get(),
                                     &token);
  webview_->add_NavigationStarting(make_callback<ICoreWebView2NavigationStartingEventHandler>(
                                       forward(&WebViewWindow::on_navigation_starting))
                                       .get(),
                                   &token);
  webview_->add_WebMessageReceived(make_callback<ICoreWebView2WebMessageReceivedEventHandler>(
                                       forward(&WebViewWindow::on_web_message))
                                       .get(),
                                   &token);
  // No new windows: links meant for one reach the URL opener through the page's scripts.
  webview_->add_NewWindowRequested(
      make_callback<ICoreWebView2NewWindowRequestedEventHandler>(
          [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
            // Marking the request handled without supplying a new window cancels it, so
            // window.open and target links open nothing.
            args->put_Handled(TRUE);
            return S_OK;
          })
          .get(),
      &token);
}

void WebViewWindow::add_scripts_then_navigate() {
  // The message bridge is added first, so it runs before the app's page scripts in each document.
  std::vector<std::string> scripts{std::string(web_message_bridge_script())};
  for (std::string& script : page_scripts(app_)) scripts.push_back(std::move(script));
  // The page loads once every script is in place, so that each runs in its first document.
  auto pending = std::make_shared<size_t>(scripts.size());
  std::weak_ptr<WebViewWindow> weak = weak_from_this();
  for (const std::string& script : scripts) {
    webview_->AddScriptToExecuteOnDocumentCreated(
        to_wide(script).c_str(),
        make_callback<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
            [weak, pending](HRESULT result, LPCWSTR) {
              auto window = weak.lock();
              if (!window || !window->webview_) return S_OK;
              if (FAILED(result)) {
                window->fail("add the page's scripts: " + os_error_text(static_cast<int>(result)));
                return S_OK;
              }
              // The shared counter reaches zero only on the last successful completion: with the
              // bridge and two page scripts, for example, the third success navigates. A failed
              // script destroys the window instead, and its count never drops to zero.
              if (--*pending == 0) window->webview_->Navigate(to_wide(window->first_load_).c_str());
              return S_OK;
            })
            .get());
  }
}

// --- schemes ------------------------------------------------------------------------------------

// The response body: the served bytes, or the named file read as the web view consumes it.
ComPtr<IStream> body_stream(ServedFile& served) {
  // A named file is streamed from disk rather than loaded, its path going through long_path_form
  // first. If it cannot be opened, served becomes unreadable_file()'s answer, which is then sent
  // from memory.
  if (!served.stream_file.empty()) {
    ComPtr<IStream> file;
    const std::wstring path = long_path_form(path_from_utf8(served.stream_file));
    if (SUCCEEDED(::SHCreateStreamOnFileEx(path.c_str(), STGM_READ | STGM_SHARE_DENY_NONE,
                                           FILE_ATTRIBUTE_NORMAL, FALSE, nullptr, file.put())))
      return file;
    served = unreadable_file();
  }
  // SHCreateMemStream copies the bytes, so the stream stays valid after served goes away.
  return ComPtr<IStream>::adopt(::SHCreateMemStream(
      reinterpret_cast<const BYTE*>(served.body.data()), static_cast<UINT>(served.body.size())));
}

// The headers as CreateWebResourceResponse takes them: "Name: value" lines.
std::wstring header_lines(const ServedFile& served) {
  // Content-Type comes first, and every further header follows on its own line after "\r\n": a
  // type plus one header makes two lines.
  std::string text = "Content-Type: " + served.mime_type;
  for (const auto& [name, value] : response_headers(served)) text += "\r\n" + name + ": " + value;
  return to_wide(text);
}

// Every status other than 200, 403 and 404 gets the Internal Server Error phrase, whatever its
// number.
const wchar_t* reason_phrase(int status) {
  switch (status) {
    case 200:
      return L"OK";
    case 403:
      return L"Forbidden";
    case 404:
      return L"Not Found";
    default:
      return L"Internal Server Error";
  }
}

HRESULT WebViewWindow::on_resource_requested(ICoreWebView2WebResourceRequestedEventArgs* args) {
  ComPtr<ICoreWebView2WebResourceRequest> request;
  // Without an environment no response can be built, so the request is left unanswered here.
  if (!environment_ || FAILED(args->get_Request(request.put())) || !request) return S_OK;
  CoString uri;
  request->get_Uri(uri.put());
  const RequestAddress address = split_request_address(uri.utf8());
  auto answer = answer_scheme_request(app_.context(), address.scheme, address.host, address.path);
  // A refused request gets an answer of ours too, so that it never goes further.
  ServedFile served =
      answer ? std::move(answer).value() : ServedFile{403, "text/plain", answer.error(), {}, {}};
  ComPtr<IStream> body = body_stream(served);
  ComPtr<ICoreWebView2WebResourceResponse> response;
  // If the runtime cannot build the response, the event returns S_OK without one.
  if (FAILED(environment_->CreateWebResourceResponse(body.get(), served.status,
                                                     reason_phrase(served.status),
                                                     header_lines(served).c_str(), response.put())))
    return S_OK;
  return args->put_Response(response.get());
}

// --- navigation ---------------------------------------------------------------------------------

HRESULT WebViewWindow::on_navigation_starting(ICoreWebView2NavigationStartingEventArgs* args) {
  CoString uri;
  args->get_Uri(uri.put());
  // The gate, built on the first-load address, rules on each URI, and a refused navigation is
  // cancelled in place.
  return navigation_gate_.allow(uri.utf8()) ? S_OK : args->put_Cancel(TRUE);
}

// --- the call channel ---------------------------------------------------------------------------

HRESULT WebViewWindow::on_web_message(ICoreWebView2WebMessageReceivedEventArgs* args) {
  // The message names the document that sent it; only the app's own page may call.
  CoString source;
  // The source is read first: drop phases are checked against it here with is_app_page, and calls
  // pass it on to receive_page_call.
  args->get_Source(source.put());
  CoString text;
  // A message posted as JSON rather than as a string fails TryGetWebMessageAsString and is dropped
  // below as not text.
  const bool is_text = SUCCEEDED(args->TryGetWebMessageAsString(text.put()));
  const std::string message = text.utf8();
  if (is_text && message.starts_with(kDropMessage)) {
    // Drop phases from any other document are swallowed and never reach the call path.
    if (is_app_page(source.utf8()))
      on_drop_message(std::string_view(message).substr(kDropMessage.size()), args);
    return S_OK;
  }
  // "<id> <call>": without an id there is nobody to answer.
  const size_t space = message.find(' ');
  // "42 {...}" gives id "42" and call "{...}". An id of at most 15 digits with no leading zero
  // stays a JSON number that a double holds exactly. "07", "0" or an empty id is dropped silently.
  const std::string_view id = std::string_view(message).substr(0, space);
  // The id goes back as a JSON number: digits, no leading zero.
  if (!is_text || space == std::string::npos || id.empty() || id.size() > 15 || id[0] == '0' ||
      id.find_first_not_of("0123456789") != std::string_view::npos)
    return S_OK;
  const std::string call = message.substr(space + 1);
  // The reply, wrapped in MainThreadReplySink, holds the window weakly, so it is dropped if the
  // window is gone when it is sent.
  receive_page_call(app_, label_, source.utf8(), &call,
                    std::make_unique<MainThreadReplySink>(
                        std::make_shared<WebMessageReply>(weak_from_this(), std::string(id))));
  return S_OK;
}

// --- file drops ---------------------------------------------------------------------------------

std::vector<std::string> dropped_paths(ICoreWebView2WebMessageReceivedEventArgs* args) {
  std::vector<std::string> paths;
  // The files come as additional objects, which only the newer args interface exposes. Without
  // that interface, or with no objects, the drop lists no paths.
  auto with_objects = ComPtr<ICoreWebView2WebMessageReceivedEventArgs>::share(args)
                          .as<ICoreWebView2WebMessageReceivedEventArgs2>(
                              IID_ICoreWebView2WebMessageReceivedEventArgs2);
  ComPtr<ICoreWebView2ObjectCollectionView> objects;
  if (!with_objects || FAILED(with_objects->get_AdditionalObjects(objects.put())) || !objects)
    return paths;
  UINT32 count = 0;
  objects->get_Count(&count);
  for (UINT32 i = 0; i < count; ++i) {
    ComPtr<IUnknown> object;
    if (FAILED(objects->GetValueAtIndex(i, object.put())) || !object) continue;
    // Objects that are not files, or whose path cannot be read, are skipped.
    auto file = object.as<ICoreWebView2File>(IID_ICoreWebView2File);
    CoString path;
    if (file && SUCCEEDED(file->get_Path(path.put()))) paths.push_back(path.utf8());
  }
  return paths;
}

// The bridge reports the drag as it passes over the page ("over", "leave", "drop" with the
// files); the page receives the phases that every host sends, a leave before the drop included.
void WebViewWindow::on_drop_message(std::string_view json,
                                    ICoreWebView2WebMessageReceivedEventArgs* args) {
  // The size check runs before parsing, so an oversized message is never parsed.
  if (!config_.drag_drop_enabled || json.size() > kMaxDropMessageBytes) return;
  // Parsed without exceptions: text that does not give an object with a string "type" is ignored.
  const Json phase = Json::parse(json, nullptr, false);
  if (!phase.is_object() || !phase.contains("type") || !phase["type"].is_string()) return;
  const std::string type = phase["type"];
  auto coordinate = [&](const char* name) {
    const auto& value = phase.contains(name) ? phase[name] : Json();
    // Missing or non-numeric coordinates become 0. Numbers are clamped to ±1e6 before the int cast
    // so that they stay in range: 3.7e9 becomes 1000000, and 12.9 becomes 12.
    return value.is_number() ? static_cast<int>(std::clamp(value.get<double>(), -1e6, 1e6)) : 0;
  };
  const int x = coordinate("x"), y = coordinate("y");
  // Any other type is ignored.
  if (type == "over") {
    drops_.motion(x, y);
  } else if (type == "leave") {
    drops_.leave();
  } else if (type == "drop") {
    drops_.leave();
    drops_.drop(dropped_paths(args), x, y);
  }
}

}  // namespace

RequestAddress split_request_address(std::string_view uri) {
  RequestAddress address;
  const size_t colon = uri.find(':');
  if (colon == std::string_view::npos) return address;
  address.scheme = std::string(uri.substr(0, colon));
  std::string_view rest = uri.substr(colon + 1);
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const size_t slash = rest.find('/');
    address.host = std::string(rest.substr(0, slash));
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  }
  address.path = rest.empty() ? "/" : std::string(rest);
  return address;
}

std::shared_ptr<Window> create_webview_window(App& app, const WindowConfig& config,
                                              const WebViewHost& host) {
  // The window is owned by a shared_ptr from the start, because its callbacks use weak_from_this,
  // which needs a shared owner.
  auto window = std::make_shared<WebViewWindow>(app, config, host);
  // If the native window cannot be made, the failure is reported with the system's reason, and no
  // window is registered or returned.
  if (!window->create_native_window()) {
    if (host.on_failure)
      host.on_failure("create the window: " + os_error_text(static_cast<int>(::GetLastError())));
    return nullptr;
  }
  // The app gets the window before start_web_view, which can already report a failure and destroy
  // the native window.
  app.add_window(window);
  window->start_web_view();
  return window;
}

}  // namespace nerith::shell::windows_platform
