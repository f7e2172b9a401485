/*
 * Hands file-dialog requests to the back end kept in the dialog facility's managed state, and
 * carries each shown dialog's answer to the thread waiting for it. PendingDialogs holds answers
 * only weakly, so that cancel_all can answer every open one with nothing and make each later one
 * start out cancelled.
 */
#include "shell/file_dialog.h"

#include "shell/app.h"

namespace nerith::shell {
namespace {

FileDialogBackend& backend_of(const FileDialogRequest& request) {
  return *managed_state_get<DialogState>(*request.app).backend;
}

}  // namespace

// A second give is ignored, so an answer arriving after cancellation changes nothing. Waiters are
// notified only after the lock is released.
void DialogAnswer::give(std::optional<DialogPath> answer) {
  {
    std::lock_guard lock(mutex_);
    if (answer_) return;
    answer_.emplace(std::move(answer));
  }
  ready_.notify_all();
}

bool DialogAnswer::given() const {
  std::lock_guard lock(mutex_);
  return answer_.has_value();
}

// answer_ nests one optional inside another: the outer one is empty until an answer comes, and the
// inner one is empty when the dialog was cancelled.
std::optional<DialogPath> DialogAnswer::wait() {
  std::unique_lock lock(mutex_);
  ready_.wait(lock, [&] { return answer_.has_value(); });
  return *answer_;
}

std::shared_ptr<DialogAnswer> PendingDialogs::open() {
  auto answer = std::make_shared<DialogAnswer>();
  std::lock_guard lock(mutex_);
  if (closed_) {
    answer->give(std::nullopt);
    return answer;
  }
  // Expired and already answered entries are pruned on each open, so the list holds only the
  // dialogs still owed an answer.
  std::erase_if(open_, [](const auto& held) {
    auto live = held.lock();
    return !live || live->given();
  });
  open_.push_back(answer);
  return answer;
}

void PendingDialogs::cancel_all() {
  std::vector<std::weak_ptr<DialogAnswer>> owed;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    // closed_ is set under the same lock as the swap. An open() that races this call is either
    // swapped out and cancelled here, or it sees closed_ and cancels itself.
    owed.swap(open_);
  }
  for (const auto& held : owed)
    if (auto answer = held.lock()) answer->give(std::nullopt);
}

FileDialogRequest file_dialog_builder(App& app) { return FileDialogRequest{&app, {}, {}}; }

void add_file_filter(FileDialogRequest& request, std::string name,
                     std::vector<std::string> extensions) {
  request.filters.push_back(FileFilter{std::move(name), std::move(extensions)});
}

void set_dialog_file_name(FileDialogRequest& request, std::string name) {
  request.file_name = std::move(name);
}

std::optional<DialogPath> pick_file_blocking(const FileDialogRequest& request) {
  return backend_of(request).pick_file(request);
}

std::optional<DialogPath> save_file_blocking(const FileDialogRequest& request) {
  return backend_of(request).save_file(request);
}

Result<std::filesystem::path> dialog_path_to_path(const DialogPath& answer) {
  if (const auto* path = std::get_if<std::filesystem::path>(&answer.entry)) return *path;
  return make_error("the chosen file has no local path: " + std::get<std::string>(answer.entry));
}

}  // namespace nerith::shell
