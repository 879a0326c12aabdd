// The autopilot's planning rules on small inputs: the stock a week's script asks for, and the
// order of service.
#include "tools/autopilot/plan.h"

#include <gtest/gtest.h>

namespace {

// Feeds hand-written script commands to WishedKinds and hand-written times to ServiceKey, without
// setting up a shop. The first test checks three kinds by name and then the sum over all kinds.
// The second lists its customers in the expected order and compares the keys of neighbours.
size_t Kind(PetSpecies species, PetColour colour) { return SalePetIndex(species, colour); }

TEST(AutopilotPlan, CountsTheWishesOfTheWeeksCustomersByKind) {
    EventList events;
    for (const char* command : {"spawnspecificcustomer man red any fish no bowl no no",
                                "spawnspecificcustomer random red any fish acc no no no",
                                "spawnspecificcustomer girl exotic any bird no no no vet",
                                "spawnspecificcustomer woman random red rabbit no no no no",  // any colour: red
                                "spawnspecificcustomer woman blue any random no no no no",    // any pet: none
                                "spawncustomer random", "addpet 3 red fish", "spawnspecificcustomer man"})
        events.push_back(ScheduledEvent{10.0f, TString(command)});
    const auto wishes = WishedKinds(events);
    EXPECT_EQ(wishes[size_t(Kind(PetSpecies::kFish, PetColour::kRed))], 2);
    EXPECT_EQ(wishes[size_t(Kind(PetSpecies::kBird, PetColour::kRainbow))], 1);
    EXPECT_EQ(wishes[size_t(Kind(PetSpecies::kRabbit, PetColour::kRed))], 1);
    // The commands hold four wishes with a named species: two fish, a bird and a rabbit. The sum
    // catches a stray count in a kind not checked above.
    int total = 0;
    for (int count : wishes)
        total += count;
    EXPECT_EQ(total, 4) << "only the wishes of named species count";
}

// The urgent bowl has 20 - 14 = 6 s of slack and gets {0, 20}, so it precedes the quick sale at
// {1, 4} although its order takes longer.
TEST(AutopilotPlan, ServesTheUrgentFirstThenTheQuickAndGivesUpOnTheLost) {
    struct Waiting {
        const char* name;
        float left, order;
    };
    // In the order they must be served.
    const Waiting order[] = {
        {"urgent, least patient", 9.0f, 4.0f},
        {"urgent bowl", 20.0f, 14.0f},
        {"quick sale", 60.0f, 4.0f},
        {"vet order", 40.0f, 11.0f},
        {"slow bowl with time to spare", 100.0f, 18.0f},
        {"leaves before a bowl is done, the sooner first", 5.0f, 12.0f},
        {"leaves before a bowl is done", 10.0f, 18.0f},
    };
    // Comparing neighbours is enough, because a strict order of pairs carries over to rows further
    // apart.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        EXPECT_LT(ServiceKey(order[i].left, order[i].order), ServiceKey(order[i + 1].left, order[i + 1].order))
            << order[i].name << " before " << order[i + 1].name;
}

}  // namespace
