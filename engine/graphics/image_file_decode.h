// Decoding .png and .jpg files of the engine's file system into square power-of-two BGRA buffers
// with the picture in the top-left corner and zeros outside it, or a .png straight into given rows.
#pragma once
#include <cstddef>
#include <cstdint>

struct tw_image_limits;

// limits: what the picture's header may claim before anything is allocated (null: the decoders'
// own 16384 a side); the file's length bounds the claim too.
bool DecodePng(const char* path, uint8_t** pixels, unsigned* width, unsigned* height, unsigned* side, bool* hasAlpha,
               const tw_image_limits* limits = nullptr);
bool DecodeJpeg(const char* path, uint8_t** pixels, unsigned* width, unsigned* height, unsigned* side,
                const tw_image_limits* limits = nullptr);
// Decodes a .png straight into rows the caller owns (B, G, R, A; row y at pixels + y * pitch),
// writing nothing beside the picture; one larger than maxWidth x maxHeight is refused.
bool DecodePngInto(const char* path, uint8_t* pixels, size_t pitch, unsigned maxWidth, unsigned maxHeight,
                   unsigned* width, unsigned* height);
void FreeDecodedImage(uint8_t* pixels);
// The picture's size from the file's header alone, so that limits apply before any decoding; for a
// .png also whether it has alpha of its own (as DecodePng would report it).
bool ReadImageSize(const char* path, bool png, unsigned* width, unsigned* height, bool* hasAlpha = nullptr);
