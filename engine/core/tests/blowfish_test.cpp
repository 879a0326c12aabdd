// Blowfish: its tables and published vectors, big-endian blocks and padding.
#include "engine/core/blowfish.h"
#include "engine/core/pi_digits.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Turns pairs of hex digits into bytes, so "01A1" gives 0x01, 0xA1. The loop tests both characters
// of a pair before using them, so an odd last digit is dropped and nothing past the terminator is
// read.
std::vector<uint8_t> Hex(const char* text) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; text[i] && text[i + 1]; i += 2) {
        // The closing zero makes strtoul stop after two digits instead of running on through the
        // text.
        char pair[3] = {text[i], text[i + 1], 0};
        bytes.push_back(uint8_t(std::strtoul(pair, nullptr, 16)));
    }
    return bytes;
}

}  // namespace

TEST(TBlowfish, PiTablesStartAndEndWithPublishedWords) {
    // One array holds both tables: the 18 P words at 0 to 17, then the S-box words from 18 on.
    const uint32_t* words = GetPiFractionWords();
    EXPECT_EQ(words[0], 0x243F6A88u);                 // first P word: pi's first fraction digits
    EXPECT_EQ(words[17], 0x8979FB1Bu);                // last P word
    EXPECT_EQ(words[18], 0xD1310BA6u);                // first word of the first S-box
    EXPECT_EQ(words[kPiWordCount - 1], 0x3AC372E6u);  // last word of the last S-box
}

// Published ECB test vectors (8-byte keys); they exercise every table word through the key
// schedule, so a single wrong digit of pi fails them.
TEST(TBlowfish, PublishedEcbVectors) {
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Case cases[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},  // all zero
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},  // all ones
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> key = Hex(c.key), plain = Hex(c.plain), expected = Hex(c.cipher);
        TBlowfish fish;
        fish.SetKey(key.data(), int(key.size()));
        // The first byte becomes the highest, so "01A1D6D0..." gives 0x01A1D6D0. The first byte is
        // cast before its shift because a byte promotes to int, where a value of 0x80 or more
        // shifted by 24 would not fit.
        uint32_t left = (uint32_t(plain[0]) << 24) | (plain[1] << 16) | (plain[2] << 8) | plain[3];
        uint32_t right = (uint32_t(plain[4]) << 24) | (plain[5] << 16) | (plain[6] << 8) | plain[7];
        fish.EncryptBlock(left, right);
        const uint32_t wantLeft =
            (uint32_t(expected[0]) << 24) | (expected[1] << 16) | (expected[2] << 8) | expected[3];
        const uint32_t wantRight =
            (uint32_t(expected[4]) << 24) | (expected[5] << 16) | (expected[6] << 8) | expected[7];
        EXPECT_EQ(left, wantLeft) << "key " << c.key;
        EXPECT_EQ(right, wantRight) << "key " << c.key;
        // Both calls work in place: left and right hold the cipher text here and turn back into
        // the plain block.
        fish.DecryptBlock(left, right);
        EXPECT_EQ(left, (uint32_t(plain[0]) << 24) | (plain[1] << 16) | (plain[2] << 8) | plain[3]) << "key " << c.key;
    }
}

TEST(TBlowfish, BuffersAreBigEndianBlocksWithPadding) {
    const std::vector<uint8_t> key = Hex("0123456789ABCDEF");
    TBlowfish fish;
    fish.SetKey(key.data(), int(key.size()));

    // One byte short of a block: one pad byte of value 1 completes the published block.
    const std::vector<uint8_t> plain = Hex("11111111111111");
    std::vector<uint8_t> sealed = fish.Encrypt(plain.data(), int(plain.size()));
    ASSERT_EQ(sealed.size(), 8u);
    uint32_t left = (uint32_t(sealed[0]) << 24) | (sealed[1] << 16) | (sealed[2] << 8) | sealed[3];
    uint32_t right = (uint32_t(sealed[4]) << 24) | (sealed[5] << 16) | (sealed[6] << 8) | sealed[7];
    // Opens the block directly, because Decrypt would strip the pad byte that this test wants to
    // see.
    fish.DecryptBlock(left, right);
    EXPECT_EQ(left, 0x11111111u);
    // Three data bytes 0x11 followed by the pad byte 0x01.
    EXPECT_EQ(right, 0x11111101u);

    EXPECT_EQ(fish.Decrypt(sealed.data(), int(sealed.size())), plain);
}

TEST(TBlowfish, PadLengthsAndRoundTrips) {
    TBlowfish fish;
    const uint8_t key[] = {1, 2, 3, 4, 5};
    fish.SetKey(key, sizeof key);
    const uint8_t data[20] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    struct Case {
        int length;
        size_t sealedLength;
    };
    // The sealed size is (length / 8 + 1) * 8, so 7 gives 8, 8 gives 16 and 20 gives 24. A length
    // that is already a multiple of eight gains a whole block, so there is a pad count to read at
    // the end in every case.
    const Case cases[] = {{0, 8}, {1, 8}, {7, 8}, {8, 16}, {9, 16}, {20, 24}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> sealed = fish.Encrypt(data, c.length);
        EXPECT_EQ(sealed.size(), c.sealedLength) << "length " << c.length;
        const std::vector<uint8_t> back = fish.Decrypt(sealed.data(), int(sealed.size()));
        EXPECT_EQ(back, std::vector<uint8_t>(data, data + c.length)) << "length " << c.length;
    }
    // Zero bytes hold no pad count to read; the result is simply empty.
    EXPECT_TRUE(fish.Decrypt(data, 0).empty());
}

TEST(TBlowfish, PadCountLargerThanDataGivesEmptyResult) {
    TBlowfish fish;
    const uint8_t key[] = {7, 7, 7};
    fish.SetKey(key, sizeof key);
    uint32_t left = 0x41424344, right = 0x454647C8;  // last plain byte 200 > 8 bytes of data
    // Encrypts the block directly, since Encrypt writes only pad counts from 1 to 8 and could not
    // produce a last byte of 200.
    fish.EncryptBlock(left, right);
    // Writes the halves out highest byte first, the order in which Decrypt reads a block, so its
    // last plain byte is 0xC8 again.
    const uint8_t sealed[8] = {uint8_t(left >> 24),  uint8_t(left >> 16),  uint8_t(left >> 8),  uint8_t(left),
                               uint8_t(right >> 24), uint8_t(right >> 16), uint8_t(right >> 8), uint8_t(right)};
    EXPECT_TRUE(fish.Decrypt(sealed, 8).empty());
}
