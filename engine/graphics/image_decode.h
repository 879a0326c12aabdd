// Decoding .png and .jpg files of the engine's file system into square power-of-two BGRA buffers
// with the picture in the top-left corner and zeros outside it.
#pragma once
#include <cstdint>

struct tw_image_limits;

// limits: what the picture's header may claim before anything is allocated (null: the decoders'
// own 16384 a side); the file's length bounds the claim too.
bool DecodePng(const char* path, uint8_t** pixels, unsigned* width, unsigned* height, unsigned* side, bool* hasAlpha,
               const tw_image_limits* limits = nullptr);
bool DecodeJpeg(const char* path, uint8_t** pixels, unsigned* width, unsigned* height, unsigned* side,
                const tw_image_limits* limits = nullptr);
void FreeDecodedImage(uint8_t* pixels);
// The picture's size from the file's header alone, so that limits apply before any decoding.
bool ReadImageSize(const char* path, bool png, unsigned* width, unsigned* height);
