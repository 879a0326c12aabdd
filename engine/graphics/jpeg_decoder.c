/* JPEG decoding with libjpeg. libjpeg's fatal errors jump back to tw_decode_jpeg (which holds no
   C++ objects) instead of ending the process, so a bad file is just a failed decode. */
#include "engine/graphics/image_decoder.h"

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>
#include <jerror.h>

enum { kJpegReadBufferSize = 4096 };

typedef struct jpeg_error_state {
    struct jpeg_error_mgr pub;
    jmp_buf recovery;
    const tw_image_source* source;
} jpeg_error_state;

typedef struct jpeg_source_state {
    struct jpeg_source_mgr pub;
    const tw_image_source* source;
    JOCTET* buffer;
    boolean startOfFile;
    size_t delivered; /* bytes of the file handed to libjpeg so far */
    boolean ended;    /* the buffer holds the made-up end marker */
} jpeg_source_state;

static void jpeg_log_message(j_common_ptr cinfo) {
    jpeg_error_state* errors = (jpeg_error_state*)cinfo->err;
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    if (errors->source->log)
        errors->source->log(errors->source->context, message);
}

static void jpeg_error_exit(j_common_ptr cinfo) {
    jpeg_error_state* errors = (jpeg_error_state*)cinfo->err;
    jpeg_log_message(cinfo);
    longjmp(errors->recovery, 1);
}

static void jpeg_source_init(j_decompress_ptr cinfo) { ((jpeg_source_state*)cinfo->src)->startOfFile = TRUE; }

static boolean jpeg_source_fill(j_decompress_ptr cinfo) {
    jpeg_source_state* src = (jpeg_source_state*)cinfo->src;
    int got = src->source->read(src->source->context, src->buffer, kJpegReadBufferSize);
    if (got <= 0) {
        if (src->startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        /* A fake end-of-image marker lets the decoder finish what it has. */
        src->buffer[0] = (JOCTET)0xFF;
        src->buffer[1] = (JOCTET)JPEG_EOI;
        got = 2;
        src->ended = TRUE;
    } else {
        src->delivered += (size_t)got;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = (size_t)got;
    src->startOfFile = FALSE;
    return TRUE;
}

static void jpeg_source_skip(j_decompress_ptr cinfo, long count) {
    jpeg_source_state* src = (jpeg_source_state*)cinfo->src;
    if (count <= 0)
        return;
    while (count > (long)src->pub.bytes_in_buffer) {
        count -= (long)src->pub.bytes_in_buffer;
        jpeg_source_fill(cinfo);
    }
    src->pub.next_input_byte += (size_t)count;
    src->pub.bytes_in_buffer -= (size_t)count;
}

static void jpeg_source_term(j_decompress_ptr cinfo) { (void)cinfo; }

static void jpeg_attach_source(j_decompress_ptr cinfo, const tw_image_source* source) {
    jpeg_source_state* src =
        (jpeg_source_state*)(*cinfo->mem->alloc_small)((j_common_ptr)cinfo, JPOOL_PERMANENT, sizeof(jpeg_source_state));
    src->buffer = (JOCTET*)(*cinfo->mem->alloc_small)((j_common_ptr)cinfo, JPOOL_PERMANENT, kJpegReadBufferSize);
    src->source = source;
    src->startOfFile = TRUE;
    src->delivered = 0;
    src->ended = FALSE;
    src->pub.init_source = jpeg_source_init;
    src->pub.fill_input_buffer = jpeg_source_fill;
    src->pub.skip_input_data = jpeg_source_skip;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = jpeg_source_term;
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = NULL;
    cinfo->src = &src->pub;
}

/* Spreads the row's 3-byte R, G, B pixels to 4-byte B, G, R, 255 in place, from the right so no
   pixel is overwritten before it is read. */
static void jpeg_expand_row(unsigned char* row, unsigned width) {
    unsigned i = width;
    while (i-- > 0) {
        unsigned char r = row[i * 3], g = row[i * 3 + 1], b = row[i * 3 + 2];
        row[i * 4] = b;
        row[i * 4 + 1] = g;
        row[i * 4 + 2] = r;
        row[i * 4 + 3] = 255;
    }
}

/* The least data the first scan can hold: each block of its components costs at least two bits in a
   sequential Huffman scan (a DC code and an end-of-block code) and one in a progressive DC scan.
   Arithmetic coding can spend less than a bit on a block, so it gets no bound. */
static unsigned long long jpeg_min_scan_bytes(j_decompress_ptr cinfo) {
    unsigned long long blocks = 0;
    int i;
    if (cinfo->arith_code)
        return 0;
    for (i = 0; i < cinfo->comps_in_scan; ++i)
        blocks += (unsigned long long)cinfo->cur_comp_info[i]->width_in_blocks * cinfo->cur_comp_info[i]->height_in_blocks;
    return (blocks * (cinfo->progressive_mode ? 1u : 2u) + 7u) / 8u;
}

/* The header's claim against the caller's limits and, for a full decode, against the data left. */
static int jpeg_claim_allowed(j_decompress_ptr cinfo, const tw_image_source* source, int size_only) {
    const jpeg_source_state* src = (const jpeg_source_state*)cinfo->src;
    const size_t consumed = src->ended ? src->delivered : src->delivered - src->pub.bytes_in_buffer;
    if (!size_only && cinfo->progressive_mode && cinfo->Ss != 0) {
        /* Its DC coefficients never come, and its AC scans can claim any size in a few bytes. */
        if (source->log)
            source->log(source->context, "Progressive picture does not start with its DC scan");
        return 0;
    }
    return tw_image_claim_allowed(source, cinfo->image_width, cinfo->image_height,
                                  consumed, size_only ? 0 : jpeg_min_scan_bytes(cinfo));
}

/* With size_only the header is read and width and height filled, nothing decoded. */
static int decode_jpeg(const tw_image_source* source, tw_decoded_image* out, int size_only) {
    struct jpeg_decompress_struct cinfo;
    jpeg_error_state errors;
    unsigned char* volatile pixels = NULL;
    unsigned side, width, height;

    memset(out, 0, sizeof(*out));
    memset(&cinfo, 0, sizeof(cinfo));
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = jpeg_error_exit;
    errors.pub.output_message = jpeg_log_message;
    errors.source = source;
    if (setjmp(errors.recovery)) {
        jpeg_destroy_decompress(&cinfo);
        free(pixels);
        return 0;
    }

    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = 0x1000000;
    jpeg_attach_source(&cinfo, source);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    if (!jpeg_claim_allowed(&cinfo, source, size_only)) {
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    if (size_only) {
        out->width = cinfo.image_width;
        out->height = cinfo.image_height;
        jpeg_destroy_decompress(&cinfo);
        return 1;
    }

    jpeg_start_decompress(&cinfo);
    width = cinfo.output_width;
    height = cinfo.output_height;
    if (cinfo.output_components != 3)
        ERREXIT(&cinfo, JERR_CONVERSION_NOTIMPL);
    side = tw_power_of_two_above(width > height ? width : height);
    pixels = (unsigned char*)calloc((size_t)side * side, 4);
    if (!pixels)
        ERREXIT1(&cinfo, JERR_OUT_OF_MEMORY, 0);
    while (cinfo.output_scanline < height) {
        unsigned char* row = pixels + (size_t)cinfo.output_scanline * side * 4;
        JSAMPROW rows[1];
        rows[0] = row;
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1)
            ERREXIT(&cinfo, JERR_INPUT_EOF);
        jpeg_expand_row(row, width);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);

    out->pixels = pixels;
    out->width = width;
    out->height = height;
    out->side = side;
    out->has_alpha = 0;
    return 1;
}

int tw_decode_jpeg(const tw_image_source* source, tw_decoded_image* out) { return decode_jpeg(source, out, 0); }

int tw_read_jpeg_size(const tw_image_source* source, tw_decoded_image* out) { return decode_jpeg(source, out, 1); }
