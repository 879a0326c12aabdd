// Builds small PNG and JPEG files in memory with libpng and libjpeg.
#include "engine/graphics/tests/image_fixtures.h"

#include <cstdio>
#include <cstring>
#include <png.h>
#include <jpeglib.h>

namespace {

// The write callback of libpng. The io pointer is the vector that MakePng registered, and each
// call appends, so the file builds up in order.
void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Memory needs no flushing, but a callback has to be given: with null, libpng uses its own, which
// takes the io pointer for a FILE.
void FlushNothing(png_structp) {}

}  // namespace

std::vector<uint8_t> MakePng(const PngFixture& f) {
    std::vector<uint8_t> out;
    // No error handlers are given and no jump target is set, so a fixture libpng objects to ends
    // the test program instead of returning.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, AppendPngBytes, FlushNothing);
    png_set_IHDR(png, info, f.width, f.height, f.bitDepth, f.colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!f.palette.empty()) {
        std::vector<png_color> colours(f.palette.size() / 3);
        for (size_t i = 0; i < colours.size(); ++i)
            colours[i] = {f.palette[i * 3], f.palette[i * 3 + 1], f.palette[i * 3 + 2]};
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    }
    if (!f.transparency.empty()) {
        // Palette images carry one alpha per entry. Other types carry a single key colour, whose
        // first value serves as grey or as red, whichever the type uses.
        if (f.colourType == PNG_COLOR_TYPE_PALETTE) {
            png_set_tRNS(png, info, f.transparency.data(), static_cast<int>(f.transparency.size()), nullptr);
        } else {
            png_color_16 key{};
            key.gray = f.transparency[0];
            key.red = f.transparency[0];
            key.green = f.transparency.size() > 1 ? f.transparency[1] : 0;
            key.blue = f.transparency.size() > 2 ? f.transparency[2] : 0;
            png_set_tRNS(png, info, nullptr, 0, &key);
        }
    }
    if (f.gamma > 0)
        png_set_gAMA(png, info, f.gamma);
    // Writes the chunks that come before the pixels, so palette, transparency and gamma must all
    // be set by now.
    png_write_info(png, info);
    // Derived from the samples, which works for any depth: a 100 x 30 RGB picture has 9000 / 30 =
    // 300 bytes a row, two 1-bit pixels have 1.
    const size_t rowBytes = f.samples.size() / f.height;
    for (int y = 0; y < f.height; ++y)
        png_write_row(png, const_cast<png_bytep>(f.samples.data() + rowBytes * y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> MakeJpeg(int width, int height, const std::vector<uint8_t>& rgb, int quality) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output and may move it as it grows; buffer and size are final only
    // after jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // jpeg_write_scanlines moves next_scanline on, so the loop needs no counter of its own.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + cinfo.next_scanline * width * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    // Destroying the compressor does not release the output buffer; it came from malloc and
    // belongs to this function.
    free(buffer);
    return out;
}

std::vector<uint8_t> DecodeJpegReference(const std::vector<uint8_t>& data, int* width, int* height) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), data.size());
    jpeg_read_header(&cinfo, TRUE);
    // Has to stand between the header, which sets a default colour space, and the start of
    // decoding, which fixes it.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    *width = cinfo.output_width;
    *height = cinfo.output_height;
    std::vector<uint8_t> rgb(size_t(*width) * *height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = rgb.data() + size_t(cinfo.output_scanline) * *width * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return rgb;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first in the test so that it happens even after a short write. It also counts
    // towards the result, since buffered bytes may fail only then.
    return std::fclose(file) == 0 && ok;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return bytes;
    uint8_t buffer[65536];
    // fread returns 0 at the end and on an error alike, so a failed read yields the bytes gathered
    // up to then.
    for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    return bytes;
}
