/*
 * Inflates a Brotli-compressed embedded asset into `out`. It returns false when the decoder cannot
 * be created, or when the stream is damaged, cut short or followed by extra bytes.
 */
#include <brotli/decode.h>

#include <memory>

#include "shell/embedded_assets.h"

namespace nerith::shell {

bool decompress_asset(const EmbeddedAsset& asset, std::string& out) {
  out.clear();
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return false;
  size_t available_in = asset.data.size();
  const uint8_t* next_in = asset.data.data();
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  char buffer[65536];
  // Each pass fills at most the 64 KiB buffer, and the decoder asks for more output while any
  // remains; a 150 KiB asset takes passes of 64, 64 and 22 KiB.
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    size_t available_out = sizeof buffer;
    auto* next_out = reinterpret_cast<uint8_t*>(buffer);
    result = BrotliDecoderDecompressStream(state.get(), &available_in, &next_in, &available_out,
                                           &next_out, nullptr);
    out.append(buffer, sizeof buffer - available_out);
  }
  // A stream that ends early asks for more input; bytes left after its end mean damage too.
  return result == BROTLI_DECODER_RESULT_SUCCESS && available_in == 0;
}

}  // namespace nerith::shell
