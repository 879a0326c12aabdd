// Fuzz target: the shop's command files as the game meets them, a week's event file
// ("events/eventsNN.dat", its "!" lines run while it loads, its timed lines as the day runs) and
// a tutorial ("tutorials/NAME.tut", a line a step), both through the world's command interpreter.
// The first byte chooses: even, the event file of week 1 + (byte / 2) % 52; odd, tutorial
// (byte / 2) % 6 in week 12. The rest is the file.
#include "engine/core/fuzz/fuzz_input.h"
#include "game/core/fuzz/fuzz_world.h"
#include "game/core/tutorial.h"

// About twelve seconds of the shop's day.
constexpr int kTicks = 600;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    fuzz::PrepareWorldProcess();
    const uint8_t choice = data[0];
    const bool tutorial = (choice & 1) != 0;
    const int week = tutorial ? 12 : 1 + (choice >> 1) % 52;
    const int number = (choice >> 1) % kTutorialCount;
    const TString fileName = tutorial ? TutorialFileName(number) : TString::Format("events/events%02d.dat", week);
    TFuzzMemoryFile file(fileName.CStr(), data + 1, size - 1);
    ShopWorld& world = fuzz::SharedWorldAtWeek(week);
    if (tutorial)
        world.StartTutorial(number);
    fuzz::RunTicks(world, kTicks);
    world.StopTutorial(false);
    return 0;
}
