// GTK's file chooser as the dialog facility's back end. The chooser lives on the main loop and
// is shown without a nested loop, so the window keeps working while the calling worker waits.

#include <gtk/gtk.h>

#include <cctype>
#include <memory>

#include "shell/app.h"
#include "shell/file_dialog.h"
#include "shell/main_loop.h"
#include "shell/platform/linux/gobject_ptr.h"

namespace nerith::shell {
namespace {

using Answer = std::optional<DialogPath>;

// One shown chooser, owned by its "response" handler and freed when the chooser goes away.
struct ChooserJob {
  GPtr<GtkFileChooserNative> chooser;
  std::shared_ptr<DialogAnswer> answer;
};

// "*.md" matches only lower case; the program's own rule for Markdown names ignores case.
std::string case_blind_pattern(const std::string& extension) {
  std::string pattern = "*.";
  for (unsigned char c : extension) {
    if (std::isalpha(c)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(c));
      pattern += static_cast<char>(std::toupper(c));
      pattern += ']';
    } else {
      pattern += static_cast<char>(c);
    }
  }
  return pattern;
}

Answer chosen_entry(GtkFileChooser* chooser) {
  GPtr<GFile> file(gtk_file_chooser_get_file(chooser));
  if (!file) return std::nullopt;
  if (char* path = g_file_get_path(file.get())) {
    DialogPath answer{std::filesystem::path(path)};
    g_free(path);
    return answer;
  }
  char* uri = g_file_get_uri(file.get());
  DialogPath answer{std::string(uri ? uri : "")};
  g_free(uri);
  return answer;
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* job = static_cast<ChooserJob*>(data);
  job->answer->give(response == GTK_RESPONSE_ACCEPT ? chosen_entry(GTK_FILE_CHOOSER(dialog))
                                                    : std::nullopt);
  gtk_native_dialog_hide(dialog);
  // The emission holds its own reference; the chooser and this job go once it has ended.
  job->chooser.reset();
}

void free_job(gpointer data, GClosure*) { delete static_cast<ChooserJob*>(data); }

// Main thread: builds and shows the chooser; its answer arrives later through `answer`.
void show_chooser(GtkFileChooserAction action, const FileDialogRequest& request,
                  std::shared_ptr<DialogAnswer> answer) {
  auto job = std::make_unique<ChooserJob>();
  job->chooser = GPtr<GtkFileChooserNative>(
      gtk_file_chooser_native_new(nullptr, nullptr, action, nullptr, nullptr));
  job->answer = std::move(answer);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(job->chooser.get());
  for (const auto& filter : request.filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();  // floating; the chooser takes it
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const auto& extension : filter.extensions)
      gtk_file_filter_add_pattern(gtk_filter, case_blind_pattern(extension).c_str());
    gtk_file_chooser_add_filter(chooser, gtk_filter);
  }
  if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (request.file_name) gtk_file_chooser_set_current_name(chooser, request.file_name->c_str());
  }
  GtkNativeDialog* dialog = GTK_NATIVE_DIALOG(job->chooser.get());
  g_signal_connect_data(dialog, "response", G_CALLBACK(on_response), job.release(), free_job,
                        GConnectFlags(0));
  gtk_native_dialog_show(dialog);
}

// The chooser answers through `answer`; so does the dialog facility, "cancelled", when the event
// loop ends first, whether the chooser is shown by then or its showing never ran.
Answer show_and_wait(GtkFileChooserAction action, const FileDialogRequest& request) {
  auto answer = managed_state_get<DialogState>(*request.app).pending->open();
  post_to_main([action, request, answer] {
    if (!answer->given()) show_chooser(action, request, answer);
  });
  return answer->wait();
}

class GtkFileDialogBackend final : public FileDialogBackend {
 public:
  Answer pick_file(const FileDialogRequest& request) override {
    return show_and_wait(GTK_FILE_CHOOSER_ACTION_OPEN, request);
  }
  Answer save_file(const FileDialogRequest& request) override {
    return show_and_wait(GTK_FILE_CHOOSER_ACTION_SAVE, request);
  }
};

}  // namespace

std::shared_ptr<FileDialogBackend> platform_file_dialog_backend() {
  return std::make_shared<GtkFileDialogBackend>();
}

}  // namespace nerith::shell
