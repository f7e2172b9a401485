/*
 * Replaces a file's content atomically. The content goes to a temporary file in the same folder,
 * is flushed, and is renamed over the target, so readers see either the whole old file or the
 * whole new one. The folder is then flushed so that the rename itself is durable.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "shell/system_error.h"
#include "shell/atomic_file.h"
#include "shell/platform/linux/unique_fd.h"

namespace nerith::shell {
namespace {

Error os_error(std::string_view step) {
  return make_error(std::string(step) + ": " + os_error_text(errno));
}

Status write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_error("write");
    }
    // write may accept fewer bytes than asked, so the loop continues with the rest.
    content.remove_prefix(size_t(n));
  }
  return {};
}

// Writes and flushes the temporary file; the caller removes it on failure.
Status write_temporary(int fd, std::string_view content) {
  if (auto written = write_all(fd, content); !written) return written;
  if (::fsync(fd) != 0) return os_error("flush");
  return {};
}

}  // namespace

Status replace_file_atomically(const std::filesystem::path& file, std::string_view content,
                               const std::function<void()>& before_rename) {
  const std::filesystem::path folder = file.parent_path();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return make_error("create folder: " + ec.message());

  // The temporary name sits in the target's folder, so the rename stays within one file system.
  // mkostemp replaces the six X's with a unique suffix, as in .notes.md.XXXXXX.
  std::string name = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
  std::vector<char> temp(name.begin(), name.end());
  temp.push_back('\0');
  UniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (fd.get() < 0) return os_error("create temporary file");

  Status written = write_temporary(fd.get(), content);
  if (written && fd.close() != 0) written = os_error("close");
  // before_rename runs only after the content is written, flushed and closed, and just before the
  // rename.
  if (written && before_rename) before_rename();
  if (written && ::rename(temp.data(), file.c_str()) != 0) written = os_error("rename");
  if (!written) {
    ::unlink(temp.data());
    return written;
  }
  // Makes the rename itself durable; the content is already safe, so a failure here is ignored.
  UniqueFd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return {};
}

}  // namespace nerith::shell
