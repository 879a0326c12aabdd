// The save cipher: sizes, keys, raw and Base64 round trips, and data it did not seal.
#include "engine/core/cipher.h"
#include "engine/core/base64.h"
#include "engine/core/blowfish.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Seals text as raw bytes in two calls: the first, with no buffer, returns the size needed; the
// second fills a buffer of that size and returns 0 for success.
std::vector<uint8_t> Seal(TCipher& cipher, const char* text) {
    const int length = int(std::strlen(text));
    const int needed = cipher.Encrypt(text, length, nullptr, 0, false);
    std::vector<uint8_t> out(static_cast<size_t>(needed));
    EXPECT_EQ(cipher.Encrypt(text, length, out.data(), needed, false), 0);
    return out;
}

}  // namespace

TEST(TCipher, NeededSizesFollowPaddingAndBase64) {
    TCipher cipher("k3yTeXt");
    const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        int length;
        bool base64;
        int needed;
    };
    const Case cases[] = {
        {8, false, 16},  // a full block of pad bytes is added
        {0, false, 8},   // nothing still gives one block of pad bytes
        {5, true, 13},   // 8 sealed bytes -> 12 characters + terminator
        {8, true, 25},   // 16 sealed bytes -> 24 characters + terminator
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cipher.Encrypt(data, c.length, nullptr, 0, c.base64), c.needed) << "length " << c.length;
        // Filled with a non-zero value, so the terminator checked below must have been written by
        // Encrypt.
        std::vector<char> out(size_t(c.needed), '\x7f');
        EXPECT_EQ(cipher.Encrypt(data, c.length, out.data(), c.needed, c.base64), 0);
        // For Base64 the reported length counts the terminator: 13 for 5 input bytes, not 12.
        EXPECT_EQ(cipher.GetOutputLength(), c.needed);
        if (c.base64) {
            EXPECT_EQ(out.back(), '\0');
        }
    }
}

TEST(TCipher, EmptyInputSealsOneBlockOfEights) {
    TCipher cipher("abc");
    const std::vector<uint8_t> sealed = Seal(cipher, "");
    ASSERT_EQ(sealed.size(), 8u);

    // The same key set up by hand: "abc" becomes "abcJJJJJJJJJ", 9 key bytes.
    uint8_t key[9];
    // Twelve characters of 6 bits each are 72 bits, which is the 9 key bytes.
    ASSERT_EQ(Base64Decode(key, "abcJJJJJJJJJ", 12), 9);
    TBlowfish fish;
    fish.SetKey(key, 9);
    uint32_t left = (uint32_t(sealed[0]) << 24) | (sealed[1] << 16) | (sealed[2] << 8) | sealed[3];
    uint32_t right = (uint32_t(sealed[4]) << 24) | (sealed[5] << 16) | (sealed[6] << 8) | sealed[7];
    fish.DecryptBlock(left, right);
    // With no data the block is all padding: eight bytes of value 8, four in each half.
    EXPECT_EQ(left, 0x08080808u);
    EXPECT_EQ(right, 0x08080808u);
}

TEST(TCipher, ShortAndLongKeysNormaliseToTheSameCipher) {
    // The first three keys must give one cipher. "abc" is filled up with "J" to twelve characters,
    // and endsOther differs from filled only in its last three, which therefore have no effect.
    // The fourth differs in its third character, which does count.
    TCipher shortKey("abc"), filled("abcJJJJJJJJJ"), endsOther("abcJJJJJJxyz"), other("abd");
    const std::vector<uint8_t> expected = Seal(shortKey, "hello world");
    EXPECT_EQ(Seal(filled, "hello world"), expected);
    EXPECT_EQ(Seal(endsOther, "hello world"), expected);
    EXPECT_NE(Seal(other, "hello world"), expected);
}

TEST(TCipher, RoundTripsRawAndBase64) {
    TCipher cipher("Zq8xPr2wMmN4");
    // Covers no data, less than a block, exactly one block (which gains a full block of padding)
    // and bytes outside printable ASCII.
    const char* texts[] = {"", "a", "exactly8", "a longer text with bytes \x01\xff in it"};
    for (const char* text : texts) {
        const int length = int(std::strlen(text));
        for (bool base64 : {false, true}) {
            const int needed = cipher.Encrypt(text, length, nullptr, 0, base64);
            std::vector<char> sealed(static_cast<size_t>(needed));
            ASSERT_EQ(cipher.Encrypt(text, length, sealed.data(), needed, base64), 0);
            // The needed size counts the terminator for Base64, but the text to decipher does not
            // include it.
            const int sealedLength = base64 ? needed - 1 : needed;

            // Asked without a buffer, Decrypt still returns the exact plain length with the
            // padding already taken off.
            const int plainLength = cipher.Decrypt(sealed.data(), sealedLength, nullptr, 0, base64);
            EXPECT_EQ(plainLength, length) << text;
            // The extra byte keeps the buffer non-empty for the empty text; it is capacity only,
            // so GetOutputLength still gives the plain length.
            std::vector<char> plain(size_t(plainLength) + 1);
            ASSERT_EQ(cipher.Decrypt(sealed.data(), sealedLength, plain.data(), int(plain.size()), base64), 0);
            EXPECT_EQ(cipher.GetOutputLength(), length);
            EXPECT_EQ(std::string(plain.data(), size_t(length)), text);
            if (base64) {
                // DecryptString expects the Base64 form, so the raw round has nothing to pass to
                // it.
                EXPECT_STREQ(cipher.DecryptString(TString(sealed.data())).CStr(), text);
            }
        }
    }
}

TEST(TCipher, TooSmallBufferIsReportedAndUntouched) {
    TCipher cipher("abc");
    char out[16];
    ASSERT_EQ(cipher.Encrypt("12345", 5, out, sizeof out, false), 0);
    EXPECT_EQ(cipher.GetOutputLength(), 8);

    std::memset(out, 'x', sizeof out);
    // A buffer that is too small makes the call return the size needed, here 12 characters plus
    // terminator, instead of 0.
    EXPECT_EQ(cipher.Encrypt("12345", 5, out, 12, true), 13);  // one short of the terminator
    EXPECT_EQ(std::string(out, sizeof out), std::string(16, 'x'));
    EXPECT_EQ(cipher.GetOutputLength(), 8);  // keeps the last success

    const std::vector<uint8_t> sealed = Seal(cipher, "hello");
    // The same rule holds when deciphering: 5 bytes do not fit in 4, so 5 comes back and the
    // buffer keeps its "x".
    EXPECT_EQ(cipher.Decrypt(sealed.data(), 8, out, 4, false), 5);
    EXPECT_EQ(out[0], 'x');
}

TEST(TCipher, Base64TextMissingItsFillStillDeciphers) {
    TCipher cipher("abc");
    char text[64];
    ASSERT_EQ(cipher.Encrypt("hi", 2, text, sizeof text, true), 0);
    // 8 bytes give 12 characters ending "="; dropping it is treated as if it were there.
    const int length = int(std::strlen(text));
    // Eight bytes are two full groups and two bytes over, so the text ends in exactly one "=".
    ASSERT_EQ(text[length - 1], '=');
    text[length - 1] = '\0';
    EXPECT_STREQ(cipher.DecryptString(TString(text)).CStr(), "hi");
}

TEST(TCipher, ForeignDataDecipheresToNothingOrGarbage) {
    TCipher writer("abc"), reader("xyz");
    char text[64];
    ASSERT_EQ(writer.Encrypt("secret", 6, text, sizeof text, true), 0);
    // A wrong key is not reported as an error; the result is garbage, or empty if the last byte is
    // no valid pad count. The test can only demand that it differs from the text.
    EXPECT_STRNE(reader.DecryptString(TString(text)).CStr(), "secret");
    EXPECT_STREQ(reader.DecryptString(TString("")).CStr(), "");
}
