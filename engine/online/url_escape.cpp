// Percent-encoding of form values.
#include "engine/online/url_escape.h"

#include <cstring>
#include <string>

namespace {

constexpr const char* kReserved = " \"#$%&+,/:;<=>?@[\\]^`{|}";

bool NeedsEscape(unsigned char c) {
    // Control bytes and bytes above 127 too: account names are typed by the player and table
    // ids come from the server, and a raw CR or LF would end the request line.
    return c < 0x20 || c >= 0x7F || std::strchr(kReserved, c) != nullptr;
}

}  // namespace

TString UrlEscape(const char* text) {
    if (!text)
        return TString("");
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (NeedsEscape(*p)) {
            out += '%';
            out += kHex[*p >> 4];
            out += kHex[*p & 15];
        } else {
            out += static_cast<char>(*p);
        }
    }
    return TString(out.c_str());
}
