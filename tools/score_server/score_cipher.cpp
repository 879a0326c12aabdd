// Deciphers submitted scores with OpenSSL's Blowfish, independently of the engine's cipher.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "tools/score_server/score_server.h"

#include <openssl/blowfish.h>
#include <openssl/evp.h>

#include <vector>

namespace tw::scoreserver {

std::string DecipherScore(const std::string& keyText, const std::string& base64) {
    // The key text is 12 Base64 characters ending "JJJ": 9 key bytes.
    std::string key = keyText;
    if (key.size() != 12)
        key = (key + "JJJJJJJJJJJJ").substr(0, 12);
    key.replace(9, 3, "JJJ");
    unsigned char keyBytes[12];
    if (EVP_DecodeBlock(keyBytes, reinterpret_cast<const unsigned char*>(key.data()), 12) != 9)
        return "";
    BF_KEY bf;
    BF_set_key(&bf, 9, keyBytes);

    if (base64.empty() || base64.size() % 4 != 0)
        return "";
    std::vector<unsigned char> bytes(base64.size() / 4 * 3);
    int length = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(base64.data()),
                                 int(base64.size()));
    if (length < 0)
        return "";
    for (size_t i = base64.size(); i > 0 && base64[i - 1] == '='; --i)
        --length;
    if (length == 0 || length % 8 != 0)
        return "";
    std::vector<unsigned char> plain(static_cast<size_t>(length));
    for (int offset = 0; offset < length; offset += 8)
        BF_ecb_encrypt(bytes.data() + offset, plain.data() + offset, &bf, BF_DECRYPT);
    const int pad = plain.back();
    if (pad < 1 || pad > 8)
        return "";
    return std::string(plain.begin(), plain.end() - pad);
}

}  // namespace tw::scoreserver
