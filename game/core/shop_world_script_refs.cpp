// What the words of a command name: sale pets by colour and species, customers, loose pets and
// messes by index, the bowls on the stations and in the keeper's hand, and the named objects.
#include "game/core/game_mode.h"
#include "game/core/script_words.h"
#include "game/core/shop_world.h"

namespace {
// The name with the white space at its end removed.
TString TrimEnd(const TString& text) {
    int length = text.Length();
    while (length > 0 && IsScriptSpace(static_cast<unsigned char>(text.CharAt(length - 1))))
        --length;
    return length == text.Length() ? text : text.Substr(0, length);
}
}  // namespace

FRSalePet* ShopWorld::FindSalePetByName(const TString& name) {
    const auto [colour, species] = SplitFirstWord(name);
    // GetSalePet answers null for any colour, any species, kittens and puppies: species x 5 +
    // colour would otherwise name a record of another kind.
    return GetSalePet(SpeciesFromName(TrimEnd(species)), ColourFromName(colour));
}

FRActor* ShopWorld::FindScriptObject(const TString& reference) {
    const auto [word, rest] = SplitFirstWord(reference);
    const bool customer = word == TString("customer"), escapee = word == TString("escapee"),
               mess = word == TString("mess");
    if (customer || escapee || mess) {
        const TString number = SplitFirstWord(rest).first;
        int n = 0;
        const WordNumber read = ReadIntWord(number, n);
        if (number.IsEmpty() || read == WordNumber::kRefused) {
            ScriptLog("\"%s\" needs an index", reference.CStr());
            return nullptr;
        }
        if (read == WordNumber::kNotNumber)
            ScriptLog("index \"%s\" is no number and reads 0", number.CStr());
        if (n < 0)
            return nullptr;
        if (escapee)
            return FindEscapedPet(n % kEscapeSlotCount);
        if (customer)
            return size_t(n) < mCustomers.size() ? mCustomers[size_t(n)].get() : nullptr;
        return size_t(n) < mMesses.size() ? mMesses[size_t(n)].get() : nullptr;
    }
    if (word == TString("bowl")) {
        const TString station = TrimEnd(rest);
        if (station == TString("fill station") || station == TString("gravel station"))
            return mGravelDispenser.GetItem();
        if (station == TString("water station"))
            return mWaterDispenser.GetItem();
        if (station == TString("shopkeeper") || station == TString("brisle"))
            return mKeeper.GetHeldBowl();
        // "bowl station" is the dispenser's own name.
    }
    if (FRSalePet* pet = FindSalePetByName(reference))
        return pet;
    const TString name = TrimEnd(reference);
    FRActor* object = FindObjectByName(name);
    if (!object)
        ScriptLog("\"%s\" names no object", name.CStr());
    return object;
}

CustomerType ShopWorld::RandomCustomerType() {
    // First week of each type; the western and the agent come only when named.
    static const int kFirstWeek[kCustomerTypes] = {0, 0, 11, 7, 0, 20, 0, 37};
    const int week = IsChallengeModeActive() ? GetWeek() - 10 : GetWeek();
    // Men and women qualify in every week, also before week 10 of a challenge (week less 10
    // below 0), so the draw always ends.
    for (;;) {
        const CustomerType type = kCustomerTypeList[Rand() % kCustomerTypes];
        const int firstWeek = kFirstWeek[Number(type)];
        if (type != CustomerType::kWestern && type != CustomerType::kAgent && (firstWeek == 0 || week >= firstWeek))
            return type;
    }
}

void ShopWorld::ClearTutorialControl() {
    mTutorialTarget = nullptr;
    mDropTarget = nullptr;
    mPointerTarget = nullptr;
    mPointerShown = false;
    mArrowPos = TVec2();
    mCompletionObject = nullptr;
    mWaitCounter = 0;
    mWaitForClick = false;
    mWaitForInteract = false;
    mTargetModifier = TString();
    mShopTargetKind = ShopTargetKind::kNone;
    mShopTargetIndex = -1;
}
