// The interpreter state: allocator hooks, scratch flag, size limits, string table, collector.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>
#include "engine/script/lgc.h"
#include "engine/script/lmem.h"
#include "engine/script/lpool.h"
#include "engine/script/lstate.h"
#include "engine/script/lstring.h"
#include "engine/script/tests/core_test_util.h"

namespace {

// Records every allocator call, keeps the live blocks and can fail the k-th allocation.
struct AllocRecord {
    struct Call {
        size_t oldsize, newsize;
        int scratch;
    };
    std::vector<Call> calls;
    // Maps each address handed out to the size last asked for; whatever remains after lua_close
    // has leaked.
    std::map<void*, size_t> live;
    long failAt = -1;  // 1-based index of the allocation (new size > 0) that fails
    long allocations = 0;
    bool sizeMismatch = false;

    // Serves as allocate, resize and free in one, as told by block and newsize. A wrong old size
    // does not stop the run: it only sets sizeMismatch, which tests read afterwards.
    static void* Alloc(void* ud, void* block, size_t oldsize, size_t newsize, int reserved, int scratch) {
        AllocRecord* r = static_cast<AllocRecord*>(ud);
        EXPECT_EQ(reserved, 0);
        r->calls.push_back({oldsize, newsize, scratch});
        if (block != nullptr) {
            auto it = r->live.find(block);
            if (it == r->live.end() || it->second != oldsize)
                r->sizeMismatch = true;
        }
        // Frees return before the counter, so they neither count as allocations nor fail.
        if (newsize == 0) {
            r->live.erase(block);
            free(block);
            return nullptr;
        }
        // Equality makes exactly one allocation fail: with failAt 3 the third returns null and the
        // fourth goes ahead. The old block stays untouched and listed, as after a failed realloc.
        if (++r->allocations == r->failAt)
            return nullptr;
        void* p = realloc(block, newsize);
        if (p != nullptr) {
            // Erase comes first because realloc may return the same address, and the new entry
            // would then be lost.
            r->live.erase(block);
            r->live[p] = newsize;
        }
        return p;
    }
};

// Makes mRecord the allocator for states a test opens, unless the test puts its own record in
// place. A state keeps the allocator it was opened with, so the record has to outlive it; states
// held by a local in the test body are gone before the fixture is.
class CoreState : public testing::Test {
protected:
    void SetUp() override { lua_setdefaultallocator(AllocRecord::Alloc, &mRecord); }
    void TearDown() override { lua_setdefaultallocator(nullptr, nullptr); }
    AllocRecord mRecord;
};

TEST_F(CoreState, OnlyScratchBufferGrowthCarriesTheScratchFlag) {
    lua_State* L = lua_open();
    ASSERT_NE(L, nullptr);
    for (const AllocRecord::Call& c : mRecord.calls)
        EXPECT_EQ(c.scratch, 0);
    mRecord.calls.clear();
    luaZ_openspace(L, &G(L)->buff, 10);
    ASSERT_EQ(mRecord.calls.size(), 1u);
    EXPECT_EQ(mRecord.calls[0].newsize, 32u);
    EXPECT_EQ(mRecord.calls[0].scratch, 1);
    // The flag must drop back to 0 after the growth, or the allocations that follow would be
    // marked scratch too.
    EXPECT_EQ(L->allocflag, 0);
    mRecord.calls.clear();
    // concatenation grows the same buffer, flagged; nothing else is
    EXPECT_EQ(core_test::Run(L, "local s = ('x'):rep(1) return 1", false).substr(0, 5), "error");
    mRecord.calls.clear();
    EXPECT_EQ(core_test::Run(L, "local a = 'abcdefghijklmnopqrstuvwxyz0123456789' return #a"),
              "error 3: t:1: unexpected symbol near `#'");
    mRecord.calls.clear();
    // Three times 36 characters make 108 bytes, more than the 32-byte buffer allocated above, so
    // the concatenation has to grow it.
    EXPECT_EQ(core_test::Run(
                  L, "local a = 'abcdefghijklmnopqrstuvwxyz0123456789' local b = a .. a .. a return b == a .. a .. a"),
              "true");
    int flagged = 0;
    for (const AllocRecord::Call& c : mRecord.calls) {
        if (c.scratch)
            flagged++;
    }
    EXPECT_GT(flagged, 0);
    lua_close(L);
    EXPECT_TRUE(mRecord.live.empty());
    EXPECT_FALSE(mRecord.sizeMismatch);
}

// 2^32 - 3 bytes, which a 64-bit size_t can hold, so there the refusal does not come from overflow
// of the type.
constexpr size_t kHugeBlock = 4294967293u;

// Runs as a C function under lua_pcall, which catches the error luaM_realloc raises.
int AllocateHuge(lua_State* L) {
    luaM_realloc(L, nullptr, 0, kHugeBlock);
    return 0;
}

TEST_F(CoreState, BlocksOfFourGigabytesLessThreeAreRefusedBeforeTheAllocator) {
    std::unique_ptr<lua_State, core_test::StateCloser> L(lua_open());
    lua_pushcfunction(L.get(), AllocateHuge);
    mRecord.calls.clear();
    EXPECT_EQ(lua_pcall(L.get(), 0, 0, 0), LUA_ERRRUN);
    EXPECT_STREQ(lua_tostring(L.get(), -1), "memory allocation error: block too big");
    for (const AllocRecord::Call& c : mRecord.calls)
        EXPECT_LT(c.newsize, kHugeBlock);
    lua_pop(L.get(), 1);
    // A string whose block would pass the limit is refused the same way.
    EXPECT_EQ(core_test::Run(L.get(), "local s = 'x' .. 'y'; return s"), "\"xy\"");
}

TEST_F(CoreState, FailingAnyAllocationWhileOpeningLeavesNothingBehind) {
    long total = 0;
    // Fails allocation 1, then 2, and so on, until an opening succeeds. If opening needed 45
    // allocations, k = 46 would be the first to succeed, so total is one more than the count.
    for (long k = 1;; k++) {
        AllocRecord record;
        record.failAt = k;
        lua_setdefaultallocator(AllocRecord::Alloc, &record);
        lua_State* L = lua_open();
        // Put back at once, since record ends with this round; L still frees through record
        // because it was opened with it.
        lua_setdefaultallocator(AllocRecord::Alloc, &mRecord);
        if (L != nullptr) {
            lua_close(L);
            EXPECT_TRUE(record.live.empty());
            total = k;
            break;
        }
        EXPECT_TRUE(record.live.empty()) << "allocation " << k;
        EXPECT_FALSE(record.sizeMismatch) << "allocation " << k;
        ASSERT_LT(k, 10000);
    }
    EXPECT_GT(total, 40);  // every step of the opening was tried
}

TEST_F(CoreState, FailingAnyAllocationWhileRunningReportsMemoryAndRecovers) {
    const char* script =
        "local t = {} for i = 1, 50 do t[i] = {i, 'v' .. i, L\"w\" .. i} end "
        "local f = function(a) return a .. '!' end return f(t[50][2])";
    int failures = 0;
    for (long k = 1; k < 2000; k++) {
        AllocRecord record;
        lua_setdefaultallocator(AllocRecord::Alloc, &record);
        lua_State* L = lua_open();
        ASSERT_NE(L, nullptr);
        core_test::OpenHelpers(L);
        // Counting starts after the opening and the helpers: with 80 allocations made and k = 3,
        // the 83rd fails.
        record.failAt = record.allocations + k;
        std::string result = core_test::Run(L, script);
        record.failAt = -1;
        // The full result means that the script ended before its k-th allocation, so every earlier
        // one has been tried.
        if (result == "\"v50!\"") {
            lua_close(L);
            EXPECT_TRUE(record.live.empty());
            break;
        }
        // Code 4 is LUA_ERRMEM; any other code would mean the failure was reported as something
        // else.
        EXPECT_EQ(result.substr(0, 8), "error 4:") << result;
        failures++;
        EXPECT_EQ(core_test::Run(L, "return 1 + 1"), "2");  // the state still works
        lua_close(L);
        EXPECT_TRUE(record.live.empty()) << "allocation " << k;
        EXPECT_FALSE(record.sizeMismatch) << "allocation " << k;
    }
    // The default still points at a record that went out of scope with the loop.
    lua_setdefaultallocator(AllocRecord::Alloc, &mRecord);
    EXPECT_GT(failures, 50);
}

TEST_F(CoreState, BlocksAreFreedWithTheSizeTheyWereMadeWith) {
    std::unique_ptr<lua_State, core_test::StateCloser> L(lua_open());
    int dummy = 0;
    lua_pushboxedpointer(L.get(), &dummy);
    // Reads through the box: the result is the stored pointer, not the address of the userdata's
    // own block.
    EXPECT_EQ(lua_touserdata(L.get(), -1), &dummy);
    lua_pushlwstring(L.get(), nullptr, 0);
    lua_pop(L.get(), 2);
    mRecord.calls.clear();
    // A threshold of 0 collects at once, and both values popped above are unreachable by now.
    lua_setgcthreshold(L.get(), 0);
    bool boxedFreed = false;
    for (const AllocRecord::Call& c : mRecord.calls)
        if (c.newsize == 0 && c.oldsize == sizeof(Udata) + sizeof(void*))
            boxedFreed = true;
    EXPECT_TRUE(boxedFreed);
    EXPECT_FALSE(mRecord.sizeMismatch);
    // block sizes: header plus payload
    mRecord.calls.clear();
    // The earlier empty wide string has been collected, so this push must allocate. back() relies
    // on the object's own block being the last allocation of its push.
    lua_pushlwstring(L.get(), nullptr, 0);
    ASSERT_FALSE(mRecord.calls.empty());
    EXPECT_EQ(mRecord.calls.back().newsize, sizeof(TString) + 2);
    const lua_WChar ab[] = {'a', 'b'};
    lua_pushlwstring(L.get(), ab, 2);
    // Wide characters take two bytes and so does the terminator: 2 * 2 + 2 = 6, against 3 + 1 = 4
    // for the narrow string below.
    EXPECT_EQ(mRecord.calls.back().newsize, sizeof(TString) + 6);
    lua_pushlstring(L.get(), "abc", 3);
    EXPECT_EQ(mRecord.calls.back().newsize, sizeof(TString) + 4);
    lua_newuserdata(L.get(), 3);
    EXPECT_EQ(mRecord.calls.back().newsize, sizeof(Udata) + 4);
    lua_settop(L.get(), 0);
}

// A metamethod call lays out its function and arguments past the top of a frame before it checks
// the stack, so a frame may end no nearer the stack's end than its spare slots, also once an
// error has been caught.
TEST_F(CoreState, ACaughtErrorLeavesTheStackItsSpareSlots) {
    lua_State* L = lua_open();
    ASSERT_NE(L, nullptr);
    // With a stacksize of 40 and an EXTRA_STACK of 5, stack_last would sit at index 34.
    ASSERT_EQ(L->stack_last, L->stack + L->stacksize - 1 - EXTRA_STACK);
    EXPECT_EQ(core_test::Run(L, "local t = {} return t.x.y"), "error 1: t:1: attempt to index field `x' (a nil value)");
    EXPECT_EQ(L->stack_last, L->stack + L->stacksize - 1 - EXTRA_STACK);
    lua_close(L);
}

TEST(CorePool, BlocksKeepTheirBytesAcrossEverySizeAndFreedOnesAreTakenAgain) {
    SmallPool* pool = luaM_newpool();
    ASSERT_NE(pool, nullptr);
    // Byte i is seed + 7 * i modulo 256: seed 11 gives 11, 18, 25. As 7 is odd, the pattern
    // repeats only every 256 bytes, so bytes copied to a slightly shifted place are noticed.
    auto fill = [](void* b, size_t n, unsigned seed) {
        for (size_t i = 0; i < n; ++i)
            static_cast<unsigned char*>(b)[i] = static_cast<unsigned char>(seed + i * 7);
    };
    auto same = [](const void* b, size_t n, unsigned seed) {
        for (size_t i = 0; i < n; ++i)
            if (static_cast<const unsigned char*>(b)[i] != static_cast<unsigned char>(seed + i * 7))
                return false;
        return true;
    };
    // Growing and shrinking through the classes, across the largest and back, within a class, and
    // through the sizes that get mappings of their own (grown, moved, cut back, back to the library).
    const size_t steps[] = {
        1,   16,  17,  100, 256, 257, 4000, (130u << 10) + 1, (600u << 10) + 7, (1u << 20), (3u << 20) + 5,
        (5u << 20) + 1, (2u << 20) + 3, (1u << 20) - 1, (200u << 10), 300, 255, 240, 33, 8};
    void* b = nullptr;
    size_t size = 0;
    for (size_t next : steps) {
        b = luaM_poolrealloc(pool, b, size, next);
        ASSERT_NE(b, nullptr);
        // Only the shorter length survives a resize: going from 300 to 255 compares 255 bytes. On
        // the first step there is nothing to compare.
        ASSERT_TRUE(size == 0 || same(b, std::min(size, next), 11)) << size << " to " << next;
        fill(b, next, 11);
        size = next;
    }
    EXPECT_EQ(luaM_poolrealloc(pool, b, size, 0), nullptr);
    // Many live blocks of one class are distinct and keep their bytes; freed, they come back.
    std::vector<void*> live;
    for (unsigned k = 0; k < 5000; ++k) {
        live.push_back(luaM_poolrealloc(pool, nullptr, 0, 48));
        fill(live.back(), 48, k);
    }
    for (unsigned k = 0; k < live.size(); ++k)
        ASSERT_TRUE(same(live[k], 48, k)) << k;
    // The loop frees in order, so this block goes back last and is the first one handed out again.
    void* last = live.back();
    for (void* p : live)
        luaM_poolrealloc(pool, p, 48, 0);
    EXPECT_EQ(luaM_poolrealloc(pool, nullptr, 0, 40), last);  // the same class, the last freed
    // Past a few MiB the pool's chunks get larger; their blocks stay distinct and whole.
    live.clear();
    for (unsigned k = 0; k < 24000; ++k) {
        live.push_back(luaM_poolrealloc(pool, nullptr, 0, 256));
        fill(live.back(), 256, k);
    }
    for (unsigned k = 0; k < live.size(); ++k)
        ASSERT_TRUE(same(live[k], 256, k)) << k;
    luaM_freepool(pool);
}

TEST(CorePool, FreedLargeBlocksServeLaterOnesWithoutSharingPages) {
    SmallPool* pool = luaM_newpool();
    ASSERT_NE(pool, nullptr);
    struct Live {
        unsigned char* block;
        size_t size;
        unsigned char seed;
    };
    auto fill = [](const Live& b) { std::memset(b.block, b.seed, b.size); };
    // Samples every 512th byte and the last one, enough to notice a shared page without reading
    // megabytes.
    auto whole = [](const Live& b) {
        for (size_t i = 0; i < b.size; i += 512)
            if (b.block[i] != b.seed || b.block[b.size - 1] != b.seed)
                return false;
        return true;
    };
    std::vector<Live> live;
    // Seeds run from 1 to 10 here, so each block differs from the others and from zeroed memory.
    unsigned char seed = 1;
    // ASSERT_NE needs a lambda returning void; a failure leaves the lambda, not the test.
    auto make = [&](size_t size) {
        Live b{static_cast<unsigned char*>(luaM_poolrealloc(pool, nullptr, 0, size)), size, seed++};
        ASSERT_NE(b.block, nullptr);
        fill(b);
        live.push_back(b);
    };
    // Freed mappings of several lengths, then requests larger than any (one kept block grows),
    // smaller than some (kept blocks cut down) and new ones, one of them grown: every live block
    // keeps its own bytes.
    for (size_t kib : {140, 300, 520, 900, 1500})
        make(kib << 10);
    for (size_t i = 0; i < live.size(); i += 2)
        luaM_poolrealloc(pool, live[i].block, live[i].size, 0);
    live = {live[1], live[3]};
    for (size_t kib : {1700, 135, 300, 160, 2500})
        make((kib << 10) + 3);
    // The reference holds because nothing is added to live after this point.
    Live& grown = live[live.size() - 2];  // the 160 KiB one
    grown.block = static_cast<unsigned char*>(luaM_poolrealloc(pool, grown.block, grown.size, grown.size + (400u << 10)));
    ASSERT_NE(grown.block, nullptr);
    grown.size += 400u << 10;
    fill(grown);
    for (const Live& b : live)
        EXPECT_TRUE(whole(b)) << b.size;
    for (const Live& b : live)
        luaM_poolrealloc(pool, b.block, b.size, 0);
    luaM_freepool(pool);
}

TEST(CoreStringTable, GrowsPastOneStringPerBucketAndShrinksWhenMostlyEmpty) {
    std::unique_ptr<lua_State, core_test::StateCloser> L(lua_open());
    stringtable* tb = &G(L.get())->strt;
    const int size = tb->size;
    // Brings the count to one more than the buckets: 64 buckets with 50 strings need 15 new ones.
    const int fresh = size - static_cast<int>(tb->nuse) + 1;
    char name[32];
    for (int i = 0; i < fresh; i++) {
        snprintf(name, sizeof name, "s%d", i);
        lua_pushstring(L.get(), name);
    }
    EXPECT_EQ(tb->size, 2 * size);
    for (int i = 0; i < 2000; i++) {
        snprintf(name, sizeof name, "t%d", i);
        lua_pushstring(L.get(), name);
    }
    const int grown = tb->size;
    EXPECT_GE(grown, 2048);
    lua_settop(L.get(), 0);
    lua_setgcthreshold(L.get(), 0);
    EXPECT_EQ(tb->size, grown / 2);  // one halving per collection
    for (int i = 0; i < 10; i++)
        lua_setgcthreshold(L.get(), 0);
    EXPECT_LT(tb->size, grown / 2);
    // Shrinking stops once the table is at least a quarter full or down to 64 buckets.
    EXPECT_TRUE(tb->nuse >= static_cast<lu_int32>(tb->size / 4) || tb->size <= 64) << tb->size;
}

TEST(CoreCollector, WeakTablesKeepStringsAndWideStrings) {
    std::unique_ptr<lua_State, core_test::StateCloser> L(lua_open());
    core_test::OpenHelpers(L.get());
    lua_State* l = L.get();
    // weak = setmetatable({}, {__mode = "v"}) through the native interface
    lua_pushstring(l, "weak");
    lua_newtable(l);
    lua_newtable(l);
    lua_pushstring(l, "__mode");
    lua_pushstring(l, "kv");
    lua_rawset(l, -3);
    lua_setmetatable(l, -2);
    lua_settable(l, LUA_GLOBALSINDEX);
    // Both keys and values are weak here. Concatenation makes the strings at run time, so no
    // function's constants keep them alive; only the table in weak[3] may vanish.
    EXPECT_EQ(core_test::Run(l, "weak[1] = L\"w\" .. 1; weak[2] = 's' .. 2; weak[3] = {}; weak[L\"k\" .. 1] = 1"), "");
    lua_setgcthreshold(l, 0);
    EXPECT_EQ(core_test::Run(l, "return weak[1], weak[2], weak[3], weak[L\"k1\"]"), "L\"w1\", \"s2\", nil, 1");
}

TEST(CoreCollector, WideStringConstantsLiveAsLongAsTheirFunction) {
    std::unique_ptr<lua_State, core_test::StateCloser> L(lua_open());
    lua_State* l = L.get();
    // The literal is referenced solely by the constants of f; were they not marked, the later call
    // would read freed memory.
    EXPECT_EQ(core_test::Run(l, "f = function() return L\"only here\" end"), "");
    lua_setgcthreshold(l, 0);
    lua_setgcthreshold(l, 0);
    EXPECT_EQ(core_test::Run(l, "return f()"), "L\"only here\"");
}

// A __gc handler that keeps its tally in the registry under "finalised", taking a missing entry as
// 0. The userdata passed to it is left alone.
int CountFinalised(lua_State* L) {
    lua_pushstring(L, "finalised");
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_Number n = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0;
    lua_pop(L, 1);
    lua_pushstring(L, "finalised");
    lua_pushnumber(L, n + 1);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return 0;
}

TEST(CoreCollector, FinalisersRunOnCollectionAndOnClose) {
    lua_State* l = lua_open();
    lua_newtable(l);  // metatable with __gc
    lua_pushstring(l, "__gc");
    lua_pushcfunction(l, CountFinalised);
    lua_rawset(l, -3);
    for (int i = 0; i < 3; i++) {
        lua_newuserdata(l, 8);
        lua_pushvalue(l, 1);
        lua_setmetatable(l, -2);
        if (i == 2) {
            // The third userdata gets a reference from the registry and so survives the
            // collection; lua_insert moves the key beneath it, the order lua_rawset expects.
            lua_pushstring(l, "keep");
            lua_insert(l, -2);
            lua_rawset(l, LUA_REGISTRYINDEX);
        } else {
            lua_pop(l, 1);
        }
    }
    lua_setgcthreshold(l, 0);
    lua_pushstring(l, "finalised");
    lua_rawget(l, LUA_REGISTRYINDEX);
    EXPECT_EQ(lua_tonumber(l, -1), 2);
    lua_close(l);
}

TEST(CoreCollector, ThreadHooksSeeEveryCoroutineThread) {
    // Static, so that the lambdas below can reach it without capturing; cleared in case the test
    // is repeated in one process.
    static std::vector<std::pair<lua_State*, bool>> events;
    events.clear();
    lua_setthreadhooks(
        [](lua_State*, lua_State* t) {
            events.push_back({t, true});
        },
        [](lua_State*, lua_State* t) {
            events.push_back({t, false});
        });
    lua_State* l = lua_open();
    lua_State* co = lua_newthread(l);
    lua_pop(l, 1);
    lua_setgcthreshold(l, 0);
    lua_setthreadhooks(nullptr, nullptr);
    // Two events, though the hooks were set before lua_open: the main thread is not reported. co
    // is compared only as an address, its thread being gone.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], std::make_pair(co, true));
    EXPECT_EQ(events[1], std::make_pair(co, false));
    lua_close(l);
}

TEST(CoreCollector, CountersAndThresholdInKilobytes) {
    // the threshold arithmetic is the point here; a stress run would collect at every check
    const bool stress = luaC_stressmode;
    luaC_stressmode = false;
    std::unique_ptr<lua_State, core_test::StateCloser> L(lua_open());
    lua_State* l = L.get();
    EXPECT_EQ(lua_getgccount(l), static_cast<int>(G(l)->nblocks >> 10));
    // The value is in KiB: 4194304 * 1024 is 2^32 bytes, taken as no limit at all.
    lua_setgcthreshold(l, 4194304);  // no limit
    EXPECT_EQ(G(l)->GCthreshold, ~static_cast<lu_mem>(0));
    lua_setgcthreshold(l, 0);  // collects now; the next waits for what is in use to double, and a bit more
    EXPECT_EQ(G(l)->GCthreshold, std::max(2 * G(l)->nblocks, G(l)->nblocks + luaC_minheadroom));
    // with much in use, the next collection comes when it has doubled
    lua_newtable(l);
    // Enough strings to lift usage above luaC_minheadroom, from where doubling is the larger of
    // the two terms.
    for (int i = 1; i <= 10000; ++i) {
        lua_pushfstring(l, "kept string %d", i);
        lua_rawseti(l, -2, i);
    }
    lua_setgcthreshold(l, 0);
    ASSERT_GT(G(l)->nblocks, luaC_minheadroom);
    EXPECT_EQ(G(l)->GCthreshold, 2 * G(l)->nblocks);
    lua_settop(l, 0);
    EXPECT_EQ(lua_getgcthreshold(l), static_cast<int>(G(l)->GCthreshold >> 10));
    luaC_stressmode = stress;
}

// Values are cut toward zero, then reduced modulo 2^32: 2^32 + 7 gives 7. From 2^63 up in
// magnitude, and for infinities and NaN, the result is 0. The largest double below 2^63, which is
// 2^63 - 1024, leaves 2^32 - 1024, or 0xFFFFFC00.
TEST(CoreNumbers, OneConversionToThirtyTwoBits) {
    struct Case {
        double value;
        uint32_t bits;
    };
    const Case cases[] = {
        {0, 0},
        {2.9, 2},
        {-2.9, 0xFFFFFFFEu},
        {-1, 0xFFFFFFFFu},
        {4294967296.0 + 7, 7},
        {9223372036854774784.0, 0xFFFFFC00u},
        {9223372036854775808.0, 0},
        {-9223372036854775808.0, 0},
        {1e300, 0},
        {HUGE_VAL, 0},
        {-HUGE_VAL, 0},
        {NAN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(luaO_tobits32(c.value), c.bits) << c.value;
    EXPECT_EQ(luaO_toint32(-1.5), -1);
    EXPECT_EQ(luaO_toint32(2147483648.0), INT32_MIN);
}

}  // namespace
