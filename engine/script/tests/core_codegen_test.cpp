// Code generation of the dialect's syntax, read back through the instruction lister.
#include <gtest/gtest.h>
#include <memory>
#include "engine/script/lopcodes.h"
#include "engine/script/lprint.h"
#include "engine/script/lstate.h"
#include "engine/script/tests/core_test_util.h"

namespace {

std::string Listing(lua_State* L, const std::string& source) {
    core_test::ChunkText text{source.data(), source.size(), false};
    if (lua_load(L, core_test::ReadChunk, &text, "=t") != 0)
        return lua_tostring(L, -1);
    std::string out = luaP_listcode(clvalue(L->top - 1)->l.p);
    lua_pop(L, 1);
    return out;
}

TEST(CoreCodegen, DialectSyntaxCompilesToTheseInstructions) {
    struct Case {
        const char* source;
        const char* listing;
    };
    const Case cases[] = {
        // size hints: B is the floating-byte array size, C is log2 of the hash size plus one
        {"local t = { &4 &2 }", "NEWTABLE 0 2 3\nRETURN 0 1 0\n"},
        {"local t = { &8 }", "NEWTABLE 0 0 4\nRETURN 0 1 0\n"},
        {"local t = { &0 &100 }", "NEWTABLE 0 39 0\nRETURN 0 1 0\n"},
        {"local t = { &1 &1 a = 1, b = 2, 3 }",
         "NEWTABLE 0 1 2\nSETTABLE 0 250 251\nSETTABLE 0 252 253\n"
         "LOADK 1 4\nSETLIST 0 0\nRETURN 0 1 0\n"},
        // bit operators take RK operands; opcode = operator + 12
        {"local a, b; a = a & b; a = a | 1; a = 2 << a; a = a >> b; a = a ^ b",
         "LOADNIL 0 1 0\nBAND 0 0 1\nBOR 0 0 250\nSHL 0 251 0\nSHR 0 0 1\nPOW 0 0 1\nRETURN 0 1 0\n"},
        // no folding of constants except unary minus
        {"return 2 & 3", "BAND 0 250 251\nRETURN 0 2 0\nRETURN 0 1 0\n"},
        {"return -2", "LOADK 0 1\nRETURN 0 2 0\nRETURN 0 1 0\n"},
        // wide-string constants
        {"return L\"a\", 'a'", "LOADK 0 0\nLOADK 1 1\nRETURN 0 3 0\nRETURN 0 1 0\n"},
        // break 2 closes the locals it leaves, even a closure written after it
        {"for i = 1, 2 do local x; for j = 1, 2 do break 2; end end",
         "LOADK 0 0\nLOADK 1 1\nLOADK 2 0\nSUB 0 0 2\nJMP 0 9\nLOADNIL 3 3 0\nLOADK 4 0\nLOADK 5 1\nLOADK 6 0\n"
         "SUB 4 4 6\nJMP 0 2\nCLOSE 3 0 0\nJMP 0 2\nFORLOOP 4 -3\nFORLOOP 0 -10\nRETURN 0 1 0\n"},
        // continue in while jumps to the condition placed after the body
        {"local i; while i do continue end", "LOADNIL 0 0 0\nJMP 0 1\nJMP 0 0\nTEST 0 0 1\nJMP 0 -3\nRETURN 0 1 0\n"},
    };
    std::unique_ptr<lua_State, core_test::StateCloser> L(lua_open());
    for (const Case& c : cases)
        EXPECT_EQ(Listing(L.get(), c.source), c.listing) << c.source;
}

TEST(CoreCodegen, OpcodeNumbersOfTheChunkFormat) {
    EXPECT_EQ(OP_DIV, 15);
    EXPECT_EQ(OP_BAND, 16);
    EXPECT_EQ(OP_SHR, 19);
    EXPECT_EQ(OP_POW, 20);
    EXPECT_EQ(OP_CLOSURE, 38);
    EXPECT_EQ(NUM_OPCODES, 39);
    EXPECT_EQ(luaP_opmodes[OP_BAND], luaP_opmodes[OP_ADD]);
    EXPECT_EQ(luaP_opmodes[OP_SHR], luaP_opmodes[OP_ADD]);
}

}  // namespace
