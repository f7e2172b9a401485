/*
 * A test fixture that writes given files into a temporary dist folder, runs tools/gen_assets.mjs
 * under node over it, and loads the produced blob and JSON manifest into a GeneratedTable. The
 * table's views point into buffers the table owns. Helpers find the project root from this file's
 * path and the built dist folder from /proc/self/exe, read and write whole files, and build a
 * 'sha256-<base64>' source text. fixture_page_files and fixture_table build one shared sample set
 * and its table on first use.
 */
#include "asset_fixture.h"

#include <glib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "shell/json.h"

namespace nerith::testing {
namespace fs = std::filesystem;

fs::path source_dir() {
  // tests/native/assets/<this file> -> the project root.
  return fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
}

// Linux only: takes the running test binary's folder and the dist folder inside it.
fs::path built_dist_dir() { return fs::read_symlink("/proc/self/exe").parent_path() / "dist"; }

std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // Throws with the path, so a missing file fails the test with a readable message.
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_bytes(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << bytes;
  // The stream is checked after writing, so a failed write is caught as well as a failed open.
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string sha256_source(const std::string& bytes) {
  GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(sum, reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  guint8 digest[32];
  gsize length = sizeof digest;
  // A SHA-256 digest is 32 bytes, and base64 turns it into 44 characters, giving 'sha256-' plus
  // those 44, in single quotes.
  g_checksum_get_digest(sum, digest, &length);
  g_checksum_free(sum);
  gchar* base64 = g_base64_encode(digest, length);
  std::string source = "'sha256-" + std::string(base64) + "'";
  g_free(base64);
  return source;
}

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "nerith-assets-XXXXXX").string();
  // mkdtemp overwrites the trailing XXXXXX in place, so `pattern` ends up as the created folder's
  // path.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Errors are swallowed so that the destructor never throws.
  fs::remove_all(path_, ignored);
}

namespace {

void run_generator(const fs::path& dist, const fs::path& out) {
  std::string script = (source_dir() / "tools" / "gen_assets.mjs").string();
  std::string dist_text = dist.string(), out_text = out.string();
  char* argv[] = {const_cast<char*>("node"), script.data(), dist_text.data(), out_text.data(),
                  nullptr};
  gchar* errors = nullptr;
  gint status = 0;
  GError* error = nullptr;
  // node is looked up on PATH. Standard output is dropped, and standard error is captured for the
  // failure message.
  bool ran = g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                          &errors, &status, &error);
  std::string message = error ? error->message : (errors ? errors : "");
  g_clear_error(&error);
  g_free(errors);
  // A spawn failure and a non-zero exit both throw. The message prefers the spawn error and
  // otherwise uses the script's standard error.
  if (!ran || !g_spawn_check_wait_status(status, nullptr))
    throw std::runtime_error("gen_assets.mjs failed: " + message);
}

std::vector<std::uint32_t> numbers(const Json& list) {
  return list.get<std::vector<std::uint32_t>>();
}

}  // namespace

GeneratedTable::GeneratedTable(const std::map<std::string, std::string>& files) {
  const fs::path dist = dir_.path() / "dist", out = dir_.path() / "out";
  fs::create_directories(dist);
  for (const auto& [name, bytes] : files) write_bytes(dist / name, bytes);
  run_generator(dist, out);

  const std::string blob = read_bytes(out / "embedded_assets.bin");
  blob_.assign(blob.begin(), blob.end());
  const Json manifest = Json::parse(read_bytes(out / "embedded_assets.json"));
  // Copies a manifest string into texts_ and returns a view of the copy, so the table's views do
  // not refer to the parsed JSON.
  auto keep = [this](std::string text) -> std::string_view { return texts_.emplace_back(text); };

  for (const auto& e : manifest["entries"]) {
    const auto offset = e["offset"].get<std::size_t>(), length = e["length"].get<std::size_t>();
    // The entry must lie inside the blob before it is sliced: offset 10 with length 5 needs at
    // least 15 bytes.
    if (offset + length > blob_.size()) throw std::runtime_error("entry outside the blob");
    entries_.push_back(
        {keep(e["path"].get<std::string>()), std::span(blob_).subspan(offset, length)});
  }
  stream_count_ = manifest["streams"].get<std::size_t>();
  seeds_ = numbers(manifest["index"]["seeds"]);
  slots_ = numbers(manifest["index"]["slots"]);
  for (const auto& h : manifest["scriptHashes"])
    script_hashes_.push_back(keep(h.get<std::string>()));
  for (const auto& p : manifest["pages"]) {
    auto& list = page_hash_lists_.emplace_back();
    for (const auto& h : p["hashes"]) list.push_back(keep(h.get<std::string>()));
  }
  // Pages take views of the hash lists only after every list has been added, so adding to
  // page_hash_lists_ cannot move a list a page already refers to.
  for (std::size_t i = 0; i < page_hash_lists_.size(); ++i)
    pages_.push_back({keep(manifest["pages"][i]["page"].get<std::string>()), page_hash_lists_[i]});
  page_seeds_ = numbers(manifest["pageIndex"]["seeds"]);
  page_slots_ = numbers(manifest["pageIndex"]["slots"]);
  // Assembled last, from this object's own buffers, which the table's views refer to.
  table_ = {entries_, {seeds_, slots_}, script_hashes_, pages_, {page_seeds_, page_slots_}};
}

const std::map<std::string, std::string>& fixture_page_files() {
  static const std::map<std::string, std::string> files = [] {
    // The set includes an empty file, a name with a space, binary bytes with a NUL in them (hence
    // the explicit length 16), both docs.html and docs/index.html, and two scripts with the same
    // content.
    std::map<std::string, std::string> f = {
        {"index.html", "<!doctype html><title>index</title>"},
        {"docs.html", "<!doctype html><title>docs</title>"},
        {"docs/index.html", "<!doctype html><title>docs folder</title>"},
        {"guide/index.html", "<!doctype html><title>guide</title>"},
        {"assets/a.js", "export const a = 1;\n"},
        {"assets/copy-of-a.js", "export const a = 1;\n"},
        {"assets/b.js", "export const b = 2;\n"},
        {"assets/style.css", "body { margin: 0 }\n"},
        {"with space.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"empty.txt", ""},
    };
    for (int i = 0; i < 150; ++i)
      f["assets/font-" + std::to_string(i) + ".woff2"] = "wOF2 face " + std::to_string(i * 7919);
    return f;
  }();
  return files;
}

const GeneratedTable& fixture_table() {
  // The generator runs once per test process; every later call shares this table.
  static const GeneratedTable table(fixture_page_files());
  return table;
}

}  // namespace nerith::testing
