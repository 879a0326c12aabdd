// Precompiled chunks: layout, byte order, truncated and damaged chunks, and what cannot be dumped.
#include "engine/script/tests/script_test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using script_test::StatePtr;

// A chunk exercising every part of the format: nested functions, upvalues, locals, numbers,
// narrow and wide string constants, nil constants.
const char* kSample =
    "local greeting, wide = 'hello', L\"w\\x20ACx\"\n"
    "local function outer(a, b)\n"
    "  local n = 0.5\n"
    "  return function(c) return a .. greeting .. c, b * n, nil end\n"
    "end\n"
    "local f = outer('<', 6)\n"
    "local s, m, z = f('>')\n"
    "return s, m, z, wide, 0xFF & 0x0F\n";

// Offsets of the fields of one function in a chunk in the machine's (little-endian) order.
struct FunctionLayout {
    // These are the offsets at which the fields start. For a count it is the 4-byte count word
    // itself, so the first item lies 4 bytes further on.
    size_t source, lineDefined, nups, lineCount, localCount, upvalueCount, constantCount, protoCount, codeCount;
    // Offsets of the constants' type bytes, in chunk order; a value, where the type has one,
    // starts at the next byte.
    std::vector<size_t> constantTypes;
    std::vector<FunctionLayout> protos;
};

// Steps through a chunk field by field, with mPos as the shared cursor. Walk records offsets;
// Swapped makes the same pass with mSwap on, so that Reverse rewrites the fields in mOut. Counts
// are read from mChunk, which stays unchanged, so swapping cannot derail the walk.
class ChunkWalker {
public:
    explicit ChunkWalker(const std::string& chunk) : mChunk(chunk) {}

    FunctionLayout Walk() {
        // The header is 4 signature bytes, version, byte order, 8 sizes and an 8-byte test number:
        // 4 + 1 + 1 + 8 + 8 = 22.
        mPos = 22;
        return Function();
    }

    // The same chunk in the other byte order.
    std::string Swapped() {
        mOut = mChunk;
        mOut[5] = mChunk[5] == 1 ? 0 : 1;
        mSwap = true;
        // The walk starts past the header, so the test number at 14 has to be reversed here.
        Reverse(14, 8);
        mPos = 22;
        Function();
        mSwap = false;
        return mOut;
    }

private:
    uint32_t Word(size_t at) const {
        // Fields are not aligned, hence the memcpy. The word is taken in the machine's order, so
        // the output of Swapped cannot be walked again.
        uint32_t v;
        std::memcpy(&v, mChunk.data() + at, 4);
        return v;
    }
    void Reverse(size_t at, size_t n) {
        // With mSwap off nothing may be written, because mOut is still empty during a plain Walk.
        if (mSwap)
            for (size_t i = 0; i < n; i++)
                mOut[at + i] = mChunk[at + n - 1 - i];
    }
    uint32_t Int() {
        uint32_t v = Word(mPos);
        Reverse(mPos, 4);
        mPos += 4;
        return v;
    }
    void String() {
        uint32_t size = Int();
        // The size includes the final zero: "=t" takes 4 + 3 bytes. Single characters have no byte
        // order to reverse.
        mPos += size;
    }
    void WString() {
        // The size counts 2-byte units, final zero included, and the units are reversed one by
        // one: L"ab" has 3 units, 6 bytes.
        uint32_t size = Int();
        for (uint32_t i = 0; i < size; i++)
            Reverse(mPos + 2 * i, 2);
        mPos += 2 * size;
    }
    FunctionLayout Function() {
        FunctionLayout f;
        f.source = mPos;
        String();
        f.lineDefined = mPos;
        Int();
        f.nups = mPos;
        // Four single-byte fields, the first being the upvalue count; they read the same in both
        // byte orders.
        mPos += 4;
        f.lineCount = mPos;
        for (uint32_t n = Int(), i = 0; i < n; i++)
            Int();
        f.localCount = mPos;
        for (uint32_t n = Int(), i = 0; i < n; i++) {
            String();
            Int();
            Int();
        }
        f.upvalueCount = mPos;
        for (uint32_t n = Int(), i = 0; i < n; i++)
            String();
        f.constantCount = mPos;
        for (uint32_t n = Int(), i = 0; i < n; i++) {
            f.constantTypes.push_back(mPos);
            char type = mChunk[mPos++];
            // Types 3, 4 and 9 carry a number, a narrow string and a wide string. For other types
            // just the type byte is passed, which suits nil.
            if (type == 3) {
                Reverse(mPos, 8);
                mPos += 8;
            } else if (type == 4) {
                String();
            } else if (type == 9) {
                WString();
            }
        }
        f.protoCount = mPos;
        // The nested call moves the same mPos, so the loop resumes right behind the nested
        // function.
        for (uint32_t n = Int(), i = 0; i < n; i++)
            f.protos.push_back(Function());
        f.codeCount = mPos;
        for (uint32_t n = Int(), i = 0; i < n; i++)
            Int();
        return f;
    }

    // A reference, not a copy: the string must outlive the walker.
    const std::string& mChunk;
    std::string mOut;
    size_t mPos = 0;
    bool mSwap = false;
};

std::string Compile(const std::string& code) {
    StatePtr state(script_test::OpenState());
    return script_test::Compile(state.get(), code);
}

// Loads the bytes as a chunk named "=t" and runs it; the outcome as text.
std::string LoadAndRun(const std::string& bytes) {
    // A new state for each load, so a refused chunk leaves nothing behind for the next one.
    StatePtr state(script_test::OpenState());
    lua_State* L = state.get();
    int status = luaL_loadbuffer(L, bytes.data(), bytes.size(), "=t");
    if (status != 0)
        return "status " + std::to_string(status) + ": " + lua_tostring(L, -1);
    return script_test::CallAndDescribe(L);
}

// The chunk is taken by value, so the caller's copy stays intact for further damage.
std::string WithWord(std::string chunk, size_t at, uint32_t value) {
    std::memcpy(&chunk[at], &value, 4);
    return chunk;
}

// f gets c = '>' with a = '<' and b = 6, so it answers "<hello>", 6 * 0.5 = 3 and nil; 0xFF & 0x0F
// is 15.
const char* kSampleResult = "\"<hello>\", 3, nil, L\"w\\x{20ac}x\", 15";

}  // namespace

TEST(PrecompiledChunk, HeaderAndWideConstantLayout) {
    std::string chunk = Compile("return L\"ab\"");
    ASSERT_GE(chunk.size(), 22u);
    const unsigned char header[] = {0x1B, 0x4C, 0x75, 0x61, 0x50, 0x01, 0x04, 0x04, 0x04, 0x06, 0x08, 0x09, 0x09, 0x08};
    EXPECT_EQ(std::memcmp(chunk.data(), header, sizeof header), 0);
    double test;
    std::memcpy(&test, chunk.data() + 14, 8);
    EXPECT_EQ(test, 3.14159265358979323846e7);
    // Type 9, the count 3 in little-endian order, then 'a', 'b' and the final zero as 2-byte
    // units. The search needs the explicit length because of the embedded zeros.
    const char constant[] = {9, 3, 0, 0, 0, 'a', 0, 'b', 0, 0, 0};
    EXPECT_NE(chunk.find(std::string(constant, sizeof constant)), std::string::npos);
    EXPECT_EQ(LoadAndRun(chunk), "L\"ab\"");
    // The main function names its source; nested ones that share it write size 0.
    FunctionLayout layout = ChunkWalker(chunk).Walk();
    uint32_t sourceSize;
    std::memcpy(&sourceSize, chunk.data() + layout.source, 4);
    // Two characters of "=t" and the final zero.
    EXPECT_EQ(sourceSize, 3u);
    EXPECT_STREQ(chunk.data() + layout.source + 4, "=t");
    std::string sample = Compile(kSample);
    FunctionLayout outer = ChunkWalker(sample).Walk();
    ASSERT_EQ(outer.protos.size(), 1u);
    uint32_t nestedSource;
    std::memcpy(&nestedSource, sample.data() + outer.protos[0].source, 4);
    EXPECT_EQ(nestedSource, 0u);
}

TEST(PrecompiledChunk, LoadsInEitherByteOrder) {
    std::string chunk = Compile(kSample);
    EXPECT_EQ(LoadAndRun(chunk), kSampleResult);
    std::string swapped = ChunkWalker(chunk).Swapped();
    // Without this, a walk that swapped nothing would still pass the last check.
    ASSERT_NE(swapped, chunk);
    EXPECT_EQ(swapped[5], 0);
    EXPECT_EQ(LoadAndRun(swapped), kSampleResult);
}

TEST(PrecompiledChunk, TruncatedAtAnyOffsetReportsEndOfFile) {
    std::string chunk = Compile(kSample);
    // Starts at 1, since the leading ESC alone already marks a precompiled chunk, and stops one
    // byte short of the complete, loadable chunk.
    for (size_t n = 1; n < chunk.size(); n++)
        ASSERT_EQ(LoadAndRun(chunk.substr(0, n)), "status 1: unexpected end of file in t") << "length " << n;
}

TEST(PrecompiledChunk, DamagedHeaderMessages) {
    std::string chunk = Compile("return 1");
    struct Damage {
        size_t at;
        char value;
        const char* expected;
    };
    // The version byte holds major and minor in its two halves: 0x51 reads as 5.1. Offsets 6 to 13
    // are one size each, checked in that order. Offset 21 is the most significant byte of the test
    // number, so 0x7F there makes it huge.
    const Damage cases[] = {
        {1, 'X', "status 1: bad signature in t"},
        {4, 0x51, "status 1: t too new: read version 5.1; expected at most 5.0"},
        {4, 0x40, "status 1: t too old: read version 4.0; expected at least 5.0"},
        {6, 8, "status 1: virtual machine mismatch in t: size of int is 4 but read 8"},
        {7, 8, "status 1: virtual machine mismatch in t: size of size_t is 4 but read 8"},
        {8, 2, "status 1: virtual machine mismatch in t: size of Instruction is 4 but read 2"},
        {9, 7, "status 1: virtual machine mismatch in t: size of OP is 6 but read 7"},
        {10, 9, "status 1: virtual machine mismatch in t: size of A is 8 but read 9"},
        {11, 8, "status 1: virtual machine mismatch in t: size of B is 9 but read 8"},
        {12, 8, "status 1: virtual machine mismatch in t: size of C is 9 but read 8"},
        {13, 4, "status 1: virtual machine mismatch in t: size of number is 8 but read 4"},
        {5, 0, "status 1: unknown number format in t"},  // swapped, the test number is garbage
        {21, 0x7F, "status 1: unknown number format in t"},
    };
    for (const Damage& d : cases) {
        // A fresh copy keeps the damage to one byte per case.
        std::string damaged = chunk;
        damaged[d.at] = d.value;
        EXPECT_EQ(LoadAndRun(damaged), d.expected) << "offset " << d.at;
    }
    // A string chunk name that is not "=" or "@" is used as given; one starting with ESC is a binary string.
    StatePtr state(script_test::OpenState());
    std::string damaged = chunk;
    damaged[1] = 'X';
    ASSERT_EQ(luaL_loadbuffer(state.get(), damaged.data(), damaged.size(), damaged.c_str()), 1);
    EXPECT_STREQ(lua_tostring(state.get(), -1), "bad signature in binary string");
}

TEST(PrecompiledChunk, DamagedFunctionsAreRefused) {
    std::string chunk = Compile(kSample);
    FunctionLayout main = ChunkWalker(chunk).Walk();
    const FunctionLayout& outer = main.protos.at(0);
    ASSERT_FALSE(main.constantTypes.empty());
    struct Damage {
        std::string bytes;
        const char* expected;  // a loader message; null: any loader error (the rest is garbage)
    };
    std::string badType = chunk;
    badType[main.constantTypes[0]] = 7;
    std::string badCode = chunk;
    badCode[main.codeCount + 4] = 63;  // first instruction: an opcode that does not exist
    std::string badJump = chunk;
    // A jump far past the end of the code.
    uint32_t jump = 24u | (0x3FFFFu << 6);
    // The opcode sits in the low 6 bits and the argument above it has all its 18 bits set; the
    // word replaces the first instruction.
    std::memcpy(&badJump[main.codeCount + 4], &jump, 4);
    size_t firstString = 0;
    // Finds the first narrow string constant. 0 can stand for "none yet" because constants lie
    // beyond the 22-byte header.
    for (size_t at : main.constantTypes)
        if (chunk[at] == 4 && firstString == 0)
            firstString = at;
    ASSERT_NE(firstString, 0u);
    // Must outlive the table below, which keeps just its c_str(). The expected count comes from
    // the nups byte.
    std::string badUpvalues = "status 1: bad nupvalues in t: read 5; expected " + std::to_string(chunk[outer.nups]);
    // Counts are signed, so 0x80000000 is negative and refused as an integer. A string size is
    // unsigned, so 0xFFFFFFF0 merely asks for more data than there is. A string constant of size 0
    // is refused because even an empty string has its final zero.
    const Damage cases[] = {
        {badType, "status 1: bad constant type (7) in t"},
        {badCode, "status 1: bad code in t"},
        {badJump, "status 1: bad code in t"},
        {WithWord(chunk, outer.upvalueCount, 5), badUpvalues.c_str()},
        {WithWord(chunk, main.lineDefined, 0x80000000u), "status 1: bad integer in t"},
        {WithWord(chunk, main.codeCount, 0xFFFFFFFFu), "status 1: bad integer in t"},
        {WithWord(chunk, firstString + 1, 0), "status 1: bad constant type (4) in t"},
        // Counts and sizes larger than the data end the load without allocating for them.
        {WithWord(chunk, main.codeCount, 0x7FFFFFFFu), "status 1: unexpected end of file in t"},
        {WithWord(chunk, main.lineCount, 0x7FFFFFFFu), "status 1: unexpected end of file in t"},
        {WithWord(chunk, main.source, 0xFFFFFFF0u), "status 1: unexpected end of file in t"},
        {WithWord(chunk, main.localCount, 0x7FFFFFFFu), nullptr},
        {WithWord(chunk, main.upvalueCount, 0x7FFFFFFFu), nullptr},
        {WithWord(chunk, main.constantCount, 0x7FFFFFFFu), nullptr},
        {WithWord(chunk, main.protoCount, 0x7FFFFFFFu), nullptr},
        {WithWord(chunk, outer.codeCount, 0x7FFFFFFFu), nullptr},
    };
    for (const Damage& d : cases) {
        std::string result = LoadAndRun(d.bytes);
        // Where no message is given, the "status 1: " prefix still proves that the load failed,
        // not the run.
        if (d.expected != nullptr)
            EXPECT_EQ(result, d.expected);
        else
            EXPECT_EQ(result.rfind("status 1: ", 0), 0u) << result;
    }
}

TEST(PrecompiledChunk, DumpRefusesFunctionsWithUpvaluesAndNativeFunctions) {
    // The inner function refers to x, and that one upvalue is enough for the refusal.
    EXPECT_EQ(script_test::RunScript("local x = 1 return pcall(string.dump, function() return x end)"),
              "false, \"unable to dump given function\"");
    // A function without upvalues can be dumped; 27 is ESC, the first signature byte.
    EXPECT_EQ(script_test::RunScript("return string.byte(string.dump(function() end), 1, 1)"), "27");
}
