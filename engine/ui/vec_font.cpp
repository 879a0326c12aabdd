// Vector fonts: the ".mvec" reader, glyph look-up and line metrics, and the font cache.
#include "engine/ui/vec_font.h"
#include "engine/core/file.h"
#include "engine/core/log.h"

#include <algorithm>
#include <cstring>

// The committed default font, embedded at build time.
extern const unsigned char kBuiltInFont[];
extern const std::size_t kBuiltInFontSize;

namespace {

// Builds the value from single bytes, lowest first, so neither the machine's byte order nor the
// alignment of the address matters.
uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

constexpr uint32_t kCodeW = 87;
constexpr uint32_t kCodeUnderscore = 95;
constexpr float kGlyphUnitsPerFontUnit = 128.0f;

}  // namespace

// Takes over the image and checks the header and record table before reading any glyph. The
// metrics then build on each other: ascent and descent first, the margins from them, and the fit
// scales last.
bool TVecFont::Load(std::vector<uint8_t> image, const char** why) {
    mImage = std::move(image);
    mCodes.clear();
    mFitScales.clear();
    mAscent = mDescent = 0.0f;
    mLostOutlines = 0;
    const char* ignored = nullptr;
    // Bound to the caller's pointer or to a local dummy, so the code below can set a reason
    // without testing for null.
    const char*& reason = why ? *why : ignored;
    reason = nullptr;
    if (mImage.empty()) {
        reason = "is empty";
        return false;
    }
    if (mImage.size() < size_t(kVecFontHeaderSize) || std::memcmp(mImage.data(), "MVC4", 4) != 0) {
        reason = "is not a vector font (no \"MVC4\" header)";
        return false;
    }
    const int count = mImage[4] | mImage[5] << 8;
    if (count == 0) {
        reason = "holds no glyphs";
        return false;
    }
    // Later record reads rely on this check and test only the glyph index.
    if (size_t(kVecFontHeaderSize) + size_t(count) * kVecFontRecordSize > mImage.size()) {
        reason = "is cut short inside its glyph records";
        return false;
    }
    mCodes.resize(count);
    for (int i = 0; i < count; ++i)
        mCodes[i] = ReadU32(&mImage[kVecFontHeaderSize + i * kVecFontRecordSize]);
    if (!std::is_sorted(mCodes.begin(), mCodes.end())) {
        // Look-up bisects the codes, so an unsorted table would hide glyphs at random.
        reason = "has glyph records out of code point order";
        mCodes.clear();
        return false;
    }
    // A glyph whose outline offset lies outside the image is counted, not treated as a failure;
    // the font still loads.
    for (int i = 0; i < count; ++i)
        mLostOutlines += GlyphOutline(i) == nullptr;

    const int w = FindGlyph(kCodeW);
    // Tops are negative above the baseline, hence the sign change. A font without this glyph gets
    // an ascent of 0.
    mAscent = w >= 0 ? -GlyphTop(w) : 0.0f;
    bool anyBottom = false;
    // The codes are sorted, so the loop can stop at the first one past ASCII. The underscore is
    // left out so that it does not set the descent for the other glyphs.
    for (int i = 0; i < count && mCodes[i] < 128; ++i) {
        if (mCodes[i] == kCodeUnderscore)
            continue;
        // The first bottom is taken as it is, so the starting 0 does not act as a minimum.
        mDescent = anyBottom ? std::max(mDescent, GlyphBottom(i)) : GlyphBottom(i);
        anyBottom = true;
    }

    mFitScales.assign(count, 1.0f);
    const float top = mAscent + Margin(true), bottom = mDescent + Margin(false);
    for (int i = 0; i < count; ++i) {
        const float t = top > 0.0f ? -GlyphTop(i) / top : 0.0f;
        const float b = bottom > 0.0f ? GlyphBottom(i) / bottom : 0.0f;
        // Shrinks a glyph by whichever side overshoots more: a top of 1.25 where 1.0 is allowed
        // gives 0.8.
        if (t > 1.0f || b > 1.0f)
            mFitScales[i] = 1.0f / std::max(t, b);
    }
    return count > 0;
}

// Bisects the codes, so they must be sorted; with duplicates the first record wins, and -1 means
// not found.
int TVecFont::FindGlyph(uint32_t code) const {
    const auto it = std::lower_bound(mCodes.begin(), mCodes.end(), code);
    return it != mCodes.end() && *it == code ? int(it - mCodes.begin()) : -1;
}

TOutline TVecFont::GlyphOutlineBytes(int index) const {
    if (index < 0 || index >= GlyphCount())
        return {};
    const uint32_t offset = ReadU32(&mImage[kVecFontHeaderSize + index * kVecFontRecordSize + 14]);
    if (offset >= mImage.size())
        return {};
    // Points into mImage, so it holds only until the next Load. The size runs to the end of the
    // image, not to the end of this glyph.
    return {mImage.data() + offset, int(mImage.size() - offset)};
}

const uint8_t* TVecFont::GlyphOutline(int index) const { return GlyphOutlineBytes(index).bytes; }

float TVecFont::Field(int index, int offset) const {
    if (index < 0 || index >= GlyphCount())
        return 0.0f;
    // Signed 16-bit values in 1/128 of a font unit: -96 reads as -0.75.
    return float(ReadVecFontS16(&mImage[kVecFontHeaderSize + index * kVecFontRecordSize + offset])) /
           kGlyphUnitsPerFontUnit;
}

float TVecFont::GlyphFitScale(int index) const { return index >= 0 && index < GlyphCount() ? mFitScales[index] : 1.0f; }

float TVecFont::Margin(bool top) const {
    return (mAscent + mDescent) * (top ? kTopMargin : kBottomMargin) / ContentFraction();
}

namespace {

// Loads a font file into `font`; false, with nothing logged, when the file does not open, and
// false with a line naming the file when it is damaged.
bool LoadFontFile(TVecFont& font, const TString& name) {
    TFile file;
    if (!file.Open(name, kFileRead))
        return false;
    // A negative size is treated as 0; the read is then skipped and Load gives the reason "is
    // empty".
    std::vector<uint8_t> image(size_t(std::max(file.GetSize(), 0)));
    const char* why = nullptr;
    if (!image.empty() && file.Read(image.data(), int(image.size())) != int(image.size()))
        why = "cannot be read whole";
    else if (font.Load(std::move(image), &why) && font.LostOutlineCount() > 0)
        LogPrintf("TFontCache::Find: %s is damaged: %d of %d glyphs have no outline in the file", name.CStr(),
                  font.LostOutlineCount(), font.GlyphCount());
    if (why)
        LogPrintf("TFontCache::Find: %s %s; another font stands in", name.CStr(), why);
    return why == nullptr;
}

}  // namespace

// Loads each name at most once, and the cache keeps ownership of the font it returns.
TVecFont* TFontCache::Find(const TString& name) {
    const auto found = mFonts.find(name);
    if (found != mFonts.end())
        return found->second.get();

    auto font = std::make_unique<TVecFont>();
    // Tries the named file, then the default file, and uses the built-in image when both fail; the
    // reserved name goes straight to the built-in one.
    const bool loaded =
        !(name == TString("__DEFAULT")) && (LoadFontFile(*font, name) || LoadFontFile(*font, "fonts/default.mvec"));
    if (!loaded)
        font->Load(BuiltInFontImage());
    TVecFont* answer = font.get();
    // Stored under the requested name even when another font stands in, so a bad file is not
    // opened or logged again. The pointer taken above stays valid because moving the unique_ptr
    // does not move the font.
    mFonts[name] = std::move(font);
    return answer;
}

const std::vector<uint8_t>& BuiltInFontImage() {
    // Built on the first call and then shared; Load takes its image by value, so each font works
    // on its own copy.
    static const std::vector<uint8_t> image(kBuiltInFont, kBuiltInFont + kBuiltInFontSize);
    return image;
}
