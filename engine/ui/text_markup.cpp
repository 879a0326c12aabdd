// Markup tags: normalising, matching, attributes and their effect on the markup state.
#include "engine/ui/text_markup.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// Turns one tag at a time into changes of the current text style. ParseTag copies the tag into a
// small buffer in a normal form, and Apply matches its name there, reads attributes with
// FindTagAttribute and updates the state. Fonts and alignments nest on stacks, while bold, italic,
// underline, link and outline are single values that an end tag clears. What the layout must act
// on itself, such as a line end, padding or a tab stop, goes back in the TTagResult. Reset must
// come first, since it fills the bottom entries that the stacks fall back on.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

void TTextMarkup::Reset(const TString& face, int size, const TVec4& colour) {
    for (TFontEntry& entry : mFonts)
        entry = TFontEntry();
    mFonts[0] = {face, size, colour};
    mFontDepth = 1;
    for (int& a : mAlignments)
        a = 0;
    // The bottom alignment of -1 leaves the choice to the block's own flags until a tag pushes
    // one.
    mAlignments[0] = -1;
    mAlignDepth = 1;
    mBold = mItalic = mUnderline = false;
    mLink = TString();
    mColour = colour;
    mOutlineSize = 0.0f;
    mOutlineColour = TVec4();
}

// Leaves *colour untouched on failure, so callers can pass a live field and keep its old value.
bool ParseMarkupColour(const TString& value, bool allowAlpha, TVec4* colour) {
    const char* p = value.CStr();
    if (*p == '#')
        ++p;
    const int length = int(std::strlen(p));
    if (length != 6 && !(allowAlpha && length == 8))
        return false;
    // Each digit is checked because strtoul would also accept a sign or a "0x" prefix and stop
    // quietly at a bad character.
    for (int i = 0; i < length; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(p[i])))
            return false;
    const unsigned long digits = std::strtoul(p, nullptr, 16);
    // Six digits get an opaque alpha: FF8000 becomes FF8000FF, which splits into 255, 128, 0 and
    // 255.
    const unsigned long rgba = length == 6 ? digits << 8 | 0xFF : digits;
    const int bytes[4] = {int(rgba >> 24 & 0xFF), int(rgba >> 16 & 0xFF), int(rgba >> 8 & 0xFF), int(rgba & 0xFF)};
    *colour = TVec4(bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f);
    return true;
}

bool FindTagAttribute(const char* tag, const char* name, TString* value) {
    const char* at = std::strstr(tag, name);
    if (!at)
        return false;
    at += std::strlen(name);
    // The value lies between the first double quote after the name and the next one; single quotes
    // are tried only when no double quote follows the name.
    const char* open = std::strchr(at, '"');
    char quote = '"';
    if (!open) {
        open = std::strchr(at, '\'');
        quote = '\'';
    }
    if (!open)
        return false;
    const char* close = std::strchr(open + 1, quote);
    if (!close)
        return false;
    *value = TString(open + 1, int(close - open - 1));
    return true;
}

int TTextMarkup::ParseTag(const TString& text, int pos, TTagResult* result) {
    *result = TTagResult();
    // The first ">" ends the tag, even one inside quotes.
    const int close = text.FindChar('>', 0, pos);
    if (close < 0)
        return -1;
    // Normalise: blanks outside quotes go, letters are lower-cased except from "=" up to the next
    // blank, and the tag is cut at the buffer's size.
    char tag[kTagLimit + 1];
    int length = 0;
    bool quoted = false, keepCase = false;
    const char* bytes = text.CStr();
    // For example, <Font Face="Big Font" SIZE="20"> becomes fontface="Big font"size="20": the
    // quoted blank stays but ends the kept case, so the second word is lower-cased.
    for (int i = pos + 1; i < close && length < kTagLimit; ++i) {
        char c = bytes[i];
        if (c == '"' || c == '\'')
            quoted = !quoted;
        if (IsBlank(c)) {
            keepCase = false;
            if (!quoted)
                continue;
        }
        if (c == '=')
            keepCase = true;
        if (!keepCase && c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        tag[length++] = c;
    }
    // The buffer has one byte more than kTagLimit, which leaves room for this terminator after a
    // tag that was cut.
    tag[length] = 0;
    Apply(tag, result);
    // Counted from the real ">", so a cut tag is still skipped whole, and an unknown one vanishes
    // from the text with the kind None.
    return close + 1;
}

void TTextMarkup::Apply(const char* tag, TTagResult* r) {
    static const struct {
        const char* name;
        TTagKind kind;
    } kTags[] = {{"br", TTagKind::LineBreak},
                 {"/p", TTagKind::ParagraphEnd},
                 {"a", TTagKind::LinkStart},
                 {"/a", TTagKind::LinkEnd},
                 {"b", TTagKind::Bold},
                 {"/b", TTagKind::BoldEnd},
                 {"i", TTagKind::Italic},
                 {"/i", TTagKind::ItalicEnd},
                 {"u", TTagKind::Underline},
                 {"/u", TTagKind::UnderlineEnd},
                 {"cursor", TTagKind::Cursor},
                 {"center", TTagKind::Centre},
                 {"/center", TTagKind::CentreEnd},
                 {"left", TTagKind::Left},
                 {"/left", TTagKind::LeftEnd},
                 {"right", TTagKind::Right},
                 {"/right", TTagKind::RightEnd},
                 {"font", TTagKind::Font},
                 {"/font", TTagKind::FontEnd},
                 {"outline", TTagKind::Outline},
                 {"/outline", TTagKind::OutlineEnd},
                 {"tab", TTagKind::Tab}};
    // Compares only the start of the tag, because with the blanks gone the name runs straight into
    // its attributes, as in fontsize="20". The first match wins, so "br" must stay ahead of "b" in
    // the table.
    for (const auto& t : kTags)
        if (std::strncmp(tag, t.name, std::strlen(t.name)) == 0) {
            r->kind = t.kind;
            break;
        }
    TString value;
    // The depth rises even when the array is full, so that each end tag still undoes its own
    // start. At depth 32 a push gives 33, which reads the last entry, and the pop returns to 32.
    const auto pushAlignment = [this, r](int alignment) {
        if (mAlignDepth < kStackSize)
            mAlignments[mAlignDepth] = alignment;
        ++mAlignDepth;
        r->endsLine = true;
    };
    // The bottom entry is never popped, but a surplus end tag still ends the line.
    const auto popAlignment = [this, r]() {
        if (mAlignDepth > 1)
            --mAlignDepth;
        r->endsLine = true;
    };
    switch (r->kind) {
    case TTagKind::LineBreak:
        if (FindTagAttribute(tag, "pad", &value))
            r->pad = value.ToInt();
        r->endsLine = true;
        break;
    case TTagKind::ParagraphEnd: r->endsLine = true; break;
    case TTagKind::LinkStart:
        mLink = FindTagAttribute(tag, "id", &value) ? value : TString();
        // A missing or malformed colour falls back to the current font's colour, so one link's
        // colour does not leak into the next.
        if (!(FindTagAttribute(tag, "color", &value) && ParseMarkupColour(value, false, &mColour)))
            mColour = TopFont().colour;
        break;
    case TTagKind::LinkEnd:
        mLink = TString();
        mColour = TopFont().colour;
        break;
    // These are flags, not counts: the first end tag switches the style off however many start
    // tags came before it.
    case TTagKind::Bold: mBold = true; break;
    case TTagKind::BoldEnd: mBold = false; break;
    case TTagKind::Italic: mItalic = true; break;
    case TTagKind::ItalicEnd: mItalic = false; break;
    case TTagKind::Underline: mUnderline = true; break;
    case TTagKind::UnderlineEnd: mUnderline = false; break;
    case TTagKind::Centre: pushAlignment(1); break;
    case TTagKind::Left: pushAlignment(0); break;
    case TTagKind::Right: pushAlignment(2); break;
    case TTagKind::CentreEnd:
    case TTagKind::LeftEnd:
    case TTagKind::RightEnd: popAlignment(); break;
    case TTagKind::Font: {
        if (mFontDepth >= kStackSize)
            break;
        // Starts from a copy of the current font, so attributes the tag omits are inherited: with
        // a 16-unit face on top, a tag giving only size 20 keeps the face and colour.
        TFontEntry entry = TopFont();
        if (FindTagAttribute(tag, "size", &value))
            entry.size = value.ToInt();
        TVec4 colour;
        if (FindTagAttribute(tag, "color", &value) && ParseMarkupColour(value, true, &colour))
            entry.colour = colour;
        if (FindTagAttribute(tag, "face", &value))
            entry.face = value;
        mFonts[mFontDepth++] = entry;
        break;
    }
    case TTagKind::FontEnd:
        if (mFontDepth > 1)
            --mFontDepth;
        break;
    case TTagKind::Outline: {
        TVec4 colour;
        if (FindTagAttribute(tag, "color", &value) && ParseMarkupColour(value, false, &colour))
            mOutlineColour = colour;
        // The size falls back to 2 when it is not given, whereas a missing colour keeps the one
        // already set.
        mOutlineSize = FindTagAttribute(tag, "size", &value) ? value.ToFloat() : 2.0f;
        break;
    }
    case TTagKind::OutlineEnd:
        mOutlineSize = 0.0f;
        mOutlineColour = TVec4();
        break;
    case TTagKind::Tab:
        // Converts to the pen's quarter pixels: pos="50" gives 200.
        if (FindTagAttribute(tag, "pos", &value))
            r->tabPos = value.ToInt() * 4;
        break;
    default: break;
    }
}
