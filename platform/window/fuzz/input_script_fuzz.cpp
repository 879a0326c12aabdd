// Fuzz target: an input script parsed and played to its end against a clock that leaps ahead
// (and wraps), its messages, activations and captures taken by a player that does nothing.
#include "platform/window/headless/input_script.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tw::platform::InputScript script;
    script.Parse(std::string(reinterpret_cast<const char*>(data), size));
    const tw::platform::InputScript::Player player{[](const tw::platform::Message&) {}, [](bool) {},
                                                   [](const std::string&) {}};
    uint32_t now = 0;
    for (int step = 0; step < 100 && !script.IsFinished(); ++step) {
        script.Play(now, player);
        now += 0x03000000u;
    }
    return 0;
}
