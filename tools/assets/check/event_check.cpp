// The asset check's rules for the event language in week files and tutorials.
#include "tools/assets/check/event_check.h"

#include "game/core/event_language.h"
#include "game/core/shop_catalog.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

namespace {

// Checks an event script line by line and reports the first fault as text, with an empty string
// meaning sound at every level. CheckEventScript splits each line into words, finds where the
// command starts and hands the words to one Script that lives for the whole text. Script looks the
// command up, checks its word count, stores its arguments in mArgs and only then judges them,
// because the helpers index mArgs without checking bounds. The week taken from the file name
// limits what may be named, and whether the pointer is shown carries over from line to line.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    // Extraction skips any run of whitespace, so tabs, double spaces and a trailing carriage
    // return leave no trace in the words.
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The whole word must be consumed, so "12a" fails. An empty word needs its own test, since strtol
// would leave end on the terminator there too. The bounds keep the later atoi calls on accepted
// words within an int.
bool IsInteger(const std::string& word) {
    char* end = nullptr;
    const long v = std::strtol(word.c_str(), &end, 10);
    return !word.empty() && *end == '\0' && v >= -2147483647L && v <= 2147483647L;
}

// strtod also accepts "inf" and "nan" and turns "1e999" into infinity; isfinite refuses all three,
// so the range tests that follow compare real numbers.
bool IsFinite(const std::string& word) {
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    return !word.empty() && *end == '\0' && std::isfinite(v);
}

const std::set<std::string> kColours(std::begin(kEventColours), std::end(kEventColours));
// Each species here needs an entry in kSpeciesWeek: Wish looks it up with at(), which throws when
// the key is missing.
const std::set<std::string> kSpecies(std::begin(kEventSpecies), std::end(kEventSpecies));
// The week a customer type walks in unasked (0: named in any week).
const std::map<std::string, int> kTypeWeek = {{"man", 0},  {"woman", 0},   {"businessman", 11}, {"girl", 7},
                                              {"western", 0}, {"granny", 20}, {"agent", 0},      {"dude", 37}};
// The 24 kinds the shop has, with the week their wish may first come up.
const std::map<std::string, int> kKindWeek = {
    {"red fish", 0},       {"green fish", 0},     {"blue fish", 0},       {"yellow fish", 8},
    {"exotic fish", 17},   {"red bird", 19},      {"blue bird", 19},      {"yellow bird", 25},
    {"exotic bird", 34},   {"red rabbit", 3},     {"green rabbit", 3},    {"blue rabbit", 3},
    {"red puppy", 12},     {"green puppy", 12},   {"blue puppy", 12},     {"red kitten", 15},
    {"green kitten", 15},  {"blue kitten", 15},   {"red hedgehog", 33},   {"green hedgehog", 33},
    {"blue hedgehog", 33}, {"red hamster", 42},   {"green hamster", 42},  {"blue hamster", 42}};
// The first week of a species in any colour.
const std::map<std::string, int> kSpeciesWeek = {{"fish", 0},    {"bird", 19},    {"kitten", 15}, {"puppy", 12},
                                                 {"hamster", 42}, {"rabbit", 3},  {"hedgehog", 33}};
// These are the first weeks allowed, not the last ones refused: with kEscapeWeek at 10, week 9
// fails and week 10 passes.
constexpr int kAccessoryWeek = 23, kBowlWeek = 5, kGravelWeek = 20, kVetWeek = 6, kEscapeWeek = 10;

// Names are matched whole, as Join builds them: lower case with single spaces. Setmess and setfood
// accept names from this set only.
const std::set<std::string> kCages = {"fish tank",   "exotic fish tank", "ultra fish tank", "bird cage",
                                      "exotic bird cage", "hamster pen", "rabbit pen",      "rabbit cage",
                                      "puppy pen",   "kitty pen",        "hedgehog pen"};
const std::set<std::string> kObjects = {
    "fish food", "vacuum pump", "bird seed",   "newspaper", "dog food",    "cat food",       "shavings",
    "kitty litter", "small food", "cleanbot",  "mop",       "bone",        "red collar",     "black collar",
    "diver",     "blue collar", "hamster wheel", "antagonist", "celebrity", "store pet",     "bowl station",
    "fill station", "gravel station", "water station", "vet station", "shopkeeper", "cassie"};

// Rebuilds a name of several words from index `from` on: {"bowl", "fill", "station"} from 1 gives
// "fill station". A start at or past the end gives an empty string.
std::string Join(const std::vector<std::string>& w, size_t from) {
    std::string out;
    for (size_t i = from; i < w.size(); ++i)
        out += (i > from ? " " : "") + w[i];
    return out;
}

// One Script serves one text. Command refills mArgs for each line, while mWeek stays fixed and
// mPointerShown and the caller's labels build up.
class Script {
public:
    Script(const std::string& name, bool tutorial, std::vector<std::string>* labels)
        : mName(name), mTutorial(tutorial), mLabels(labels) {
        // Week files are "events/eventsNN.dat"; the check needs NN.
        const size_t at = name.find("events");
        // The two characters before a four-character extension are the week: "events/events07.dat"
        // has 19 characters, so substr starts at 13 and yields "07", week 7. Tutorials keep week
        // 0, which switches the week limits off.
        if (!tutorial && at != std::string::npos && name.size() >= at + 14)
            mWeek = std::atoi(name.substr(name.size() - 6, 2).c_str());
    }

    bool PointerShown() const { return mPointerShown; }

    // `at` is the index of the command word: 0 in a tutorial, 1 in a week file, where a time or
    // "!" comes first. The words after it become the arguments.
    std::string Command(const std::vector<std::string>& w, size_t at) {
        // A week line holding nothing but its time or "!" has one word, so index 1 is already past
        // the end.
        if (at >= w.size())
            return "time without a command";
        const std::string& c = w[at];
        const EventCommand* command = FindEventCommand(c);
        if (!command)
            return "unknown command \"" + c + "\"";
        if (!mTutorial && command->tutorialOnly)
            return "\"" + c + "\" belongs in tutorials, not in a week";
        mArgs.assign(w.begin() + long(at) + 1, w.end());
        // This must come before Arguments, which reads Arg(0), Arg(1) and so on, trusting that the
        // command's minimum covers them.
        if (Count() < command->minWords || Count() > command->maxWords)
            return Takes(*command) + ", not " + std::to_string(Count()) + " words";
        return Arguments(*command);
    }

private:
    size_t Count() const { return mArgs.size(); }
    const std::string& Arg(size_t i) const { return mArgs[i]; }
    static std::string Takes(const EventCommand& command) {
        return std::string(command.name) + " takes " + command.arguments;
    }
    // Week 0 means no week is known, and then nothing is too early. In week 9 a limit of 10 gives
    // "... before week 10".
    std::string NotBefore(int week, const std::string& what) const {
        if (mWeek > 0 && mWeek < week)
            return what + " before week " + std::to_string(week);
        return "";
    }
    // A pet of the 24 kinds that can be named (kittens and puppies cannot), by its week.
    std::string Pet(const std::string& name) const {
        auto kind = kKindWeek.find(name);
        // Kittens and puppies are in kKindWeek because customers may wish for them, so finding the
        // kind is not enough and they are turned away by name.
        if (kind == kKindWeek.end() || name.find("kitten") != std::string::npos ||
            name.find("puppy") != std::string::npos)
            return "\"" + name + "\" names no pet for sale";
        return NotBefore(kind->second, "\"" + name + "\"");
    }
    // Judges the words from `from` to the end as one object. The forms are tried in order: an
    // indexed actor, a bowl with its place, a coloured pet, then the fixed names.
    std::string Reference(size_t from) const {
        if (Count() <= from)
            return "no object named";
        const std::string& head = Arg(from);
        if (head == "customer" || head == "escapee" || head == "mess") {
            // Exactly one word may follow, and it need only be a whole number: whether such an
            // actor exists is not judged here.
            if (Count() != from + 2 || !IsInteger(Arg(from + 1)))
                return head + " takes an index";
            return head == "escapee" ? NotBefore(kEscapeWeek, "a loose pet") : "";
        }
        const std::string rest = Join(mArgs, from + 1);
        // "bowl fill station" is matched here by its rest, "fill station". "bowl station" leaves
        // only "station", so it falls through to the fixed names.
        if (head == "bowl" && (rest == "fill station" || rest == "gravel station" || rest == "water station" ||
                               rest == "shopkeeper" || rest == "brisle"))
            return "";
        const std::string name = Join(mArgs, from);
        if (Count() == from + 2 && kColours.count(head))
            return Pet(name);
        if (kCages.count(name) || kObjects.count(name))
            return "";
        return "\"" + name + "\" names no object";
    }

    // The words of a command whose count is already in its bounds.
    std::string Arguments(const EventCommand& command) {
        switch (command.id) {
        case EventCommandId::kSetShiftLength: {
            const double s = std::atof(Arg(0).c_str());
            // Zero is refused, while kMaxShiftLength itself is allowed.
            return IsFinite(Arg(0)) && s > 0 && s <= kMaxShiftLength
                       ? ""
                       : "shift length \"" + Arg(0) + "\" is not 0.." + std::to_string(int(kMaxShiftLength)) + " s";
        }
        case EventCommandId::kShowMessage:
            if (!IsInteger(Arg(0)) || !IsInteger(Arg(1)))
                return "showmessage x and y are whole numbers";
            // Reached only when x and y are sound. Labels are appended in script order, and
            // repeated ones stay in the list.
            mLabels->push_back(Arg(2));
            return "";
        case EventCommandId::kScrollTo:
            // The first word chooses the form: "escapee" with an index, or two finite numbers.
            if (Arg(0) == "escapee")
                return IsInteger(Arg(1)) ? "" : "escapee takes an index";
            return IsFinite(Arg(0)) && IsFinite(Arg(1)) ? "" : Takes(command);
        case EventCommandId::kAddPet: {
            if (!IsInteger(Arg(0)))
                return Takes(command);
            // A cage holds a limited number of a kind: a larger amount is a slip of the pen.
            const long count = std::strtol(Arg(0).c_str(), nullptr, 10);
            // Negative amounts are allowed to the same size as positive ones; only 0 and amounts
            // beyond the limit fail.
            if (count == 0 || count < -kMostPetsOfAKind || count > kMostPetsOfAKind)
                return "addpet " + Arg(0) + " is not -" + std::to_string(kMostPetsOfAKind) + ".." +
                       std::to_string(kMostPetsOfAKind) + " without 0";
            // Colour and species are rejoined into a kind: "red" and "rabbit" become "red rabbit",
            // refused in week 2 and accepted from week 3.
            return Pet(Arg(1) + " " + Arg(2));
        }
        case EventCommandId::kShowArrow:
            if (!IsFinite(Arg(0)) || !IsFinite(Arg(1)))
                return Takes(command);
            mPointerShown = true;
            return "";
        case EventCommandId::kPointAt:
            // This is the one form that clears the flag, so a week that shows the pointer by
            // either command must reach it afterwards.
            if (Count() == 1 && Arg(0) == "nothing") {
                mPointerShown = false;
                return "";
            }
            mPointerShown = true;
            return Reference(0);
        case EventCommandId::kSetTarget: return Count() == 1 && Arg(0) == "anyfish" ? "" : Reference(0);
        // The modifier's words are free; only their count has been checked.
        case EventCommandId::kSetTargetModifier: return "";
        case EventCommandId::kSetDropTarget: return Reference(0);
        case EventCommandId::kSetShopTarget: {
            if (mName.find("shopping.tut") == std::string::npos)
                return "setshoptarget belongs in the shopping tutorial";
            if (!IsInteger(Arg(1)))
                return Takes(command);
            const int n = std::atoi(Arg(1).c_str());
            // Tabs count from 0, so the last valid one is kShopTabCount - 1. Cards, below, have a
            // lower bound only.
            if (Arg(0) == "tab")
                return n >= 0 && n < kShopTabCount
                           ? ""
                           : "tab " + Arg(1) + " is not 0.." + std::to_string(kShopTabCount - 1);
            if (Arg(0) == "buy" || Arg(0) == "sell")
                return n >= 0 ? "" : "card " + Arg(1) + " is below 0";
            return Takes(command);
        }
        case EventCommandId::kNudgeBrisle:
        case EventCommandId::kSpawnAntagonist:
        case EventCommandId::kSpawnCelebrity: return "";
        case EventCommandId::kEscapeWalk:
        case EventCommandId::kEscapeMess:
        case EventCommandId::kEscapeStop:
            // One whole number or three are accepted. A minimum and a maximum cannot leave out the
            // two in between, so that count is refused here.
            if (Count() == 2 || !IsInteger(Arg(0)) || (Count() == 3 && (!IsInteger(Arg(1)) || !IsInteger(Arg(2)))))
                return Takes(command);
            return NotBefore(kEscapeWeek, "a loose pet");
        case EventCommandId::kSpawnCustomer: return Arg(0) == "random" ? "" : Type(Arg(0));
        case EventCommandId::kSpawnSpecificCustomer: return SpecificCustomer();
        case EventCommandId::kSetCustomerMood: {
            if (!IsInteger(Arg(0)) || !IsFinite(Arg(1)))
                return Takes(command);
            const double f = std::atof(Arg(1).c_str());
            // Both ends count as valid moods.
            return f >= 0 && f <= 1 ? "" : "mood " + Arg(1) + " is not 0..1";
        }
        case EventCommandId::kSetCustomerDesire:
            if (!IsInteger(Arg(0)))
                return Takes(command);
            return Wish(Arg(1), Arg(2));
        case EventCommandId::kSetCustomerState:
            if (!IsInteger(Arg(0)))
                return Takes(command);
            return FindCustomerState(Arg(1)) ? "" : "no state \"" + Arg(1) + "\"";
        case EventCommandId::kSetEscapeTimer:
            if (!IsFinite(Arg(0)) || !IsFinite(Arg(1)))
                return Takes(command);
            return NotBefore(kEscapeWeek, "escapes");
        case EventCommandId::kSetMess:
        case EventCommandId::kSetFood: {
            if (!IsFinite(Arg(0)))
                return Takes(command);
            const double f = std::atof(Arg(0).c_str());
            if (f < 0 || f > 1)
                return "fraction " + Arg(0) + " is not 0..1";
            // Everything after the fraction is the cage's name, so "0.5 bird cage" looks up "bird
            // cage".
            return kCages.count(Join(mArgs, 1)) ? "" : "\"" + Join(mArgs, 1) + "\" names no cage";
        }
        case EventCommandId::kWaitFor: return WaitFor();
        case EventCommandId::kCount: break;
        }
        return "";
    }

    // Tries the event words first and reads what is left as a number of ticks, so a misspelt event
    // is reported as neither.
    std::string WaitFor() const {
        const std::string& what = Arg(0);
        if (what == "click" || what == "interact")
            return Count() == 1 ? "" : "waitfor " + what + " takes no more words";
        if (what == "completion") {
            // With no words after "completion" the name is empty, matches neither set and is
            // reported as naming no object.
            const std::string name = Join(mArgs, 1);
            return kCages.count(name) || kObjects.count(name) ? "" : "\"" + name + "\" names no object";
        }
        if (what == "customer" || what == "escapee" || what == "mess")
            return Reference(0);
        if (Count() != 1 || !IsInteger(what))
            return "waitfor \"" + what + "\" is neither an event nor a number";
        const int ticks = std::atoi(what.c_str());
        // Waiting 0 ticks is allowed, and so is kMaxWaitTicks itself.
        return ticks >= 0 && ticks <= kMaxWaitTicks
                   ? ""
                   : "waitfor " + what + " is not 0.." + std::to_string(kMaxWaitTicks) + " ticks";
    }

    std::string Type(const std::string& type) const {
        auto t = kTypeWeek.find(type);
        if (t == kTypeWeek.end())
            return "no customer type \"" + type + "\"";
        return NotBefore(t->second, "a " + type);
    }
    // A wish of a colour (or any) and a species (or any) that exists and has come by the week.
    std::string Wish(const std::string& colour, const std::string& species) const {
        const bool anyColour = colour == "random" || colour == "any";
        const bool anySpecies = species == "random" || species == "any";
        if (!anyColour && !kColours.count(colour))
            return "no colour \"" + colour + "\"";
        if (!anySpecies && !kSpecies.count(species))
            return "no species \"" + species + "\"";
        // With both named, the pair itself must exist: "exotic rabbit" has no entry in kKindWeek.
        // The week is the pair's own, so a yellow bird waits until 25 though birds start at 19.
        if (!anyColour && !anySpecies) {
            auto kind = kKindWeek.find(colour + " " + species);
            if (kind == kKindWeek.end())
                return "no " + colour + " " + species + " exists";
            return NotBefore(kind->second, "a wish for " + colour + " " + species);
        }
        // With any colour allowed, the species' earliest week decides: any bird passes from week
        // 19. A colour with any species has no week limit.
        if (!anySpecies)
            return NotBefore(kSpeciesWeek.at(species), "a wish for a " + species);
        return "";
    }
    // The words are placed by position: type, colour, second colour, species, then optional
    // accessory, bowl, gravel and vet wishes. The first fault found is returned.
    std::string SpecificCustomer() const {
        if (Count() < 4 || Count() > 8)
            return "spawnspecificcustomer takes type, colour, colour2, species and up to four wishes";
        // Holds the result of whichever check ran last; each condition below assigns it and
        // returns it when it is not empty.
        std::string p;
        if (Arg(0) != "random" && !(p = Type(Arg(0))).empty())
            return p;
        if (!(p = Wish(Arg(1), Arg(3))).empty())
            return p;
        // The second colour must exist but is not paired with the species, so it brings no week
        // limit of its own.
        if (Arg(2) != "random" && Arg(2) != "any" && !kColours.count(Arg(2)))
            return "no colour \"" + Arg(2) + "\"";
        const auto says = [&](size_t i, std::initializer_list<const char*> yes) {
            // The wishes at the end may be left out; a missing one counts as not asked for, and
            // Arg is not read past the end.
            if (i >= Count())
                return false;
            for (const char* y : yes)
                if (Arg(i) == y)
                    return true;
            return false;
        };
        // Only the listed words ask for the wish and bring in its week: "yes" here fails in week
        // 22 and passes in week 23.
        if (says(4, {"acc", "accessory", "yes"}) && !(p = NotBefore(kAccessoryWeek, "an accessory wish")).empty())
            return p;
        if (says(5, {"bowl", "yes"}) && !(p = NotBefore(kBowlWeek, "a bowl wish")).empty())
            return p;
        if (says(6, {"gravel", "yes"}) && !(p = NotBefore(kGravelWeek, "a gravel wish")).empty())
            return p;
        if (says(7, {"vet", "certification", "yes"}) && !(p = NotBefore(kVetWeek, "a vet wish")).empty())
            return p;
        return "";
    }

    // Kept for setshoptarget, which is tied to one tutorial by its file name.
    std::string mName;
    bool mTutorial;
    int mWeek = 0;
    bool mPointerShown = false;
    // Belongs to the caller and must not be null when the text has a showmessage line, which
    // appends through it unchecked.
    std::vector<std::string>* mLabels;
    // The words after the command's name on the current line only.
    std::vector<std::string> mArgs;
};

}  // namespace

std::string CheckEventScript(const std::string& name, const std::string& text, bool tutorial,
                             std::vector<std::string>* labels) {
    // One Script for all lines: a fresh one for each line would forget that the pointer is still
    // shown.
    Script script(name, tutorial, labels);
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        // Blank and comment lines are counted too, so the number reported is the line's place in
        // the file.
        ++number;
        const std::vector<std::string> words = Words(line);
        // This also makes words[0] safe to read in every branch below.
        if (words.empty())
            continue;
        std::string problem;
        if (tutorial) {
            // A lone "end" closes a tutorial, and lines after it are not checked.
            if (words[0] == "end" && words.size() == 1)
                break;
            problem = script.Command(words, 0);
        } else if (words[0][0] == '#') {
            continue;
        } else if (words[0] == "!") {
            // "!" stands where the time would, so the command is still at index 1.
            problem = script.Command(words, 1);
        } else if (!IsFinite(words[0])) {
            problem = "line does not start with a time";
        } else if (std::atof(words[0].c_str()) == 0) {
            // The comparison is by value, so "0.0" is refused just as "0" is.
            problem = "time 0 never comes in a shift";
        } else {
            problem = script.Command(words, 1);
        }
        if (!problem.empty())
            return "line " + std::to_string(number) + ": " + problem;
    }
    // This can be judged only after the last line, as a later "nothing" may still hide the
    // pointer. Tutorials may end with it shown.
    if (!tutorial && script.PointerShown())
        return "the pointer is shown and never hidden again";
    return "";
}
