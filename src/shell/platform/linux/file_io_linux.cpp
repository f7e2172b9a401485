/*
 * Reads and writes whole files with POSIX calls, and reads a bounded head of a file. Failures come
 * back as the system's error text, or, for the head, as an outcome kind.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "shell/file_io.h"
#include "shell/platform/linux/unique_fd.h"
#include "shell/system_error.h"

namespace nerith::shell {

Result<std::string> read_whole_file(const std::filesystem::path& path) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return make_error(os_error_text(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return make_error(os_error_text(errno));
  // A FIFO, socket or device has no end to read to; a folder fails below with the system's text.
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
    return make_error("not a regular file: " + path.string());
  std::string text;
  // The size is only a reservation hint; the loop reads until end of file, so a file that grows,
  // or one that reports a size of zero, is still read fully.
  if (st.st_size > 0) text.reserve(static_cast<size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return make_error(os_error_text(errno));
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

Status write_whole_file(const std::filesystem::path& path, std::string_view content) {
  // Truncates and rewrites the file in place; the 0666 mode is narrowed by the process umask.
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.get() < 0) return make_error(os_error_text(errno));
  size_t written = 0;
  while (written < content.size()) {
    ssize_t n = ::write(fd.get(), content.data() + written, content.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return make_error(os_error_text(errno));
    }
    written += static_cast<size_t>(n);
  }
  // The result of close is checked because some file systems report write errors only when the
  // file is closed.
  if (fd.close() != 0) return make_error(os_error_text(errno));
  return {};
}

FileHead read_file_head(const std::filesystem::path& path, std::size_t max_bytes) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  // A status error of any kind counts as Missing.
  if (ec || !std::filesystem::exists(status)) return {FileHead::Outcome::Missing, {}};
  if (!std::filesystem::is_regular_file(status)) return {FileHead::Outcome::NotAFile, {}};
  // O_NONBLOCK keeps the open from waiting, as in read_whole_file, even though the status check
  // above already asked for a regular file.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return {FileHead::Outcome::Unreadable, {}};
  FileHead head;
  // The buffer is sized to max_bytes first and then cut to what was read; for example, max_bytes
  // 4096 on a 100-byte file yields 100 bytes, and max_bytes 0 reads nothing.
  head.bytes.resize(max_bytes);
  size_t filled = 0;
  while (filled < max_bytes) {
    ssize_t n = ::read(fd.get(), head.bytes.data() + filled, max_bytes - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {FileHead::Outcome::Unreadable, {}};
    if (n == 0) break;
    filled += static_cast<size_t>(n);
  }
  head.bytes.resize(filled);
  return head;
}

}  // namespace nerith::shell
