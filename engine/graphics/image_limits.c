/* The size checks a picture's header must pass before either decoder allocates for it, so that a
   small file cannot claim a picture whose buffer costs a thousand times its own size. */
#include "engine/graphics/image_decoder.h"

#include <stdio.h>

static void claim_log(const tw_image_source* source, const char* message) {
    if (source->log)
        source->log(source->context, message);
}

int tw_image_claim_allowed(const tw_image_source* source, unsigned width, unsigned height, size_t consumed,
                           unsigned long long min_data_bytes) {
    const tw_image_limits* limits = source->limits;
    /* Missing limits or a zero max_side take the default, and a larger value is cut to it below,
       so a caller can only tighten the bound. */
    unsigned max_side = limits && limits->max_side ? limits->max_side : TW_IMAGE_MAX_SIDE;
    unsigned side;
    unsigned long long buffer_bytes;
    char message[160];

    if (max_side > TW_IMAGE_MAX_SIDE)
        max_side = TW_IMAGE_MAX_SIDE;
    /* This test comes before any size arithmetic: with both sides at most 16384, the square buffer
       is at most 2^30 bytes. */
    if (width == 0 || height == 0 || width > max_side || height > max_side) {
        snprintf(message, sizeof(message), "Picture of %u x %u is outside 1..%u a side", width, height, max_side);
        claim_log(source, message);
        return 0;
    }
    side = tw_power_of_two_above(width > height ? width : height);
    /* The charge is for the square, not the picture: 600 x 20 gives side 1024 and 4194304 bytes. */
    buffer_bytes = (unsigned long long)side * side * 4u;
    if (limits && limits->max_buffer_bytes && buffer_bytes > limits->max_buffer_bytes) {
        snprintf(message, sizeof(message), "Picture of %u x %u needs %llu bytes, more than the %llu allowed", width,
                 height, buffer_bytes, (unsigned long long)limits->max_buffer_bytes);
        claim_log(source, message);
        return 0;
    }
    /* A size of 0 means unknown, and a minimum of 0 means no bound, as for header-only JPEG reads. */
    if (source->size && min_data_bytes) {
        /* The subtraction is unsigned and would wrap if consumed exceeded size, so that case
           counts as nothing left. */
        unsigned long long left = source->size > consumed ? (unsigned long long)(source->size - consumed) : 0u;
        if (left < min_data_bytes) {
            snprintf(message, sizeof(message),
                     "Picture of %u x %u needs at least %llu bytes of data, the file holds %llu after its header",
                     width, height, min_data_bytes, left);
            claim_log(source, message);
            return 0;
        }
    }
    return 1;
}
