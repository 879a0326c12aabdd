// The code checker against damaged code: whatever it accepts must run without harming the process
// (this test earns its keep under the address and undefined-behaviour sanitizers).
#include <gtest/gtest.h>
#include <random>
#include "engine/script/ldebug.h"
#include "engine/script/lopcodes.h"
#include "engine/script/lstate.h"
#include "engine/script/tests/core_test_util.h"

namespace {

// Compiles small sources, overwrites random fields of their instructions and runs only what the
// checker accepts. The test loop loads a chunk, Damage alters its function tree in place, CheckAll
// judges it, and accepted code runs under a count hook. This counter links the hook and the loop,
// so it must return to zero before each run.
int gSteps = 0;

// A damaged jump can loop for ever, so the 2001st call raises an error, which unwinds to the
// lua_pcall in the test.
void StopLongRuns(lua_State* L, lua_Debug*) {
    if (++gSteps > 2000) {
        lua_pushstring(L, "too long");
        lua_error(L);
    }
}

void Damage(Proto* p, std::mt19937& rng) {
    if (p->sizecode == 0)
        return;
    Instruction& i = p->code[rng() % p->sizecode];
    switch (rng() % 5) {
    case 0: SET_OPCODE(i, rng() % NUM_OPCODES); break;
    case 1: SETARG_A(i, rng() % 256); break;
    case 2: SETARG_B(i, rng() % 512); break;
    case 3: SETARG_C(i, rng() % 512); break;
    default: SETARG_Bx(i, rng() % 300); break;
    }
    for (int k = 0; k < p->sizep; k++)
        if (rng() % 4 == 0)
            Damage(p->p[k], rng);
}

bool CheckAll(const Proto* p) {
    if (!luaG_checkcode(p))
        return false;
    // Nested functions are asked about one by one, since the outer code may create and call them
    // once it runs.
    for (int k = 0; k < p->sizep; k++)
        if (!CheckAll(p->p[k]))
            return false;
    return true;
}

TEST(CoreChecker, AcceptedDamagedCodeRunsSafely) {
    const char* sources[] = {
        "local t = {1, 2, 3, x = 4} local s = 0 for i, v in t do s = s + v end for i = 1, 3 do s = s .. i end return s",
        "local function f(a, ...) local x = {a, arg.n} return function(y) return x[1] + y, a end end return f(1, 2, "
        "3)(4)",
        "local a, b = 1, 2 while a < 10 do a = a + b; if a == 5 then break end end "
        "repeat a = a - 1 until a < 0 return a & 3, a | b, L\"x\" .. 1",
    };
    std::mt19937 rng(20261214);
    int accepted = 0, refused = 0;
    for (int iter = 0; iter < 1500; iter++) {
        lua_State* L = lua_open();
        core_test::OpenHelpers(L);
        const char* source = sources[iter % 3];
        core_test::ChunkText text{source, strlen(source), false};
        ASSERT_EQ(lua_load(L, core_test::ReadChunk, &text, "=f"), 0);
        // The closure left on the stack keeps this Proto alive through the damage, and lua_pcall
        // later calls that same closure.
        Proto* p = clvalue(L->top - 1)->l.p;
        int damages = 1 + static_cast<int>(rng() % 3);
        for (int d = 0; d < damages; d++)
            Damage(p, rng);
        if (CheckAll(p)) {
            accepted++;
            gSteps = 0;
            lua_sethook(L, StopLongRuns, LUA_MASKCOUNT, 1);
            lua_pcall(L, 0, LUA_MULTRET, 0);  // any result or error will do
        } else {
            refused++;
        }
        lua_close(L);
    }
    // Both outcomes must be common; a checker that accepted or refused everything would otherwise
    // pass.
    EXPECT_GT(accepted, 50);
    EXPECT_GT(refused, 50);
}

}  // namespace
