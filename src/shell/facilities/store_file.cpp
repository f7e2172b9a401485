#include "shell/facilities/store_file.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <mutex>
#include <optional>

#include "shell/path_utf8.h"

namespace nerith::shell {
namespace {
namespace fs = std::filesystem;

// "20261217T223000Z": sorts by time and holds no character that a file system refuses.
std::string utc_stamp() {
  static std::mutex gmtime_mutex;  // std::gmtime shares one result among threads
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::lock_guard lock(gmtime_mutex);
  char text[32] = "";
  if (const std::tm* utc = std::gmtime(&now))
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", utc);
  return text;
}

// A name beside `file` that nothing has yet.
fs::path aside_name(const fs::path& file) {
  fs::path base = file;
  base += ".damaged-" + utc_stamp();
  fs::path candidate = base;
  std::error_code ec;
  for (int n = 2; fs::symlink_status(candidate, ec).type() != fs::file_type::not_found; ++n) {
    std::string suffix = "-";
    suffix += std::to_string(n);
    candidate = base;
    candidate += suffix;
  }
  return candidate;
}

// Why the file cannot be taken as the store, or nothing; `text` receives the file's content.
std::optional<std::string> refusal(const fs::path& file, const fs::file_status& info,
                                   std::string& text) {
  std::error_code ec;
  if (!fs::is_regular_file(info)) return "is not a regular file";
  const std::uintmax_t size = fs::file_size(file, ec);
  if (!ec && size > kMaxStoreFileBytes)
    return "is larger than " + std::to_string(kMaxStoreFileBytes / (1024 * 1024)) + " MiB";
  std::ifstream in(file, std::ios::binary);
  if (!in) return "cannot be read";
  // Never more than the limit, should the file grow meanwhile.
  text.resize(static_cast<size_t>(kMaxStoreFileBytes) + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.size() > kMaxStoreFileBytes)
    return "is larger than " + std::to_string(kMaxStoreFileBytes / (1024 * 1024)) + " MiB";
  return std::nullopt;
}

}  // namespace

StoreFileContent read_store_file(const fs::path& file) {
  StoreFileContent content;
  std::error_code ec;
  const fs::file_status info = fs::status(file, ec);
  // A link to nothing is refused too: it is something, and saving would replace it.
  if (info.type() == fs::file_type::not_found &&
      fs::symlink_status(file, ec).type() == fs::file_type::not_found)
    return content;
  std::string text;
  std::optional<std::string> reason = refusal(file, info, text);
  if (!reason && text.empty()) {
    content.data = Json::object();
    return content;
  }
  if (!reason) {
    Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_object()) {
      content.data = std::move(parsed);
      return content;
    }
    reason = parsed.is_discarded() ? "is not valid JSON" : "does not hold a JSON object";
  }
  const fs::path aside = aside_name(file);
  fs::rename(file, aside, ec);
  if (ec) {
    content.may_save = false;
    content.notice = "settings file " + path_to_utf8(file) + " " + *reason +
                     "; it could not be moved aside (" + ec.message() +
                     "), so the settings start from their defaults and are not saved";
  } else {
    content.notice = "settings file " + path_to_utf8(file) + " " + *reason + "; moved aside to " +
                     path_to_utf8(aside) + ", the settings start from their defaults";
  }
  return content;
}

}  // namespace nerith::shell
