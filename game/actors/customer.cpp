// A customer's wish, its decisions tick by tick and its reactions to the keeper.
#include "game/actors/customer.h"
#include "engine/core/log.h"
#include "engine/graphics/animated_texture.h"
#include "engine/graphics/lua_particle_system.h"
#include "game/actors/actor_sparkles.h"
#include "game/actors/pet_accessory.h"
#include "game/actors/sound_queue.h"
#include "game/core/effect_pool.h"
#include "game/core/shop_world.h"
#include "game/core/usage_metrics.h"

#include <algorithm>
#include <cmath>

namespace {
// Draws up a customer's wish, tests offered items against it and takes the customer from browsing
// to leaving. Think is the clock: timers and the call for service run each time, while decisions
// wait until a walk is over; then one switch changes the state and a second acts on it. Mood
// drains at the counter, and patience falls with refusals and missing stock; when either runs out
// the customer walks out. RejectOffer and OnServed change the same state from outside Think. The
// tables here are indexed by customer type.
constexpr int kBrowseValue[kCustomerTypes] = {1, 1, 1, 2, 1, 2, 2, 1};
// One rate serves both ways: it drains mood at the counter and restores it beside the store pet.
// At a factor and speed of 1, a rate of 10 empties a full mood in 100 decisions, a rate of 1 in
// 1000.
constexpr float kMoodRate[kCustomerTypes] = {4.0f, 5.0f, 8.0f, 7.0f, 1.0f, 5.0f, 10.0f, 4.0f};
constexpr float kMaxMood = 1000.0f;
constexpr int kDenialTicks = 50;
constexpr float kCounterWait = 10.0f;

// Accessory types in the order a wish picks among them (the supply that holds each is the
// accessory's own).
constexpr AccessoryType kAccessoryOrder[kAccessoryTypeCount] = {
    AccessoryType::kBone,        AccessoryType::kDiver,      AccessoryType::kHamsterWheel,
    AccessoryType::kBlackCollar, AccessoryType::kBlueCollar, AccessoryType::kRedCollar};

bool IsCollar(AccessoryType accessory) {
    return accessory == AccessoryType::kRedCollar || accessory == AccessoryType::kBlackCollar ||
           accessory == AccessoryType::kBlueCollar;
}

// Dads, businessmen, westerns and agents show their delight in smileys, the others in hearts.
const char* JoyScript(CustomerType type) {
    switch (type) {
    case CustomerType::kDad:
    case CustomerType::kBusinessman:
    case CustomerType::kWestern:
    case CustomerType::kAgent: return kSmileysScript;
    case CustomerType::kWoman:
    case CustomerType::kGirl:
    case CustomerType::kGranny:
    case CustomerType::kDude: return kHeartsScript;
    }
    return kHeartsScript;
}

// Gives null for no actor and for anything that is not a pet; FitOf takes null as no match, so
// callers need no test of their own.
const FRSalePet* AsPet(const FRActor* actor) {
    return actor && IsPetKind(actor->GetKind()) ? dynamic_cast<const FRSalePet*>(actor) : nullptr;
}
}  // namespace

bool AccessorySuits(PetSpecies species, AccessoryType accessory) {
    switch (species) {
    case PetSpecies::kFish: return accessory == AccessoryType::kDiver;
    case PetSpecies::kKitten: return IsCollar(accessory);
    case PetSpecies::kPuppy: return accessory == AccessoryType::kBone || IsCollar(accessory);
    case PetSpecies::kHamster:
    case PetSpecies::kRabbit:
    case PetSpecies::kHedgehog: return accessory == AccessoryType::kHamsterWheel;
    case PetSpecies::kBird:
    case PetSpecies::kAny: return false;
    }
    return false;
}

// No speech queue is made here, which is why Say checks for one.
FRCustomer::FRCustomer(FloorGrid* grid, ShopWorld* world, float speed, int startX, int startY, bool secondStart)
    : FRTileActor(grid, kLayerVisitor, speed, world, startX, startY, secondStart) {
    mKind = ActorKind::Customer;
}

FRCustomer::FRCustomer(CustomerType type, FloorGrid& grid, ShopWorld* world, PetColour colour, PetColour,
                       PetSpecies species, bool wantsAccessory, bool wantsBowl, bool wantsGravel, bool wantsVetMark,
                       bool secondStart)
    : FRTileActor(&grid, kLayerVisitor, 1.0f, world, -1, -1, secondStart),
      mSpeech(std::make_unique<TSoundQueue>()) {
    mPlainWalker = false;
    mSpecies = species;
    mColour = colour;
    mWantsAccessory = wantsAccessory;
    mWantsBowl = wantsBowl;
    mWantsGravel = wantsGravel;
    mWantsVetMark = wantsVetMark;
    mAccessory = AccessoryType::kAny;
    mSpeedCounter = 250;
    SetUpLook(type);
    // This may withdraw the bowl wish. If it stands, Think draws the bowl anew when the customer
    // sets off for the counter.
    ChooseBowlWish();
    mJoy = std::make_shared<ActorSparkles>(mWorld ? mWorld->GetParticlePool() : nullptr);
    mJoy->Load(JoyScript(mType));
    mAnger = std::make_shared<ActorSparkles>(mWorld ? mWorld->GetParticlePool() : nullptr);
    mAnger->Load(kAngryScript);
}

FRCustomer::~FRCustomer() {
    mSpeech.reset();
    mBubble.reset();
    mVetIcon.reset();
}

// A customer still marked as on the way counts once it stands on a counter spot, because Think
// changes the state to waiting only after the walk has ended.
bool FRCustomer::CanInteract() {
    if (mState != CustomerState::kToCounter && mState != CustomerState::kWaiting)
        return false;
    const FloorGrid* grid = mWalker.mGrid;
    return grid && grid->IsCounterSpot(mWalker.mPosition.x, mWalker.mPosition.y);
}

void FRCustomer::SetMood(float fraction) {
    // A NaN would pass through the clamp, and as comparisons with it are false, the mood could
    // then never run out.
    if (!std::isfinite(fraction)) {
        if (!mLogged)
            LogPrintf("FRCustomer::SetMood: not a number");
        mLogged = true;
        return;
    }
    mMood = std::clamp(fraction * kMaxMood, 0.0f, kMaxMood);
}

void FRCustomer::SetWish(PetColour colour, PetSpecies species) {
    // A refused wish leaves the old one in place. The log flag is shared with SetMood, so a
    // customer logs one such line at most.
    if (!PetColourFromNumber(Number(colour)) || !PetSpeciesFromNumber(Number(species))) {
        if (!mLogged)
            LogPrintf("FRCustomer::SetWish: no wish of colour %d, species %d", Number(colour), Number(species));
        mLogged = true;
        return;
    }
    mColour = colour;
    mSpecies = species;
}

TString FRCustomer::WishText() const {
    static const char* const kColours[] = {"red", "yellow", "green", "blue", "rainbow", "any"};
    static const char* const kSpecies[] = {"fish", "bird", "kitten", "puppy", "hamster", "rabbit", "hedgehog", "any"};
    const TString text = TString::Format("%s %s", kColours[std::clamp(Number(mColour), 0, Number(PetColour::kAny))],
                                         kSpecies[std::clamp(Number(mSpecies), 0, Number(PetSpecies::kAny))]);
    return mWantsVetMark ? text + " with a vet mark" : text;
}

// A named pen species fits in any colour. Otherwise the colour must match or be open, and yellow
// stands in for any other: a wish for a green fish takes a yellow fish as second best and refuses
// a blue one.
FRCustomer::WishFit FRCustomer::FitOf(const FRSalePet* pet) const {
    if (!pet)
        return WishFit::kNone;
    const PetSpecies species = pet->GetSpecies();
    const PetColour colour = pet->GetColour();
    if (mSpecies != PetSpecies::kAny && mSpecies != species)
        return WishFit::kNone;
    if ((mSpecies == species && IsPenSpecies(species)) || mColour == PetColour::kAny || mColour == colour)
        return WishFit::kExact;  // kittens and puppies of any colour
    return colour == PetColour::kYellow ? WishFit::kSecondBest : WishFit::kNone;
}

bool FRCustomer::MatchesWish(const FRSalePet* pet) const { return FitOf(pet) != WishFit::kNone; }

// The score is only ever lowered, by 0.2 for a second-best pet; its starting value is the
// caller's.
bool FRCustomer::AcceptsPet(const FRSalePet* pet, float& score, bool vetMark) const {
    if (mWantsVetMark && !vetMark)
        return false;
    const WishFit fit = FitOf(pet);
    if (fit == WishFit::kSecondBest)
        score -= 0.2f;
    return fit != WishFit::kNone;
}

// Without a bowl wish anything passes, even no bowl. The wish sets a minimum: no substrate wished
// means any will do, and water is accepted where none was asked for.
bool FRCustomer::AcceptsBowl(const FRBowl* bowl, float&) const {
    if (!mWantsBowl)
        return true;
    if (!bowl || bowl->GetType() != mBowl.mType)
        return false;
    if (mBowl.mSubstrate != Substrate::kNone && bowl->GetSubstrate() != mBowl.mSubstrate)
        return false;
    return !mBowl.mWater || bowl->HasWater();
}

bool FRCustomer::AcceptsAccessory(AccessoryType type, PetSpecies otherSpecies) const {
    // An open accessory wish is judged by the species the caller passes in; a named one must match
    // exactly, whatever the pet.
    return mAccessory == AccessoryType::kAny ? AccessorySuits(otherSpecies, type) : type == mAccessory;
}

bool FRCustomer::AcceptsItem(FRActor* item, float& score, bool certified, PetSpecies otherSpecies) const {
    if (!item)
        return false;
    const ActorKind kind = item->GetKind();
    // A bare pet cannot satisfy a customer who wants a bowl. Its vet mark comes from the caller,
    // while a bowl carries its own.
    if (IsPetKind(item->GetKind()))
        return !mWantsBowl && AcceptsPet(AsPet(item), score, certified);
    if (kind == ActorKind::Bowl) {
        const auto* bowl = dynamic_cast<const FRBowl*>(item);
        // The pet is judged before the bowl, so the score may already be lowered when the bowl is
        // refused. Use it only when the result is true.
        return bowl && AcceptsPet(bowl->GetPet(), score, bowl->GetVetMark()) && AcceptsBowl(bowl, score);
    }
    if (kind == ActorKind::Accessory) {
        const auto* accessory = dynamic_cast<const FRPetAccessory*>(item);
        return accessory && AcceptsAccessory(accessory->GetType(), otherSpecies);
    }
    return false;
}

bool FRCustomer::IsWishAvailable() const {
    if (!mWorld)
        return false;
    ShopWorld& w = *mWorld;
    if (mWantsVetMark && !w.HasUpgrade(kUpgradeVetStation))
        return false;
    if (IsPenSpecies(mSpecies)) {
        for (const FRAdoptablePet& pet : w.mAdoptablePets)
            if (pet.GetCount() > 0 && pet.GetAdoptState() == AdoptState::kStore && MatchesWish(&pet))
                return true;
    } else {
        for (const FRSalePet& pet : w.mSalePets)
            if (pet.GetCount() > 0 && MatchesWish(&pet))
                return true;
    }
    // Pets away from their cages count as well: in the keeper's hands, in a bowl on a fill
    // station, with the vet or escaped. Otherwise a customer would lose patience while the wished
    // pet is being prepared.
    const FRShopKeeper& keeper = w.mKeeper;
    if (MatchesWish(AsPet(keeper.GetFirstHeldItem())) || MatchesWish(AsPet(keeper.GetSecondHeldItem())))
        return true;
    const FRBowl* const bowls[] = {static_cast<const FRBowl*>(keeper.GetHeldBowl()), w.mGravelDispenser.GetItem(),
                                   w.mWaterDispenser.GetItem()};
    for (const FRBowl* bowl : bowls)
        if (bowl && MatchesWish(bowl->GetPet()))
            return true;
    if (MatchesWish(w.mVetStation.GetPatient()))
        return true;
    for (int slot = 0; slot < ShopWorld::kEscapeSlotCount; ++slot)
        if (w.mEscapedPets[slot].IsActive() && MatchesWish(w.mEscapedPets[slot].GetPet()))
            return true;
    return false;
}

void FRCustomer::ChooseAccessoryWish() {
    if (!mWantsAccessory) {
        mAccessory = AccessoryType::kAny;
        return;
    }
    if (!mWorld || mWorld->IsTutorialRunning())
        return;
    // In the tutorial the accessory wish stays as it was.
    AccessoryType candidates[kAccessoryTypeCount + 1] = {AccessoryType::kAny};
    int count = 1;
    for (AccessoryType type : kAccessoryOrder)
        if (mWorld->HasSupply(AccessoryItemKind(type)) && AccessorySuits(mSpecies, type))
            candidates[count++] = type;
    // The open wish is always among the candidates: for a puppy with the bone and all three
    // collars in supply, each of the five outcomes has one chance in five.
    mAccessory = candidates[mWorld->Rand() % count];
}

void FRCustomer::ChooseBowlWish() {
    if (!mWantsBowl)
        return;
    // Cleared first and set again only at the end, so each early return leaves the customer
    // without a bowl wish. The water station is required even for the dry cages.
    mWantsBowl = false;
    if (!mWorld || mWorld->IsTutorialRunning() || !mWorld->HasUpgrade(kUpgradeWaterStation))
        return;
    ShopWorld& w = *mWorld;
    BowlWish bowl;
    switch (mSpecies) {
    case PetSpecies::kFish:
        bowl.mType = w.Rand() % 2 == 0 ? BowlType::kRound : BowlType::kSquare;
        if (mWantsGravel && w.HasUpgrade(kUpgradeGravelStation)) {
            const int r = w.Rand() % 3;
            bowl.mSubstrate = r == 0 ? Substrate::kBrown : r == 1 ? Substrate::kGreen : Substrate::kPurple;
        }
        bowl.mWater = true;
        break;
    case PetSpecies::kBird:
        bowl.mType = BowlType::kSmallCage;
        bowl.mSubstrate = Substrate::kStraw;
        break;
    case PetSpecies::kHamster:
    case PetSpecies::kRabbit:
    case PetSpecies::kHedgehog:
        bowl.mType = w.Rand() % 2 == 0 ? BowlType::kSmallCage : BowlType::kSquare;
        bowl.mSubstrate = Substrate::kStraw;
        break;
    case PetSpecies::kKitten:
    case PetSpecies::kPuppy:
    case PetSpecies::kAny: return;  // they come without one
    }
    mBowl = bowl;
    mWantsBowl = true;
}

bool FRCustomer::IsOnStorePetCell() const {
    const CellPos cell = mWalker.mPosition;
    // CellAt is asked only for cells on the floor; the row outside, with y below 0, gives false.
    return mWalker.mGrid && FloorGrid::IsOnFloor(cell.x, cell.y) && mWalker.mGrid->CellAt(cell.x, cell.y).mStorePet;
}

// A larger factor drains the mood faster. With the celebrity present and a bowl wished it is 1 -
// 0.25 - 0.3 = 0.45. All reductions together would leave 0.05, which the floor raises to 0.1 so
// that waiting still costs something.
float FRCustomer::MoodFactor() const {
    const ShopWorld& w = *mWorld;
    float factor = w.IsAntagonistPresent() ? 1.3f : 1.0f;
    if (w.mCelebrityPresent)
        factor -= 0.25f;
    if (mWantsBowl)
        factor -= 0.3f;
    if (w.HasUpgrade(DecalsOf(w.SeasonOf())))
        factor -= 0.2f;
    if (w.HasUpgrade(kUpgradeCarpet) || w.HasUpgrade(kUpgradePawCarpet))
        factor -= 0.2f;
    return std::max(factor, 0.1f);
}

void FRCustomer::Think() {
    if (!mWorld || mPlainWalker)
        return;
    ShopWorld& w = *mWorld;
    if (mDenialTimer > 0)
        --mDenialTimer;
    if (mWaiting && mSpeedCounter > 0)
        --mSpeedCounter;

    const bool gaveUp = mPatience < 1 || mMood <= 0;
    const bool ready = !mServed && (gaveUp || (mState == CustomerState::kToCounter && CanInteract()) ||
                                    mState == CustomerState::kWaiting);
    // mWaiting still holds the last call's value, so the line is spoken only when the customer
    // becomes ready, not on every tick.
    if (ready && !mWaiting)
        Say(gaveUp ? w.GetCustomerUnhappySound(mType) : w.GetCustomerReadySound(mType), true);
    mWaiting = ready;

    // Everything above runs during a walk too; everything below needs the customer to stand still
    // with no path left.
    if (mState == CustomerState::kGone || !mWalker.IsStepOver() || !mPath.empty())
        return;

    // Returning here skips the whole state machine: a charmed customer gains mood up to 1000 and
    // neither waits, gives up nor leaves until the store pet rests.
    if (IsOnStorePetCell() && !w.mStorePet.IsResting()) {
        if (!mEffectOn)
            StartReaction(JoyScript(mType));
        if (mSpeech && !mSpeech->IsPlaying())
            Say(w.GetCustomerImpressedSound(mType), false);
        StopImpatience();
        mMood = std::min(kMaxMood, mMood + kMoodRate[Number(mType)]);
        return;
    }

    if (mState != CustomerState::kLeaving && gaveUp)
        WalkOut();
    // A customer still outside at closing time turns away without being counted as a walk-out.
    if (w.IsShiftOver() && mState != CustomerState::kLeaving && IsInBackRow()) {
        mState = CustomerState::kLeaving;
        ClearPath();
    }

    const CellPos cell = mWalker.mPosition;
    switch (mState) {
    case CustomerState::kBrowsing: {
        // Once the shop has closed nobody browses on: the day ends only when everyone is out,
        // and a slow browser's rolls kept the player waiting a minute and more.
        const bool closed = w.IsShiftOver();
        // A browse value of 1 passes on every decision, a value of 2 on about half of them.
        if (!w.IsTutorialRunning() && !IsInBackRow() && (closed || w.Rand() % kBrowseValue[Number(mType)] == 0)) {
            if (IsWishAvailable()) {
                mState = CustomerState::kToCounter;
                ChooseAccessoryWish();
                ChooseBowlWish();
            } else if (--mPatience <= 0 || closed) {
                WalkOut();
                // This comes on top of the count WalkOut makes; a customer who gives up at the
                // counter gets only that one.
                w.CountUnservedWalkOut();
                if (UsageMetrics* metrics = UsageMetrics::Active())
                    metrics->WriteLevelOrderNoStock(w.GetWeek(), WishText());
            }
        }
        break;
    }
    case CustomerState::kToCounter:
        if (mWalker.mGrid->IsCounterSpot(cell.x, cell.y)) {
            ClearPath();
            mState = CustomerState::kWaiting;
        }
        break;
    case CustomerState::kWaiting:
        // Patience falls only while the wish is out of stock, because the decrement is not reached
        // otherwise.
        if (!IsWishAvailable() && --mPatience < 1)
            WalkOut();
        break;
    case CustomerState::kLeaving:
        // Past the exit in the street: a customer who came in from the far end stops at 18.
        if (cell.y < 0 && cell.x >= kLeaveCell.x)
            mState = CustomerState::kGone;
        break;
    case CustomerState::kGone: break;
    }

    // Acts on the state just chosen, so a customer who has reached the counter starts to wait in
    // this same call.
    switch (mState) {
    case CustomerState::kBrowsing: Browse(); break;
    case CustomerState::kToCounter: GoToCounter(); break;
    case CustomerState::kLeaving:
        Leave();
        StopImpatience();
        break;
    case CustomerState::kWaiting:
        // Below half mood there is one chance in 20 per decision.
        if (!mImpatientPlaying && mMood < 500.0f && w.Rand() % 20 == 0)
            BecomeImpatient();
        Step(kCounterWait);
        // With a rate of 5, a factor of 1.3 and a speed of 1, each decision costs 6.5, so a full
        // mood lasts 154 of them.
        if (!w.IsTutorialRunning())
            mMood = std::clamp(mMood - MoodFactor() * kMoodRate[Number(mType)] * w.GetCustomerSpeed(), 0.0f, kMaxMood);
        break;
    case CustomerState::kGone: break;
    }
}

void FRCustomer::Browse() {
    if (!mWorld || !mWalker.mGrid)
        return;
    ShopWorld& w = *mWorld;
    const bool tutorial = w.IsTutorialRunning();
    // Types with a browse value of 1 walk straight to a counter while still browsing; the state
    // itself changes only in Think, once the wish proves to be in stock.
    if (!tutorial && kBrowseValue[Number(mType)] == 1) {
        GoToCounter();
        return;
    }
    // Inside the shop about half the decisions are a pause of 50 to 124, but not in the doorway.
    if (!tutorial && !IsInBackRow() && w.Rand() % 2 == 1 && !IsOnDoorwaySpot()) {
        Step(float(w.Rand() % 75 + 50));
        return;
    }
    CellPos target;
    if (FRActor* cage = w.PickRandomCage())
        target = cage->GetCell();
    else
        target = mWalker.mGrid->RandomFreeCell(w.GetRandom());
    WalkTo(target.x, target.y, false);
}

void FRCustomer::GoToCounter() { GoToCounterSpot(mCounterSpot); }

void FRCustomer::Leave() {
    LeaveCounterSpot(mCounterSpot);
    // A leave held up at the door is asked again: the customer's mood counts once.
    if (mWorld && !mSampled) {
        mWorld->AddMeanSample(mMood / kMaxMood);
        mSampled = true;
    }
}

void FRCustomer::Say(const std::shared_ptr<TSound>& line, bool interrupt) {
    if (!mSpeech)
        return;
    // Without an interrupt the new line joins the queue behind those already there.
    if (interrupt)
        mSpeech->Stop();
    mSpeech->Push(line);
    mSpeech->Play();
}

void FRCustomer::StartReaction(const char* script) {
    const TString name(script);
    // The effect in use is turned off before mEffect moves to the one loaded with this script. A
    // script that matches neither leaves mEffect as it is.
    for (const std::shared_ptr<ActorSparkles>& loaded : {mJoy, mAnger})
        if (loaded && loaded->GetScriptName() == name && mEffect != loaded) {
            if (mEffect)
                mEffect->Run(kParticlesOff);
            mEffect = loaded;
        }
    // A loaded effect is started again, not loaded again.
    BurstOverHead(script);
}

void FRCustomer::RejectOffer() {
    --mPatience;
    mDenialTimer = kDenialTicks;
    // The refusal that uses up the last patience gets no denial line; the next Think finds the
    // customer has given up and speaks for that instead.
    if (mPatience > 0 && mWorld)
        Say(mWorld->GetCustomerDenialSound(mType), true);
}

void FRCustomer::OnServed() {
    // A customer already on the way out gets no sale sound or thanks.
    if (mState != CustomerState::kLeaving && mWorld) {
        mWorld->PlaySaleSound();
        Say(mWorld->GetCustomerImpressedSound(mType), true);
    }
    mState = CustomerState::kLeaving;
    mServed = true;
    // Think holds off while a path or step remains, so both are ended here to let the customer
    // leave at its next call.
    ClearPath();
    mWalker.FinishStep();
    StartReaction(JoyScript(mType));
}

void FRCustomer::WalkOut() {
    // Once out of the door a customer is not walked out (and counted) again.
    if (mState == CustomerState::kLeaving || mState == CustomerState::kGone)
        return;
    if (mWorld)
        Say(mWorld->GetCustomerWalkOutSound(mType), true);
    mState = CustomerState::kLeaving;
    // The old walk is dropped so that the way out can begin without first finishing it.
    ClearPath();
    mWalker.FinishStep();
    if (mWorld)
        mWorld->CountWalkOut();
    StartReaction(kAngryScript);
}

void FRCustomer::BecomeImpatient() {
    StartReaction(kAngryScript);
    if (mWorld)
        Say(mWorld->GetCustomerUnhappySound(mType), true);
    // The angry burst and the unhappy line above do not depend on the animation, so they come even
    // when there is none to play.
    if (!mImpatient || !mWorld)
        return;
    // An animation too short to play up to its turning frame never starts.
    const bool businessman = mType == CustomerType::kBusinessman;
    // The others may start at frame 6 and so need at least 9 frames; a businessman starts at 0 and
    // manages with 6.
    if (mImpatient->GetFrameCount() < (businessman ? 6 : 9))
        return;
    mImpatientFrame = businessman ? 0 : (mWorld->Rand() % 2 == 1 ? 6 : 0);
    mImpatientDirection = 1;
    mImpatientPlaying = true;
}
