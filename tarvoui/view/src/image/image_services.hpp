// Images of the UI through the program's own image layer: the size probe that documents
// receive, and the decode the painter draws, cached on the registry entry by generation.
#pragma once

#include <QImage>

#include "images/image_registry.hpp"
#include "text/measurer.hpp"

namespace tui {

// Header sniffing first; other formats through the image layer with a one-pixel limit, which
// reports the size without decoding pixels.
int image_layer_probe(void* user_data, const unsigned char* bytes, std::size_t length, std::uint32_t* width,
                      std::uint32_t* height);
ImageDecoder image_layer_decoder();

// The entry's pixels (premultiplied ARGB), decoded once per generation; null for an SVG
// entry and for bytes that do not decode, which are not tried again until re-registered.
const QImage* decoded_image(ImageEntry* entry);
// Decodes performed so far (tests count them to see the cache at work).
int image_decode_count();

}  // namespace tui
