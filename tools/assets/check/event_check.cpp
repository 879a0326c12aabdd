// The asset check's rules for the event language in week files and tutorials.
#include "tools/assets/check/event_check.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

namespace {

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

bool IsInteger(const std::string& word) {
    char* end = nullptr;
    const long v = std::strtol(word.c_str(), &end, 10);
    return !word.empty() && *end == '\0' && v >= -2147483647L && v <= 2147483647L;
}

bool IsFinite(const std::string& word) {
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    return !word.empty() && *end == '\0' && std::isfinite(v);
}

const std::set<std::string> kCommands = {
    "setshiftlength",  "showmessage",       "scrollto",         "addpet",          "showarrow",
    "pointat",         "settarget",         "settargetmodifier", "setdroptarget",  "setshoptarget",
    "nudgebrisle",     "escapewalk",        "escapemess",       "escapestop",      "spawncustomer",
    "spawnspecificcustomer", "setcustomermood", "setcustomerdesire", "setcustomerstate", "spawnantagonist",
    "spawncelebrity",  "setescapetimer",    "setmess",          "setfood",         "waitfor"};
// Commands that only make sense while a tutorial holds the floor.
const std::set<std::string> kTutorialOnly = {"showmessage", "waitfor", "settarget", "settargetmodifier",
                                             "setdroptarget", "setshoptarget", "scrollto"};
const std::set<std::string> kColours = {"red", "yellow", "green", "blue", "exotic"};
const std::set<std::string> kSpecies = {"fish", "bird", "kitten", "puppy", "hamster", "rabbit", "hedgehog"};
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
constexpr long kMostOfAKind = 20;  // the stock a cage holds of one kind
constexpr int kAccessoryWeek = 23, kBowlWeek = 5, kGravelWeek = 20, kVetWeek = 6, kEscapeWeek = 10;

const std::set<std::string> kCages = {"fish tank",   "exotic fish tank", "ultra fish tank", "bird cage",
                                      "exotic bird cage", "hamster pen", "rabbit pen",      "rabbit cage",
                                      "puppy pen",   "kitty pen",        "hedgehog pen"};
const std::set<std::string> kObjects = {
    "fish food", "vacuum pump", "bird seed",   "newspaper", "dog food",    "cat food",       "shavings",
    "kitty litter", "small food", "cleanbot",  "mop",       "bone",        "red collar",     "black collar",
    "diver",     "blue collar", "hamster wheel", "antagonist", "celebrity", "store pet",     "bowl station",
    "fill station", "gravel station", "water station", "vet station", "shopkeeper", "cassie"};

std::string Join(const std::vector<std::string>& w, size_t from) {
    std::string out;
    for (size_t i = from; i < w.size(); ++i)
        out += (i > from ? " " : "") + w[i];
    return out;
}

class Script {
public:
    Script(const std::string& name, bool tutorial, std::vector<std::string>* labels)
        : mName(name), mTutorial(tutorial), mLabels(labels) {
        // Week files are "events/eventsNN.dat"; the check needs NN.
        const size_t at = name.find("events");
        if (!tutorial && at != std::string::npos && name.size() >= at + 14)
            mWeek = std::atoi(name.substr(name.size() - 6, 2).c_str());
    }

    bool PointerShown() const { return mPointerShown; }

    std::string Command(const std::vector<std::string>& w, size_t at) {
        if (at >= w.size())
            return "time without a command";
        const std::string& c = w[at];
        if (!kCommands.count(c))
            return "unknown command \"" + c + "\"";
        if (!mTutorial && kTutorialOnly.count(c))
            return "\"" + c + "\" belongs in tutorials, not in a week";
        mArgs.assign(w.begin() + long(at) + 1, w.end());
        return Arguments(c);
    }

private:
    size_t Count() const { return mArgs.size(); }
    const std::string& Arg(size_t i) const { return mArgs[i]; }
    std::string Needs(const std::string& c, size_t low, size_t high, const char* form) const {
        if (Count() < low || Count() > high)
            return c + " takes " + form + ", not " + std::to_string(Count()) + " words";
        return "";
    }
    std::string NotBefore(int week, const std::string& what) const {
        if (mWeek > 0 && mWeek < week)
            return what + " before week " + std::to_string(week);
        return "";
    }
    // A pet of the 24 kinds that can be named (kittens and puppies cannot), by its week.
    std::string Pet(const std::string& name) const {
        auto kind = kKindWeek.find(name);
        if (kind == kKindWeek.end() || name.find("kitten") != std::string::npos ||
            name.find("puppy") != std::string::npos)
            return "\"" + name + "\" names no pet for sale";
        return NotBefore(kind->second, "\"" + name + "\"");
    }
    std::string Reference(size_t from) const {
        if (Count() <= from)
            return "no object named";
        const std::string& head = Arg(from);
        if (head == "customer" || head == "escapee" || head == "mess") {
            if (Count() != from + 2 || !IsInteger(Arg(from + 1)))
                return head + " takes an index";
            return head == "escapee" ? NotBefore(kEscapeWeek, "a loose pet") : "";
        }
        const std::string rest = Join(mArgs, from + 1);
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

    std::string Arguments(const std::string& c) {
        std::string p;
        if (c == "setshiftlength") {
            if (!(p = Needs(c, 1, 1, "seconds")).empty())
                return p;
            const double s = std::atof(Arg(0).c_str());
            return IsFinite(Arg(0)) && s > 0 && s <= 3600 ? "" : "shift length \"" + Arg(0) + "\" is not 0..3600 s";
        }
        if (c == "showmessage") {
            if (!(p = Needs(c, 3, 3, "x, y and a label")).empty())
                return p;
            if (!IsInteger(Arg(0)) || !IsInteger(Arg(1)))
                return "showmessage x and y are whole numbers";
            mLabels->push_back(Arg(2));
            return "";
        }
        if (c == "scrollto") {
            if (Count() == 2 && Arg(0) == "escapee")
                return IsInteger(Arg(1)) ? "" : "escapee takes an index";
            return Count() == 2 && IsFinite(Arg(0)) && IsFinite(Arg(1)) ? "" : "scrollto takes escapee n, or x y";
        }
        if (c == "addpet") {
            if (Count() != 3 || !IsInteger(Arg(0)))
                return "addpet takes a count, a colour and a species";
            // A cage holds 20 of a kind: a larger amount is a slip of the pen.
            const long count = std::strtol(Arg(0).c_str(), nullptr, 10);
            if (count == 0 || count < -kMostOfAKind || count > kMostOfAKind)
                return "addpet " + Arg(0) + " is not -20..20 without 0";
            return Pet(Arg(1) + " " + Arg(2));
        }
        if (c == "showarrow") {
            if (Count() != 2 || !IsFinite(Arg(0)) || !IsFinite(Arg(1)))
                return "showarrow takes x y";
            mPointerShown = true;
            return "";
        }
        if (c == "pointat") {
            if (Count() == 1 && Arg(0) == "nothing") {
                mPointerShown = false;
                return "";
            }
            mPointerShown = true;
            return Reference(0);
        }
        if (c == "settarget")
            return Count() == 1 && Arg(0) == "anyfish" ? "" : Reference(0);
        if (c == "settargetmodifier")
            return Count() > 0 ? "" : "settargetmodifier takes a hotspot name";
        if (c == "setdroptarget")
            return Reference(0);
        if (c == "setshoptarget") {
            if (mName.find("shopping.tut") == std::string::npos)
                return "setshoptarget belongs in the shopping tutorial";
            if (Count() != 2 || !IsInteger(Arg(1)))
                return "setshoptarget takes tab, buy or sell and an index";
            const int n = std::atoi(Arg(1).c_str());
            if (Arg(0) == "tab")
                return n >= 0 && n <= 8 ? "" : "tab " + Arg(1) + " is not 0..8";
            if (Arg(0) == "buy" || Arg(0) == "sell")
                return n >= 0 ? "" : "card " + Arg(1) + " is below 0";
            return "setshoptarget takes tab, buy or sell";
        }
        if (c == "nudgebrisle" || c == "spawnantagonist" || c == "spawncelebrity")
            return Needs(c, 0, 0, "no words");
        if (c == "escapewalk" || c == "escapemess" || c == "escapestop") {
            const bool walk = c == "escapewalk";
            if ((Count() != 1 && !(walk && Count() == 3)) || !IsInteger(Arg(0)) ||
                (Count() == 3 && (!IsInteger(Arg(1)) || !IsInteger(Arg(2)))))
                return c + (walk ? " takes n, or n x y" : " takes n");
            return NotBefore(kEscapeWeek, "a loose pet");
        }
        if (c == "spawncustomer") {
            if (!(p = Needs(c, 1, 1, "a type")).empty())
                return p;
            return Arg(0) == "random" ? "" : Type(Arg(0));
        }
        if (c == "spawnspecificcustomer")
            return SpecificCustomer();
        if (c == "setcustomermood") {
            if (Count() != 2 || !IsInteger(Arg(0)) || !IsFinite(Arg(1)))
                return "setcustomermood takes n and a fraction";
            const double f = std::atof(Arg(1).c_str());
            return f >= 0 && f <= 1 ? "" : "mood " + Arg(1) + " is not 0..1";
        }
        if (c == "setcustomerdesire") {
            if (Count() != 3 || !IsInteger(Arg(0)))
                return "setcustomerdesire takes n, a colour and a species";
            return Wish(Arg(1), Arg(2));
        }
        if (c == "setcustomerstate") {
            if (Count() != 2 || !IsInteger(Arg(0)))
                return "setcustomerstate takes n and a state";
            const std::string& s = Arg(1);
            return s == "roam" || s == "ready" || s == "requesting" || s == "leave" ? "" : "no state \"" + s + "\"";
        }
        if (c == "setescapetimer") {
            if (Count() != 2 || !IsFinite(Arg(0)) || !IsFinite(Arg(1)))
                return "setescapetimer takes a base and a range";
            return NotBefore(kEscapeWeek, "escapes");
        }
        if (c == "setmess" || c == "setfood") {
            if (Count() < 2 || !IsFinite(Arg(0)))
                return c + " takes a fraction and a cage";
            const double f = std::atof(Arg(0).c_str());
            if (f < 0 || f > 1)
                return "fraction " + Arg(0) + " is not 0..1";
            return kCages.count(Join(mArgs, 1)) ? "" : "\"" + Join(mArgs, 1) + "\" names no cage";
        }
        // waitfor
        if (Count() == 0)
            return "waitfor takes what to wait for";
        const std::string& what = Arg(0);
        if (what == "click" || what == "interact")
            return Needs(c, 1, 1, "one word");
        if (what == "completion") {
            const std::string name = Join(mArgs, 1);
            return kCages.count(name) || kObjects.count(name) ? "" : "\"" + name + "\" names no object";
        }
        if (what == "customer" || what == "escapee" || what == "mess")
            return Reference(0);
        if (Count() != 1 || !IsInteger(what))
            return "waitfor \"" + what + "\" is neither an event nor a number";
        const int ticks = std::atoi(what.c_str());
        return ticks >= 0 && ticks <= 3000 ? "" : "waitfor " + what + " is not 0..3000 ticks";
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
        if (!anyColour && !anySpecies) {
            auto kind = kKindWeek.find(colour + " " + species);
            if (kind == kKindWeek.end())
                return "no " + colour + " " + species + " exists";
            return NotBefore(kind->second, "a wish for " + colour + " " + species);
        }
        if (!anySpecies)
            return NotBefore(kSpeciesWeek.at(species), "a wish for a " + species);
        return "";
    }
    std::string SpecificCustomer() const {
        if (Count() < 4 || Count() > 8)
            return "spawnspecificcustomer takes type, colour, colour2, species and up to four wishes";
        std::string p;
        if (Arg(0) != "random" && !(p = Type(Arg(0))).empty())
            return p;
        if (!(p = Wish(Arg(1), Arg(3))).empty())
            return p;
        if (Arg(2) != "random" && Arg(2) != "any" && !kColours.count(Arg(2)))
            return "no colour \"" + Arg(2) + "\"";
        const auto says = [&](size_t i, std::initializer_list<const char*> yes) {
            if (i >= Count())
                return false;
            for (const char* y : yes)
                if (Arg(i) == y)
                    return true;
            return false;
        };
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

    std::string mName;
    bool mTutorial;
    int mWeek = 0;
    bool mPointerShown = false;
    std::vector<std::string>* mLabels;
    std::vector<std::string> mArgs;
};

}  // namespace

std::string CheckEventScript(const std::string& name, const std::string& text, bool tutorial,
                             std::vector<std::string>* labels) {
    Script script(name, tutorial, labels);
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        const std::vector<std::string> words = Words(line);
        if (words.empty())
            continue;
        std::string problem;
        if (tutorial) {
            if (words[0] == "end" && words.size() == 1)
                break;
            problem = script.Command(words, 0);
        } else if (words[0][0] == '#') {
            continue;
        } else if (words[0] == "!") {
            problem = script.Command(words, 1);
        } else if (!IsFinite(words[0])) {
            problem = "line does not start with a time";
        } else if (std::atof(words[0].c_str()) == 0) {
            problem = "time 0 never comes in a shift";
        } else {
            problem = script.Command(words, 1);
        }
        if (!problem.empty())
            return "line " + std::to_string(number) + ": " + problem;
    }
    if (!tutorial && script.PointerShown())
        return "the pointer is shown and never hidden again";
    return "";
}
