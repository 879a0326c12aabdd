// Deciphers submitted scores with OpenSSL's Blowfish, independently of the engine's cipher.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "tools/score_server/score_server.h"

#include <openssl/blowfish.h>
#include <openssl/evp.h>

#include <vector>

namespace tw::scoreserver {

namespace {

// The key text is 12 Base64 characters ending "JJJ": 9 key bytes.
bool SetKey(const std::string& keyText, BF_KEY* bf) {
    std::string key = keyText;
    // A short text is filled up with "J" and a long one is cut: "abc" becomes "abcJJJJJJJJJ".
    if (key.size() != 12)
        key = (key + "JJJJJJJJJJJJ").substr(0, 12);
    // Overwrites the tail even of a 12-character text, so two texts that agree in their first nine
    // characters give the same key.
    key.replace(9, 3, "JJJ");
    unsigned char keyBytes[12];
    if (EVP_DecodeBlock(keyBytes, reinterpret_cast<const unsigned char*>(key.data()), 12) != 9)
        return false;
    BF_set_key(bf, 9, keyBytes);
    return true;
}

}  // namespace

std::string EncipherBytes(const std::string& keyText, const std::string& plain) {
    BF_KEY bf;
    if (!SetKey(keyText, &bf))
        return "";
    std::string padded = plain;
    // Ranges from 1 to 8 and is never 0: 5 bytes get 3 more, and 16 bytes get a whole extra block.
    // DecipherBytes relies on this to find the length in the last byte.
    const size_t pad = 8 - plain.size() % 8;
    padded.append(pad, char(pad));
    std::string out(padded.size(), '\0');
    // Each 8-byte block is enciphered by itself, with no chaining between blocks.
    for (size_t offset = 0; offset < padded.size(); offset += 8)
        BF_ecb_encrypt(reinterpret_cast<const unsigned char*>(padded.data()) + offset,
                       reinterpret_cast<unsigned char*>(out.data()) + offset, &bf, BF_ENCRYPT);
    return out;
}

std::string DecipherBytes(const std::string& keyText, const std::string& sealed) {
    BF_KEY bf;
    // The size check keeps the loop from reading a partial block past the end. An empty result
    // stands for failure, but also for a sealed empty text.
    if (!SetKey(keyText, &bf) || sealed.empty() || sealed.size() % 8 != 0)
        return "";
    std::string plain(sealed.size(), '\0');
    for (size_t offset = 0; offset < sealed.size(); offset += 8)
        BF_ecb_encrypt(reinterpret_cast<const unsigned char*>(sealed.data()) + offset,
                       reinterpret_cast<unsigned char*>(plain.data()) + offset, &bf, BF_DECRYPT);
    const size_t pad = static_cast<unsigned char>(plain.back());
    // A wrong key usually leaves a last byte outside this range, and the bound also keeps the
    // subtraction below from exceeding the size.
    if (pad < 1 || pad > 8)
        return "";
    return plain.substr(0, plain.size() - pad);
}

std::string DecipherScore(const std::string& keyText, const std::string& base64) {
    if (base64.empty() || base64.size() % 4 != 0)
        return "";
    std::vector<unsigned char> bytes(base64.size() / 4 * 3);
    int length =
        EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(base64.data()), int(base64.size()));
    if (length < 0)
        return "";
    // EVP_DecodeBlock counts the zero bytes that stand for "=". Twelve characters ending in one
    // "=" decode to 9, corrected here to the 8 bytes of one cipher block.
    for (size_t i = base64.size(); i > 0 && base64[i - 1] == '='; --i)
        --length;
    return DecipherBytes(keyText, std::string(bytes.begin(), bytes.begin() + length));
}

}  // namespace tw::scoreserver
