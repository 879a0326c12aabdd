// The command interpreter of the event language: one line of a week file or a tutorial runs
// against the world. A line that cannot be carried out whole (a missing argument, a number out
// of range) is refused and logged, so no half-read command changes the shop.
#include "engine/core/application.h"
#include "engine/core/string_table.h"
#include "game/core/event_language.h"
#include "game/core/script_words.h"
#include "game/core/shop_world.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// The arguments of one command, taken off word by word; every refusal is logged with the
// command's name.
class Args {
public:
    // The command's name is kept as a bare pointer, so its text must outlive this object;
    // ScriptCommand passes the name held by the command's table entry, not the word typed on the
    // line.
    Args(ShopWorld& world, const char* command, const TString& rest) : mWorld(world), mCommand(command), mRest(rest) {}

    const char* Command() const { return mCommand; }
    // Takes the next word off the line. When none is left it returns false without a log and
    // leaves both the output and the line alone, so a caller can treat the missing word as a
    // default.
    bool OptionalWord(TString& out) {
        auto [word, rest] = SplitFirstWord(mRest);
        if (word.IsEmpty())
            return false;
        out = word;
        mRest = rest;
        return true;
    }
    // The caller must stop when this returns false: the refusal is already logged and the output
    // still holds its old value.
    bool Word(TString& out, const char* what) {
        if (OptionalWord(out))
            return true;
        mWorld.ScriptLog("%s: no %s; refused", mCommand, what);
        return false;
    }
    bool Int(int& out, const char* what) {
        TString word;
        // The && keeps a missing word from being read as a number too, so one bad argument gives
        // one log line.
        return Word(word, what) && IntOf(word, out, what);
    }
    // Split from Int for callers that must look at a word before they know it is a number, as
    // WaitFor and EscapeWalk do. Only a number out of range stops the command; a word that is no
    // number is logged and the command goes on with 0.
    bool IntOf(const TString& word, int& out, const char* what) {
        switch (ReadIntWord(word, out)) {
        case WordNumber::kRefused:
            mWorld.ScriptLog("%s: %s \"%s\" is out of range; refused", mCommand, what, word.CStr());
            return false;
        case WordNumber::kNotNumber:
            mWorld.ScriptLog("%s: %s \"%s\" is no number and reads 0", mCommand, what, word.CStr());
            return true;
        default: return true;
        }
    }
    bool Float(float& out, const char* what) {
        TString word;
        return Word(word, what) && FloatOf(word, out, what);
    }
    // The same rules as IntOf, with "not finite" as the refusal, so the commands below need no
    // test for infinity or NaN. ScrollTo calls it directly because its first word may be "escapee"
    // instead of a number.
    bool FloatOf(const TString& word, float& out, const char* what) {
        switch (ReadFloatWord(word, out)) {
        case WordNumber::kRefused:
            mWorld.ScriptLog("%s: %s \"%s\" is not finite; refused", mCommand, what, word.CStr());
            return false;
        case WordNumber::kNotNumber:
            mWorld.ScriptLog("%s: %s \"%s\" is no number and reads 0", mCommand, what, word.CStr());
            return true;
        default: return true;
        }
    }
    // A fraction 0..1; values outside are clamped.
    bool Fraction(float& out, const char* what) {
        if (!Float(out, what))
            return false;
        out = std::clamp(out, 0.0f, 1.0f);
        return true;
    }
    // The rest of the line without the white space at its end.
    TString OptionalRest() {
        int length = mRest.Length();
        // A plain char may be negative for bytes above 127; the cast hands the test a value from 0
        // to 255.
        while (length > 0 && IsScriptSpace(static_cast<unsigned char>(mRest.CharAt(length - 1))))
            --length;
        TString out = mRest.Substr(0, length);
        // The line is used up here, so any argument read afterwards counts as missing. Text that
        // may hold spaces must therefore be a command's last argument.
        mRest = TString();
        return out;
    }
    bool Rest(TString& out, const char* what) {
        out = OptionalRest();
        if (!out.IsEmpty())
            return true;
        mWorld.ScriptLog("%s: no %s; refused", mCommand, what);
        return false;
    }

private:
    ShopWorld& mWorld;
    const char* mCommand;
    TString mRest;
};

// An exact comparison, capitals included: "Click" is not "click".
bool Is(const TString& word, const char* text) { return std::strcmp(word.CStr(), text) == 0; }

FRCustomer* CustomerAt(ShopWorld& w, int n) {
    return n >= 0 && size_t(n) < w.mCustomers.size() ? w.mCustomers[size_t(n)].get() : nullptr;
}

// The loose pet of "escapee n": the first active one from slot n mod the slot count; none for n
// below 0.
FREscapedPet* EscapeeAt(ShopWorld& w, int n) {
    // In C++ the remainder of a negative number is negative or zero, so n below 0 is turned away
    // before the division.
    return n >= 0 ? w.FindEscapedPet(n % ShopWorld::kEscapeSlotCount) : nullptr;
}

// Null has two meanings here: the number was missing or refused, which is logged, or no loose pet
// was found, which this function does not log.
FREscapedPet* EscapeeArg(ShopWorld& w, Args& a) {
    int n = 0;
    return a.Int(n, "escapee") ? EscapeeAt(w, n) : nullptr;
}

// The number is taken off the line even when no such customer exists, so the caller's next
// argument is still the right word.
FRCustomer* CustomerArg(ShopWorld& w, Args& a) {
    int n = 0;
    return a.Int(n, "customer") ? CustomerAt(w, n) : nullptr;
}

FRActor* ReferenceArg(ShopWorld& w, Args& a) {
    TString reference;
    return a.Rest(reference, "object") ? w.FindScriptObject(reference) : nullptr;
}

void SetShiftLength(ShopWorld& w, Args& a) {
    float seconds = 0;
    if (!a.Float(seconds, "length"))
        return;
    if (seconds > kMaxShiftLength) {
        w.ScriptLog("%s: %g s is longer than a shift can be; refused", a.Command(), double(seconds));
        return;
    }
    // Both are set together, so the shift starts over at its new full length and the time already
    // played no longer counts.
    w.mShiftLength = w.mShiftTimeLeft = seconds;
}

void ShowMessage(ShopWorld& w, Args& a) {
    int x = 0, y = 0;
    TString label;
    // The || stops at the first refused argument. The label comes last because it takes the rest
    // of the line.
    if (!a.Int(x, "x") || !a.Int(y, "y") || !a.Rest(label, "label"))
        return;
    TApplication* application = TApplication::Get();
    const TStringTable* strings = application ? application->GetStringTable() : nullptr;
    // These marks are shown when there is no application, no string table or no such label, so the
    // message still opens and the gap is visible on the screen as well as in the log.
    TString text("#####");
    if (strings && strings->HasLabel(label))
        text = strings->FormatString(label, 0, nullptr);
    else
        w.ScriptLog("%s: no text for label \"%s\"", a.Command(), label.CStr());
    w.mTutorial.ShowMessage(text, x, y);
}

void ScrollTo(ShopWorld& w, Args& a) {
    TString first;
    if (!a.Word(first, "position"))
        return;
    if (Is(first, "escapee")) {
        int n = 0;
        if (!a.Int(n, "escapee"))
            return;
        const FREscapedPet* pet = EscapeeAt(w, n);
        // With no loose pet to show, the view is sent to the origin instead of staying where it
        // was.
        w.ScrollViewTo(pet ? pet->GetPosition() : TVec2(0, 0));
        return;
    }
    float x = 0, y = 0;
    // The first word is already off the line, so only y is still read from it: for "120 80",
    // FloatOf turns the stored "120" into x and Float takes "80".
    if (a.FloatOf(first, x, "x") && a.Float(y, "y"))
        w.ScrollViewTo(TVec2(x, y));
}

void AddPet(ShopWorld& w, Args& a) {
    int count = 0;
    TString name;
    // The count stands before the name, as the name takes everything that is left, spaces
    // included.
    if (!a.Int(count, "count") || !a.Rest(name, "pet"))
        return;
    if (FRSalePet* pet = w.FindSalePetByName(name))
        pet->ChangeStock(count);
    else
        w.ScriptLog("%s: \"%s\" names no pet for sale", a.Command(), name.CStr());
}

void ShowArrow(ShopWorld& w, Args& a) {
    float x = 0, y = 0;
    if (!a.Float(x, "x") || !a.Float(y, "y"))
        return;
    // PointerTarget falls back on this position only when no drop target applies, no pointer
    // target is set and no cage is found for a carried loose pet. A target set earlier by PointAt
    // thus wins until "nothing" clears it.
    w.mArrowPos = TVec2(x, y);
    w.mPointerShown = true;
}

void PointAt(ShopWorld& w, Args& a) {
    TString reference;
    if (!a.Rest(reference, "object"))
        return;
    // The word "nothing" is tested before the object lookup, and it hides an arrow placed by
    // ShowArrow too.
    if (Is(reference, "nothing")) {
        w.mPointerTarget = nullptr;
        w.mPointerShown = false;
        return;
    }
    // An object that is not there (no loose pet, an index past the list) changes nothing.
    if (FRActor* target = w.FindScriptObject(reference)) {
        w.mPointerTarget = target;
        w.mPointerShown = true;
        // A new step may name another part of the same thing: its side is chosen afresh.
        w.mPointerSideFor = nullptr;
    }
}

void SetTarget(ShopWorld& w, Args& a) {
    TString reference;
    if (!a.Rest(reference, "object"))
        return;
    // Target and modifier are set as a pair: the green fish stands for the whole tank, and
    // PointerSide reads the modifier "anyfish" as no named part, so no fish counts as the wrong
    // one.
    if (Is(reference, "anyfish")) {
        w.mTargetModifier = "anyfish";
        w.mTutorialTarget = w.GetSalePet(PetSpecies::kFish, PetColour::kGreen);
        return;
    }
    // An unknown object keeps the old target, and the modifier is not touched in either case.
    if (FRActor* target = w.FindScriptObject(reference))
        w.mTutorialTarget = target;
}

void SetTargetModifier(ShopWorld& w, Args& a) {
    TString modifier;
    // The pointer uses this as the name of a part of its target. NamedPart looks it up among a
    // station's hotspots; with no match the arrow's height comes from the whole picture. An empty
    // argument is refused, so the old modifier stays.
    if (a.Rest(modifier, "modifier"))
        w.mTargetModifier = modifier;
}

void SetDropTarget(ShopWorld& w, Args& a) {
    // PointerTarget turns to the drop target only while the tutorial's target is being dragged or
    // the mop is in hand, so it can be set well before the player picks anything up.
    if (FRActor* target = ReferenceArg(w, a))
        w.mDropTarget = target;
}

void SetShopTarget(ShopWorld& w, Args& a) {
    TString kind;
    int n = 0;
    if (!a.Word(kind, "page kind") || !a.Int(n, "index"))
        return;
    // Any other word becomes kNone, which the test below refuses. Only tabs have an upper limit
    // there: the last index accepted is kShopTabCount - 1, while "buy" and "sell" are checked just
    // for an index below 0.
    const ShopTargetKind code = Is(kind, "tab")    ? ShopTargetKind::kTab
                                : Is(kind, "buy")  ? ShopTargetKind::kBuy
                                : Is(kind, "sell") ? ShopTargetKind::kSell
                                                   : ShopTargetKind::kNone;
    // A target the shopping screen cannot show would hold the tutorial for ever.
    if (code == ShopTargetKind::kNone || n < 0 || (code == ShopTargetKind::kTab && n >= kShopTabCount)) {
        w.ScriptLog("%s: no shop target \"%s %d\"; refused", a.Command(), kind.CStr(), n);
        return;
    }
    // Written only after every check, so a refused line leaves the earlier kind and index
    // together.
    w.mShopTargetKind = code;
    w.mShopTargetIndex = n;
}

void NudgeBrisle(ShopWorld& w, Args&) {
    w.PlayKeeperHumming();
    const CellPos cell = w.mKeeper.GetPositionCell();
    // One cell to the left in the same row, counted from where the keeper is when the line runs.
    w.mKeeper.WalkTo(cell.x - 1, cell.y, false);
}

void EscapeWalk(ShopWorld& w, Args& a) {
    FREscapedPet* pet = EscapeeArg(w, a);
    if (!pet)
        return;
    TString xs, ys;
    // Both words are needed for a walk to a cell. With none, or with x alone, the pet wanders
    // instead; a number out of range ends the command and the pet is left as it was.
    if (a.OptionalWord(xs) && a.OptionalWord(ys)) {
        int x = 0, y = 0;
        if (!a.IntOf(xs, x, "x") || !a.IntOf(ys, y, "y"))
            return;
        // The old path is dropped only once both numbers have been read, so a refused line does
        // not halt a walk under way.
        pet->ClearPath();
        pet->WalkTo(x, y, false);
        return;
    }
    pet->Wander();
}

void EscapeMess(ShopWorld& w, Args& a) {
    if (FREscapedPet* pet = EscapeeArg(w, a))
        pet->MakeMess();
}

void EscapeStop(ShopWorld& w, Args& a) {
    if (FREscapedPet* pet = EscapeeArg(w, a))
        pet->ClearWaypoints();
}

void SpawnCustomer(ShopWorld& w, Args& a) {
    TString typeWord;
    if (!a.Word(typeWord, "type"))
        return;
    const CustomerType type =
        Is(typeWord, "random") ? w.RandomCustomerType() : ShopWorld::CustomerTypeFromName(typeWord);
    // Starting values, so that SpawnCustomer below gets defined arguments whatever ChooseWish
    // leaves unchanged.
    PetColour colour = PetColour::kRed, second = PetColour::kRed;
    PetSpecies species = PetSpecies::kFish;
    bool accessory = false, bowl = false, gravel = false, vet = false;
    w.ChooseWish(type, colour, second, species, accessory, bowl, gravel, vet);
    w.SpawnCustomer(type, colour, second, species, accessory, bowl, gravel, vet);
}

void SpawnSpecificCustomer(ShopWorld& w, Args& a) {
    TString typeWord, colourWord, secondWord, speciesWord;
    // The second colour must be on the line even when the first is definite and the second goes
    // unused, because the words are told apart by position alone.
    if (!a.Word(typeWord, "type") || !a.Word(colourWord, "colour") || !a.Word(secondWord, "second colour") ||
        !a.Word(speciesWord, "species"))
        return;
    const CustomerType type =
        Is(typeWord, "random") ? w.RandomCustomerType() : ShopWorld::CustomerTypeFromName(typeWord);
    const PetColour colour = Is(colourWord, "random") ? PetColour::kAny : ShopWorld::ColourFromName(colourWord);
    PetColour second = PetColour::kAny;
    // Only a customer with an open first colour gets a second one; otherwise it stays kAny.
    if (colour == PetColour::kAny) {
        static const PetColour kDrawn[4] = {PetColour::kRed, PetColour::kGreen, PetColour::kBlue, PetColour::kYellow};
        // The mask keeps the index within the four entries: a draw of 6 gives 6 & 3 = 2, which is
        // blue. The table's length and the mask must change together.
        second = Is(secondWord, "random") ? kDrawn[w.Rand() & 3] : ShopWorld::ColourFromName(secondWord);
    }
    const PetSpecies species =
        Is(speciesWord, "random") ? PetSpecies::kAny : ShopWorld::SpeciesFromName(speciesWord);
    // The four wishes are optional: a missing one is a no.
    TString acc, bowl, gravel, vet;
    // The wishes go by position, not by name: "no no no vet" asks for the vet's mark alone, while
    // a single "vet" lands in the accessory's place, matches none of its words and asks for
    // nothing.
    a.OptionalWord(acc);
    a.OptionalWord(bowl);
    a.OptionalWord(gravel);
    vet = a.OptionalRest();  // the whole rest of the line names the vet's wish
    const bool wantsAccessory = Is(acc, "acc") || Is(acc, "accessory") || Is(acc, "yes");
    const bool wantsBowl = Is(bowl, "bowl") || Is(bowl, "yes");
    const bool wantsGravel = Is(gravel, "gravel") || Is(gravel, "yes");
    const bool wantsVet = Is(vet, "vet") || Is(vet, "certification") || Is(vet, "yes");
    w.SpawnCustomer(type, colour, second, species, wantsAccessory, wantsBowl, wantsGravel, wantsVet);
}

void SetCustomerMood(ShopWorld& w, Args& a) {
    FRCustomer* customer = CustomerArg(w, a);
    float mood = 0;
    // The mood is read before the customer is tested, so a bad number is logged even when the
    // customer is not there. SetCustomerDesire keeps the same order.
    if (a.Fraction(mood, "mood") && customer)
        customer->SetMood(mood);
}

void SetCustomerDesire(ShopWorld& w, Args& a) {
    FRCustomer* customer = CustomerArg(w, a);
    TString colour, species;
    if (a.Word(colour, "colour") && a.Word(species, "species") && customer)
        customer->SetWish(ShopWorld::ColourFromName(colour), ShopWorld::SpeciesFromName(species));
}

void SetCustomerState(ShopWorld& w, Args& a) {
    FRCustomer* customer = CustomerArg(w, a);
    TString word;
    if (!a.Word(word, "state") || !customer)
        return;
    const std::optional<CustomerState> state = FindCustomerState(word.CStr());
    if (!state) {
        w.ScriptLog("%s: no state \"%s\"", a.Command(), word.CStr());
        return;
    }
    // The state is set first, then the move that belongs to it is started. The switch has no
    // default, so a new state that needs a move must get its own case.
    customer->SetState(*state);
    switch (*state) {
    case CustomerState::kBrowsing: customer->Browse(); break;
    case CustomerState::kToCounter: customer->GoToCounter(); break;
    case CustomerState::kWaiting: break;
    case CustomerState::kLeaving: customer->Leave(); break;
    case CustomerState::kGone: break;  // no word names it
    }
}

// This wrapper and the next exist to fit the command table's function type; words after the
// command are ignored.
void SpawnAntagonist(ShopWorld& w, Args&) { w.SpawnAntagonist(); }
void SpawnCelebrity(ShopWorld& w, Args&) { w.SpawnCelebrity(); }

void SetEscapeTimer(ShopWorld& w, Args& a) {
    float base = 0, range = 0;
    if (!a.Float(base, "base") || !a.Float(range, "range"))
        return;
    // Nothing is written until both numbers are read, so a refused line keeps the running timer
    // and both old delays.
    w.mEscapeTimer = 0;
    w.mEscapeDelayMin = base;
    w.mEscapeDelayRange = range;
}

// The cage a "setmess" or "setfood" line names, or null (logged) for anything else.
FRPetCage* CageArg(ShopWorld& w, Args& a, float& fraction) {
    TString name;
    // The fraction is already clamped, 1.5 to 1 for instance. It may have been written even when
    // null is returned, so callers use it only with a cage.
    if (!a.Fraction(fraction, "fraction") || !a.Rest(name, "cage"))
        return nullptr;
    FRActor* object = w.FindObjectByName(name);
    // The kind test is what makes the static_cast below valid.
    if (!object || object->GetKind() != ActorKind::Cage) {
        w.ScriptLog("%s: \"%s\" names no cage", a.Command(), name.CStr());
        return nullptr;
    }
    return static_cast<FRPetCage*>(object);
}

void SetMess(ShopWorld& w, Args& a) {
    float fraction = 0;
    if (FRPetCage* cage = CageArg(w, a, fraction))
        cage->SetCleanliness(fraction);
}

void SetFood(ShopWorld& w, Args& a) {
    float fraction = 0;
    if (FRPetCage* cage = CageArg(w, a, fraction))
        cage->SetFood(fraction);
}

// Each form sets its own field and leaves the others alone, so a wait set by an earlier line still
// stands.
void WaitFor(ShopWorld& w, Args& a) {
    TString what;
    if (!a.Word(what, "event"))
        return;
    if (Is(what, "click")) {
        w.mWaitForClick = true;
    } else if (Is(what, "interact")) {
        w.mWaitForInteract = true;
    } else if (Is(what, "completion")) {
        TString name;
        if (!a.Rest(name, "object"))
            return;
        // A completion is looked up by the object's name, while the numbered forms below go
        // through FindScriptObject.
        if (FRActor* object = w.FindObjectByName(name))
            w.mCompletionObject = object;
        else
            w.ScriptLog("%s: \"%s\" names no object", a.Command(), name.CStr());
    } else if (Is(what, "customer") || Is(what, "escapee") || Is(what, "mess")) {
        int n = 0;
        if (!a.Int(n, what.CStr()))
            return;
        // Puts the reference back together from the parts already read, "customer 2" for instance;
        // if nothing is found, the old completion object stays.
        if (FRActor* object = w.FindScriptObject(TString::Format("%s %d", what.CStr(), n)))
            w.mCompletionObject = object;
    } else {
        int ticks = 0;
        // A word that matches none of the forms above ends up here: a misspelt event is logged as
        // no number and becomes a wait of 0 ticks.
        if (!a.IntOf(what, ticks, "ticks"))
            return;
        if (ticks < 0 || ticks > kMaxWaitTicks) {
            w.ScriptLog("%s: %d ticks is outside 0..%d; refused", a.Command(), ticks, kMaxWaitTicks);
            return;
        }
        w.mWaitCounter = ticks;
    }
}

using CommandRun = void (*)(ShopWorld&, Args&);

// In the order of EventCommandId.
const CommandRun kCommandRuns[] = {
    SetShiftLength, ShowMessage,    ScrollTo,         AddPet,          ShowArrow,
    PointAt,        SetTarget,      SetTargetModifier, SetDropTarget,  SetShopTarget,
    NudgeBrisle,    EscapeWalk,     EscapeMess,       EscapeStop,      SpawnCustomer,
    SpawnSpecificCustomer, SetCustomerMood, SetCustomerDesire, SetCustomerState, SpawnAntagonist,
    SpawnCelebrity, SetEscapeTimer, SetMess,          SetFood,         WaitFor,
};
// This catches a missing or extra entry but not a wrong order: all entries have the same type, so
// two swapped ones would compile and run each other's command.
static_assert(std::size(kCommandRuns) == std::size(kEventCommands));
}  // namespace

// Splits off the first word, finds its command and runs the matching function with the rest of the
// line. An empty line does nothing and is not logged; an unknown word is logged and changes
// nothing.
void ShopWorld::ScriptCommand(const TString& line) {
    const auto [word, rest] = SplitFirstWord(line);
    if (word.IsEmpty())
        return;
    if (const EventCommand* command = FindEventCommand(word.CStr())) {
        Args args(*this, command->name, rest);
        // The command's id is the index into the table, so a new command needs its run function at
        // the same place as its id.
        kCommandRuns[size_t(command->id)](*this, args);
        return;
    }
    ScriptLog("unknown command \"%s\" ignored", word.CStr());
}
