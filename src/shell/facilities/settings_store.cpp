// The settings store: JSON files of keys and values in the per-user data folder named by the
// identifier. The page loads a file once and gets a resource id; reads and changes work on the
// copy in memory (main thread), loading and saving touch the disk on a worker.

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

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

// Runs on a worker: the commands that touch the disk.
template <Result<Json> (*body)(StoreResource& store)>
void on_disk(App& app, Invocation& call) {
  auto store = find_store(app, call);
  if (!store) return call.reject(store.error());
  answer_on_worker(app, call, [store = *store]() { return body(*store); });
}

Result<Json> save(StoreResource& store) {
  if (auto saved = save_store(store); !saved) return make_error(saved.error());
  return Json(nullptr);
}

Result<Json> reload(StoreResource& store) {
  StoreFileContent fresh = read_store_file(store.file);
  if (!fresh.notice.empty()) std::fprintf(stderr, "%s\n", fresh.notice.c_str());
  std::lock_guard lock(store.mutex);
  store.data = fresh.data ? std::move(*fresh.data) : Json::object();
  store.may_save = fresh.may_save;
  return Json(nullptr);
}

// Runs on the main thread: the commands that read or change the copy in memory, under its lock.
// `changed` is set by those that change it, which auto-save then writes out.
using InMemoryBody = Result<Json> (*)(StoreResource& store, const Invocation& call, bool& changed);

template <InMemoryBody body>
void in_memory(App& app, Invocation& call) {
  auto store = find_store(app, call);
  if (!store) return call.reject(store.error());
  bool changed = false;
  Result<Json> answer = [&] {
    std::lock_guard lock((*store)->mutex);
    return body(**store, call, changed);
  }();
  if (changed && (*store)->auto_save) save_in_background(app, *store);
  call.answer(std::move(answer));
}

Result<Json> get_value(StoreResource& store, const Invocation& call, bool&) {
  auto key = command_arg_string(call, "key");
  if (!key) return make_error(key.error());
  auto it = store.data.find(*key);
  return it == store.data.end() ? Json::array({nullptr, false}) : Json::array({*it, true});
}

Result<Json> set_value(StoreResource& store, const Invocation& call, bool& changed) {
  auto key = command_arg_string(call, "key");
  if (!key) return make_error(key.error());
  auto value = facility_arg_json(call, "value");
  if (!value) return make_error(value.error());
  store.data[*key] = std::move(*value);
  changed = true;
  return Json(nullptr);
}

template <bool erase>
Result<Json> has_or_delete(StoreResource& store, const Invocation& call, bool& changed) {
  auto key = command_arg_string(call, "key");
  if (!key) return make_error(key.error());
  const bool present = store.data.contains(*key);
  if (erase && present) {
    store.data.erase(*key);
    changed = true;
  }
  return Json(present);
}

template <bool to_defaults>
Result<Json> clear_or_reset(StoreResource& store, const Invocation&, bool& changed) {
  store.data = to_defaults ? store.defaults : Json::object();
  changed = true;
  return Json(nullptr);
}

Result<Json> length(StoreResource& store, const Invocation&, bool&) {
  return Json(store.data.size());
}

// Every entry as `entry(key, value)` gives it, in the store's order.
template <Json (*entry)(const std::string& key, const Json& value)>
Result<Json> list_of(StoreResource& store, const Invocation&, bool&) {
  Json list = Json::array();
  for (const auto& [key, value] : store.data.items()) list.push_back(entry(key, value));
  return list;
}

Json key_of(const std::string& key, const Json&) { return key; }
Json value_of(const std::string&, const Json& value) { return value; }
Json pair_of(const std::string& key, const Json& value) { return Json::array({key, value}); }

struct StoreCommand {
  std::string_view name;
  void (*handle)(App& app, Invocation& call);
};

// The store's commands: a name appears here once, beside its handler.
constexpr StoreCommand kStoreCommands[] = {
    {"load", load},
    {"get_store", get_store},
    {"save", on_disk<save>},
    {"reload", on_disk<reload>},
    {"get", in_memory<get_value>},
    {"set", in_memory<set_value>},
    {"has", in_memory<has_or_delete<false>>},
    {"delete", in_memory<has_or_delete<true>>},
    {"clear", in_memory<clear_or_reset<false>>},
    {"reset", in_memory<clear_or_reset<true>>},
    {"length", in_memory<length>},
    {"keys", in_memory<list_of<key_of>>},
    {"values", in_memory<list_of<value_of>>},
    {"entries", in_memory<list_of<pair_of>>},
};

bool handle_store(App& app, const std::string& command, Invocation& call) {
  for (const auto& row : kStoreCommands) {
    if (row.name == command) {
      row.handle(app, call);
      return true;
    }
  }
  return false;
}

}  // namespace

void register_settings_store(AppBuilder& builder) {
  add_facility(builder, Facility{"store", nullptr, handle_store});
}

}  // namespace nerith::shell
