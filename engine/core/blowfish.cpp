// The Blowfish block cipher and the engine's padding.
#include "engine/core/blowfish.h"

#include "engine/core/pi_digits.h"

#include <cstring>

namespace {

// Enciphers byte buffers in 8-byte blocks with a key schedule grown from the digits of pi. SetKey
// must run before data is processed, and the constructor does so with no key, so the tables are
// always filled. Encrypt pads, then runs EncryptBlock over each block; Decrypt runs the inverse
// and cuts the padding off. Words are read and written big-endian, so the result does not depend
// on the machine's byte order.
constexpr int kRounds = 16;
constexpr int kPWords = kRounds + 2;

uint32_t ReadBigEndian(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void WriteBigEndian(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

}  // namespace

TBlowfish::TBlowfish() : mP(new uint32_t[kPWords]) {
    for (auto& box : mS)
        box.reset(new uint32_t[256]);
    SetKey(nullptr, 0);
}

TBlowfish::~TBlowfish() = default;

uint32_t TBlowfish::Feistel(uint32_t x) const {
    // The sums wrap at 2^32, and the order add, xor, add matters because the two operations do not
    // mix freely.
    return ((mS[0][x >> 24] + mS[1][(x >> 16) & 0xFF]) ^ mS[2][(x >> 8) & 0xFF]) + mS[3][x & 0xFF];
}

void TBlowfish::EncryptBlock(uint32_t& left, uint32_t& right) const {
    uint32_t l = left, r = right;
    for (int i = 0; i < kRounds; ++i) {
        l ^= mP[i];
        r ^= Feistel(l);
        std::swap(l, r);
    }
    // Undoes the last round's swap before the two remaining subkeys are applied.
    std::swap(l, r);
    r ^= mP[kRounds];
    l ^= mP[kRounds + 1];
    left = l;
    right = r;
}

void TBlowfish::DecryptBlock(uint32_t& left, uint32_t& right) const {
    uint32_t l = left, r = right;
    // The same network with the subkeys in reverse: 17 down to 2 here, then 1 and 0 below.
    for (int i = kRounds + 1; i > 1; --i) {
        l ^= mP[i];
        r ^= Feistel(l);
        std::swap(l, r);
    }
    std::swap(l, r);
    r ^= mP[1];
    l ^= mP[0];
    left = l;
    right = r;
}

void TBlowfish::SetKey(const uint8_t* key, int length) {
    const uint32_t* pi = GetPiFractionWords();
    // Starting from the pi words each time makes the result independent of any earlier key. They
    // supply 18 + 4 * 256 = 1042 words in a row.
    std::memcpy(mP.get(), pi, kPWords * sizeof(uint32_t));
    for (int b = 0; b < 4; ++b)
        std::memcpy(mS[b].get(), pi + kPWords + 256 * b, 256 * sizeof(uint32_t));
    if (key == nullptr || length <= 0)
        return;

    // The key repeats until all 18 words are covered: a 3-byte key gives k0 k1 k2 k0, then k1 k2
    // k0 k1.
    int k = 0;
    for (int i = 0; i < kPWords; ++i) {
        uint32_t word = 0;
        for (int j = 0; j < 4; ++j) {
            word = (word << 8) | key[k];
            k = (k + 1) % length;
        }
        mP[i] ^= word;
    }
    // Each output is the next input and replaces table words that the following call already uses,
    // so neither the order nor the carry of l and r into the boxes may change.
    uint32_t l = 0, r = 0;
    for (int i = 0; i < kPWords; i += 2) {
        EncryptBlock(l, r);
        mP[i] = l;
        mP[i + 1] = r;
    }
    for (auto& box : mS) {
        for (int i = 0; i < 256; i += 2) {
            EncryptBlock(l, r);
            box[i] = l;
            box[i + 1] = r;
        }
    }
}

std::vector<uint8_t> TBlowfish::Encrypt(const uint8_t* data, int length) const {
    if (length < 0)
        length = 0;
    // The pad is 1 to 8 bytes, each holding the pad's length: 5 bytes gain three 3s, and 8 bytes
    // gain a whole block of 8s.
    const int pad = 8 - length % 8;
    std::vector<uint8_t> out(size_t(length) + pad, uint8_t(pad));
    if (length > 0)
        std::memcpy(out.data(), data, size_t(length));
    for (size_t i = 0; i < out.size(); i += 8) {
        uint32_t l = ReadBigEndian(&out[i]), r = ReadBigEndian(&out[i + 4]);
        EncryptBlock(l, r);
        WriteBigEndian(&out[i], l);
        WriteBigEndian(&out[i + 4], r);
    }
    return out;
}

std::vector<uint8_t> TBlowfish::Decrypt(const uint8_t* data, int length) const {
    if (length <= 0)
        return {};
    // Rounded up to whole blocks with zeros, so 13 bytes are processed as 16.
    std::vector<uint8_t> out((size_t(length) + 7) / 8 * 8, 0);
    std::memcpy(out.data(), data, size_t(length));
    for (size_t i = 0; i < out.size(); i += 8) {
        uint32_t l = ReadBigEndian(&out[i]), r = ReadBigEndian(&out[i + 4]);
        DecryptBlock(l, r);
        WriteBigEndian(&out[i], l);
        WriteBigEndian(&out[i + 4], r);
    }
    // Read from the last byte of the given length, not of the rounded buffer. A count above the
    // length yields an empty result.
    const int pad = out[size_t(length) - 1];
    if (pad > length)
        return {};
    out.resize(size_t(length - pad));
    return out;
}
