// Blowfish keyed from a short text, over byte buffers, strings and Base64 text.
#include "engine/core/cipher.h"

#include "engine/core/base64.h"
#include "engine/core/blowfish.h"

#include <cstring>
#include <vector>

namespace {

// Turns a short text into a fixed 9-byte Blowfish key once, in the constructor; later calls run
// whole messages through that keyed cipher. Encrypt and Decrypt build their full result in a
// temporary vector before looking at the output buffer, so asking for the size costs as much as
// the real call. DecryptString calls Decrypt twice on the same text, first to measure and then to
// fill.
constexpr int kKeyLength = 12;
constexpr const char* kKeyFill = "JJJJJJJJJJJJ";

}  // namespace

TCipher::TCipher(const TString& key) : mBlowfish(std::make_unique<TBlowfish>()) {
    TString text = key;
    // A short key is filled up and a long one cut: "AB" becomes "ABJJJJJJJJJJ".
    if (text.Length() != kKeyLength)
        text = (text + kKeyFill).Substr(0, kKeyLength);
    if (std::strcmp(text.CStr() + kKeyLength - 3, "JJJ") != 0)
        text.WriteAt(kKeyLength - 3, "JJJ", 3, true);

    uint8_t keyBytes[9] = {};
    const int keyLength = Base64Decode(keyBytes, text.CStr(), kKeyLength);
    mBlowfish->SetKey(keyBytes, keyLength);
}

TCipher::~TCipher() = default;

int TCipher::Encrypt(const void* data, int length, void* out, int capacity, bool base64) {
    const std::vector<uint8_t> sealed = mBlowfish->Encrypt(static_cast<const uint8_t*>(data), length);
    const int sealedLength = int(sealed.size());
    if (!base64) {
        if (out == nullptr || capacity < sealedLength)
            return sealedLength;
        std::memcpy(out, sealed.data(), sealed.size());
        mOutputLength = sealedLength;
        return 0;
    }
    // 16 data bytes pad to 24, which take 32 Base64 characters, and the terminator makes 33.
    const int needed = Base64EncodedSize(sealedLength) + 1;
    if (out == nullptr || capacity < needed)
        return needed;
    char* text = static_cast<char*>(out);
    const int written = Base64Encode(text, sealed.data(), sealedLength);
    text[written] = '\0';
    mOutputLength = needed;
    return 0;
}

int TCipher::Decrypt(const void* data, int length, void* out, int capacity, bool base64) {
    if (length < 0)
        length = 0;
    std::vector<uint8_t> sealed;
    if (base64) {
        // A short last group decodes as if "=" filled it up.
        sealed.resize(size_t(Base64DecodedSize(length)));
        // The first resize makes room to decode into; this one cuts the buffer to the count the
        // decoder reports.
        sealed.resize(size_t(Base64Decode(sealed.data(), static_cast<const char*>(data), length)));
    } else {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        sealed.assign(bytes, bytes + length);
    }
    const std::vector<uint8_t> plain = mBlowfish->Decrypt(sealed.data(), int(sealed.size()));
    const int plainLength = int(plain.size());
    // For an empty result a null out also yields 0, which DecryptString takes as nothing to read.
    if (out == nullptr || capacity < plainLength)
        return plainLength;
    if (plainLength > 0)
        std::memcpy(out, plain.data(), plain.size());
    mOutputLength = plainLength;
    return 0;
}

TString TCipher::DecryptString(const TString& base64Text) {
    const int needed = Decrypt(base64Text.CStr(), base64Text.Length(), nullptr, 0, true);
    if (needed <= 0)
        return TString();
    std::vector<char> plain(static_cast<size_t>(needed));
    if (Decrypt(base64Text.CStr(), base64Text.Length(), plain.data(), needed, true) != 0)
        return TString();
    const void* zero = std::memchr(plain.data(), 0, plain.size());
    const int textLength = zero ? int(static_cast<const char*>(zero) - plain.data()) : needed;
    return TString(plain.data(), textLength);
}
