#include "shell/embedded_assets.h"

#include <brotli/decode.h>

namespace nerith::shell {

const EmbeddedAsset* EmbeddedAssetTable::find(std::string_view path) const {
  for (const auto& e : entries)
    if (e.path == path) return &e;
  return nullptr;
}

const PageScriptHashEntry* EmbeddedAssetTable::find_page_hashes(std::string_view page) const {
  for (const auto& e : page_script_hashes)
    if (e.page == page) return &e;
  return nullptr;
}

bool decompress_asset(const EmbeddedAsset& asset, std::string& out) {
  out.clear();
  auto* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return false;
  size_t available_in = asset.data.size();
  const uint8_t* next_in = asset.data.data();
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  char buffer[65536];
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    size_t available_out = sizeof buffer;
    auto* next_out = reinterpret_cast<uint8_t*>(buffer);
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out,
                                           &next_out, nullptr);
    out.append(buffer, sizeof buffer - available_out);
  }
  BrotliDecoderDestroyInstance(state);
  return result == BROTLI_DECODER_RESULT_SUCCESS;
}

}  // namespace nerith::shell
