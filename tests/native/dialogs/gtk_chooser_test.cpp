// The real GTK file chooser on a private X server, driven by xdotool the way a user would: type
// a path, press Enter. Skipped where Xvfb or xdotool is missing.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "commands/dialog_commands.h"
#include "shell/file_dialog.h"
#include "support/temp_dir.h"

extern char** environ;

// GTK, fontconfig and friends keep caches for the life of the process, which the leak checker
// reports at exit; this binary's own allocations stay checked.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libgtk-3.so\n"
         "leak:libgdk-3.so\n"
         "leak:libpango\n"
         "leak:libcairo\n"
         "leak:libgio-2.0.so\n"
         "leak:libgobject-2.0.so\n"
         "leak:libglib-2.0.so\n";
}

namespace nerith::commands {
namespace {

namespace fs = std::filesystem;
using nerith::testing::read_bytes;
using nerith::testing::TempDir;
using nerith::testing::write_bytes;

constexpr const char* kProgramName = "nerith-chooser-test";

std::optional<pid_t> spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return std::nullopt;
  return pid;
}

// Runs a shell script to its end.
int run_script(const std::string& script) {
  auto pid = spawn({"sh", "-c", script});
  int status = 0;
  if (!pid || waitpid(*pid, &status, 0) != *pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool on_path(const std::string& program) {
  return run_script("command -v " + program + " >/dev/null") == 0;
}

// An X server of this test's own, on a display number it picks itself.
class PrivateDisplay {
 public:
  bool start() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    const pid_t pid = fork();
    if (pid == 0) {
      // The server ends with this process, however the process ends.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      dup2(fds[1], 3);  // clears close-on-exec on the copy
      execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
      close(fds[0]);
      return false;
    }
    pid_ = pid;
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&ready, 1, 20000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return false;
    display_ = ":" + number;
    return true;
  }
  const std::string& name() const { return display_; }
  ~PrivateDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

class GtkChooserTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!on_path("Xvfb") || !on_path("xdotool")) return;
    home_ = new TempDir();  // GTK may keep recent files and settings under these
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
      setenv(variable, home_->path().c_str(), 1);
    unsetenv("GTK_USE_PORTAL");
    setenv("GSETTINGS_BACKEND", "memory", 1);
    display_ = new PrivateDisplay();
    if (!display_->start()) return;
    setenv("DISPLAY", display_->name().c_str(), 1);
    g_set_prgname(kProgramName);
    ready_ = gtk_init_check(nullptr, nullptr);
    if (ready_) {
      // The chooser starts in the folder list rather than the recent files, which this private
      // home does not have.
      GSettings* settings = g_settings_new("org.gtk.Settings.FileChooser");
      g_settings_set_string(settings, "startup-mode", "cwd");
      g_object_unref(settings);
    }
  }

  static void TearDownTestSuite() {
    // GTK's connection stays open: nothing runs the main loop after this, so the server's end
    // goes unnoticed (closing the display trips over GTK's own clean-up).
    delete display_;
    delete home_;
  }

  void SetUp() override {
    if (!ready_) GTEST_SKIP() << "needs Xvfb and xdotool";
  }

  // Runs the main loop until `done` holds, for at most thirty seconds.
  static bool run_main_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      if (!g_main_context_iteration(nullptr, FALSE))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }

  static GtkWindow* shown_chooser() {
    GtkWindow* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
      auto* widget = GTK_WIDGET(item->data);
      if (GTK_IS_FILE_CHOOSER(widget) && gtk_widget_get_mapped(widget)) found = GTK_WINDOW(widget);
    }
    g_list_free(windows);
    return found;
  }

  // The chooser's text entry that has the keyboard, once it can take keys.
  static GtkEntry* focused_entry() {
    GtkWindow* chooser = shown_chooser();
    GtkWidget* focus = chooser ? gtk_window_get_focus(chooser) : nullptr;
    if (!focus || !GTK_IS_ENTRY(focus) || !gtk_widget_get_realized(focus) ||
        !gtk_widget_get_mapped(focus))
      return nullptr;
    return GTK_ENTRY(focus);
  }

  // True when the shown chooser would answer `path` now.
  static bool chooser_has(const std::string& path) {
    GtkWindow* chooser = shown_chooser();
    if (!chooser) return false;
    gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
    const bool same = chosen && path == chosen;
    g_free(chosen);
    return same;
  }

  // True when Enter would answer the shown chooser: its default button (Open or Save) is enabled.
  // The chooser enables it only once it has taken in the typed name, which can come after the
  // name itself reads back; an Enter before that activates the entry and nothing else.
  static bool chooser_can_answer() {
    GtkWindow* chooser = shown_chooser();
    GtkWidget* accept = chooser ? gtk_window_get_default_widget(chooser) : nullptr;
    return accept && gtk_widget_is_sensitive(accept);
  }

  // Runs xdotool while the main loop goes on, since some of its steps wait for this process.
  static void xdotool(const std::string& arguments) {
    auto pid = spawn({"sh", "-c", "timeout 30 xdotool " + arguments});
    ASSERT_TRUE(pid.has_value());
    int status = 0;
    bool exited = false;
    ASSERT_TRUE(
        run_main_until([&] { return exited = exited || waitpid(*pid, &status, WNOHANG) == *pid; }));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << arguments;
  }

  // Runs `command` on a worker, as the dispatcher does, while this thread runs the main loop and
  // plays the user: wait for the chooser, press `select` (a key that puts the keyboard into the
  // entry for a path and selects its text), type `text`, press Enter. An empty `text` presses
  // Escape instead. Returns the reply as the page would see it, or the error text.
  std::string answer_dialog(std::function<Result<Json>()> command, const std::string& select,
                            const std::string& text) {
    auto reply = std::async(std::launch::async, [&] {
      auto result = command();
      return result ? result->dump() : "error: " + result.error();
    });
    auto answered = [&] {
      return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    };
    [&] {
      ASSERT_TRUE(run_main_until([] { return shown_chooser() != nullptr; })) << "no chooser shown";
      // The chooser is this process's only window.
      xdotool("search --sync --onlyvisible --classname " + std::string(kProgramName) +
              " windowfocus --sync");
      if (text.empty()) {
        xdotool("key Escape");
        return;
      }
      xdotool("key --clearmodifiers " + select);
      ASSERT_TRUE(run_main_until([] { return focused_entry() != nullptr; })) << "no entry";
      xdotool("type --delay 10 '" + text + "'");
      // The entry may complete the name further; what was typed must be there first.
      ASSERT_TRUE(run_main_until([&] {
        GtkEntry* entry = focused_entry();
        return entry && std::string_view(gtk_entry_get_text(entry)).starts_with(text);
      })) << "typed text did not arrive";
      // Enter answers what the chooser itself reads from the entry.
      ASSERT_TRUE(run_main_until([&] { return chooser_has(text); }))
          << "the chooser did not take " << text;
      ASSERT_TRUE(run_main_until(chooser_can_answer)) << "the chooser's answer button stayed off";
      xdotool("key Return");
    }();
    if (!run_main_until(answered)) {
      ADD_FAILURE() << "the dialog did not answer";
      std::abort();  // the worker is still blocked on the dialog; nothing can end it now
    }
    return reply.get();
  }

  inline static TempDir* home_ = nullptr;
  inline static PrivateDisplay* display_ = nullptr;
  inline static bool ready_ = false;

  TempDir dir;
  shell::App app{AppContext{}, [] {
                   auto builder = shell::app_builder_new();
                   shell::manage_state(
                       builder, std::make_shared<shell::DialogState>(
                                    shell::DialogState{shell::platform_file_dialog_backend()}));
                   return builder;
                 }()};
};

TEST_F(GtkChooserTest, OpenDialogReturnsTheTypedFile) {
  write_bytes(dir / "notes.md", "# Typed\n");
  EXPECT_EQ(
      answer_dialog([&] { return open_file_dialog(app); }, "ctrl+l", (dir / "notes.md").native()),
      Json({{"path", (dir / "notes.md").native()}, {"content", "# Typed\n"}}).dump());
}

TEST_F(GtkChooserTest, SaveDialogWritesUnderTheTypedNameWithMarkdownEnding) {
  EXPECT_EQ(answer_dialog([&] { return save_markdown_dialog(app, "draft", "saved text"); },
                          "ctrl+a", (dir / "report").native()),
            Json({{"path", (dir / "report.md").native()}}).dump());
  EXPECT_EQ(read_bytes(dir / "report.md"), "saved text");
}

TEST_F(GtkChooserTest, EscapeCancelsBothDialogs) {
  EXPECT_EQ(answer_dialog([&] { return open_file_dialog(app); }, "", ""), "null");
  EXPECT_EQ(answer_dialog([&] { return save_markdown_dialog(app, "draft", "x"); }, "", ""), "null");
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace nerith::commands
