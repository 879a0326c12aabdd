// Builds small PNG and JPEG files in memory with libpng and libjpeg for the decoder and texture tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PngFixture {
    int width = 1;
    int height = 1;
    int colourType = 2;  // libpng colour type
    int bitDepth = 8;
    std::vector<uint8_t> samples;       // rows of packed samples as the colour type and depth want
    std::vector<uint8_t> palette;       // r, g, b triples for palette images
    std::vector<uint8_t> transparency;  // tRNS: palette alphas, or one grey / rgb key (16-bit values)
    double gamma = 0;                   // gAMA value when non-zero
};

std::vector<uint8_t> MakePng(const PngFixture& fixture);

// Baseline JPEG of packed RGB samples.
std::vector<uint8_t> MakeJpeg(int width, int height, const std::vector<uint8_t>& rgb, int quality = 90);

// Reference decode of a JPEG with libjpeg straight to RGB rows.
std::vector<uint8_t> DecodeJpegReference(const std::vector<uint8_t>& data, int* width, int* height);

// A whole file's bytes; empty when it cannot be read.
std::vector<uint8_t> ReadBytes(const std::string& path);

// Writes bytes to a file; returns false when it cannot.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
