// The shell's common file dialogs as the dialog facility's back end. Each dialog runs on a
// thread of its own, started from the main thread, with COM set up there; the calling worker
// waits for the answer, and the main thread stays free meanwhile.

// clang-format off
#include <windows.h>
#include <shobjidl.h>
#include <wrl/client.h>
// clang-format on

#include <future>
#include <memory>
#include <system_error>
#include <thread>

#include "shell/file_dialog.h"
#include "shell/main_loop.h"
#include "shell/platform/windows/com_apartment.h"
#include "shell/platform/windows/wide_text.h"

namespace nerith::shell {
using windows_platform::to_utf8;
using windows_platform::to_wide;
namespace {

using Answer = std::optional<DialogPath>;
using Microsoft::WRL::ComPtr;

enum class DialogKind { open, save };

// The filter texts, kept alive for as long as the dialog holds pointers into them.
struct FilterTexts {
  std::vector<std::wstring> names;
  std::vector<std::wstring> patterns;
  std::vector<COMDLG_FILTERSPEC> specs;
};

FilterTexts filter_texts(const FileDialogRequest& request) {
  FilterTexts texts;
  for (const auto& filter : request.filters) {
    std::wstring pattern;
    for (const auto& extension : filter.extensions) {
      if (!pattern.empty()) pattern += L';';
      pattern += L"*." + to_wide(extension);  // the dialog matches patterns without regard to case
    }
    texts.names.push_back(to_wide(filter.name));
    texts.patterns.push_back(std::move(pattern));
  }
  for (size_t i = 0; i < texts.names.size(); ++i)
    texts.specs.push_back({texts.names[i].c_str(), texts.patterns[i].c_str()});
  return texts;
}

// A chosen item as a local path, or as the address of an item that has none.
Answer chosen_entry(IShellItem& item) {
  wchar_t* text = nullptr;
  if (SUCCEEDED(item.GetDisplayName(SIGDN_FILESYSPATH, &text))) {
    DialogPath answer{std::filesystem::path(text)};
    ::CoTaskMemFree(text);
    return answer;
  }
  if (SUCCEEDED(item.GetDisplayName(SIGDN_URL, &text))) {
    DialogPath answer{to_utf8(text)};
    ::CoTaskMemFree(text);
    return answer;
  }
  return std::nullopt;
}

// Dialog thread. A dialog that cannot be made or shown answers like a cancelled one: the caller
// has no other answer to give the page than none.
Answer show_dialog(DialogKind kind, const FileDialogRequest& request) {
  ComApartment com;
  ComPtr<IFileDialog> dialog;
  const CLSID& type = kind == DialogKind::open ? CLSID_FileOpenDialog : CLSID_FileSaveDialog;
  if (FAILED(::CoCreateInstance(type, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog))))
    return std::nullopt;
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  options |= FOS_FORCEFILESYSTEM;
  options |= kind == DialogKind::open ? FOS_FILEMUSTEXIST : FOS_OVERWRITEPROMPT;
  dialog->SetOptions(options);
  const FilterTexts filters = filter_texts(request);
  if (!filters.specs.empty())
    dialog->SetFileTypes(static_cast<UINT>(filters.specs.size()), filters.specs.data());
  if (kind == DialogKind::save && request.file_name)
    dialog->SetFileName(to_wide(*request.file_name).c_str());
  if (FAILED(dialog->Show(nullptr))) return std::nullopt;  // cancelled, or failed
  ComPtr<IShellItem> item;
  if (FAILED(dialog->GetResult(&item))) return std::nullopt;
  return chosen_entry(*item.Get());
}

Answer show_and_wait(DialogKind kind, const FileDialogRequest& request) {
  auto answer = std::make_shared<std::promise<Answer>>();
  auto future = answer->get_future();
  post_to_main([kind, request, answer] {
    try {
      std::thread([kind, request, answer] {
        answer->set_value(show_dialog(kind, request));
      }).detach();
    } catch (const std::system_error&) {
      answer->set_value(std::nullopt);  // no thread to show it on
    }
  });
  try {
    return future.get();
  } catch (const std::future_error&) {
    return std::nullopt;  // the dialog went away unanswered (the program is ending)
  }
}

class ShellFileDialogBackend final : public FileDialogBackend {
 public:
  Answer pick_file(const FileDialogRequest& request) override {
    return show_and_wait(DialogKind::open, request);
  }
  Answer save_file(const FileDialogRequest& request) override {
    return show_and_wait(DialogKind::save, request);
  }
};

}  // namespace

std::shared_ptr<FileDialogBackend> platform_file_dialog_backend() {
  return std::make_shared<ShellFileDialogBackend>();
}

}  // namespace nerith::shell
