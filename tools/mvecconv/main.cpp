// mvecconv: writes the ".mvec" vector font of a TrueType or OpenType font, narrowed on request.
#include "tools/mvecconv/mvec_writer.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

// Passes the font path and the width to ConvertFontToMvec and writes the returned bytes unchanged,
// exiting with 2 for wrong usage and 1 for a failed conversion or write.
int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: mvecconv FONT.ttf OUTPUT.mvec [WIDTH_PERCENT]\n");
        return 2;
    }
    // Text without a leading number becomes 0, which ConvertFontToMvec refuses.
    const int width = argc == 4 ? std::atoi(argv[3]) : 100;
    std::vector<uint8_t> image;
    std::string error;
    if (!ConvertFontToMvec(argv[1], DefaultCodeRanges(), &image, &error, width)) {
        std::fprintf(stderr, "mvecconv: %s\n", error.c_str());
        return 1;
    }
    // Opened only after the conversion succeeded, so a bad font leaves an existing output file
    // untouched.
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    if (!out) {
        std::fprintf(stderr, "mvecconv: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s: %d glyphs, %d bytes\n", argv[2], image[4] | image[5] << 8, int(image.size()));
    return 0;
}
