/* PNG and JPEG decoding into square power-of-two BGRA buffers, over any byte source.
   Written in C so that the libraries' error jumps never cross C++ frames. */
#pragma once
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Delivers up to count bytes; returns how many came (0 at the end). */
typedef int (*tw_image_read_fn)(void* context, unsigned char* buffer, int count);
/* Receives one diagnostic line from a decoder. */
typedef void (*tw_image_log_fn)(void* context, const char* message);

/* What a caller lets a picture claim before anything is allocated for it; a zero field takes the
   default. */
typedef struct tw_image_limits {
    unsigned max_side;       /* widest and tallest side; 0: TW_IMAGE_MAX_SIDE */
    size_t max_buffer_bytes; /* the decoded square buffer (side * side * 4); 0: what max_side allows */
} tw_image_limits;

typedef struct tw_image_source {
    tw_image_read_fn read;
    tw_image_log_fn log; /* may be null */
    void* context;
    /* Bytes the source holds from where the decoder starts; 0 when unknown. Known, a picture whose
       claimed size needs more compressed data than is left after its header is refused unread. */
    size_t size;
    const tw_image_limits* limits; /* null: the defaults */
} tw_image_source;

/* A decoded picture: side x side pixels of 4 bytes (blue, green, red, alpha), the picture in the
   top-left corner and zeros (transparent black) outside it. */
typedef struct tw_decoded_image {
    unsigned char* pixels;
    unsigned width;
    unsigned height;
    unsigned side;
    int has_alpha;
} tw_decoded_image;

/* Largest picture side accepted; bigger files are refused rather than allocated. */
#define TW_IMAGE_MAX_SIDE 16384u

/* Both return 1 with out filled, or 0 with out->pixels null. */
int tw_decode_png(const tw_image_source* source, tw_decoded_image* out);
int tw_decode_jpeg(const tw_image_source* source, tw_decoded_image* out);
void tw_free_decoded_pixels(unsigned char* pixels);
/* Decodes into rows the caller owns: picture row y goes to the width * 4 bytes at pixels + y * pitch
   and nothing else is written. A picture larger than max_width x max_height is refused. Returns 1
   with width, height and has_alpha filled (pixels null, side 0), or 0; a failure may leave the rows
   partly written. */
int tw_decode_png_into(const tw_image_source* source, unsigned char* pixels, size_t pitch, unsigned max_width,
                       unsigned max_height, tw_decoded_image* out);
/* Read only the header: width and height filled (has_alpha too for PNG), no pixels. 1 on success,
   0 otherwise. */
int tw_read_png_size(const tw_image_source* source, tw_decoded_image* out);
int tw_read_jpeg_size(const tw_image_source* source, tw_decoded_image* out);

/* The checks both decoders make once the header is read and before the pixel buffer is allocated:
   width and height within the limits, the square buffer within its limit, and (when the source's
   size is known and min_data_bytes is not 0) at least min_data_bytes left after the consumed
   header bytes. Logs why and returns 0 when the picture is refused. */
int tw_image_claim_allowed(const tw_image_source* source, unsigned width, unsigned height, size_t consumed,
                           unsigned long long min_data_bytes);

/* Smallest power of two (1, 2, 4, ...) at or above n. */
unsigned tw_power_of_two_above(unsigned n);

#ifdef __cplusplus
}
#endif
