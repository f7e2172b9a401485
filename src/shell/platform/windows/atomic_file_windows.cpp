// The new content goes to a file beside the old one and is flushed before it takes the old one's
// place, so that a crash or a full disk part-way leaves the old content whole.

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <string>

#include "shell/atomic_file.h"
#include "shell/platform/windows/unique_handle.h"
#include "shell/platform/windows/wide_text.h"
#include "shell/system_error.h"

namespace nerith::shell {
namespace fs = std::filesystem;
namespace {

Error last_error(std::string_view step) {
  return make_error(std::string(step) + ": " + os_error_text(int(::GetLastError())));
}

// A name of its own beside `file`: the process id and a counter tell concurrent writers apart.
fs::path temporary_beside(const fs::path& file, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  fs::path temp = file;
  temp += L"." + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(counter++) +
          L"-" + std::to_wstring(attempt) + L".tmp";
  return temp;
}

Result<UniqueHandle> create_temporary(const fs::path& file, fs::path& temp) {
  for (unsigned attempt = 0;; ++attempt) {
    temp = temporary_beside(file, attempt);
    UniqueHandle handle(::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (handle) return handle;
    if (::GetLastError() != ERROR_FILE_EXISTS || attempt >= 16)
      return last_error("create temporary file");
  }
}

Status write_and_flush(HANDLE handle, std::string_view content) {
  while (!content.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(content.size(), INT_MAX));
    DWORD written = 0;
    if (!::WriteFile(handle, content.data(), chunk, &written, nullptr)) return last_error("write");
    content.remove_prefix(written);
  }
  if (!::FlushFileBuffers(handle)) return last_error("flush");
  return {};
}

// ReplaceFileW keeps what belongs to the old file (its attributes, security and other streams);
// it needs an old file, so a first write moves the new one into place instead.
Status put_in_place(const fs::path& temp, const fs::path& file) {
  if (::ReplaceFileW(file.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                     nullptr))
    return {};
  const DWORD replace_error = ::GetLastError();
  if (replace_error != ERROR_FILE_NOT_FOUND) {
    ::SetLastError(replace_error);
    return last_error("rename");
  }
  if (!::MoveFileExW(temp.c_str(), file.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return last_error("rename");
  return {};
}

}  // namespace

Status replace_file_atomically(const fs::path& file, std::string_view content,
                               const std::function<void()>& before_rename) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) return make_error("create folder: " + ec.message());

  fs::path temp;
  auto handle = create_temporary(file, temp);
  if (!handle) return make_error(handle.error());
  Status written = write_and_flush(handle->get(), content);
  handle->reset();
  if (written && before_rename) before_rename();
  if (written) written = put_in_place(temp, file);
  if (!written) ::DeleteFileW(temp.c_str());
  return written;
}

}  // namespace nerith::shell
