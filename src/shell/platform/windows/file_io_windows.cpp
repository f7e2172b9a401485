/*
 * Whole-file reading and writing, and a bounded read of a file's first bytes, over Win32 handles
 * opened on the long-path form of each name. The whole-file calls turn a failing system call into
 * an Error carrying the text of the thread's last error code. The head read instead sorts each
 * failure into a FileHead outcome.
 */
#include <windows.h>

#include <algorithm>

#include "shell/file_io.h"
#include "shell/platform/windows/long_path.h"
#include "shell/platform/windows/unique_handle.h"
#include "shell/system_error.h"

namespace nerith::shell {
namespace {

// Must run straight after the failing call, before any other system call can overwrite the
// thread's last error.
Error last_error() { return make_error(os_error_text(static_cast<int>(GetLastError()))); }

// Others may go on reading, writing, renaming and deleting the file meanwhile, as an editor
// that saves while we read expects.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

Result<std::string> read_whole_file(const std::filesystem::path& path) {
  UniqueHandle file(CreateFileW(windows_platform::long_path_form(path).c_str(), GENERIC_READ,
                                kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return last_error();
  std::string text;
  // The size only reserves capacity; the loop reads until ReadFile returns no bytes, so a file
  // that grows meanwhile is still read to its end, and a failed or zero size just skips the
  // reservation.
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file.get(), &size) && size.QuadPart > 0)
    text.reserve(static_cast<size_t>(size.QuadPart));
  char buffer[1 << 16];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr)) return last_error();
    if (n == 0) break;
    text.append(buffer, n);
  }
  return text;
}

Status write_whole_file(const std::filesystem::path& path, std::string_view content) {
  // CREATE_ALWAYS truncates an existing file; write sharing is left out so no other writer can
  // interleave with this one.
  UniqueHandle file(CreateFileW(windows_platform::long_path_form(path).c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return last_error();
  while (!content.empty()) {
    // WriteFile takes a DWORD count, so writes go in chunks of at most 2^30 bytes: 3 GiB of
    // content takes three calls. A short write leaves the rest for the next turn through
    // remove_prefix(n).
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(content.size(), 1u << 30));
    DWORD n = 0;
    if (!WriteFile(file.get(), content.data(), chunk, &n, nullptr)) return last_error();
    content.remove_prefix(n);
  }
  // Closing is where a delayed write failure would show.
  if (!CloseHandle(file.release())) return last_error();
  return {};
}

FileHead read_file_head(const std::filesystem::path& path, std::size_t max_bytes) {
  const std::wstring name = windows_platform::long_path_form(path);
  WIN32_FILE_ATTRIBUTE_DATA attributes{};
  // Any failure to read the attributes counts as Missing, not only a name that does not exist.
  if (!GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &attributes))
    return {FileHead::Outcome::Missing, {}};
  if (attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
    return {FileHead::Outcome::NotAFile, {}};
  UniqueHandle file(CreateFileW(name.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return {FileHead::Outcome::Unreadable, {}};
  // A device or pipe under a file's name is no image.
  if (GetFileType(file.get()) != FILE_TYPE_DISK) return {FileHead::Outcome::NotAFile, {}};
  FileHead head;
  // Sized up front and cut to what was read: asking for 4096 bytes of a 100-byte file leaves 100,
  // and a max_bytes of zero reads nothing.
  head.bytes.resize(max_bytes);
  size_t filled = 0;
  while (filled < max_bytes) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(max_bytes - filled, 1u << 30));
    if (!ReadFile(file.get(), head.bytes.data() + filled, chunk, &n, nullptr))
      return {FileHead::Outcome::Unreadable, {}};
    if (n == 0) break;
    filled += n;
  }
  head.bytes.resize(filled);
  return head;
}

}  // namespace nerith::shell
