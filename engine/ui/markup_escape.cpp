// Escaping plain text for the markup.
#include "engine/ui/markup_escape.h"

#include <string>

TString EscapeMarkup(const TString& text) {
    std::string out;
    const char* bytes = text.CStr();
    const int length = text.Length();
    out.reserve(size_t(length) + 4);
    for (int i = 0; i < length; ++i) {
        if (bytes[i] == '<' || bytes[i] == '\\')
            out += '\\';
        out += bytes[i];
    }
    return TString(out.c_str());
}
