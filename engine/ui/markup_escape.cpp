// Escaping plain text for the markup.
#include "engine/ui/markup_escape.h"

#include <string>

// Puts a backslash before each "<" and backslash, and can map a caret index to the longer text.
TString EscapeMarkup(const TString& text) { return EscapeMarkup(text, -1, nullptr); }

TString EscapeMarkup(const TString& text, int caret, int* escapedCaret) {
    std::string out;
    const char* bytes = text.CStr();
    const int length = text.Length();
    out.reserve(size_t(length) + 4);
    for (int i = 0; i < length; ++i) {
        // Taken before any backslash is added: in "a<b", caret 1 stays 1 and caret 2 becomes 3.
        if (i == caret && escapedCaret)
            *escapedCaret = int(out.size());
        if (bytes[i] == '<' || bytes[i] == '\\')
            out += '\\';
        out += bytes[i];
    }
    if (caret >= length && escapedCaret)
        *escapedCaret = int(out.size());
    return TString(out.c_str());
}
