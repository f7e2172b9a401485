// This platform has no registry of program registrations, so the current user's one is a key
// store of our own in the per-user data folder. It keeps the keys, values and failures of the
// registration real here; the desktop learns of the registration separately (association.h).

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <unordered_map>
#include <vector>

#include "context/build_settings.h"
#include "shell/json.h"
#include "shell/platform/linux/unique_fd.h"
#include "shell/registry.h"
#include "shell/system_error.h"
#include "shell/user_data_folder.h"

namespace nerith::shell {
namespace fs = std::filesystem;

namespace {

Error os_error(int code) { return make_error(os_error_text(code)); }

Status write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_error(errno);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

// Writes a complete new file beside the old one and renames it over, so that a crash or a full
// disk leaves either the old content or the new one, never a mix.
Status replace_file(const fs::path& file, std::string_view bytes) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) return os_error(ec.value());
  fs::path temp = file;
  temp += ".new";
  UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (fd.get() < 0) return os_error(errno);
  Status written = write_all(fd.get(), bytes);
  if (written && ::fsync(fd.get()) != 0) written = os_error(errno);
  if (fd.close() != 0 && written) written = os_error(errno);
  if (written && ::rename(temp.c_str(), file.c_str()) != 0) written = os_error(errno);
  if (!written) {
    ::unlink(temp.c_str());
    return written;
  }
  // Make the rename itself durable; a failure here no longer loses the content.
  UniqueFd folder(::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) ::fsync(folder.get());
  return {};
}

class KeyStore final : public Registry {
 public:
  explicit KeyStore(fs::path file) : file_(std::move(file)) {}

  Result<RegKey> reg_create_key(RegKey parent, std::string_view subkey) override {
    auto base = key_path(parent);
    if (!base) return make_error(base.error());
    if (subkey.empty()) return os_error(EINVAL);
    auto doc = load();
    if (!doc) return make_error(doc.error());
    Json& keys = (*doc)["keys"];
    if (!base->empty() && !keys.contains(*base)) return os_error(ENOENT);

    std::string full = *base;
    bool created = false;
    size_t pos = 0;
    while (pos <= subkey.size()) {
      size_t end = subkey.find('\\', pos);
      if (end == std::string_view::npos) end = subkey.size();
      if (end == pos) return os_error(EINVAL);  // an empty part: "a\\\\b" or a trailing "\\"
      if (!full.empty()) full += '\\';
      full.append(subkey.substr(pos, end - pos));
      if (!keys.contains(full)) {
        keys[full] = Json::object();
        created = true;
      }
      pos = end + 1;
    }
    if (created) {
      Status saved = save(*doc);
      if (!saved) return make_error(saved.error());
    }
    RegKey key{next_id_++};
    open_keys_.emplace(key.id, std::move(full));
    return key;
  }

  Status reg_set_string(RegKey key, std::string_view name, std::string_view value) override {
    return set_value(key, name, Json{{"type", "REG_SZ"}, {"data", value}});
  }

  Status reg_set_empty_none(RegKey key, std::string_view name) override {
    return set_value(key, name, Json{{"type", "REG_NONE"}});
  }

  Status reg_delete_tree(RegKey parent, std::string_view subkey) override {
    auto base = key_path(parent);
    if (!base) return make_error(base.error());
    auto doc = load();
    if (!doc) return make_error(doc.error());
    const std::string full =
        base->empty() ? std::string(subkey) : *base + "\\" + std::string(subkey);
    Json& keys = (*doc)["keys"];
    if (!keys.contains(full)) return os_error(ENOENT);
    const std::string below = full + "\\";
    std::vector<std::string> doomed;
    for (const auto& [name, values] : keys.items())
      if (name == full || std::string_view(name).starts_with(below)) doomed.push_back(name);
    for (const auto& name : doomed) keys.erase(name);
    return save(*doc);
  }

  void reg_close_key(RegKey key) override { open_keys_.erase(key.id); }

  Result<std::string> current_exe_path() override {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return os_error(ec.value());
    return exe.string();
  }

 private:
  Result<std::string> key_path(RegKey key) const {
    if (key == REG_CURRENT_USER) return std::string();
    auto it = open_keys_.find(key.id);
    if (it == open_keys_.end()) return os_error(EBADF);
    return it->second;
  }

  Status set_value(RegKey key, std::string_view name, Json value) {
    auto path = key_path(key);
    if (!path) return make_error(path.error());
    auto doc = load();
    if (!doc) return make_error(doc.error());
    Json& keys = (*doc)["keys"];
    // The key was deleted since it was opened.
    if (path->empty() || !keys.contains(*path)) return os_error(ENOENT);
    keys[*path][std::string(name)] = std::move(value);
    return save(*doc);
  }

  // Read fresh for every operation, so the file is the only state besides the open handles.
  Result<Json> load() const {
    Json empty = {{"keys", Json::object()}};
    UniqueFd fd(::open(file_.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
      if (errno == ENOENT) return empty;
      return os_error(errno);
    }
    std::string text;
    char buffer[16384];
    for (;;) {
      ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return os_error(errno);
      if (n == 0) break;
      text.append(buffer, static_cast<size_t>(n));
    }
    Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object() || !doc.contains("keys") || !doc["keys"].is_object()) return empty;
    return doc;
  }

  Status save(const Json& doc) const {
    return replace_file(file_, doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
  }

  fs::path file_;
  std::unordered_map<uint64_t, std::string> open_keys_;
  uint64_t next_id_ = REG_CURRENT_USER.id + 1;
};

}  // namespace

std::unique_ptr<Registry> open_key_store(fs::path file) {
  return std::make_unique<KeyStore>(std::move(file));
}

std::unique_ptr<Registry> open_user_registry() {
  return open_key_store(user_data_folder() / build_settings::kIdentifier / "registry.json");
}

}  // namespace nerith::shell
