// Fuzz target: string.find, string.gsub (with a string, table and function replacement) and
// string.gfind over a fuzzed subject and pattern, driven by a script under the instruction budget.
#include "engine/core/fuzz/fuzz_input.h"
#include "engine/script/fuzz/fuzz_state.h"

#include <algorithm>

namespace {

const char kDriver[] =
    "local s, p, r, init = unpack(arg)\n"
    "string.find(s, p, init)\n"
    "string.find(s, p, init, true)\n"
    "string.gsub(s, p, r)\n"
    "string.gsub(s, p, r, 3)\n"
    "string.gsub(s, p, {a = 'x', [1] = 'y'})\n"
    "string.gsub(s, p, function(a, b) return b end)\n"
    "local n = 0\n"
    "for a, b in string.gfind(s, p) do n = n + 1 if n > 200 then break end end\n";

// Backtracking in the matcher is exponential in the quantified items of a pattern; the subject
// and the quantifiers a pattern may use are bounded so one input stays a fraction of a second.
constexpr size_t kMaxSubject = 256;
constexpr long kMaxQuantifiers = 3;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> fields = SplitFuzzInput(data, size, 4);
    const std::string& pattern = fields[1];
    const long quantifiers = std::count_if(pattern.begin(), pattern.end(),
                                           [](char c) { return c == '*' || c == '+' || c == '-' || c == '?'; });
    if (fields[0].size() > kMaxSubject || quantifiers > kMaxQuantifiers)
        return 0;
    fuzz::RunDriver(kDriver, fields);
    return 0;
}
