/* PNG decoding with libpng. Errors jump back to tw_decode_png, which holds no C++ objects. */
#include "engine/graphics/image_decoder.h"

#include <png.h>
#include <setjmp.h>
#include <stdlib.h>
#include <string.h>

unsigned tw_power_of_two_above(unsigned n) {
    unsigned side = 1;
    while (side < n && side < 0x80000000u)
        side <<= 1;
    return side;
}

void tw_free_decoded_pixels(unsigned char* pixels) { free(pixels); }

static void png_log(const tw_image_source* source, const char* message) {
    if (source->log)
        source->log(source->context, message);
}

static void png_error_handler(png_structp png, png_const_charp message) {
    const tw_image_source* source = (const tw_image_source*)png_get_error_ptr(png);
    png_log(source, message);
    png_longjmp(png, 1);
}

/* Sources may deliver less than asked; keep reading until the count is met or the data ends. */
static size_t png_read_fully(const tw_image_source* source, unsigned char* data, size_t length) {
    size_t done = 0;
    while (done < length) {
        int chunk = length - done > 0x10000000u ? 0x10000000 : (int)(length - done);
        int got = source->read(source->context, data + done, chunk);
        if (got <= 0)
            break;
        done += (size_t)got;
    }
    return done;
}

static void png_read_handler(png_structp png, png_bytep data, png_size_t length) {
    if (png_read_fully((const tw_image_source*)png_get_io_ptr(png), data, length) != length)
        png_error(png, "Read Error");
}

/* Sets the transforms that turn every kind of file into rows of B, G, R, A bytes and applies them to
   info. Returns whether the picture has alpha of its own: palette transparency counts, an RGB or
   grey colour key does not (its pixels still get alpha 0). */
static int set_bgra_transforms(png_structp png, png_infop info) {
    png_uint_32 width, height;
    int bitDepth, colourType, hasAlpha;
    double fileGamma;

    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, NULL, NULL, NULL);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE || bitDepth < 8 || png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_expand(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0;
    png_set_filler(png, 255, PNG_FILLER_AFTER);
    png_set_bgr(png);
    if (png_get_gAMA(png, info, &fileGamma))
        png_set_gamma(png, 2.2, fileGamma);
    png_read_update_info(png, info);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        hasAlpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0;
    /* Every transformed row is 4 bytes a pixel, whatever the file held. */
    if (png_get_rowbytes(png, info) != (size_t)width * 4)
        png_error(png, "Unexpected row size");
    return hasAlpha;
}

/* Where decode_png puts what it reads. */
typedef enum { PNG_HEADER_ONLY, PNG_OWN_SQUARE, PNG_CALLER_ROWS } png_output;

/* Rows owned by the caller: picture row y goes to base + y * pitch; the picture may be at most
   max_width x max_height. */
typedef struct png_rows {
    unsigned char* base;
    size_t pitch;
    unsigned max_width, max_height;
} png_rows;

/* PNG_HEADER_ONLY reads the header (width, height, has_alpha), nothing decoded; PNG_OWN_SQUARE
   decodes into a new zeroed power-of-two square; PNG_CALLER_ROWS into the rows of `into` and writes
   nothing else there. */
static int decode_png(const tw_image_source* source, tw_decoded_image* out, png_output output,
                      const png_rows* into) {
    unsigned char signature[8];
    png_structp png;
    png_infop info;
    unsigned char* volatile pixels = NULL;
    png_bytep* volatile rows = NULL;
    png_uint_32 width, height, row;
    int hasAlpha;
    unsigned side;
    unsigned char* base;
    size_t pitch;

    memset(out, 0, sizeof(*out));
    if (png_read_fully(source, signature, 8) != 8 || png_sig_cmp(signature, 0, 8) != 0)
        return 0;

    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, (png_voidp)source, png_error_handler, NULL);
    if (!png)
        return 0;
    info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, NULL, NULL);
        return 0;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, NULL);
        free(rows);
        free(pixels);
        return 0;
    }

    png_set_user_limits(png, TW_IMAGE_MAX_SIDE, TW_IMAGE_MAX_SIDE);
    png_set_read_fn(png, (png_voidp)source, png_read_handler);
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    hasAlpha = set_bgra_transforms(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    if (output == PNG_HEADER_ONLY) {
        png_destroy_read_struct(&png, &info, NULL);
        out->width = width;
        out->height = height;
        out->has_alpha = hasAlpha;
        return 1;
    }

    if (output == PNG_CALLER_ROWS) {
        if (width > into->max_width || height > into->max_height || into->pitch < (size_t)width * 4)
            png_error(png, "Picture larger than its surface");
        side = 0;
        base = into->base;
        pitch = into->pitch;
    } else {
        side = tw_power_of_two_above(width > height ? width : height);
        pixels = (unsigned char*)calloc((size_t)side * side, 4);
        if (!pixels)
            png_error(png, "Visual PNG: out of memory");
        base = pixels;
        pitch = (size_t)side * 4;
    }
    rows = (png_bytep*)malloc(sizeof(png_bytep) * (height ? height : 1));
    if (!rows)
        png_error(png, "Visual PNG: out of memory");
    for (row = 0; row < height; ++row)
        rows[row] = base + (size_t)row * pitch;

    png_read_image(png, rows);
    png_read_end(png, NULL);
    free(rows);
    png_destroy_read_struct(&png, &info, NULL);

    out->pixels = pixels;
    out->width = width;
    out->height = height;
    out->side = side;
    out->has_alpha = hasAlpha;
    return 1;
}

int tw_decode_png(const tw_image_source* source, tw_decoded_image* out) {
    return decode_png(source, out, PNG_OWN_SQUARE, NULL);
}

int tw_decode_png_into(const tw_image_source* source, unsigned char* pixels, size_t pitch, unsigned max_width,
                       unsigned max_height, tw_decoded_image* out) {
    png_rows into;
    into.base = pixels;
    into.pitch = pitch;
    into.max_width = max_width;
    into.max_height = max_height;
    return decode_png(source, out, PNG_CALLER_ROWS, &into);
}

int tw_read_png_size(const tw_image_source* source, tw_decoded_image* out) {
    return decode_png(source, out, PNG_HEADER_ONLY, NULL);
}
