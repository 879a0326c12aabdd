// Decoding engine files with the C decoders; their messages go to the log.
#include "engine/graphics/image_file_decode.h"
#include "engine/core/file.h"
#include "engine/core/log.h"
#include "engine/graphics/image_decoder.h"

namespace {

// The context both callbacks get back as a void pointer. It lives on DecodeWith's stack and
// borrows the path and decoder name, so it is valid only while that call runs.
struct FileSource {
    TFile* file;
    const char* path;
    const char* decoder;
};

int ReadFile(void* context, unsigned char* buffer, int count) {
    return FileRead(static_cast<FileSource*>(context)->file, buffer, count);
}

void LogDecoderMessage(void* context, const char* message) {
    const auto* source = static_cast<FileSource*>(context);
    LogPrintf("%s: %s: %s", source->decoder, source->path, message);
}

// Runs one decoder call over the opened file.
// limits: what the header may claim (null: the decoders' own); the file's length bounds it too.
template <typename DecodeCall>
bool DecodeWith(const char* path, const char* decoder, const tw_image_limits* limits, const DecodeCall& decode) {
    TFile* file = FileOpen(path, kFileRead);
    if (!file)
        return false;
    FileSource context{file, path, decoder};
    // A length of zero or less is passed as 0, which the size check reads as unknown: it then
    // skips its data test instead of finding every picture too big for its file.
    const int size = file->GetSize();
    const tw_image_source source{ReadFile, LogDecoderMessage, &context, size_t(size > 0 ? size : 0), limits};
    const bool ok = decode(&source) != 0;
    FileClose(file);
    return ok;
}

using DecodeFunction = int (*)(const tw_image_source*, tw_decoded_image*);

// Fits the decoders that take just a source and a result. DecodePngInto needs more arguments, so
// it gives DecodeWith a lambda of its own.
bool Decode(const char* path, const char* decoder, DecodeFunction decode, tw_decoded_image* out,
            const tw_image_limits* limits = nullptr) {
    return DecodeWith(path, decoder, limits, [&](const tw_image_source* source) { return decode(source, out); });
}

}  // namespace

bool DecodePng(const char* path, uint8_t** pixels, unsigned* width, unsigned* height, unsigned* side, bool* hasAlpha,
               const tw_image_limits* limits) {
    // The caller's outputs are written only after success. The pixels then belong to the caller,
    // who hands them to FreeDecodedImage.
    tw_decoded_image image{};
    if (!Decode(path, "DecodePng", tw_decode_png, &image, limits))
        return false;
    *pixels = image.pixels;
    *width = image.width;
    *height = image.height;
    *side = image.side;
    *hasAlpha = image.has_alpha != 0;
    return true;
}

bool DecodeJpeg(const char* path, uint8_t** pixels, unsigned* width, unsigned* height, unsigned* side,
                const tw_image_limits* limits) {
    // For a 640 x 480 picture side comes back as 1024, so rows in the buffer are 4096 bytes apart,
    // not 2560.
    tw_decoded_image image{};
    if (!Decode(path, "DecodeJpeg", tw_decode_jpeg, &image, limits))
        return false;
    *pixels = image.pixels;
    *width = image.width;
    *height = image.height;
    *side = image.side;
    return true;
}

bool DecodePngInto(const char* path, uint8_t* pixels, size_t pitch, unsigned maxWidth, unsigned maxHeight,
                   unsigned* width, unsigned* height) {
    // On failure width and height keep their old values, though some of the caller's rows may
    // already be overwritten.
    tw_decoded_image image{};
    if (!DecodeWith(path, "DecodePng", nullptr, [&](const tw_image_source* source) {
            return tw_decode_png_into(source, pixels, pitch, maxWidth, maxHeight, &image);
        }))
        return false;
    *width = image.width;
    *height = image.height;
    return true;
}

bool ReadImageSize(const char* path, bool png, unsigned* width, unsigned* height, bool* hasAlpha) {
    tw_decoded_image image{};
    if (!Decode(path, png ? "DecodePng" : "DecodeJpeg", png ? tw_read_png_size : tw_read_jpeg_size, &image))
        return false;
    *width = image.width;
    *height = image.height;
    // The JPEG reader leaves has_alpha at 0, so a .jpg answers false here.
    if (hasAlpha)
        *hasAlpha = image.has_alpha != 0;
    return true;
}

// The JPEG buffer comes from calloc in the C code, so it must be released through here and not
// with delete[].
void FreeDecodedImage(uint8_t* pixels) { tw_free_decoded_pixels(pixels); }
