// The computer id and GUID text.
#include "engine/core/computer_id.h"
#include "engine/core/guid.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Restores "no adapter" after each test so the tests do not leak into each other.
class ComputerId : public testing::Test {
protected:
    void TearDown() override { SetAdapterAddressSource(nullptr); }
};

}  // namespace

TEST_F(ComputerId, ComputedFromInjectedAdapterBytes) {
    // Bytes 6 and 7 are overwritten by bytes 3 and 4, so what the adapter reports there does not count.
    struct Case {
        uint8_t address[8];
        const char* expected;
    };
    const Case cases[] = {
        {{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x00, 0x00}, "QBSDQDWHQFFJWKDK"},
        {{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0xAB, 0xCD}, "QBSDQDWHQFFJWKDK"},
        {{0, 0, 0, 0, 0, 0, 0, 0}, "@B@C@D@E@F@G@H@I"},
    };
    for (const Case& c : cases) {
        SetAdapterAddressSource([&c](uint8_t(&address)[8]) {
            std::memcpy(address, c.address, 8);
            return true;
        });
        EXPECT_STREQ(GetComputerId().CStr(), c.expected);
    }
}

TEST_F(ComputerId, WithoutAnAdapterComesFromANewGuidEachTime) {
    SetAdapterAddressSource([](uint8_t(&)[8]) { return false; });
    const TString first = GetComputerId(), second = GetComputerId();
    ASSERT_EQ(first.Length(), 16);
    ASSERT_EQ(second.Length(), 16);
    EXPECT_NE(first, second);
    for (int i = 0; i < 16; ++i) {
        const char c = first.CharAt(i);
        if (i % 2 == 0) {
            EXPECT_TRUE(c >= '@' && c <= '_') << i;
        } else {
            EXPECT_TRUE(c >= 'B' + i / 2 && c <= 'I' + i / 2) << i;
        }
    }
}

TEST(Guid, StringsAreThirtyTwoLowerHexDigitsAndUnique) {
    const TString a = NewGuidString(), b = GuidToString();
    ASSERT_EQ(a.Length(), 32);
    for (int i = 0; i < 32; ++i)
        EXPECT_TRUE(std::strchr("0123456789abcdef", a.CharAt(i)) != nullptr) << a.CStr();
    EXPECT_NE(a, b);
}
