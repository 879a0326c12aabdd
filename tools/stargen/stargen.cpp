// Star picture generator: draws a soft star described by a source file (see shiny.star) and
// writes it as an RGBA PNG, white with the star's shape in the alpha channel.
//   stargen source.star output.png
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Settings = std::map<std::string, double>;

bool ReadSettings(const char* path, Settings* settings) {
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string key;
        double value = 0;
        if (words >> key >> value)
            (*settings)[key] = value;
    }
    return true;
}

double Get(const Settings& settings, const char* key, double fallback) {
    const auto it = settings.find(key);
    return it != settings.end() ? it->second : fallback;
}

// Coverage 0..1 of the star at a pixel centre, measured from the picture's centre.
double Intensity(const Settings& s, double x, double y) {
    const double pi = 3.14159265358979;
    const double glowRadius = Get(s, "glow", 3);
    double value = Get(s, "glow_strength", 1) * std::exp(-(x * x + y * y) / (glowRadius * glowRadius));
    const int rays = std::max(0, int(Get(s, "rays", 4)));
    const double length = Get(s, "ray_length", 10), width = Get(s, "ray_width", 1);
    for (int i = 0; i < rays; i++) {
        const double angle = 2 * pi * i / rays - pi / 2;
        const double along = x * std::cos(angle) + y * std::sin(angle);
        const double across = -x * std::sin(angle) + y * std::cos(angle);
        if (along < 0)
            continue;
        const double taper = std::max(0.0, 1 - along / length);
        value = std::max(value, Get(s, "ray_strength", 1) * taper * std::exp(-(across * across) / (width * width)));
    }
    return std::clamp(value, 0.0, 1.0);
}

bool WritePng(const char* path, int size, const std::vector<unsigned char>& rgba) {
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png != nullptr && info != nullptr;
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(size), png_uint_32(size), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < size; y++)
            png_write_row(png, &rgba[size_t(y) * size_t(size) * 4]);
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: stargen source.star output.png\n");
        return 2;
    }
    Settings settings;
    if (!ReadSettings(argv[1], &settings)) {
        std::fprintf(stderr, "stargen: cannot read %s\n", argv[1]);
        return 1;
    }
    const int size = std::clamp(int(Get(settings, "size", 32)), 1, 1024);
    std::vector<unsigned char> rgba(size_t(size) * size_t(size) * 4);
    const double centre = size / 2.0;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            unsigned char* p = &rgba[(size_t(y) * size_t(size) + size_t(x)) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = (unsigned char)std::lround(255 * Intensity(settings, x + 0.5 - centre, y + 0.5 - centre));
        }
    if (!WritePng(argv[2], size, rgba)) {
        std::fprintf(stderr, "stargen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
