// The event language of week files and tutorials in one table: every command with the words it
// takes, the colour, species and customer-state names, and the bounds a line must keep. The
// world's interpreter runs these commands; the asset check holds the data files to the same table.
#pragma once
#include "game/actors/customer.h"

#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>

enum class EventCommandId {
    kSetShiftLength,
    kShowMessage,
    kScrollTo,
    kAddPet,
    kShowArrow,
    kPointAt,
    kSetTarget,
    kSetTargetModifier,
    kSetDropTarget,
    kSetShopTarget,
    kNudgeBrisle,
    kEscapeWalk,
    kEscapeMess,
    kEscapeStop,
    kSpawnCustomer,
    kSpawnSpecificCustomer,
    kSetCustomerMood,
    kSetCustomerDesire,
    kSetCustomerState,
    kSpawnAntagonist,
    kSpawnCelebrity,
    kSetEscapeTimer,
    kSetMess,
    kSetFood,
    kWaitFor,
    kCount
};

// An object reference or a cage name runs to the end of the line: its word count has no bound.
inline constexpr std::size_t kToLineEnd = static_cast<std::size_t>(-1);

struct EventCommand {
    EventCommandId id;
    const char* name;
    const char* arguments;  // what follows the name, as the check tells a writer
    std::size_t minWords, maxWords;
    bool tutorialOnly;  // waits for or guides the player: a week has no one to guide
};

// In the order of EventCommandId.
inline constexpr EventCommand kEventCommands[] = {
    {EventCommandId::kSetShiftLength, "setshiftlength", "seconds", 1, 1, false},
    {EventCommandId::kShowMessage, "showmessage", "x, y and a label", 3, 3, true},
    {EventCommandId::kScrollTo, "scrollto", "escapee n, or x y", 2, 2, true},
    {EventCommandId::kAddPet, "addpet", "a count, a colour and a species", 3, 3, false},
    {EventCommandId::kShowArrow, "showarrow", "x y", 2, 2, false},
    {EventCommandId::kPointAt, "pointat", "an object or nothing", 1, kToLineEnd, false},
    {EventCommandId::kSetTarget, "settarget", "an object or anyfish", 1, kToLineEnd, true},
    {EventCommandId::kSetTargetModifier, "settargetmodifier", "a hotspot name", 1, kToLineEnd, true},
    {EventCommandId::kSetDropTarget, "setdroptarget", "an object", 1, kToLineEnd, true},
    {EventCommandId::kSetShopTarget, "setshoptarget", "tab, buy or sell and an index", 2, 2, true},
    {EventCommandId::kNudgeBrisle, "nudgebrisle", "no words", 0, 0, false},
    {EventCommandId::kEscapeWalk, "escapewalk", "n, or n x y", 1, 3, false},
    {EventCommandId::kEscapeMess, "escapemess", "n", 1, 1, false},
    {EventCommandId::kEscapeStop, "escapestop", "n", 1, 1, false},
    {EventCommandId::kSpawnCustomer, "spawncustomer", "a type", 1, 1, false},
    {EventCommandId::kSpawnSpecificCustomer, "spawnspecificcustomer",
     "type, colour, colour2, species and up to four wishes", 4, 8, false},
    {EventCommandId::kSetCustomerMood, "setcustomermood", "n and a fraction", 2, 2, false},
    {EventCommandId::kSetCustomerDesire, "setcustomerdesire", "n, a colour and a species", 3, 3, false},
    {EventCommandId::kSetCustomerState, "setcustomerstate", "n and a state", 2, 2, false},
    {EventCommandId::kSpawnAntagonist, "spawnantagonist", "no words", 0, 0, false},
    {EventCommandId::kSpawnCelebrity, "spawncelebrity", "no words", 0, 0, false},
    {EventCommandId::kSetEscapeTimer, "setescapetimer", "a base and a range", 2, 2, false},
    {EventCommandId::kSetMess, "setmess", "a fraction and a cage", 2, kToLineEnd, false},
    {EventCommandId::kSetFood, "setfood", "a fraction and a cage", 2, kToLineEnd, false},
    {EventCommandId::kWaitFor, "waitfor", "what to wait for", 1, kToLineEnd, true},
};
static_assert(std::size(kEventCommands) == std::size_t(EventCommandId::kCount));

// Null for a word that is no command.
inline const EventCommand* FindEventCommand(std::string_view word) {
    for (const EventCommand& command : kEventCommands)
        if (word == command.name)
            return &command;
    return nullptr;
}

// Indexed by the world's colour and species ids.
inline constexpr const char* kEventColours[] = {"red", "yellow", "green", "blue", "exotic"};
inline constexpr const char* kEventSpecies[] = {"fish", "bird", "kitten", "puppy", "hamster", "rabbit", "hedgehog"};
// "setcustomerstate": the state each word puts a customer in (no word sends one out of the shop).
struct CustomerStateWord {
    const char* word;
    CustomerState state;
};
inline constexpr CustomerStateWord kCustomerStates[] = {{"roam", CustomerState::kBrowsing},
                                                        {"ready", CustomerState::kToCounter},
                                                        {"requesting", CustomerState::kWaiting},
                                                        {"leave", CustomerState::kLeaving}};

// Nothing for a word that names no state.
inline std::optional<CustomerState> FindCustomerState(std::string_view word) {
    for (const CustomerStateWord& entry : kCustomerStates)
        if (word == entry.word)
            return entry.state;
    return std::nullopt;
}

inline constexpr float kMaxShiftLength = 3600.0f;  // seconds
inline constexpr int kMaxWaitTicks = 3000;         // one minute of steps
inline constexpr int kMostPetsOfAKind = 20;        // what a cage holds of one kind: an addpet amount's bound
