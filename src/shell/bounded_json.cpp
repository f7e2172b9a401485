#include "shell/bounded_json.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace nerith::shell {
namespace {

using Members = Json::object_t::Container;

// Objects this small find a repeated key by looking; larger ones keep an index of their keys.
constexpr std::size_t kIndexFromMembers = 16;

// One open array or object while its members are read.
struct Frame {
  Json* value;
  std::string key;                                     // the member being read (objects)
  std::unordered_map<std::string, std::size_t> index;  // key -> position, once the object is large
};

// Builds the value from the parser's events. ordered_json's own builder looks every key up in a
// list before adding it, which makes a wide object quadratic; here members are appended.
class BoundedBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  explicit BoundedBuilder(std::size_t max_depth) : max_depth_(max_depth) {}

  bool null() { return add(Json(nullptr)) != nullptr; }
  bool boolean(bool v) { return add(Json(v)) != nullptr; }
  bool number_integer(number_integer_t v) { return add(Json(v)) != nullptr; }
  bool number_unsigned(number_unsigned_t v) { return add(Json(v)) != nullptr; }
  bool number_float(number_float_t v, const string_t&) { return add(Json(v)) != nullptr; }
  bool string(string_t& v) { return add(Json(std::move(v))) != nullptr; }
  bool binary(binary_t& v) { return add(Json::binary(std::move(v))) != nullptr; }
  bool start_object(std::size_t) { return open(Json::object()); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(string_t& k) {
    frames_.back().key = std::move(k);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    error_ = "not valid JSON";
    return false;
  }

  Json& root() { return root_; }
  const std::string& error() const { return error_; }

 private:
  bool open(Json container) {
    if (frames_.size() >= max_depth_) {
      error_ = "nesting deeper than " + std::to_string(max_depth_) + " levels";
      return false;
    }
    Json* placed = add(std::move(container));
    if (!placed) return false;
    // The parent takes no member while this one is open, so `placed` stays where it is.
    frames_.push_back(Frame{placed, {}, {}});
    return true;
  }

  bool close() {
    frames_.pop_back();
    return true;
  }

  // Places `v` where the parser is: the root, the next array element or the current member.
  Json* add(Json v) {
    if (frames_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Frame& frame = frames_.back();
    if (frame.value->is_array()) {
      auto& elements = frame.value->get_ref<Json::array_t&>();
      elements.push_back(std::move(v));
      return &elements.back();
    }
    auto& members = static_cast<Members&>(frame.value->get_ref<Json::object_t&>());
    if (auto existing = find_member(frame, members)) {
      members[*existing].second = std::move(v);
      return &members[*existing].second;
    }
    members.emplace_back(frame.key, std::move(v));
    if (!frame.index.empty()) {
      frame.index.emplace(std::move(frame.key), members.size() - 1);
    } else if (members.size() == kIndexFromMembers) {
      for (std::size_t i = 0; i < members.size(); ++i) frame.index.emplace(members[i].first, i);
    }
    return &members.back().second;
  }

  static std::optional<std::size_t> find_member(const Frame& frame, const Members& members) {
    if (!frame.index.empty()) {
      auto found = frame.index.find(frame.key);
      if (found == frame.index.end()) return std::nullopt;
      return found->second;
    }
    for (std::size_t i = 0; i < members.size(); ++i)
      if (members[i].first == frame.key) return i;
    return std::nullopt;
  }

  std::size_t max_depth_;
  Json root_;
  std::vector<Frame> frames_;
  std::string error_;
};

}  // namespace

Result<Json> parse_bounded_json(std::string_view text, std::size_t max_depth) {
  BoundedBuilder builder(max_depth);
  if (!Json::sax_parse(text.begin(), text.end(), &builder)) {
    return make_error(builder.error().empty() ? "not valid JSON" : builder.error());
  }
  return std::move(builder.root());
}

}  // namespace nerith::shell
