// The byte sources the XML reader pulls from: a text in memory or an engine file.
#include "engine/core/xml_source.h"

// Groups bytes into characters for the tokeniser and lets them be stepped back. ReadChar and
// UngetChars use only the virtual Get and Unget, so they work alike for memory and files.
int TGetChar::ReadChar(unsigned char (&buffer)[4], int* length) {
    *length = 0;
    if (mStop)
        return -1;
    const int lead = Get();
    if (lead < 0)
        return -1;
    buffer[0] = static_cast<unsigned char>(lead);
    int count = 1;
    // A lead byte of 195 asks for one more byte, 226 for two. Following bytes are not checked, and
    // the end of input may leave fewer.
    const int wanted = lead >= 240 ? 4 : lead >= 224 ? 3 : lead >= 192 ? 2 : 1;
    while (count < wanted) {
        const int next = Get();
        if (next < 0)
            break;
        buffer[count++] = static_cast<unsigned char>(next);
    }
    *length = count;
    return lead;
}

void TGetChar::UngetChars(const unsigned char* buffer, int length) {
    // Last byte first, since each Unget moves back by one.
    for (int i = length - 1; i >= 0; --i)
        Unget(buffer[i]);
}

int TGetCharString::Get() {
    if (mText == nullptr || mPosition >= mLength)
        return -1;
    // Without the cast, byte 255 could become -1 and look like the end.
    return static_cast<unsigned char>(mText[mPosition++]);
}

int TGetCharString::Unget(int byte) {
    if (mPosition <= 0)
        return -1;
    --mPosition;
    return byte;
}
