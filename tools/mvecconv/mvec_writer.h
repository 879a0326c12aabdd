// Turns the outlines of a TrueType or OpenType font into a ".mvec" vector-font image.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Inclusive code-point ranges.
using TCodeRanges = std::vector<std::pair<uint32_t, uint32_t>>;

// Latin-1, Latin Extended-A, general punctuation, currency signs, letter-like symbols and number
// forms, and the replacement character.
const TCodeRanges& DefaultCodeRanges();

// Converts the glyphs of `ranges` that the font has, their outlines and advances narrowed to
// `widthPercent` of the font's (heights kept). False with `error` set when the font cannot be read
// or its outlines do not fit the 16-bit coordinates at any integer scale.
bool ConvertFontToMvec(const std::string& fontPath, const TCodeRanges& ranges, std::vector<uint8_t>* image,
                       std::string* error, int widthPercent = 100);
