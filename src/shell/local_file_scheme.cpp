// The local-file scheme (asset://localhost/<percent-encoded absolute path>): serves the image and
// media files that documents show, wherever the user can read them, and nothing else. A file is
// served only when both its extension and its first bytes say it is one of those kinds, so a text
// file renamed to .png is refused too.
#include <array>
#include <cstdint>
#include <filesystem>

#include "shell/asset_server.h"
#include "shell/file_io.h"
#include "shell/path_utf8.h"
#include "shell/uri_text.h"

namespace nerith::shell {
namespace {
namespace fs = std::filesystem;

using Sniffer = bool (*)(std::string_view head);

bool starts(std::string_view head, std::string_view magic) { return head.starts_with(magic); }
bool at(std::string_view head, size_t offset, std::string_view magic) {
  return head.size() >= offset + magic.size() && head.substr(offset, magic.size()) == magic;
}

bool is_png(std::string_view h) { return starts(h, "\x89PNG\r\n\x1a\n"); }
bool is_jpeg(std::string_view h) { return starts(h, "\xFF\xD8\xFF"); }
bool is_gif(std::string_view h) { return starts(h, "GIF87a") || starts(h, "GIF89a"); }
bool is_webp(std::string_view h) { return starts(h, "RIFF") && at(h, 8, "WEBP"); }
bool is_bmp(std::string_view h) { return starts(h, "BM"); }
bool is_ico(std::string_view h) { return starts(h, std::string_view("\0\0\1\0", 4)); }
// ISO base media files (MP4, MOV, M4A, AVIF): a box of type "ftyp" first.
bool is_iso_media(std::string_view h) { return at(h, 4, "ftyp"); }
bool is_matroska(std::string_view h) { return starts(h, "\x1A\x45\xDF\xA3"); }
bool is_ogg(std::string_view h) { return starts(h, "OggS"); }
bool is_wave(std::string_view h) { return starts(h, "RIFF") && at(h, 8, "WAVE"); }
bool is_flac(std::string_view h) { return starts(h, "fLaC"); }
// MP3: an ID3 tag, or straight away an MPEG audio frame header.
bool is_mp3(std::string_view h) {
  return starts(h, "ID3") ||
         (h.size() >= 2 && uint8_t(h[0]) == 0xFF && (uint8_t(h[1]) & 0xE0) == 0xE0);
}
// SVG is XML text: after an optional byte-order mark and white space, markup must begin, and the
// root element must be svg.
bool is_svg(std::string_view h) {
  if (starts(h, "\xEF\xBB\xBF")) h.remove_prefix(3);
  size_t first = h.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || h[first] != '<') return false;
  return h.find("<svg") != std::string_view::npos;
}

struct MediaKind {
  std::string_view extension;
  std::string_view mime;
  Sniffer sniff;
};

constexpr std::array<MediaKind, 22> kMediaKinds = {{
    {".png", "image/png", is_png},
    {".apng", "image/apng", is_png},
    {".jpg", "image/jpeg", is_jpeg},
    {".jpeg", "image/jpeg", is_jpeg},
    {".gif", "image/gif", is_gif},
    {".webp", "image/webp", is_webp},
    {".bmp", "image/bmp", is_bmp},
    {".ico", "image/x-icon", is_ico},
    {".avif", "image/avif", is_iso_media},
    {".svg", "image/svg+xml", is_svg},
    {".mp4", "video/mp4", is_iso_media},
    {".m4v", "video/mp4", is_iso_media},
    {".mov", "video/quicktime", is_iso_media},
    {".webm", "video/webm", is_matroska},
    {".mkv", "video/x-matroska", is_matroska},
    {".ogv", "video/ogg", is_ogg},
    {".ogg", "audio/ogg", is_ogg},
    {".oga", "audio/ogg", is_ogg},
    {".opus", "audio/ogg", is_ogg},
    {".mp3", "audio/mpeg", is_mp3},
    {".wav", "audio/wav", is_wave},
    {".flac", "audio/flac", is_flac},
}};

// How many leading bytes the sniffers look at (an SVG's root element may follow a long prolog).
constexpr size_t kSniffBytes = 4096;

std::string lower_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

const MediaKind* kind_for(const fs::path& path) {
  const std::string extension = lower_ascii(path_to_utf8(path.extension()));
  for (const auto& kind : kMediaKinds)
    if (kind.extension == extension) return &kind;
  return nullptr;
}

ServedFile refusal(int status) {
  ServedFile refused;
  refused.status = status;
  refused.mime_type = "text/plain";
  return refused;
}

// The absolute path the request names, or nullopt when it is malformed or climbs with "..". The
// page encodes the path's UTF-8 text.
std::optional<fs::path> requested_path(std::string_view request_path) {
  if (!request_path.starts_with('/')) return std::nullopt;
  request_path.remove_prefix(1);
  auto decoded = percent_decode(request_path);
  if (!decoded || decoded->find('\0') != std::string::npos) return std::nullopt;
  fs::path path = path_from_utf8(*decoded);
  if (!path.is_absolute()) return std::nullopt;
  for (const auto& part : path)
    if (part == "..") return std::nullopt;
  return path;
}

}  // namespace

ServedFile serve_local_file(std::string_view request_path) {
  auto path = requested_path(request_path);
  if (!path) return refusal(400);
  const MediaKind* kind = kind_for(*path);
  if (!kind) return refusal(403);

  // The kind is checked on the first bytes; the platform then streams the file itself.
  const FileHead head = read_file_head(*path, kSniffBytes);
  if (head.outcome == FileHead::Outcome::Missing) return refusal(404);
  if (head.outcome != FileHead::Outcome::Read || !kind->sniff(head.bytes)) return refusal(403);

  ServedFile served;
  served.stream_file = path_to_utf8(*path);
  served.mime_type = std::string(kind->mime);
  return served;
}

}  // namespace nerith::shell
