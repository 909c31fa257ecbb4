// Decoders that end the process on some inputs instead of failing (librsvg panics, and a Rust
// panic aborts) run in a child of our own program, behind a size-capped pipe, a memory limit
// and a deadline: the file fails and the run goes on.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "tlib_image/image.hpp"

namespace core {

// The program's first argument that makes it serve one isolated decode and exit.
inline constexpr std::string_view ISOLATED_DECODE_ROAD = "/decode-child";

// How to start the child: a program that answers ISOLATED_DECODE_ROAD (our own). Until one is
// set, such decoders run in this process.
void set_isolated_decoder_program(std::filesystem::path program);
bool decodes_in_child(tlib::image::ImageKind kind);

// Decodes `source` (of a kind decodes_in_child accepts) in the child.
tlib::image::ImageResult<tlib::image::DecodedImage> decode_in_child(const std::filesystem::path& source,
                                                                    const tlib::image::DecodeOptions& options);

// The child's side: the arguments after ISOLATED_DECODE_ROAD; the frame goes to standard output,
// a failure's reason to standard error. The result is the exit code.
int serve_isolated_decode(std::span<const std::string> args);

}  // namespace core
