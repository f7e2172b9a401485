/*
 * Hosts a web page in a GTK window with a WebKit view. create_webview_window configures one shared
 * web context with custom schemes answered through answer_scheme_request, injects the page scripts
 * at document start and registers a message handler whose calls go to receive_page_call with a
 * reply sink. Signal handlers on the view gate navigations through FirstLoadGate, refuse new views
 * and context menus, and turn dropped files into path lists for FileDropEvents. Destroying the
 * window ends the web process, clears the window's pointers and quits the GTK main loop.
 */
#include "shell/platform/linux/webview_window_linux.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/file_drop.h"
#include "shell/page_channel.h"
#include "shell/page_origin.h"
#include "shell/page_scripts.h"
#include "shell/platform/linux/gobject_ptr.h"
#include "shell/scheme_request.h"
#include "shell/window_host.h"

namespace nerith::shell::linux_platform {
namespace {

// The page posts to window.webkit.messageHandlers.nerith; the same name must appear as the detail
// of the signal connected in create_webview_window.
constexpr const char* kMessageHandler = "nerith";

// Keeps the reply and its JavaScript context referenced until the answer comes back; an error
// answer is returned to the page as an error message instead of a value.
class ScriptReply : public PageReply {
 public:
  // Both references are taken here because the signal only lends them for the handler's duration,
  // while the answer may arrive later through MainThreadReplySink.
  explicit ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(GPtr<JSCContext>::ref(context)) {}
  ScriptReply(const ScriptReply&) = delete;
  ScriptReply& operator=(const ScriptReply&) = delete;
  ~ScriptReply() override { webkit_script_message_reply_unref(reply_); }

  void send(const Result<Json>& answer) override {
    if (!answer) {
      webkit_script_message_reply_return_error_message(reply_, answer.error().c_str());
      return;
    }
    // The answer travels as JSON text, which jsc_value_new_from_json parses back into a JavaScript
    // value in that context.
    std::string text = json_text(*answer);
    // Reply values are made in the message's own context; a private context crashes WebKit.
    GPtr<JSCValue> value(jsc_value_new_from_json(context_.get(), text.c_str()));
    webkit_script_message_reply_return_value(reply_, value.get());
  }

 private:
  WebKitScriptMessageReply* reply_;
  GPtr<JSCContext> context_;
};

// The file's free callbacks reach these members directly, so they are public; window_ and view_
// are cleared on destroy, after which calls report the window as gone or do nothing.
class WebViewWindow : public Window {
 public:
  // navigation_gate_ is built from first_load_, which works only because first_load_ is declared
  // above it and so is initialized first.
  WebViewWindow(App& app, const WindowConfig& config)
      : app_(app), label_(config.label), first_load_(first_load_address(config)), drops_(*this) {}

  const std::string& label() const override { return label_; }

  // Name and payload are passed as arguments named name and payload rather than spliced into the
  // script text, so no event text is ever parsed as code; pages that have not defined __nerithEmit
  // simply drop the event, and the script's result is not awaited.
  void deliver_event(const std::string& name, const std::string& payload_json) override {
    if (!view_) return;
    GVariantDict dict;
    g_variant_dict_init(&dict, nullptr);
    g_variant_dict_insert(&dict, "name", "s", name.c_str());
    g_variant_dict_insert(&dict, "payload", "s", payload_json.c_str());
    webkit_web_view_call_async_javascript_function(
        view_,
        "if (window.__nerithEmit) window.__nerithEmit(name, JSON.parse(payload)); return null;", -1,
        g_variant_dict_end(&dict), nullptr, nullptr, nullptr, nullptr, nullptr);
  }

  Status unminimize() override {
    if (!window_) return make_error("the window is gone");
    gtk_window_deiconify(GTK_WINDOW(window_));
    return {};
  }

  Status set_focus() override {
    if (!window_) return make_error("the window is gone");
    // Without the launch's token, a desktop that prevents focus stealing may refuse the raise:
    // the last input this process saw is older than the user's click that started the launch.
    // GTK hands the token on (X11 startup id, Wayland activation) before presenting.
    if (!activation_token_.empty())
      gtk_window_set_startup_id(GTK_WINDOW(window_), activation_token_.c_str());
    gtk_window_present(GTK_WINDOW(window_));
    return {};
  }

  // Stored for the next set_focus, which hands it to GTK before presenting the window.
  void set_activation_token(const std::string& token) override { activation_token_ = token; }

  App& app_;
  std::string label_;
  GtkWidget* window_ = nullptr;  // owned by GTK; cleared on destroy
  // A child of window_, so it goes when window_ is destroyed; both pointers are cleared together
  // in on_window_destroy.
  WebKitWebView* view_ = nullptr;
  std::string activation_token_;
  std::string first_load_;
  // Must stay declared after first_load_, which it is constructed from.
  FirstLoadGate navigation_gate_{first_load_};
  FileDropEvents drops_;
};

// --- schemes ------------------------------------------------------------------------------------

// The response body: the served bytes, or the named file read as the web view consumes it.
GPtr<GInputStream> body_stream(ServedFile& served, gint64& length) {
  // Streaming path: on success the length is the file's size and the stream reads the file lazily;
  // if opening or the size query fails, served is replaced by unreadable_file() and the in-memory
  // path below serves that instead.
  if (!served.stream_file.empty()) {
    GPtr<GFile> file(g_file_new_for_path(served.stream_file.c_str()));
    GPtr<GFileInputStream> input(g_file_read(file.get(), nullptr, nullptr));
    GPtr<GFileInfo> info(input ? g_file_input_stream_query_info(
                                     input.get(), G_FILE_ATTRIBUTE_STANDARD_SIZE, nullptr, nullptr)
                               : nullptr);
    if (input && info) {
      length = g_file_info_get_size(info.get());
      // release hands the stream's reference to the returned pointer without another ref or unref.
      return GPtr<GInputStream>(G_INPUT_STREAM(input.release()));
    }
    served = unreadable_file();
  }
  length = static_cast<gint64>(served.body.size());
  // The body is moved into a heap string whose lifetime is tied to the GBytes free function, so
  // the bytes are not copied; the memory stream takes its own reference, which is why the local
  // one can be dropped.
  auto* owned = new std::string(std::move(served.body));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  GPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  return stream;
}

// Builds the response from the stream and length, sets status, MIME type and the headers from
// response_headers, then finishes the request with it.
void finish_request(WebKitURISchemeRequest* request, ServedFile served) {
  gint64 length = 0;
  GPtr<GInputStream> stream = body_stream(served, length);
  GPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), length));
  webkit_uri_scheme_response_set_status(response.get(), served.status, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), served.mime_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : response_headers(served))
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// The request fails with a permission-denied GIO error carrying why, so the page sees a failed
// load rather than a response.
void refuse_request(WebKitURISchemeRequest* request, const std::string& why) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, why.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// An unparsable URI or one without a host passes an empty host; the path comes from WebKit's
// request, not from the parsed URI.
void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* app = static_cast<App*>(data);
  g_autoptr(GUri) uri =
      g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr);
  const char* host = uri ? g_uri_get_host(uri) : nullptr;
  auto answer =
      answer_scheme_request(app->context(), webkit_uri_scheme_request_get_scheme(request),
                            host ? host : "", webkit_uri_scheme_request_get_path(request));
  if (!answer) return refuse_request(request, answer.error());
  finish_request(request, std::move(answer).value());
}

// --- the call channel ---------------------------------------------------------------------------

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                           WebKitScriptMessageReply* reply, gpointer data) {
  // The reply sink owns the reply wrapper, so receive_page_call can answer later, the answer being
  // delivered on the main thread.
  auto* window = static_cast<WebViewWindow*>(data);
  auto sink = std::make_unique<MainThreadReplySink>(
      std::make_shared<ScriptReply>(reply, jsc_value_get_context(value)));
  const char* page_uri = window->view_ ? webkit_web_view_get_uri(window->view_) : nullptr;
  std::optional<std::string> text;
  // Only string messages are passed as text; any other value passes a null text pointer, leaving
  // receive_page_call to reject it.
  if (jsc_value_is_string(value)) {
    g_autofree char* chars = jsc_value_to_string(value);
    text = chars ? chars : "";
  }
  receive_page_call(window->app_, window->label_, page_uri ? page_uri : "", text ? &*text : nullptr,
                    std::move(sink));
  // TRUE claims the message, so WebKit waits for the reply instead of answering itself.
  return TRUE;
}

// --- navigation ---------------------------------------------------------------------------------

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  // Response decisions keep WebKit's default handling.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* window = static_cast<WebViewWindow*>(data);
  auto* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // Only plain navigations that the gate allows proceed; new-window actions and gate refusals are
  // ignored.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri &&
      window->navigation_gate_.allow(uri)) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

// Returning null refuses every new view the page asks for, such as from window.open.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_FINISHED) trace_page_loaded();
}

// --- file drops ---------------------------------------------------------------------------------

gboolean on_drag_motion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time,
                        gpointer data) {
  // The drop is always offered as a copy, whatever the drag source proposes.
  static_cast<WebViewWindow*>(data)->drops_.motion(x, y);
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

void on_drag_leave(GtkWidget*, GdkDragContext*, guint, gpointer data) {
  static_cast<WebViewWindow*>(data)->drops_.leave();
}

// Asks for the dragged data as a URI list; it arrives in on_drag_data_received.
gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time,
                      gpointer) {
  gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("text/uri-list"), time);
  return TRUE;
}

// URIs that are not local files fail g_filename_from_uri and are skipped; the rest become display
// names. The drag reports success only when at least one path was found, though drops_ hears of
// the drop either way.
void on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                           GtkSelectionData* selection, guint, guint time, gpointer data) {
  auto* window = static_cast<WebViewWindow*>(data);
  std::vector<std::string> paths;
  if (gchar** uris = gtk_selection_data_get_uris(selection)) {
    for (gchar** u = uris; *u; ++u) {
      if (g_autofree char* path = g_filename_from_uri(*u, nullptr, nullptr)) {
        g_autofree char* text = g_filename_display_name(path);
        paths.emplace_back(text);
      }
    }
    g_strfreev(uris);
  }
  window->drops_.drop(paths, x, y);
  gtk_drag_finish(context, !paths.empty(), FALSE, time);
  // The web view must never open a dropped file itself.
  g_signal_stop_emission_by_name(widget, "drag-data-received");
}

// --- lifecycle and automation -------------------------------------------------------------------

void on_window_destroy(GtkWidget*, gpointer data) {
  auto* window = static_cast<WebViewWindow*>(data);
  // A web process hears that its view has gone only between two of the page's tasks; one that
  // runs long (a big document, a formula, a script) would keep it running on its own.
  if (window->view_) webkit_web_view_terminate_web_process(window->view_);
  // GTK destroys the widgets itself; clearing the pointers makes later calls on this object report
  // the window as gone.
  window->window_ = nullptr;
  window->view_ = nullptr;
  // Destroying any window made here ends the GTK main loop.
  gtk_main_quit();
}

// The page draws its own menu wherever it wants one; the view's own (Back, Reload, ...) never
// shows.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                         gpointer) {
  return TRUE;
}

// Emitted when the page asks to close, for example through window.close(); destroying the window
// runs on_window_destroy.
void on_view_close(WebKitWebView*, gpointer data) {
  auto* window = static_cast<WebViewWindow*>(data);
  if (window->window_) gtk_widget_destroy(window->window_);
}

#ifdef NERITH_AUTOMATION
// Automation sessions get this window's existing view instead of a new one.
WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<WebViewWindow*>(data)->view_;
}

// The session reports the application name and the package version from the app's context.
void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* window = static_cast<WebViewWindow*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "nerith");
  const SemanticVersion& version = window->app_.context().package.version;
  webkit_application_info_set_version(info, version.major, version.minor, version.patch);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), window);
}
#endif

// Configures the default context on the first call only; later calls return it unchanged, so their
// options and first are ignored and automation keeps answering with the first window's view. The
// app pointer given to the scheme handlers must therefore outlive the context.
WebKitWebContext* shared_context(App& app, const WebViewOptions& options, WebViewWindow* first) {
  static WebKitWebContext* context = nullptr;
  if (context) return context;
  context = webkit_web_context_get_default();
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (std::string_view name : {kPageScheme, kLocalFileScheme}) {
    const std::string scheme(name);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_scheme_request, &app,
                                           nullptr);
    // Both schemes are registered as secure and CORS-enabled with WebKit's security manager.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  }
#ifdef NERITH_AUTOMATION
  if (options.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), first);
  }
#else
  (void)options;
  (void)first;
#endif
  return context;
}

// Only a 16 by 16 RGBA image is used; any other size leaves the default icon. The pixbuf wraps
// rgba's bytes without copying them, so they must outlive the icon.
void set_window_icon(GtkWindow* window, const std::vector<std::uint8_t>& rgba) {
  if (rgba.size() != 16 * 16 * 4) return;
  GPtr<GdkPixbuf> icon(gdk_pixbuf_new_from_data(rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, 16, 16,
                                                16 * 4, nullptr, nullptr));
  gtk_window_set_icon(window, icon.get());
}

}  // namespace

// Order: shared context, content manager with scripts and message handler, view and settings, view
// signals, then the GTK window, the first load, showing, and registration with the app.
std::shared_ptr<Window> create_webview_window(App& app, const WindowConfig& config,
                                              const WebViewOptions& options) {
  auto window = std::make_shared<WebViewWindow>(app, config);
  // Every signal handler gets this raw pointer, so the object must outlive its widgets.
  WebViewWindow* raw = window.get();
  WebKitWebContext* context = shared_context(app, options, raw);

  GPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  for (const std::string& script : page_scripts(app)) {
    // Scripts run in the top frame only, before any script of the page's own.
    WebKitUserScript* user_script =
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content.get(), user_script);
    webkit_user_script_unref(user_script);
  }
  webkit_user_content_manager_register_script_message_handler_with_reply(content.get(),
                                                                         kMessageHandler, nullptr);
  g_signal_connect(content.get(), "script-message-with-reply-received::nerith",
                   G_CALLBACK(on_script_message), raw);

  // The context, content manager and automation flag are construct-time properties, so the view is
  // made with g_object_new rather than a plain constructor.
  raw->view_ = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                   content.get(), "is-controlled-by-automation", options.automation, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(raw->view_);
#ifndef NDEBUG
  webkit_settings_set_enable_developer_extras(settings, TRUE);
#endif
  // Scripts cannot open windows unless the user started it.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);

  g_signal_connect(raw->view_, "decide-policy", G_CALLBACK(on_decide_policy), raw);
  g_signal_connect(raw->view_, "create", G_CALLBACK(on_create), raw);
  g_signal_connect(raw->view_, "close", G_CALLBACK(on_view_close), raw);
  g_signal_connect(raw->view_, "context-menu", G_CALLBACK(on_context_menu), nullptr);
  if (startup_trace_requested())
    g_signal_connect(raw->view_, "load-changed", G_CALLBACK(on_load_changed), raw);
  // Without these handlers WebKit's own drop handling stays in place.
  if (config.drag_drop_enabled) {
    g_signal_connect(raw->view_, "drag-motion", G_CALLBACK(on_drag_motion), raw);
    g_signal_connect(raw->view_, "drag-leave", G_CALLBACK(on_drag_leave), raw);
    g_signal_connect(raw->view_, "drag-drop", G_CALLBACK(on_drag_drop), raw);
    g_signal_connect(raw->view_, "drag-data-received", G_CALLBACK(on_drag_data_received), raw);
  }

  raw->window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* gtk_window = GTK_WINDOW(raw->window_);
  gtk_window_set_title(gtk_window, config.title.c_str());
  gtk_window_set_default_size(gtk_window, config.width, config.height);
  // Size hints are set only when either minimum is given; the one left unset becomes 0.
  if (config.min_width || config.min_height) {
    GdkGeometry hints{};
    hints.min_width = config.min_width.value_or(0);
    hints.min_height = config.min_height.value_or(0);
    gtk_window_set_geometry_hints(gtk_window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  gtk_window_set_resizable(gtk_window, config.resizable);
  gtk_window_set_decorated(gtk_window, config.decorations);
  set_window_icon(gtk_window, app.context().default_window_icon);
  gtk_container_add(GTK_CONTAINER(raw->window_), GTK_WIDGET(raw->view_));
  g_signal_connect(raw->window_, "destroy", G_CALLBACK(on_window_destroy), raw);

  // The first load starts before the window is shown, whether or not config.visible is set.
  webkit_web_view_load_uri(raw->view_, raw->first_load_.c_str());
  if (config.visible) gtk_widget_show_all(raw->window_);
  app.add_window(window);
  return window;
}

}  // namespace nerith::shell::linux_platform
