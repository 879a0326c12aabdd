// Cutting marked-up text after a number of visible characters.
#include "game/screens/markup_prefix.h"

#include "engine/ui/utf8.h"

TString MarkupPrefix(const TString& text, int visible) {
    if (visible <= 0)
        return TString();
    const char* bytes = text.CStr();
    const int length = text.Length();
    int pos = 0;
    int shown = 0;
    while (pos < length && shown < visible) {
        if (bytes[pos] == '<') {
            const int close = text.FindChar('>', 0, pos);
            if (close >= 0) {
                pos = close + 1;  // a tag opened before the cut is taken whole
                continue;
            }
        }
        int used = 1;
        ReadTextCharacter(bytes, length, pos, &used);
        pos += used;
        ++shown;
    }
    return text.Substr(0, pos);
}
