// The local-file scheme serves image and media files from anywhere the user can read, and refuses
// everything else with a status and no bytes.
#include <gtest/gtest.h>

#include <fstream>

#include "shell/asset_server.h"
#include "shell/uri_text.h"
#include "support/test_app.h"

namespace nerith::testing {
namespace {

namespace fs = std::filesystem;

// Content shared by the genuine .png fixtures, padded with 64 more bytes. The explicit length 16
// keeps the embedded NUL characters that a plain literal would stop at.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(64, '\1');
// A small SVG document, in contrast to page.svg below, which has the same ending but HTML inside.
const std::string kSvg = "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>";

class LocalFileScheme : public ::testing::Test {
 protected:
  // Builds what the refusal rows depend on: a folder whose name ends in .png, files whose content
  // does not match their ending, and a .png link that points at a text file.
  void SetUp() override {
    fs::create_directories(dir_ / "pictures" / "folder.png");
    put("pictures/cat.png", kPng);
    // A name with non-ASCII letters, a space, % and #. url_path must encode each of these for the
    // request to find the file.
    put("pictures/Ünïcødé 50% #1.png", kPng);
    put("pictures/diagram.svg", kSvg);
    // The explicit length 12 keeps the leading NUL bytes in the string.
    put("pictures/clip.mp4", std::string("\0\0\0\x18"
                                         "ftypmp42",
                                         12) +
                                 std::string(32, '\0'));
    put("pictures/loud.mp3", "ID3\x04" + std::string(32, '\0'));
    put("notes.txt", "secret notes");
    put("pictures/fake.png", "this is text, not a picture");
    put("pictures/page.svg", "<html><script>alert(1)</script></html>");
    // The link sits among the pictures but its target is the text file, so LinkToTextNamedPng
    // expects it to be refused.
    fs::create_symlink(dir_ / "notes.txt", dir_ / "pictures/link.png");
  }
  void put(const std::string& name, const std::string& bytes) {
    // The temporary ofstream is flushed and closed at the end of the statement, before the next
    // put runs.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  // The path part of the page's local-file URL: "/" + the percent-encoded absolute path.
  std::string url_path(const std::string& name) const {
    // The path is encoded by the same function the app uses, so names with special characters
    // round-trip.
    return "/" + shell::percent_encode_path((dir_ / name).string());
  }

  TempDir dir_;
};

TEST_F(LocalFileScheme, ServesImagesAndMediaWithTheirTypes) {
  struct Row {
    const char* name;
    const char* mime;
  };
  // The served type must match both the ending and the content. The body must equal the file's
  // bytes, read back from disk rather than taken from the constants.
  for (Row row :
       {Row{"pictures/cat.png", "image/png"}, Row{"pictures/Ünïcødé 50% #1.png", "image/png"},
        Row{"pictures/diagram.svg", "image/svg+xml"}, Row{"pictures/clip.mp4", "video/mp4"},
        Row{"pictures/loud.mp3", "audio/mpeg"}}) {
    SCOPED_TRACE(row.name);
    auto served = shell::serve_local_file(url_path(row.name));
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.mime_type, row.mime);
    std::ifstream in(dir_ / row.name, std::ios::binary);
    EXPECT_EQ(served.body, std::string(std::istreambuf_iterator<char>(in), {}));
  }
}

TEST_F(LocalFileScheme, TakesEncodedSlashesAsWellAsPlainOnes) {
  // The page's URL encodes every "/" of the path (encodeURIComponent).
  std::string encoded = "/";
  // Builds the request by hand so every separator becomes %2F while other characters stay raw.
  // Both this form and the unencoded one below must be served.
  for (char c : (dir_ / "pictures/cat.png").string())
    encoded += c == '/' ? std::string("%2F") : std::string(1, c);
  EXPECT_EQ(shell::serve_local_file(encoded).status, 200);
  EXPECT_EQ(shell::serve_local_file("/" + (dir_ / "pictures/cat.png").string()).status, 200);
}

struct RefusalRow {
  const char* name;
  std::string request;  // "@" stands for the test folder, unencoded
  // 400 for a malformed request or one with a .. segment, 403 for something that exists but is not
  // an admitted media file, 404 for a missing file.
  int status;
};

void PrintTo(const RefusalRow& row, std::ostream* os) { *os << row.name; }

class LocalFileRefusal : public LocalFileScheme,
                         public ::testing::WithParamInterface<RefusalRow> {};

TEST_P(LocalFileRefusal, GivesAStatusAndNoBytes) {
  std::string request = GetParam().request;
  // Only the first @ is replaced, and every row has at most one.
  if (auto at = request.find('@'); at != std::string::npos)
    request.replace(at, 1, dir_.path().string());
  auto served = shell::serve_local_file(request);
  EXPECT_EQ(served.status, GetParam().status) << request;
  // A refusal carries no body at all, not even an error text.
  EXPECT_TRUE(served.body.empty());
}

// A .. segment gives 400 even when it leads back to an admitted picture, whether written plainly,
// percent-encoded, or placed between encoded slashes. Bad or cut-short escapes and an encoded NUL
// also give 400. RelativePath shows that the part after the leading slash must itself be an
// absolute path.
INSTANTIATE_TEST_SUITE_P(
    Table, LocalFileRefusal,
    ::testing::Values(RefusalRow{"TextFile", "/@/notes.txt", 403},
                      RefusalRow{"TextFileNamedPng", "/@/pictures/fake.png", 403},
                      RefusalRow{"HtmlNamedSvg", "/@/pictures/page.svg", 403},
                      RefusalRow{"LinkToTextNamedPng", "/@/pictures/link.png", 403},
                      RefusalRow{"Folder", "/@/pictures", 403},
                      RefusalRow{"FolderNamedPng", "/@/pictures/folder.png", 403},
                      RefusalRow{"Missing", "/@/pictures/none.png", 404},
                      RefusalRow{"SystemFile", "//etc/passwd", 403},
                      RefusalRow{"DotDot", "/@/pictures/../pictures/cat.png", 400},
                      RefusalRow{"EncodedDotDot", "/@/pictures/%2e%2e/pictures/cat.png", 400},
                      RefusalRow{"EncodedSlashDotDot", "/@/pictures%2F..%2Fpictures%2Fcat.png",
                                 400},
                      RefusalRow{"DotDotToTextFile", "/@/pictures/../notes.txt", 400},
                      RefusalRow{"MalformedEscape", "/@/pictures/cat%zz.png", 400},
                      RefusalRow{"TruncatedEscape", "/@/pictures/cat.png%2", 400},
                      RefusalRow{"NulByte", "/@/pictures/cat.png%00.png", 400},
                      RefusalRow{"RelativePath", "/pictures/cat.png", 400},
                      RefusalRow{"NoLeadingSlash", "cat.png", 400}, RefusalRow{"Empty", "", 400}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nerith::testing
