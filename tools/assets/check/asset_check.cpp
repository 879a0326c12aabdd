// The asset check: every manifest name found, loaded through the engine and held to its limits.
#include "tools/assets/check/asset_check.h"
#include "tools/assets/check/event_check.h"
#include "engine/core/path_map.h"
#include "engine/core/string_table.h"
#include "engine/graphics/animated_texture.h"
#include "engine/graphics/byte_reader.h"
#include "engine/graphics/image_file_decode.h"
#include "engine/graphics/texture.h"
#include "engine/script/lauxlib.h"
#include "engine/script/lua.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_data.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <queue>
#include <set>
#include <sstream>

namespace {

// The engine's completion order for a name given without an extension.
const char* const kExtensionOrder[] = {".xml", ".anm", ".jpg", ".png", ".ogg", ".mesh", ".lua"};
// Pixels. A side of exactly 1024 still passes, for a picture's own size as for an animation's
// padded sheet.
constexpr int kLargestSide = 1024;
constexpr double kPreloadedSoundLimit = 2.0;  // seconds; longer sounds would decode while playing

bool Exists(const std::string& name) { return FileExists(TString(name.c_str())); }

// The length is compared first, since size() - n would wrap round for a text shorter than the
// tail.
bool EndsWith(const std::string& text, const char* tail) {
    const size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// Splits at any white space, line ends included, so the checks of layouts and way maps do not
// depend on how the numbers are spread over lines.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

// Blank lines are kept as empty strings, which keeps the line numbers in the credits messages
// right. Only the LF is removed; a carriage return stays in the line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// The whole word must be used up: "12" and "-3" pass, "12a" and "1.5" do not. An empty word needs
// its own test, because strtol then stops at the terminating zero as after a full read.
bool IsInteger(const std::string& word) {
    char* end = nullptr;
    std::strtol(word.c_str(), &end, 10);
    return !word.empty() && *end == '\0';
}

bool IsNumber(const std::string& word) {
    char* end = nullptr;
    std::strtod(word.c_str(), &end);
    return !word.empty() && *end == '\0';
}

// Leaves the text untouched when the file cannot be read. Bytes are copied unchanged, so it serves
// the binary font as well as text.
bool ReadText(const std::string& name, std::string* text) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(TString(name.c_str()), &bytes))
        return false;
    text->assign(bytes.begin(), bytes.end());
    return true;
}

// Files the game reads byte by byte: LF line ends and ASCII only.
std::string PlainTextProblem(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        // Without the cast a byte above 127 would be negative where char is signed, and the test
        // below would miss it.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r')
            return "carriage return at byte " + std::to_string(i);
        if (c > 127)
            return "byte above 127 at " + std::to_string(i);
    }
    return "";
}

// The fallback stands in only for an absent option; one given without a number, such as a bare
// "frames", reads as 0.
int OptionInt(const AssetEntry& entry, const char* key, int fallback) {
    auto it = entry.options.find(key);
    return it == entry.options.end() ? fallback : std::atoi(it->second.c_str());
}

// Like the other checks here, returns the first problem found, or "" when there is none, so the
// order of the tests decides which message appears.
std::string CheckImage(const AssetEntry& entry, const std::string& file) {
    if (EndsWith(entry.name, ".png") || EndsWith(entry.name, ".jpg")) {
        // A sibling animation of the same stem would be read instead of the picture.
        const std::string stem = entry.name.substr(0, entry.name.size() - 4);
        // The stem goes through the same completion as the game's names. For "a/b.png" the lookup
        // of "a/b" tries "a/b" itself, then .xml, .anm and .jpg before .png, so a JPEG of the same
        // stem hides the PNG too.
        const std::string found = ResolveAssetName(stem, false);
        if (found != file)
            return "a lookup of \"" + stem + "\" finds " + found + " instead";
    }
    auto mask = entry.options.find("mask");
    std::shared_ptr<TTexture> texture =
        mask == entry.options.end() ? TTexture::Get(TString(file.c_str()))
                                    : TTexture::GetWithAlphaMask(TString(file.c_str()), TString(mask->second.c_str()));
    if (!texture)
        return "does not load as a picture";
    const int w = texture->GetWidth(), h = texture->GetHeight();
    if (w > kLargestSide || h > kLargestSide)
        return "larger than 1024 pixels a side";
    if (mask != entry.options.end()) {
        // The mask is loaded a second time on its own, because the combined texture does not tell
        // whether the two padded sizes agree. A mask that fails to load is reported here only when
        // a file of that exact name exists.
        std::shared_ptr<TTexture> alone = TTexture::Get(TString(mask->second.c_str()));
        if (alone && !alone->GetPaddedSize().Equals(texture->GetPaddedSize()))
            return "mask " + mask->second + " pads to another square than the picture";
        if (!alone && Exists(mask->second))
            return "mask " + mask->second + " does not load";
    }
    // A power of two has a single bit set, so w & (w - 1) is 0: 256 & 255 gives 0, while 96 & 95
    // gives 64. The option counts by its presence; its value is not read.
    if (entry.options.count("pot") && (w != h || (w & (w - 1)) != 0))
        return "not a power-of-two square (" + std::to_string(w) + "x" + std::to_string(h) + ")";
    auto size = entry.options.find("size");
    if (size != entry.options.end()) {
        // Compared as text, so the manifest must write the size as "64x32", with a small x and no
        // leading zeros.
        const std::string actual = std::to_string(w) + "x" + std::to_string(h);
        if (actual != size->second)
            return "is " + actual + ", must be " + size->second;
    }
    return "";
}

// Loads by the manifest's name, which may lack an extension; the resolved file serves only for the
// message.
std::string CheckAnimation(const AssetEntry& entry, const std::string& file) {
    std::shared_ptr<TAnimatedTexture> anim = TAnimatedTexture::Get(TString(entry.name.c_str()));
    if (!anim)
        return "does not load as an animation (" + file + ")";
    const TAnimationRecord* record = anim->GetRecord();
    // Without a "frames" option one frame is enough, so an animation with no frames is still
    // reported.
    const int least = OptionInt(entry, "frames", 1);
    if (record->mFrameCount < least)
        return std::to_string(record->mFrameCount) + " frames, needs at least " + std::to_string(least);
    const TPoint padded = anim->GetPaddedSize();
    if (padded.x > kLargestSide || padded.y > kLargestSide)
        return "sheet larger than 1024 x 1024";
    // Frames are held to the image's own width and height, not to the padded size tested above. A
    // frame may touch the edge: x 96 with width 32 fits a sheet 128 wide.
    const int sheetW = int(anim->GetData()->mImageWidth), sheetH = int(anim->GetData()->mImageHeight);
    for (const TAnimFrame& frame : record->mFrames)
        if (frame.mW <= 0 || frame.mH <= 0 || frame.mX < 0 || frame.mY < 0 || frame.mX + frame.mW > sheetW ||
            frame.mY + frame.mH > sheetH)
            return "frame " + std::string(frame.mName.CStr()) + " lies outside its " + std::to_string(sheetW) + "x" +
                   std::to_string(sheetH) + " sheet";
    return "";
}

// Samples as the engine decodes them: 16-bit, channels interleaved.
struct DecodedSound {
    // Samples of one moment lie side by side, so sample i of channel c is at i * channels + c.
    int channels = 0;
    std::vector<int16_t> samples;
};

// Fills the samples from either of the two states a loaded sound can be in. False when the file
// cannot be read or opened, names no channels, or yields no sample.
bool DecodeSound(const std::string& file, DecodedSound* out) {
    std::vector<uint8_t> image;
    TSoundData data;
    // The order matters: the file's bytes are moved into the sound data, and the channel count is
    // asked for only after that load has succeeded.
    if (!ReadWholeFile(TString(file.c_str()), &image) || !data.LoadOggImage(std::move(image)) ||
        data.GetChannels() <= 0)
        return false;
    out->channels = data.GetChannels();
    std::vector<uint8_t> pcm;
    if (data.IsDecoded()) {
        pcm.assign(data.GetPcm().begin(), data.GetPcm().begin() + data.GetPcmBytes());
    } else {
        // Too long to be decoded on loading: read the open decoder to the end.
        char chunk[16384];
        int section = 0;
        for (;;) {
            // Asks for little-endian (0), two-byte (2), signed (1) samples, the form the loop at
            // the end puts together. ov_read returns 0 at the end and a negative value on an
            // error; both stop the reading and keep what was decoded so far.
            const long got = ov_read(data.GetDecoder(), chunk, int(sizeof chunk), 0, 2, 1, &section);
            if (got <= 0)
                break;
            pcm.insert(pcm.end(), chunk, chunk + got);
        }
    }
    out->samples.resize(pcm.size() / 2);
    // Low byte first: the bytes 0xFF 0xFF make 65535, which becomes -1 as a signed sample. An odd
    // last byte was dropped by the division above.
    for (size_t i = 0; i < out->samples.size(); ++i)
        out->samples[i] = int16_t(uint16_t(pcm[2 * i]) | uint16_t(pcm[2 * i + 1]) << 8);
    return !out->samples.empty();
}

// Takes a share of full scale: 1.0 gives 0.00 dBFS, 0.5 gives -6.02. The floor of 1e-9 keeps
// silence from taking the logarithm of zero and prints it as -180.00.
std::string Decibels(double level) {
    std::ostringstream text;
    text.precision(2);
    text << std::fixed << 20.0 * std::log10(std::max(level, 1e-9)) << " dBFS";
    return text.str();
}

// Level rules every sound keeps; a loop's last sample must run on into its first.
std::string CheckSamples(const DecodedSound& sound, bool loop) {
    // The most negative 16-bit sample is -32768, so a peak divided by this stays at or below 1.
    constexpr double kFullScale = 32768.0;
    // The factor is about 0.944, which puts the limit just under 30935: a peak of 30934 passes and
    // one of 30935 is reported.
    const double clipAt = kFullScale * std::pow(10.0, -0.5 / 20.0);  // -0.5 dBFS: Vorbis may overshoot past it
    constexpr double kLargestOffset = 0.01;                          // of full scale
    const size_t channels = size_t(sound.channels);
    // DecodeSound has refused a channel count of zero, so the division is defined. Fewer samples
    // than channels make no full frame and are reported below.
    const size_t frames = sound.samples.size() / channels;
    if (frames == 0)
        return "decodes to no samples";
    // Each channel is judged on its own, so an offset or a jump in one cannot be evened out by
    // another.
    for (size_t c = 0; c < channels; ++c) {
        int peak = 0, largestStep = 0;
        double sum = 0;
        for (size_t i = 0; i < frames; ++i) {
            // Widened to int before abs, since 32768, the size of the lowest sample, does not fit
            // in 16 bits.
            const int v = sound.samples[i * channels + c];
            peak = std::max(peak, std::abs(v));
            sum += v;
            if (i > 0)
                largestStep = std::max(largestStep, std::abs(v - sound.samples[(i - 1) * channels + c]));
        }
        if (peak >= clipAt)
            return "peaks at " + Decibels(peak / kFullScale) + ", must stay below -0.5 dBFS";
        // The mean sample should be near zero; one per cent of full scale is a mean of about 328,
        // or -40 dBFS.
        const double offset = std::fabs(sum / double(frames)) / kFullScale;
        if (offset > kLargestOffset)
            return "DC offset of " + Decibels(offset) + " (more than 1 % of full scale)";
        // The step from the last frame back to the first. With a last sample of 900 and a first of
        // 100 it is 800, which passes only if two neighbouring samples inside the sound differ by
        // at least 800 as well.
        const int wrapStep = std::abs(sound.samples[c] - sound.samples[(frames - 1) * channels + c]);
        if (loop && wrapStep > largestStep)
            return "loop jumps by " + std::to_string(wrapStep) +
                   " across its join, more than its largest step inside (" + std::to_string(largestStep) + ")";
    }
    return "";
}

// Writes the duration through the pointer once the sound has loaded; the caller relies on it only
// when no problem is returned. Loads through the engine first, then decodes the file separately
// for the sample levels.
std::string CheckSound(const AssetEntry& entry, const std::string& file, double* seconds) {
    const bool effect = entry.kind == "effect";
    std::shared_ptr<TSound> sound = TSound::Get(TString(file.c_str()), effect, effect ? 1000 : 1001);
    if (!sound || !sound->GetData() || sound->GetData()->GetRate() <= 0)
        return "does not load as Ogg Vorbis";
    *seconds = sound->GetData()->GetDuration();
    if (*seconds <= 0)
        return "holds no sound";
    // The tiny allowance lets a sound of exactly two seconds pass despite rounding. Music has no
    // limit on its length.
    if (effect && *seconds > kPreloadedSoundLimit + 1e-9) {
        std::ostringstream text;
        text << *seconds << " s, effects and voice lines keep to 2.0 s";
        return text.str();
    }
    DecodedSound decoded;
    if (!DecodeSound(file, &decoded))
        return "does not decode";
    // Looping is declared by the "loop" option or by "_loop." in the name; either one turns on the
    // test of the join.
    return CheckSamples(decoded, entry.options.count("loop") || entry.name.find("_loop.") != std::string::npos);
}

// A voice line "audio/sfx/<voice>/<prefix><kind>_<n>.ogg" belongs to the list of its voice and
// kind, from which the game picks at random; "" for other names.
std::string VoiceList(const std::string& name) {
    // For example "audio/sfx/v/ab_12.ogg" gives "audio/sfx/v/ab", the key it shares with
    // "audio/sfx/v/ab_3.ogg".
    const std::string prefix = "audio/sfx/", suffix = ".ogg";
    // The length test comes first so that prefix and suffix cannot overlap and the subtraction
    // below cannot wrap.
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return "";
    // "_<n>" just before the suffix.
    const size_t digitsEnd = name.size() - suffix.size();
    // Walks back over the digits to the underscore. A name with no digits, or with digits that
    // follow something else, is in no list.
    size_t digits = digitsEnd;
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1])))
        --digits;
    if (digits == digitsEnd || digits == 0 || name[digits - 1] != '_')
        return "";
    // Before it a voice folder and a name, neither empty.
    const std::string list = name.substr(0, digits - 1);
    // The search starts behind the prefix, so "audio/sfx/hit_1.ogg", which has no voice folder, is
    // not taken for a voice line.
    const size_t slash = list.find('/', prefix.size());
    if (slash == std::string::npos || slash == prefix.size() || slash + 1 >= list.size())
        return "";
    return list;
}

// Figures: every picture of one figure (all facings, all poses) has one frame size, so that the
// game's lift puts the feet on the floor whatever it shows; and each frame's lowest opaque row sits
// on the feet line.
constexpr int kFeetTolerance = 2;
// Alpha from here up counts as part of the figure, so faint edge pixels do not move the lowest
// row.
constexpr uint8_t kOpaque = 128;

// The first frame met of a figure, with the manifest name it came from; later frames are compared
// with it and the message quotes it.
struct FigureFrame {
    std::string name;
    int w = 0, h = 0;
};
using FigureSizes = std::map<std::string, FigureFrame>;

// The size map is shared by all calls of one run, so a figure is compared across its files and not
// just within one sheet. The entry met first in the manifest sets the size for the others.
std::string CheckFigure(const AssetEntry& entry, const std::string& file, bool animation, FigureSizes* sizes) {
    std::string sheet = file;
    std::vector<TAnimFrame> frames;
    if (animation) {
        std::shared_ptr<TAnimatedTexture> anim = TAnimatedTexture::Get(TString(entry.name.c_str()));
        if (!anim)
            return "";  // reported by the animation check
        const TAnimationRecord* record = anim->GetRecord();
        // The two parts are joined as they stand, so the record's folder has to bring its own
        // separator.
        sheet = std::string(record->mFolder.CStr()) + record->mImageName.CStr();
        frames = record->mFrames;
    }
    // The decoder hands over a buffer that FreeDecodedImage must release. That is why problems
    // found after decoding are stored and the loop left, instead of returning at once.
    uint8_t* pixels = nullptr;
    unsigned width = 0, height = 0, side = 0;
    bool hasAlpha = false;
    if (!DecodePng(sheet.c_str(), &pixels, &width, &height, &side, &hasAlpha))
        return "picture " + sheet + " does not decode";
    // A still picture is handled as a single frame of the picture's size, so the loop below serves
    // both kinds.
    if (!animation) {
        TAnimFrame whole;
        whole.mW = int(width);
        whole.mH = int(height);
        frames.push_back(whole);
    }
    std::string problem;
    auto figure = entry.options.find("figure");
    auto feet = entry.options.find("feet");
    for (size_t i = 0; i < frames.size() && problem.empty(); ++i) {
        const TAnimFrame& f = frames[i];
        const std::string size = std::to_string(f.mW) + "x" + std::to_string(f.mH);
        if (figure != entry.options.end()) {
            // insert leaves an existing entry alone: "first" is true for the frame that sets the
            // figure's size, and otherwise "seen" points to the earlier frame to compare with.
            auto [seen, first] = sizes->insert({figure->second, FigureFrame{entry.name, f.mW, f.mH}});
            if (!first && (seen->second.w != f.mW || seen->second.h != f.mH)) {
                problem = "frame " + std::to_string(i) + " is " + size + ", but " + seen->second.name + " of figure " +
                          figure->second + " is " + std::to_string(seen->second.w) + "x" +
                          std::to_string(seen->second.h);
                // Leaves before the feet test, which could put its own message in place of this
                // one.
                break;
            }
        }
        // A frame that reaches outside the decoded picture is skipped, because the scan below
        // would read pixels beyond it.
        if (feet == entry.options.end() || f.mX < 0 || f.mY < 0 || unsigned(f.mX + f.mW) > width ||
            unsigned(f.mY + f.mH) > height)
            continue;
        int lowest = -1;
        // Goes from the bottom row up and stops at the first row with an opaque pixel. Rows are
        // "side" pixels apart, which can be more than the width, and alpha is the last of the four
        // bytes of a pixel.
        for (int y = f.mH - 1; y >= 0 && lowest < 0; --y)
            for (int x = 0; x < f.mW; ++x)
                if (pixels[(size_t(f.mY + y) * side + size_t(f.mX + x)) * 4 + 3] >= kOpaque) {
                    lowest = y;
                    break;
                }
        // The feet line is a share of the frame height; the sole's row ends on it.
        const double line = std::atof(feet->second.c_str()) / 100.0 * f.mH;
        // The row's lower edge is lowest + 1. With feet=90 and a frame 100 high the line is 90, so
        // lowest rows 87 to 91 pass. A frame with no opaque pixel leaves -1 and is reported as
        // well.
        if (lowest < 0 || std::abs(lowest + 1 - line) > kFeetTolerance) {
            std::ostringstream text;
            text << "frame " << i << ": lowest opaque row " << lowest << ", the feet line of " << feet->second
                 << " % is row " << line;
            problem = text.str();
        }
    }
    FreeDecodedImage(pixels);
    return problem;
}

// Two animations played as a pair (a jump up and its way down) have one frame count.
std::string CheckSameFrameCount(const AssetEntry& entry) {
    auto other = entry.options.find("same");
    if (other == entry.options.end())
        return "";
    std::shared_ptr<TAnimatedTexture> a = TAnimatedTexture::Get(TString(entry.name.c_str()));
    std::shared_ptr<TAnimatedTexture> b = TAnimatedTexture::Get(TString(other->second.c_str()));
    // An animation that does not load is not judged here, so a null on either side counts as no
    // problem.
    if (!a || !b || a->GetFrameCount() == b->GetFrameCount())
        return "";
    return std::to_string(a->GetFrameCount()) + " frames, but " + other->second + " has " +
           std::to_string(b->GetFrameCount());
}

// Little-endian readers over a byte string; out-of-range reads return false.
struct Bytes {
    // A reference, not a copy: the string must outlive the reader.
    const std::string& data;
    bool U16(size_t at, uint32_t* v) const {
        if (at + 2 > data.size())
            return false;
        *v = uint32_t(uint8_t(data[at])) | uint32_t(uint8_t(data[at + 1])) << 8;
        return true;
    }
    // Built from two 16-bit halves, the lower first: the bytes 34 12 00 00 read as 0x1234. The
    // result is written only when both halves lie inside the data.
    bool U32(size_t at, uint32_t* v) const {
        uint32_t lo, hi;
        if (!U16(at, &lo) || !U16(at + 2, &hi))
            return false;
        *v = lo | hi << 16;
        return true;
    }
};

// The form checked: a four-byte mark, a 16-bit glyph count at byte 4, then from byte 12 one record
// of 18 bytes per glyph, with the code point at its start and the outline's offset at byte 14.
std::string CheckFont(const std::string& data) {
    const Bytes in{data};
    uint32_t count = 0;
    if (data.compare(0, 4, "MVC4") != 0 || !in.U16(4, &count))
        return "not a vector font (no \"MVC4\" header)";
    constexpr size_t kHeader = 12, kRecord = 18;
    // Two glyphs need 12 + 2 * 18 = 48 bytes. Once this holds, the table reads below stay inside
    // the data, which is why their results are not tested.
    if (count == 0 || kHeader + count * kRecord > data.size())
        return "glyph table runs past the end of the file";
    uint32_t previous = 0;
    bool hasW = false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t code = 0, offset = 0;
        in.U32(kHeader + i * kRecord, &code);
        in.U32(kHeader + i * kRecord + 14, &offset);
        // The order must rise strictly, so a code point listed twice fails too.
        if (i > 0 && code <= previous)
            return "glyphs not sorted by code point";
        // Offsets count from the start of the file, and an outline may not begin inside the header
        // or the table.
        if (offset < kHeader + count * kRecord || offset >= data.size())
            return "outline of glyph " + std::to_string(code) + " outside the file";
        hasW = hasW || code == 'W';
        previous = code;
    }
    // The printable ASCII characters, from the space to the tilde; each needs its own glyph.
    for (uint32_t c = 32; c <= 126; ++c) {
        bool found = false;
        for (uint32_t i = 0; i < count && !found; ++i) {
            uint32_t code = 0;
            in.U32(kHeader + i * kRecord, &code);
            found = code == c;
        }
        if (!found)
            return "lacks the glyph of ASCII " + std::to_string(c);
    }
    return hasW ? "" : "lacks \"W\"";
}

// Compiles the script without running it, so only its syntax is tested. The file's name is passed
// as the chunk name, which Lua puts into its error messages.
std::string CheckScript(const std::string& name, const std::string& text) {
    lua_State* L = lua_open();
    const int status = luaL_loadbuffer(L, text.data(), text.size(), name.c_str());
    std::string problem;
    if (status != 0) {
        // The message belongs to the Lua state, so it is copied into the result before lua_close
        // frees it.
        const char* message = lua_tostring(L, -1);
        problem = std::string("does not compile: ") + (message ? message : "?");
    }
    lua_close(L);
    return problem;
}

// Floor cells are 19 columns of 17; walkers step to any of the eight neighbours.
constexpr int kColumns = 19, kRows = 17;

// Tests the cells that must stay free first, then whether a walker can reach them. Word numbers in
// the messages count from 0.
std::string CheckObstacleLayout(const std::string& text) {
    const std::vector<std::string> words = Words(text);
    if (words.size() > size_t(kColumns * kRows))
        return std::to_string(words.size()) + " numbers, the floor has 323 cells";
    // Starts with the whole floor free, so a shorter file leaves its remaining cells open.
    std::vector<int> blocked(kColumns * kRows, 0);
    for (size_t k = 0; k < words.size(); ++k) {
        if (!IsInteger(words[k]))
            return "word " + std::to_string(k) + " is not an integer";
        blocked[k] = std::atoi(words[k].c_str()) != 0;
    }
    // The file runs column by column: cell (3, 4) is word 3 * 17 + 4 = 55.
    auto at = [&](int x, int y) { return blocked[size_t(x * kRows + y)]; };
    // Cells as (column, row). The list is used twice: each must be unblocked, and each must be
    // reachable from (1, 7).
    const std::vector<std::pair<int, int>> mustBeFree = {
        {1, 7},  {1, 8}, {2, 7}, {2, 8},  {3, 4}, {4, 4},  {5, 4}, {6, 4}, {1, 1}, {3, 2}, {3, 0},
        {4, 0},  {5, 0}, {3, 1}, {4, 1},  {5, 1}, {11, 0}, {10, 1}, {11, 1},
        {12, 1}, {8, 5}, {9, 6}, {5, 7}, {9, 8}, {2, 3},  {9, 3}, {7, 4},  {6, 5}};
    for (auto [x, y] : mustBeFree)
        if (at(x, y))
            return "cell (" + std::to_string(x) + ", " + std::to_string(y) + ") must stay free";
    // A breadth-first flood from the entrance (1, 7), which the loop above has shown to be free.
    // Cells are marked when queued, not when taken out, so none enters the queue twice.
    std::vector<char> seen(blocked.size(), 0);
    std::queue<std::pair<int, int>> open;
    open.push({1, 7});
    seen[1 * kRows + 7] = 1;
    while (!open.empty()) {
        auto [x, y] = open.front();
        open.pop();
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                // The bounds are tested before at() is called, as it does no checking of its own.
                // The step (0, 0) is dropped because the cell is already marked.
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= kColumns || ny >= kRows || at(nx, ny) || seen[size_t(nx * kRows + ny)])
                    continue;
                seen[size_t(nx * kRows + ny)] = 1;
                open.push({nx, ny});
            }
    }
    for (auto [x, y] : mustBeFree)
        if (!seen[size_t(x * kRows + y)])
            return "cell (" + std::to_string(x) + ", " + std::to_string(y) + ") cannot be reached from the entrance";
    return "";
}

std::string CheckShopLayout(const std::string& text) {
    const std::vector<std::string> words = Words(text);
    if (words.size() != 72)
        return std::to_string(words.size()) + " words, must be 18 records of four";
    // In each record the first two words may be fractions and the last two must be integers: word
    // 5 (5 % 4 = 1) may be "1.5", word 6 may not.
    for (size_t k = 0; k < words.size(); ++k)
        if (k % 4 < 2 ? !IsNumber(words[k]) : !IsInteger(words[k]))
            return "word " + std::to_string(k) + " is not a number of its kind";
    return "";
}

// The file holds a node count n, n points of two numbers, an n by n route table, and then any
// number of hops of three integers.
std::string CheckWayMap(const std::string& name, const std::string& text) {
    const std::vector<std::string> words = Words(text);
    if (words.empty() || !IsInteger(words[0]))
        return "no node count";
    const int n = std::atoi(words[0].c_str());
    // The least number of nodes depends on the file's name: four for a hedge_cage map, six for the
    // others.
    const int least = name.find("hedge_cage") != std::string::npos ? 4 : 6;
    if (n < least)
        return std::to_string(n) + " nodes, the pen needs at least " + std::to_string(least);
    // With six nodes the points take words 1 to 12, the table starts at word 13, and the hops
    // start at 13 + 36 = 49.
    const size_t routesAt = 1 + size_t(2 * n);
    if (words.size() < routesAt + size_t(n * n))
        return "file ends inside the points or the route table";
    for (size_t k = 1; k < routesAt; ++k)
        if (!IsNumber(words[k]))
            return "point word " + std::to_string(k) + " is not a number";
    std::vector<int> route(size_t(n * n));
    for (size_t k = 0; k < route.size(); ++k) {
        const std::string& w = words[routesAt + k];
        // A word that is not an integer becomes -1, so the range test below catches it together
        // with numbers that name no node.
        route[k] = IsInteger(w) ? std::atoi(w.c_str()) : -1;
        if (route[k] < 0 || route[k] >= n)
            return "route entry " + std::to_string(k) + " is not a node";
    }
    // Entry at * n + to names the next node on the way from "at" to "to". A route that repeats no
    // node takes at most n - 1 steps, so one still short of its goal after n steps runs in a
    // circle.
    for (int from = 0; from < n; ++from)
        for (int to = 0; to < n; ++to) {
            int at = from;
            for (int steps = 0; at != to && steps < n; ++steps)
                at = route[size_t(at * n + to)];
            if (at != to)
                return "no route from node " + std::to_string(from) + " to " + std::to_string(to);
        }
    // A file that ends right after the table has no hops and passes. The test above guarantees
    // that this subtraction does not wrap.
    const size_t hopsAt = routesAt + size_t(n * n);
    if ((words.size() - hopsAt) % 3 != 0)
        return "hop list is not made of triples";
    for (size_t k = hopsAt; k < words.size(); k += 3) {
        const int a = std::atoi(words[k].c_str()), b = std::atoi(words[k + 1].c_str()),
                  kind = std::atoi(words[k + 2].c_str());
        // The first two numbers are nodes, 0 to n - 1, and the third is a kind from 0 to 3.
        if (a < 0 || a >= n || b < 0 || b >= n || kind < 0 || kind > 3)
            return "hop at word " + std::to_string(k) + " is out of range";
    }
    return "";
}

// Blank lines are passed over and not counted; a repeated name counts each time.
std::string CheckNames(const std::string& text) {
    int count = 0;
    for (const std::string& line : Lines(text)) {
        const std::vector<std::string> words = Words(line);
        if (words.empty())
            continue;
        if (words.size() > 1)
            return "\"" + line + "\" is more than one word";
        if (words[0] == "0")
            return "the name \"0\" reads as no name";
        ++count;
    }
    return count >= 16 ? "" : "fewer names than the 16 adoptable pets";
}

// The credits: the window cuts a line past 1,023 bytes, and a "[" left open colours the rest of its
// line as a heading.
std::string CheckCredits(const std::string& text) {
    int number = 0;
    bool any = false;
    for (const std::string& line : Lines(text)) {
        ++number;
        if (line.size() > 1023)
            return "line " + std::to_string(number) + " is longer than 1023 bytes";
        // Either 0 or 1 inside a valid line: "[[" would take it to 2 and a "]" with no opening to
        // -1. It starts afresh on each line, so a heading cannot run over a line end.
        int open = 0;
        for (char c : line) {
            open += c == '[' ? 1 : c == ']' ? -1 : 0;
            if (open < 0 || open > 1)
                return "line " + std::to_string(number) + ": \"[\" and \"]\" do not pair";
        }
        if (open != 0)
            return "line " + std::to_string(number) + ": a \"[\" is never closed";
        // Set by the first line with more than spaces and tabs; a file of blank lines alone fails
        // at the end.
        any |= line.find_first_not_of(" \t") != std::string::npos;
    }
    return any ? "" : "no credits in it";
}

// Labels a screen script shows: label='x' keys and GetString('x') calls.
size_t SkipSpaces(const std::string& text, size_t at) {
    // The cast is needed because isspace is undefined for a negative char. At the end of the text
    // the result is text.size(), which callers test before they read.
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    return at;
}

// A quoted label that starts at `at`: its text, and where its closing quote ends (npos when there
// is none, or the label is empty).
size_t QuotedLabel(const std::string& text, size_t at, std::string* label) {
    if (at >= text.size() || (text[at] != '\'' && text[at] != '"'))
        return std::string::npos;
    // The first quote of either kind closes the label, whichever kind opened it.
    const size_t close = text.find_first_of("'\"", at + 1);
    if (close == std::string::npos || close == at + 1)
        return std::string::npos;
    *label = text.substr(at + 1, close - at - 1);
    return close + 1;
}

// Looks at the text alone, without running the script, so it finds labels written as quoted
// strings but not those passed in variables. Labels come out in the order of the text, repeats
// included.
void CollectScriptLabels(const std::string& text, std::vector<std::string>* labels) {
    const auto wordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    size_t at = 0;
    while (at < text.size()) {
        size_t end = std::string::npos;
        std::string label;
        // The character before must not belong to a word, so "mylabel='x'" is passed over;
        // "labels='x'" drops out because no equals sign follows "label".
        if (text.compare(at, 5, "label") == 0 && (at == 0 || !wordChar(text[at - 1]))) {
            const size_t sign = SkipSpaces(text, at + 5);
            if (sign < text.size() && text[sign] == '=')
                end = QuotedLabel(text, SkipSpaces(text, sign + 1), &label);
        } else if (text.compare(at, 9, "GetString") == 0) {
            const size_t open = SkipSpaces(text, at + 9);
            if (open < text.size() && text[open] == '(')
                end = QuotedLabel(text, SkipSpaces(text, open + 1), &label);
        }
        // With no label here the scan moves on by one character. After a match it jumps behind the
        // closing quote, so the label's own text is not searched.
        if (end == std::string::npos) {
            ++at;
            continue;
        }
        labels->push_back(label);
        at = end;
    }
}

// A label a text window shows as it stands: "#..." and numbers.
bool IsLiteralLabel(const std::string& label) {
    // "12.5" and "#x" are shown as they are and need no entry in the string table, while "3x"
    // does. An empty label is exempt as well.
    if (label.empty() || label[0] == '#')
        return true;
    return label.find_first_not_of("0123456789.") == std::string::npos;
}

}  // namespace

// A line is a kind, a name and then options. Lines without a name are reported and left out, and
// reading goes on with the next.
std::vector<AssetEntry> ParseAssetManifest(const std::string& text, std::vector<AssetProblem>* problems) {
    std::vector<AssetEntry> entries;
    for (const std::string& line : Lines(text)) {
        const std::vector<std::string> words = Words(line);
        // Words holds no empty strings, so the first character can be read. Only a "#" at the
        // start of a line's first word makes the line a comment.
        if (words.empty() || words[0][0] == '#')
            continue;
        if (words.size() < 2) {
            problems->push_back({line, "manifest line without a name"});
            continue;
        }
        AssetEntry entry{words[0], words[1], {}};
        for (size_t i = 2; i < words.size(); ++i) {
            // Splits at the first equals sign: "size=64x32" stores "64x32" under "size", and a
            // bare "pot" stores an empty value. A key given twice keeps the later value.
            const size_t eq = words[i].find('=');
            if (eq == std::string::npos)
                entry.options[words[i]] = "";
            else
                entry.options[words[i].substr(0, eq)] = words[i].substr(eq + 1);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string ResolveAssetName(const std::string& name, bool animation) {
    if (Exists(name))
        return name;
    if (animation) {
        for (const char* extension : {".xml", ".anm"})
            if (Exists(name + extension))
                return name + extension;
        return "";
    }
    for (const char* extension : kExtensionOrder)
        if (Exists(name + extension))
            return name + extension;
    return "";
}

// The loop checks each file by itself and gathers what has to be compared between files. Voice
// lists and labels are judged after it, since the string table may stand behind the scripts that
// use it in the manifest.
AssetReport CheckAssets(const std::vector<AssetEntry>& entries) {
    AssetReport report;
    TStringTable strings;
    bool haveStrings = false;
    std::vector<std::pair<std::string, std::string>> usedLabels;  // label, file that uses it
    std::vector<std::string> requiredLabels;
    FigureSizes figureSizes;
    std::map<std::string, std::vector<std::pair<double, std::string>>> voiceLists;  // list: (seconds, line)

    for (const AssetEntry& entry : entries) {
        if (entry.kind == "label") {
            requiredLabels.push_back(entry.name);
            continue;
        }
        // Counts listed files, missing ones included; label entries were dealt with above because
        // they name no file.
        ++report.files;
        const bool animation = entry.kind == "anim";
        // A file with the bare name would win in ResolveAssetName over the .xml or .anm that is
        // meant.
        if (animation && !(EndsWith(entry.name, ".anm") || EndsWith(entry.name, ".xml")) && Exists(entry.name)) {
            report.problems.push_back({entry.name, "an animation named without extension must not exist as such"});
            continue;
        }
        const std::string file = ResolveAssetName(entry.name, animation);
        if (file.empty()) {
            report.missing.push_back(entry.name);
            continue;
        }
        ++report.filesPresent;

        std::string problem, text;
        // The kinds left over are read as text up front. An unknown kind is among them and is
        // reported at the end of the chain below.
        const bool isText = entry.kind != "image" && entry.kind != "anim" && entry.kind != "effect" &&
                            entry.kind != "music" && entry.kind != "font";
        if (isText && !ReadText(file, &text)) {
            report.problems.push_back({entry.name, "cannot be read"});
            continue;
        }
        std::vector<std::string> labels;
        if (entry.kind == "image") {
            problem = CheckImage(entry, file);
        } else if (animation) {
            problem = CheckAnimation(entry, file);
            // Runs only for a sound animation, so an entry yields one message, the first.
            if (problem.empty())
                problem = CheckSameFrameCount(entry);
        } else if (entry.kind == "effect" || entry.kind == "music") {
            double seconds = 0;
            problem = CheckSound(entry, file, &seconds);
            if (problem.empty() && entry.kind == "effect" && !VoiceList(entry.name).empty())
                voiceLists[VoiceList(entry.name)].push_back({seconds, entry.name});
        } else if (entry.kind == "font") {
            std::string data;
            problem = ReadText(file, &data) ? CheckFont(data) : "cannot be read";
        } else if (entry.kind == "strings") {
            // Looked for in the raw text before the table is loaded. A table that fails leaves
            // haveStrings as it was, and with no table loaded the labels below count as lacking.
            if (text.find('\r') != std::string::npos)
                problem = "carriage return in the string table";
            else if (!strings.Load(TString(file.c_str())))
                problem = "does not load as a string table";
            else
                haveStrings = true;
        } else if (entry.kind == "script") {
            problem = CheckScript(file, text);
            // Labels are gathered even from a script that does not compile, as the search needs
            // only its text.
            CollectScriptLabels(text, &labels);
        } else if (entry.kind == "layout" || entry.kind == "waymap" || entry.kind == "events" ||
                   entry.kind == "tutorial" || entry.kind == "names" || entry.kind == "credits") {
            // Comes before the checks of the content, so those see only ASCII text with LF line
            // ends.
            problem = PlainTextProblem(text);
            if (problem.empty()) {
                if (entry.kind == "layout")
                    problem = EndsWith(file, "obstacle_base.lay") ? CheckObstacleLayout(text) : CheckShopLayout(text);
                else if (entry.kind == "waymap")
                    problem = CheckWayMap(file, text);
                else if (entry.kind == "names")
                    problem = CheckNames(text);
                else if (entry.kind == "credits")
                    problem = CheckCredits(text);
                else
                    problem = CheckEventScript(file, text, entry.kind == "tutorial", &labels);
            }
        } else {
            problem = "unknown kind \"" + entry.kind + "\" in the manifest";
        }
        // Only for entries that passed so far, which keeps a broken picture from being reported
        // twice and its size from becoming the figure's measure.
        if (problem.empty() && (entry.kind == "image" || animation) &&
            (entry.options.count("figure") || entry.options.count("feet")))
            problem = CheckFigure(entry, file, animation, &figureSizes);
        if (!problem.empty())
            report.problems.push_back({entry.name, problem});
        for (const std::string& label : labels)
            usedLabels.push_back({label, entry.name});
    }

    // Lines picked at random from one list must not differ wildly in length.
    for (auto& [list, lines] : voiceLists) {
        // Pairs sort by seconds first, so the front is the shortest line and the back the longest.
        // With 0.5 s and 1.1 s the longer is reported, as 1.1 exceeds 2 * 0.5; exactly 1.0 s would
        // pass.
        std::sort(lines.begin(), lines.end());
        if (lines.back().first > 2.0 * lines.front().first) {
            std::ostringstream text;
            text << lines.back().first << " s, more than twice the shortest line of its list (" << lines.front().second
                 << ", " << lines.front().first << " s)";
            report.problems.push_back({lines.back().second, text.str()});
        }
    }

    // A label with no text, or whose text is broken by a lone "%", comes out as "#####".
    auto shows = [&](const std::string& label) {
        // With no string table loaded nothing counts as shown, so each required label is then
        // listed as missing.
        return haveStrings && !(strings.GetString(TString(label.c_str())) == TString("#####"));
    };
    // Labels the manifest demands go to the missing list, marked by the word "label", whereas
    // labels found in scripts become problems of the file that uses them.
    for (const std::string& label : requiredLabels) {
        ++report.labels;
        if (shows(label))
            ++report.labelsPresent;
        else
            report.missing.push_back("label " + label);
    }
    for (const auto& [label, user] : usedLabels)
        if (!IsLiteralLabel(label) && !shows(label))
            report.problems.push_back({user, "uses the label \"" + label + "\", which strings.xml lacks"});
    return report;
}

// Compares names as text, so the names the engine resolves must be relative to the same root
// folder. Upper and lower case count as equal, but the result keeps each file's own spelling.
std::vector<std::string> UnlistedAssetFiles(const std::vector<AssetEntry>& entries, const std::string& root) {
    auto lower = [](std::string name) {
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return name;
    };
    std::set<std::string> listed;
    for (const AssetEntry& entry : entries) {
        if (entry.kind == "label")
            continue;
        const bool animation = entry.kind == "anim";
        const std::string file = ResolveAssetName(entry.name, animation);
        if (file.empty())
            continue;
        listed.insert(lower(file));
        if (!animation)
            continue;
        // The picture and mask of an animation are named inside its record, so they count as
        // listed without a manifest line of their own.
        std::shared_ptr<TAnimatedTexture> anim = TAnimatedTexture::Get(TString(entry.name.c_str()));
        if (!anim)
            continue;
        const TAnimationRecord* record = anim->GetRecord();
        for (const TString* part : {&record->mImageName, &record->mMaskName})
            if (!part->IsEmpty())
                listed.insert(lower(std::string((record->mFolder + *part).CStr())));
    }
    std::vector<std::string> unlisted;
    const std::filesystem::path folder(root);
    std::error_code error;
    // With the error code given, a folder that cannot be opened does not throw; the walk ends at
    // the first error and what was found until then is returned.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file())
            continue;
        // generic_string writes forward slashes on any platform, the form the manifest's names
        // use.
        const std::string name = std::filesystem::relative(it->path(), folder).generic_string();
        if (!listed.count(lower(name)))
            unlisted.push_back(name);
    }
    // A directory walk has no fixed order; sorting makes the report the same from run to run.
    std::sort(unlisted.begin(), unlisted.end());
    return unlisted;
}
