// The desktop on Linux: GIO's default-program launching and GTK message boxes.
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "shell/desktop.h"

namespace nerith::shell {
namespace {

struct LaunchJob {
  std::function<void(Status)> done;
};

void launch_finished(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<LaunchJob> job(static_cast<LaunchJob*>(data));
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri_finish(result, &error)) {
    job->done({});
    return;
  }
  std::string text = error ? error->message : "unknown error";
  g_clear_error(&error);
  job->done(make_error(text));
}

// The main window, so the box stays above it: the first visible top-level that is not a dialog.
GtkWindow* message_parent() {
  GList* toplevels = gtk_window_list_toplevels();
  GtkWindow* parent = nullptr;
  for (GList* it = toplevels; it && !parent; it = it->next) {
    auto* window = GTK_WINDOW(it->data);
    if (!GTK_IS_DIALOG(window) && gtk_widget_get_visible(GTK_WIDGET(window))) parent = window;
  }
  g_list_free(toplevels);
  return parent;
}

class LinuxDesktop final : public Desktop {
 public:
  void open_uri(const std::string& uri, std::function<void(Status)> done) override {
#ifdef NERITH_AUTOMATION
    // End-to-end runs record what would have been opened instead of starting a browser.
    if (const char* log = std::getenv("NERITH_E2E_OPEN_LOG"); log && *log) {
      std::ofstream(log, std::ios::app) << uri << '\n';
      done({});
      return;
    }
#endif
    auto job = std::make_unique<LaunchJob>(LaunchJob{std::move(done)});
    g_app_info_launch_default_for_uri_async(uri.c_str(), nullptr, nullptr, launch_finished,
                                            job.release());  // taken back by launch_finished
  }

  void show_message(const MessageBox& box) override {
    GtkWindow* parent = message_parent();
    GtkWidget* dialog = gtk_message_dialog_new(
        parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_INFO,
        GTK_BUTTONS_OK, "%s", box.message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), box.title.c_str());
    g_signal_connect_swapped(dialog, "response", G_CALLBACK(gtk_widget_destroy), dialog);
    gtk_widget_show(dialog);
  }
};

}  // namespace

std::shared_ptr<Desktop> platform_desktop() { return std::make_shared<LinuxDesktop>(); }

}  // namespace nerith::shell
