// Blowfish keyed from a short text, over byte buffers and strings, optionally as Base64 text.
// This obscures saved data; it does not protect it: the key ships with the game.
#pragma once
#include "engine/core/string.h"

#include <cstdint>
#include <memory>

class TBlowfish;

class TCipher {
public:
    // The key is normalised to 12 Base64 characters ending "JJJ", i.e. 9 key bytes.
    explicit TCipher(const TString& key);
    ~TCipher();

    // Both return 0 after writing, or the capacity the output needs (nothing written) when
    // out is null or smaller. With base64 the output is zero-terminated text.
    int Encrypt(const void* data, int length, void* out, int capacity, bool base64);
    int Decrypt(const void* data, int length, void* out, int capacity, bool base64);
    // Bytes written by the last successful call (Base64 output counts its terminator).
    int GetOutputLength() const { return mOutputLength; }

    // Deciphers Base64 text into a string, cut at the first zero byte; "" on failure.
    TString DecryptString(const TString& base64Text);

private:
    std::unique_ptr<TBlowfish> mBlowfish;
    int mOutputLength = 0;
};
