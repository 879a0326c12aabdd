// Blowfish block cipher (16 rounds, 8-byte blocks as two big-endian words, ECB) with the
// engine's padding: 1 to 8 bytes, each holding the pad length.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class TBlowfish {
public:
    TBlowfish();
    ~TBlowfish();

    // Resets to the pi tables, then mixes in the key bytes (taken cyclically).
    void SetKey(const uint8_t* key, int length);

    // Enciphers a padded copy: the result is length rounded up to the next multiple of 8,
    // a full block more when length already is one.
    std::vector<uint8_t> Encrypt(const uint8_t* data, int length) const;
    // Deciphers (a short last block is zero-filled) and drops the padding the last byte
    // names; empty when that count is more than the data holds.
    std::vector<uint8_t> Decrypt(const uint8_t* data, int length) const;

    void EncryptBlock(uint32_t& left, uint32_t& right) const;
    void DecryptBlock(uint32_t& left, uint32_t& right) const;

private:
    uint32_t Feistel(uint32_t x) const;

    std::unique_ptr<uint32_t[]> mP;     // 18 round keys
    std::unique_ptr<uint32_t[]> mS[4];  // 4 x 256 substitution words
};
