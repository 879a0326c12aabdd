// The autopilot's planning rules: what to stock for the week and whom to serve first.
#include "tools/autopilot/plan.h"

#include <sstream>
#include <string>

// Counts pet wishes by reading script commands as words, and ranks waiting customers by a pair
// whose first number is a class and whose second orders customers within it; neither function
// keeps state between calls.
std::array<int, ShopWorld::kSalePetCount> WishedKinds(const EventList& events) {
    std::array<int, ShopWorld::kSalePetCount> wishes{};
    for (const ScheduledEvent& event : events) {
        std::istringstream words(event.mCommand.CStr());
        std::string command, type, colour, colour2, species;
        // All five words must be read before the command name is compared, so a command cut short
        // is skipped.
        if (!(words >> command >> type >> colour >> colour2 >> species) || command != "spawnspecificcustomer")
            continue;
        const PetColour c = ShopWorld::ColourFromName(TString(colour.c_str()));
        const PetSpecies s = ShopWorld::SpeciesFromName(TString(species.c_str()));
        if (s != PetSpecies::kAny)
            ++wishes[SalePetIndex(s, c != PetColour::kAny ? c : PetColour::kRed)];
    }
    return wishes;
}

std::pair<int, float> ServiceKey(float secondsLeft, float orderSeconds) {
    // Slack below this: served before quicker orders.
    constexpr float kUrgent = 8.0f;
    // With 9 s left and a 4 s order the slack is 5, giving {0, 9}; with 60 s left the key is {1,
    // 4}.
    const float slack = secondsLeft - orderSeconds;
    if (slack < 0)
        return {2, secondsLeft};
    if (slack < kUrgent)
        return {0, secondsLeft};
    return {1, orderSeconds};
}
