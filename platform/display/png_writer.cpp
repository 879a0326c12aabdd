// The one PNG encoder: libpng driven row by row into a file or a byte vector.
#include "platform/display/png_writer.h"

#include <cstdio>
#include <cstring>
#include <png.h>

namespace tw::platform {
namespace {

// Encodes a picture as 8-bit PNG, pulling one row at a time from the caller's PngRowSource into a
// single reused buffer and passing it to libpng. WritePngFile and EncodePng both go through Encode
// and hand it a callback that connects libpng to a stdio file or a vector. That callback runs
// after the error jump is armed and before the header is written.
size_t RowBytes(const PngLayout& layout) { return size_t(layout.width) * (layout.alpha ? 4 : 3); }

// One encoding; attach points libpng at its output.
bool Encode(const PngLayout& layout, const PngRowSource& rows, const std::function<void(png_structp)>& attach) {
    if (layout.width <= 0 || layout.height <= 0)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        // Serves both failures: the call accepts a null png, and frees png when only info could
        // not be made.
        png_destroy_write_struct(&png, &info);
        return false;
    }
    std::vector<png_byte> row(RowBytes(layout));
    // libpng reports errors by longjmp; nothing made after this point needs unwinding.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    attach(png);
    png_set_IHDR(png, info, png_uint_32(layout.width), png_uint_32(layout.height), 8,
                 layout.alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    switch (layout.packing) {
    case PngPacking::kDefault: break;
    case PngPacking::kFast:
        // The default filter search and compression took 15-25 ms for a frame.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_compression_level(png, 1);
        break;
    case PngPacking::kSmallest: png_set_compression_level(png, 9); break;
    }
    png_write_info(png, info);
    for (int y = 0; y < layout.height; ++y) {
        rows(y, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

void Append(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A null flush function would make libpng install its own, which takes the io pointer for a FILE*;
// here it is a vector.
void NoFlush(png_structp) {}

}  // namespace

PngRowSource PackedRows(const uint8_t* pixels, const PngLayout& layout) {
    const size_t bytes = RowBytes(layout);
    // Captures the pointer, not the pixels, so they must outlive the returned source. Row 2 of a
    // 10-pixel RGB picture starts at byte 60.
    return [pixels, bytes](int y, uint8_t* row) { std::memcpy(row, pixels + size_t(y) * bytes, bytes); };
}

bool WritePngFile(const std::string& path, const PngLayout& layout, const PngRowSource& rows) {
    // Tested before fopen, because "wb" would create or truncate the file even for a picture
    // Encode refuses.
    if (layout.width <= 0 || layout.height <= 0)
        return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool encoded = Encode(layout, rows, [file](png_structp png) { png_init_io(png, file); });
    // fclose stands first so that the file is closed after a failed encoding too; its result
    // counts because buffered bytes may fail to be written only here.
    return std::fclose(file) == 0 && encoded;
}

bool EncodePng(const PngLayout& layout, const PngRowSource& rows, std::vector<uint8_t>& out) {
    out.clear();
    return Encode(layout, rows, [&out](png_structp png) { png_set_write_fn(png, &out, Append, NoFlush); });
}

}  // namespace tw::platform
