// Decoders of rarely met kinds live in codec modules of their own (libqv_codec_<name>.so), loaded
// with their libraries on first use, so that a run that never meets them never loads them.
#pragma once

#include <filesystem>
#include <string>
#include <type_traits>
#include <utility>

#include "decode_internal.hpp"
#include "system_decoder_kinds.hpp"

namespace tlib::image {

// Bumped whenever the table changes, so that a stale module is refused rather than called.
inline constexpr std::uint32_t RARE_CODEC_ABI = 1;

// What a codec module hands back; the entries it does not offer stay null.
struct RareCodecTable {
  std::uint32_t abi = RARE_CODEC_ABI;
  ImageResult<NativeImage> (*decode_native)(ByteView, const DecodeOptions&) = nullptr;
  ImageResult<DecodedImage> (*decode)(ByteView, const DecodeOptions&) = nullptr;
  bool (*can_read)(ByteView) = nullptr;
  ImageResult<std::optional<SystemImage>> (*read_system)(ByteView, const DecodeOptions&) = nullptr;
};

// The module's table, loaded once per process; or Unsupported saying which decoder is missing and
// the loader's reason (the module or one of its libraries not found, a stale module).
ImageResult<const RareCodecTable*> rare_codec(const char* module, const char* what);

// Calls one entry of the module's table, or fails with the module's reason. Each forwarding
// decoder lives in a file of its own: a module links the image layer, and must find there no
// second definition of the decoder it brings.
template <auto ENTRY, class R = std::invoke_result_t<decltype(std::declval<RareCodecTable>().*ENTRY), ByteView,
                                                      const DecodeOptions&>>
R call_rare_codec(const char* module, const char* what, ByteView bytes, const DecodeOptions& options) {
  auto codec = rare_codec(module, what);
  if (!codec) return std::unexpected(std::move(codec.error()));
  return ((*codec)->*ENTRY)(bytes, options);
}

// Where modules are looked for before the program's own folder and the build tree; tests point it
// at a folder without modules to see a missing library fail its file.
void set_rare_codec_dir_for_tests(std::filesystem::path dir);

}  // namespace tlib::image

// The one symbol a codec module exports.
extern "C" const tlib::image::RareCodecTable* qv_rare_codec_table();
