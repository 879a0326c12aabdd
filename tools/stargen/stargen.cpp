// Star picture generator: draws a soft star described by a source file (see shiny.star) and
// writes it as an RGBA PNG, white with the star's shape in the alpha channel.
//   stargen source.star output.png
#include "platform/display/png_writer.h"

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

// Takes the first word and number of each line, after cutting it at '#'. Lines without such a pair
// are skipped, further words are ignored, and a repeated key keeps its last value. False means
// only that the file could not be opened.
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
    // The glow falls to about 0.37 of its strength at a distance of glowRadius.
    double value = Get(s, "glow_strength", 1) * std::exp(-(x * x + y * y) / (glowRadius * glowRadius));
    const int rays = std::max(0, int(Get(s, "rays", 4)));
    const double length = Get(s, "ray_length", 10), width = Get(s, "ray_width", 1);
    for (int i = 0; i < rays; i++) {
        // Rays are spread evenly, starting straight up because y grows downwards. Four rays point
        // up, right, down and left.
        const double angle = 2 * pi * i / rays - pi / 2;
        const double along = x * std::cos(angle) + y * std::sin(angle);
        const double across = -x * std::sin(angle) + y * std::cos(angle);
        // Without this, each ray would also extend backwards through the centre.
        if (along < 0)
            continue;
        // Fades linearly to 0 at the tip. With length 10, width 1 and strength 1, a point 5 along
        // and 1 across gets 0.5 * 0.37, about 0.18.
        const double taper = std::max(0.0, 1 - along / length);
        value = std::max(value, Get(s, "ray_strength", 1) * taper * std::exp(-(across * across) / (width * width)));
    }
    return std::clamp(value, 0.0, 1.0);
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
    // The bounds keep the buffer from being empty or larger than 4 MiB, whatever the source file
    // says.
    const int size = std::clamp(int(Get(settings, "size", 32)), 1, 1024);
    std::vector<unsigned char> rgba(size_t(size) * size_t(size) * 4);
    const double centre = size / 2.0;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            unsigned char* p = &rgba[(size_t(y) * size_t(size) + size_t(x)) * 4];
            p[0] = p[1] = p[2] = 255;
            // Adding 0.5 samples pixel centres, which keeps the star symmetric: at size 32,
            // columns 15 and 16 lie at -0.5 and 0.5.
            p[3] = (unsigned char)std::lround(255 * Intensity(settings, x + 0.5 - centre, y + 0.5 - centre));
        }
    const tw::platform::PngLayout layout{size, size, true, tw::platform::PngPacking::kDefault};
    if (!tw::platform::WritePngFile(argv[2], layout, tw::platform::PackedRows(rgba.data(), layout))) {
        std::fprintf(stderr, "stargen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
