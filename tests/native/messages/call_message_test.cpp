// Reading the page's call messages: what is refused and why, and that no shape of message (deep,
// wide, repeated keys, large) gets further than a clear refusal or a faithful value.

#include "shell/call_message.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/bounded_json.h"

namespace nerith::shell {
namespace {

// Reduces a parse to one comparable string: "err:" followed by the reason on refusal, otherwise
// the command, a space and the compact dump of args. For example, {"cmd":"unwatch_file"} gives
// "unwatch_file {}". This lets one table column state success and failure alike.
std::string outcome(std::string_view text, std::size_t max_bytes = kMaxCallMessageBytes) {
  auto message = parse_call_message(text, max_bytes);
  if (!message) return "err:" + message.error();
  return message->command + " " + message->args.dump();
}

// Builds an empty array `levels` deep: nested_arrays(3) is "[[[]]]". Any count gives valid JSON,
// and 0 gives the empty string.
std::string nested_arrays(std::size_t levels) {
  return std::string(levels, '[') + std::string(levels, ']');
}

// One table row: `name` labels and names the generated test, `text` is the raw message, and
// `expected` is what outcome() must return for it.
struct MessageRow {
  const char* name;
  std::string text;
  std::string expected;
};

// GoogleTest prints a parameter with this, and printing only the name keeps failure output short
// for rows whose text runs to thousands of brackets.
void PrintTo(const MessageRow& row, std::ostream* os) { *os << row.name; }

class CallMessages : public ::testing::TestWithParam<MessageRow> {};

TEST_P(CallMessages, AreReadOrRefusedWithTheReason) {
  EXPECT_EQ(outcome(GetParam().text), GetParam().expected);
}

// The message object itself is one of the levels.
const std::string kDeepestArgs = nested_arrays(kMaxCallNesting - 1);

// kDeepestArgs is kMaxCallNesting - 1 arrays deep, so with the enclosing object the deepest row
// sits exactly at the limit. The next row wraps it in one more bracket, and the 5000-level row
// must give the same refusal. The last argument names each test after its row, so row names must
// stay unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Table, CallMessages,
    ::testing::Values(
        MessageRow{"CommandAndArgs", R"({"cmd":"read_file","args":{"path":"a.md"}})",
                   R"(read_file {"path":"a.md"})"},
        MessageRow{"NoArgsIsAnEmptyObject", R"({"cmd":"unwatch_file"})", "unwatch_file {}"},
        MessageRow{"ArgsOfAnyTypeArePassedOn", R"({"cmd":"x","args":"text"})", R"(x "text")"},
        MessageRow{"NotJson", "not json", "err:invalid IPC message: not valid JSON"},
        MessageRow{"TruncatedJson", R"({"cmd":"x","args":{)",
                   "err:invalid IPC message: not valid JSON"},
        MessageRow{"NotAnObject", "[1,2]", "err:invalid IPC message: expected a JSON object"},
        MessageRow{"NoCommand", R"({"args":{}})", "err:invalid IPC message: missing command name"},
        MessageRow{"CommandNotAString", R"({"cmd":7})",
                   "err:invalid IPC message: missing command name"},
        MessageRow{"DeepestArgsAllowed", R"({"cmd":"x","args":)" + kDeepestArgs + "}",
                   "x " + kDeepestArgs},
        MessageRow{"OneLevelTooDeep", R"({"cmd":"x","args":[)" + kDeepestArgs + "]}",
                   "err:invalid IPC message: nesting deeper than " +
                       std::to_string(kMaxCallNesting) + " levels"},
        // Five thousand levels once overflowed the main thread's stack while being copied.
        MessageRow{"ThousandsOfLevels", R"({"cmd":"x","args":)" + nested_arrays(5000) + "}",
                   "err:invalid IPC message: nesting deeper than " +
                       std::to_string(kMaxCallNesting) + " levels"}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit is compared with the whole message length in bytes. A limit equal to text.size()
// accepts, and text.size() - 1 refuses with both numbers in the reason.
TEST(CallMessageSize, TheLimitItselfIsAllowedAndOneByteMoreIsRefused) {
  const std::string text =
      R"({"cmd":"write_file","args":{"content":")" + std::string(1000, 'x') + R"("}})";
  // Only the first ten characters are compared, which is the command name, so the thousand-x dump
  // stays out of the comparison.
  EXPECT_EQ(outcome(text, text.size()).substr(0, 10), "write_file");
  EXPECT_EQ(outcome(text, text.size() - 1),
            "err:invalid IPC message: message of " + std::to_string(text.size()) +
                " bytes exceeds the limit of " + std::to_string(text.size() - 1) + " bytes");
}

// Without a max_bytes argument kMaxCallMessageBytes applies. A 33 × 1024 × 1024 = 34,603,008-byte
// string plus its envelope must fit under it.
TEST(CallMessageSize, ADocumentOverThirtyTwoMebibytesGetsThrough) {
  const std::string content(33u * 1024 * 1024, 'x');
  auto message =
      parse_call_message(R"({"cmd":"write_file","args":{"content":")" + content + R"("}})");
  ASSERT_TRUE(message) << message.error();
  // get_ref reads the stored string in place, and only its length is compared against the
  // original.
  EXPECT_EQ(message->args["content"].get_ref<const std::string&>().size(), content.size());
}

// Builds {"k0":0,"k1":1,...}, optionally with the first key repeated at the end.
std::string wide_object(std::size_t keys, bool repeat_first = false) {
  // wide_object(2, true) gives {"k0":0,"k1":1,"k0":"again"}.
  std::string text = "{";
  for (std::size_t i = 0; i < keys; ++i)
    text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  if (repeat_first) text += ",\"k0\":\"again\"";
  return text + "}";
}

// Two hundred thousand members at depth limit 4, walked with items(), must come back in insertion
// order with each value equal to its index.
TEST(BoundedJson, AWideObjectKeepsEveryMemberInOrder) {
  constexpr std::size_t kKeys = 200000;
  auto value = parse_bounded_json(wide_object(kKeys), 4);
  ASSERT_TRUE(value) << value.error();
  ASSERT_EQ(value->size(), kKeys);
  std::size_t i = 0;
  for (const auto& [key, member] : value->items()) {
    ASSERT_EQ(key, "k" + std::to_string(i));
    ASSERT_EQ(member, i);
    ++i;
  }
}

// As the standard parser does: the first place, the last value.
TEST(BoundedJson, ARepeatedKeyKeepsItsPlaceAndTakesTheLastValue) {
  // Both a small and a larger object are tried. The repeated k0 leaves the size at `keys`, stays
  // the first key, holds "again", and the whole dump must match Json::parse.
  for (std::size_t keys : {3u, 40u}) {
    auto value = parse_bounded_json(wide_object(keys, /*repeat_first=*/true), 4);
    ASSERT_TRUE(value) << value.error();
    EXPECT_EQ(value->size(), keys);
    EXPECT_EQ(value->begin().key(), "k0");
    EXPECT_EQ(value->front(), "again");
    Json plain = Json::parse(wide_object(keys, true));
    EXPECT_EQ(value->dump(), plain.dump()) << keys << " keys";
  }
}

// Covers an escape pair, a negative number, the largest unsigned 64-bit value, an exponent,
// booleans, null, and empty and nested containers. Comparing dumps with Json::parse also checks
// that each number keeps its kind.
TEST(BoundedJson, ReadsEveryKindOfValueAsTheStandardParserDoes) {
  const std::string text =
      R"({"s":"\u00e9\n","i":-3,"u":18446744073709551615,"f":1.5e3,"t":true,"n":null,)"
      R"("a":[{},[],{"x":[1]}],"o":{"b":{"c":"d"}}})";
  auto value = parse_bounded_json(text, 8);
  ASSERT_TRUE(value) << value.error();
  EXPECT_EQ(value->dump(), Json::parse(text).dump());
}

}  // namespace
}  // namespace nerith::shell
