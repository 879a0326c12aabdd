// Fuzz target: the table library's sizes and shifts (setn, insert, remove, concat, sort,
// foreachi) and the string library's counts and positions (rep, sub, byte) with fuzzed values,
// sizes and positions up to the ends of the int range included, driven by a script under the
// instruction budget. Fields as the other library targets read them ('n' numbers).
#include "engine/core/fuzz/fuzz_input.h"
#include "engine/script/fuzz/fuzz_state.h"

namespace {

const char kDriver[] =
    "local a, b, c, s = ...\n"
    "local function mk() local t = {1, 2, 3, x = 'y'} t[-2] = 'm' t[100] = 'h' return t end\n"
    "local t = mk()\n"
    "pcall(table.setn, t, a)\n"
    "pcall(table.insert, t, c)\n"
    "pcall(table.insert, t, b, c)\n"
    "pcall(table.remove, t, b)\n"
    "pcall(table.remove, t)\n"
    "pcall(table.getn, t)\n"
    "pcall(table.concat, t, ',', a, b)\n"
    "pcall(table.foreachi, t, function() end)\n"
    "pcall(table.sort, t)\n"
    "t = mk()\n"
    "pcall(table.insert, t, a, s)\n"
    "pcall(table.remove, t, a)\n"
    "pcall(table.insert, {}, b, s)\n"
    // A count asking for more than a few thousand copies is a request for memory, not a fault.
    "if type(a) ~= 'number' or type(s) ~= 'string' or a * string.len(s) < 100000 then pcall(string.rep, s, a) end\n"
    "pcall(string.sub, s, a, b)\n"
    "pcall(string.byte, s, a)\n"
    "pcall(string.char, a)\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> fields = SplitFuzzInput(data, size, 4);
    fuzz::RunDriver(kDriver, fields);
    return 0;
}
