// The autopilot's planning rules: what to stock for the week and whom to serve first.
#include "tools/autopilot/plan.h"

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>

std::array<int, kPlanSpecies * kPlanColours> WishedKinds(const EventList& events) {
    static const char* const kColours[] = {"red", "yellow", "green", "blue", "exotic"};
    static const char* const kSpecies[] = {"fish", "bird", "kitten", "puppy", "hamster", "rabbit", "hedgehog"};
    std::array<int, kPlanSpecies * kPlanColours> wishes{};
    for (const ScheduledEvent& event : events) {
        std::istringstream words(event.mCommand.CStr());
        std::string command, type, colour, colour2, species;
        if (!(words >> command >> type >> colour >> colour2 >> species) || command != "spawnspecificcustomer")
            continue;
        const auto c = std::find(std::begin(kColours), std::end(kColours), colour) - std::begin(kColours);
        const auto s = std::find(std::begin(kSpecies), std::end(kSpecies), species) - std::begin(kSpecies);
        if (s < kPlanSpecies)
            ++wishes[size_t(s * kPlanColours + (c < kPlanColours ? c : 0))];
    }
    return wishes;
}

std::pair<int, float> ServiceKey(float secondsLeft, float orderSeconds) {
    // Slack below this: served before quicker orders.
    constexpr float kUrgent = 8.0f;
    const float slack = secondsLeft - orderSeconds;
    if (slack < 0)
        return {2, secondsLeft};
    if (slack < kUrgent)
        return {0, secondsLeft};
    return {1, orderSeconds};
}
