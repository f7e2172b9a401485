// The resources of the built nerith.exe, read back from the file the way the desktop reads them.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "support/beside_suite_windows.h"

namespace {
namespace fs = std::filesystem;
using nerith::testing::beside_this_suite;

// Reads the whole file as raw bytes; a missing file gives an empty string.
std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Copies sizeof(T) bytes from the offset into a value, so unaligned fields can be read; the caller
// must keep at plus sizeof(T) inside bytes, and the byte order is the machine's, little-endian on
// Windows.
template <class T>
T read_le(std::string_view bytes, size_t at) {
  T value{};
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

// Width and height from a PNG's IHDR chunk (big-endian, right after the signature).
std::pair<uint32_t, uint32_t> png_size(std::string_view png) {
  // Assembles four bytes most significant first; going through unsigned char keeps bytes over 0x7F
  // from sign-extending.
  auto be32 = [&](size_t at) {
    auto b = [&](size_t i) {
      return static_cast<uint32_t>(static_cast<unsigned char>(png[at + i]));
    };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
  };
  // Checks "PNG" at bytes 1 to 3 of the signature; width sits at 16 and height at 20, after 8
  // signature bytes, a 4-byte length and "IHDR". Anything shorter or not PNG gives {0, 0}, which
  // matches no expected size.
  if (png.size() < 24 || png.substr(1, 3) != "PNG") return {0, 0};
  return {be32(16), be32(20)};
}

class ExecutableResources : public ::testing::Test {
 protected:
  // The executable is loaded once for the suite as a data file with image resources, so its
  // resources can be read without running any of its code.
  static void SetUpTestSuite() {
    exe_ = beside_this_suite(L"nerith.exe");
    module_ = LoadLibraryExW(exe_.c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  }
  static void TearDownTestSuite() {
    if (module_) FreeLibrary(module_);
  }
  // A failed load fails every test here with the path, instead of each lookup quietly finding
  // nothing.
  void SetUp() override { ASSERT_NE(module_, nullptr) << "cannot load " << exe_.string(); }

  // Returns a view into the loaded module's memory, valid until TearDownTestSuite frees it; a
  // missing resource gives an empty view.
  static std::string_view resource(LPCWSTR type, int id) {
    HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(id), type);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module_, found);
    return {static_cast<const char*>(LockResource(loaded)), SizeofResource(module_, found)};
  }

  static inline fs::path exe_;
  static inline HMODULE module_ = nullptr;
};

TEST_F(ExecutableResources, IconGroupHoldsTheSevenPngImagesOfTheIconFile) {
  const std::string_view group = resource(RT_GROUP_ICON, 1);
  // The group header is 6 bytes, with the image count at offset 4, and each entry after it takes
  // 14 bytes, so seven images make 104 bytes.
  ASSERT_GE(group.size(), 6u);
  const uint16_t count = read_le<uint16_t>(group, 4);
  ASSERT_EQ(count, 7);
  ASSERT_EQ(group.size(), 6u + 14u * count);

  // The .ico directory uses 16-byte entries instead, with the image's byte size at +8 and its file
  // offset at +12, so the same image i is found with a different stride in each table.
  const std::string ico = read_bytes(beside_this_suite(L"icon.ico"));
  ASSERT_EQ(read_le<uint16_t>(ico, 4), count);
  const uint32_t sizes[] = {16, 24, 32, 48, 64, 128, 256};
  for (uint16_t i = 0; i < count; ++i) {
    SCOPED_TRACE("image " + std::to_string(sizes[i]));
    const size_t entry = 6 + 14 * i;
    // The width is a single byte, so 256 is stored as 0 and the check compares with sizes[i] %
    // 256.
    EXPECT_EQ(static_cast<unsigned char>(group[entry]), sizes[i] % 256);  // 0 stands for 256
    EXPECT_EQ(read_le<uint16_t>(group, entry + 6), 32);                   // bits per pixel
    // The entry's last two bytes, at +12, are the RT_ICON id under which the image itself is
    // stored.
    const std::string_view image = resource(RT_ICON, read_le<uint16_t>(group, entry + 12));
    EXPECT_EQ(png_size(image), std::make_pair(sizes[i], sizes[i]));
    const size_t ico_entry = 6 + 16 * i;
    const std::string_view from_file = std::string_view(ico).substr(
        read_le<uint32_t>(ico, ico_entry + 12), read_le<uint32_t>(ico, ico_entry + 8));
    EXPECT_TRUE(image == from_file) << "differs from icons/icon.ico";
  }
}

TEST_F(ExecutableResources, TheLargeImageIsThePagesLogoForLightThemes) {
  const std::string_view group = resource(RT_GROUP_ICON, 1);
  ASSERT_EQ(group.size(), 6u + 14u * 7);
  // The 128-pixel image is the sixth entry, index 5 of the sizes list.
  const size_t entry_128 = 6 + 14 * 5;
  ASSERT_EQ(static_cast<unsigned char>(group[entry_128]), 128);
  const std::string_view image = resource(RT_ICON, read_le<uint16_t>(group, entry_128 + 12));
  EXPECT_TRUE(image == read_bytes(beside_this_suite(L"nerith-dark.png")));
}

TEST_F(ExecutableResources, VersionInformation) {
  // The handle argument is set to zero by the call and not used.
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(exe_.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(exe_.c_str(), 0, size, info.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The root query returns the fixed-size block; MAKELONG takes the low word first, so the high
  // DWORD holds the major number in its high word and the minor number in its low word.
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(5, 0));  // 0.5
  EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, 9));  // .9.0
  EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(5, 0));
  EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(0, 9));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  // One string table, language neutral and Unicode.
  WORD* translations = nullptr;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translations), &length));
  // Four bytes hold exactly one pair of WORDs, a language and a code page; 1200 is the UTF-16 code
  // page.
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(translations[0], 0x0000);
  EXPECT_EQ(translations[1], 1200);

  const std::pair<const wchar_t*, const wchar_t*> strings[] = {
      {L"CompanyName", L"tarnhold"}, {L"FileDescription", L"Nerith Lite"},
      {L"FileVersion", L"0.5.9"},    {L"ProductName", L"Nerith Lite"},
      {L"ProductVersion", L"0.5.9"},
  };
  for (const auto& [key, expected] : strings) {
    // The block name 000004b0 is that pair in hex: language 0000, then 04b0, which is 1200.
    const std::wstring query = std::wstring(L"\\StringFileInfo\\000004b0\\") + key;
    wchar_t* value = nullptr;
    ASSERT_TRUE(
        VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &length))
        << fs::path(key).string();
    EXPECT_EQ(std::wstring(value), expected) << fs::path(key).string();
  }
}

TEST_F(ExecutableResources, ManifestAsksForCommonControlsSixAndPerMonitorDpiAwareness) {
  const std::string manifest(resource(RT_MANIFEST, 1));
  ASSERT_FALSE(manifest.empty());
  // Counts every occurrence, overlapping ones included, since each search resumes one past the
  // last match.
  auto count = [&](std::string_view what) {
    size_t n = 0;
    for (size_t at = manifest.find(what); at != std::string::npos; at = manifest.find(what, at + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(count("<dependency>"), 1u);
  EXPECT_EQ(count("<assemblyIdentity"), 1u);
  EXPECT_EQ(count("name=\"Microsoft.Windows.Common-Controls\""), 1u);
  EXPECT_EQ(count("version=\"6.0.0.0\""), 1u);
  EXPECT_EQ(count("processorArchitecture=\"*\""), 1u);
  // The manifest carries no trustInfo section, so it names no execution level.
  EXPECT_EQ(count("<trustInfo"), 0u);
  // The window scales itself on every monitor; systems before the per-monitor v2 mode read the
  // older setting.
  EXPECT_EQ(count("<application"), 1u);
  EXPECT_EQ(count(">PerMonitorV2</dpiAwareness>"), 1u);
  EXPECT_EQ(count(">true/pm</dpiAware>"), 1u);
}

// A 64-bit window program: started from the desktop it opens no console window.
TEST(ExecutableHeader, IsAGuiSubsystemPe32Plus) {
  const std::string image = read_bytes(beside_this_suite(L"nerith.exe"));
  ASSERT_GT(image.size(), 0x400u);
  ASSERT_EQ(image.substr(0, 2), "MZ");
  // The DOS header's field at 0x3c holds the offset of the "PE\0\0" signature.
  const auto pe = read_le<uint32_t>(image, 0x3c);
  // Keeps the 64-bit header copy below inside the file.
  ASSERT_LT(pe + sizeof(IMAGE_NT_HEADERS64), image.size());
  EXPECT_EQ(image.substr(pe, 4), std::string("PE\0\0", 4));
  const auto headers = read_le<IMAGE_NT_HEADERS64>(image, pe);
  EXPECT_EQ(headers.FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
  EXPECT_EQ(headers.OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR64_MAGIC);
  EXPECT_EQ(headers.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

}  // namespace
