// The settings store: JSON files of keys and values in the per-user data folder named by the
// identifier. The page loads a file once and gets a resource id; reads and changes work on the
// copy in memory (main thread), loading and saving touch the disk on a worker.

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "shell/atomic_file.h"
#include "shell/facilities.h"
#include "shell/facilities/facility_args.h"
#include "shell/facilities/store_file.h"
#include "shell/path_utf8.h"
#include "shell/user_data_folder.h"

namespace nerith::shell {
namespace {
namespace fs = std::filesystem;

struct StoreResource {
  fs::path file;
  Json defaults = Json::object();
  bool auto_save = false;
  std::mutex mutex;  // guards `data`, held only briefly: the main thread takes it
  Json data = Json::object();
  std::mutex save_mutex;  // one save at a time, each writing a copy taken after the one before
  // Cleared when a refused file could not be set aside: a save would write over it.
  std::atomic<bool> may_save = true;
};

struct StoreRegistry {
  std::mutex mutex;
  std::uint64_t next_rid = 1;
  std::map<std::uint64_t, std::shared_ptr<StoreResource>> by_rid;
  std::map<fs::path, std::uint64_t> by_file;
};

using Registry = std::shared_ptr<StoreRegistry>;

Registry registry(App& app) {
  std::any& slot = app.facility_data("store");
  if (!slot.has_value()) slot = std::make_shared<StoreRegistry>();
  return std::any_cast<Registry>(slot);
}

fs::path data_folder(const App& app) {
  return user_data_folder() / app.context().config.identifier;
}

// Store names come from the page: they must stay inside the data folder.
Result<fs::path> store_file(const App& app, const std::string& name) {
  fs::path relative = path_from_utf8(name);
  bool inside = !name.empty() && relative.is_relative() && !relative.has_root_name();
  for (const auto& part : relative)
    if (part == "..") inside = false;
  if (!inside) return make_error("store path must name a file inside the data folder: " + name);
  // Normalised, so that "store.json" and "./store.json" share one copy.
  return (data_folder(app) / relative).lexically_normal();
}

Status save_store(StoreResource& store) {
  std::lock_guard saving(store.save_mutex);
  if (!store.may_save)
    return make_error("save store: " + path_to_utf8(store.file) +
                      " is kept as it is, as it could not be read or moved aside");
  std::string text;
  {
    std::lock_guard lock(store.mutex);
    text = store.data.dump(2, ' ', false, Json::error_handler_t::replace);
  }
  if (auto saved = replace_file_atomically(store.file, text); !saved)
    return make_error("save store: " + saved.error());
  return {};
}

Result<std::shared_ptr<StoreResource>> find_store(App& app, const Invocation& call) {
  auto rid = facility_arg_id(call, "rid");
  if (!rid) return make_error(rid.error());
  auto reg = registry(app);
  std::lock_guard lock(reg->mutex);
  auto it = reg->by_rid.find(*rid);
  if (it == reg->by_rid.end()) return make_error("no store with id " + std::to_string(*rid));
  return it->second;
}

void load(App& app, Invocation& call) {
  auto name = command_arg_string(call, "path");
  if (!name) return call.reject(name.error());
  auto file = store_file(app, *name);
  if (!file) return call.reject(file.error());
  auto store = std::make_shared<StoreResource>();
  store->file = *file;
  if (const Json* options = facility_arg(call, "options"); options && options->is_object()) {
    // autoSave is true, or a delay in milliseconds; either way every change is saved.
    auto auto_save = options->find("autoSave");
    store->auto_save =
        auto_save != options->end() &&
        (auto_save->is_number() || (auto_save->is_boolean() && auto_save->get<bool>()));
    if (auto d = options->find("defaults"); d != options->end() && d->is_object())
      store->defaults = *d;
  }
  answer_on_worker(app, call, [reg = registry(app), store]() -> Result<Json> {
    std::lock_guard lock(reg->mutex);
    // A second load of the same file shares the first one's copy.
    auto [it, inserted] = reg->by_file.try_emplace(store->file, reg->next_rid);
    if (!inserted) return Json(it->second);
    StoreFileContent content = read_store_file(store->file);
    store->data = content.data ? std::move(*content.data) : store->defaults;
    store->may_save = content.may_save;
    reg->by_rid.emplace(reg->next_rid++, store);
    if (content.notice.empty()) return Json(it->second);
    std::fprintf(stderr, "%s\n", content.notice.c_str());
    return Json{{"rid", it->second}, {"notice", content.notice}};
  });
}

void get_store(App& app, Invocation& call) {
  auto name = command_arg_string(call, "path");
  if (!name) return call.reject(name.error());
  auto file = store_file(app, *name);
  if (!file) return call.reject(file.error());
  auto reg = registry(app);
  std::lock_guard lock(reg->mutex);
  auto it = reg->by_file.find(*file);
  call.resolve(it == reg->by_file.end() ? Json(nullptr) : Json(it->second));
}

void save_in_background(App& app, const std::shared_ptr<StoreResource>& store) {
  spawn_command_task(app, [store] { (void)save_store(*store); });
}

// The commands that read or change one loaded store's copy in memory. Nullopt: not one of them.
std::optional<Result<Json>> in_memory(const std::string& command, StoreResource& store,
                                      const Invocation& call, bool& changed) {
  std::lock_guard lock(store.mutex);
  Json& data = store.data;
  auto key = [&] { return command_arg_string(call, "key"); };
  if (command == "get") {
    auto k = key();
    if (!k) return make_error(k.error());
    auto it = data.find(*k);
    return it == data.end() ? Json::array({nullptr, false}) : Json::array({*it, true});
  }
  if (command == "set") {
    auto k = key();
    if (!k) return make_error(k.error());
    auto value = facility_arg_json(call, "value");
    if (!value) return make_error(value.error());
    data[*k] = std::move(*value);
    changed = true;
    return Json(nullptr);
  }
  if (command == "has" || command == "delete") {
    auto k = key();
    if (!k) return make_error(k.error());
    bool present = data.contains(*k);
    if (command == "delete" && present) {
      data.erase(*k);
      changed = true;
    }
    return Json(present);
  }
  if (command == "clear" || command == "reset") {
    data = command == "clear" ? Json::object() : store.defaults;
    changed = true;
    return Json(nullptr);
  }
  if (command == "length") return Json(data.size());
  if (command == "keys" || command == "values" || command == "entries") {
    Json list = Json::array();
    for (const auto& [k, v] : data.items()) {
      if (command == "keys")
        list.push_back(k);
      else if (command == "values")
        list.push_back(v);
      else
        list.push_back(Json::array({k, v}));
    }
    return list;
  }
  return std::nullopt;
}

bool handle_store(App& app, const std::string& command, Invocation& call) {
  if (command == "load") {
    load(app, call);
    return true;
  }
  if (command == "get_store") {
    get_store(app, call);
    return true;
  }
  if (command == "save" || command == "reload") {
    auto store = find_store(app, call);
    if (!store) {
      call.reject(store.error());
      return true;
    }
    answer_on_worker(app, call, [store = *store, command]() -> Result<Json> {
      if (command == "save") {
        if (auto saved = save_store(*store); !saved) return make_error(saved.error());
        return Json(nullptr);
      }
      StoreFileContent fresh = read_store_file(store->file);
      if (!fresh.notice.empty()) std::fprintf(stderr, "%s\n", fresh.notice.c_str());
      std::lock_guard lock(store->mutex);
      store->data = fresh.data ? std::move(*fresh.data) : Json::object();
      store->may_save = fresh.may_save;
      return Json(nullptr);
    });
    return true;
  }
  static const std::set<std::string> kInMemory = {"get",   "set",    "has",  "delete", "clear",
                                                  "reset", "length", "keys", "values", "entries"};
  if (!kInMemory.contains(command)) return false;
  auto store = find_store(app, call);
  if (!store) {
    call.reject(store.error());
    return true;
  }
  bool changed = false;
  auto answer = in_memory(command, **store, call, changed);
  if (changed && (*store)->auto_save) save_in_background(app, *store);
  call.answer(std::move(*answer));
  return true;
}

}  // namespace

void register_settings_store(AppBuilder& builder) {
  add_facility(builder, Facility{"store", nullptr, handle_store});
}

}  // namespace nerith::shell
