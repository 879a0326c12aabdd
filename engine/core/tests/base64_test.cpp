// Base64 coding: the published vectors, every byte value, and text outside the alphabet.
#include "engine/core/base64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// RFC 4648 section 10.
TEST(Base64, RfcVectorsBothWays) {
    struct Case {
        const char* plain;
        const char* encoded;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const Case& c : cases) {
        const int n = int(std::strlen(c.plain));
        // Filled with "?" so that a character the encoder fails to write shows up in the
        // comparison.
        std::string text(size_t(Base64EncodedSize(n)), '?');
        EXPECT_EQ(Base64Encode(text.data(), reinterpret_cast<const uint8_t*>(c.plain), n), int(text.size()));
        EXPECT_EQ(text, c.encoded);

        const int length = int(std::strlen(c.encoded));
        // The decoded size is only an upper bound when the text ends in "=", so the result is cut
        // to the count actually produced before comparing.
        std::string plain(size_t(Base64DecodedSize(length)), '\0');
        const int produced = Base64Decode(reinterpret_cast<uint8_t*>(plain.data()), c.encoded, length);
        EXPECT_EQ(plain.substr(0, size_t(produced)), c.plain) << c.encoded;
    }
}

TEST(Base64, AllByteValuesRoundTrip) {
    uint8_t bytes[256];
    // Runs from 255 down to 0, so each byte value occurs exactly once.
    for (int i = 0; i < 256; ++i)
        bytes[i] = uint8_t(255 - i);
    std::string text(size_t(Base64EncodedSize(256)), '\0');
    Base64Encode(text.data(), bytes, 256);
    // 256 bytes are 85 groups of three plus one byte, so 86 groups of four characters, 344 in all.
    // Room for 86 * 3 = 258 bytes is needed, though 256 come out.
    uint8_t back[258];  // Base64DecodedSize(344)
    ASSERT_EQ(Base64Decode(back, text.data(), int(text.size())), 256);
    EXPECT_EQ(std::memcmp(back, bytes, 256), 0);
}

TEST(Base64, DecodingStopsAtCharactersOutsideTheAlphabet) {
    uint8_t out[12] = {};
    EXPECT_EQ(Base64Decode(out, "Zm9v*Zm9v", 9), 3);  // stops at "*", never reads past
    EXPECT_EQ(std::memcmp(out, "foo", 3), 0);
    // Three characters carry 18 bits: two whole bytes, with the last 2 bits dropped.
    EXPECT_EQ(Base64Decode(out, "Zm9", 3), 2);  // a short last group still yields bytes
}
