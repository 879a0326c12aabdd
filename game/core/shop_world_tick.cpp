// One fixed 0.02 s step of the shop: the door, the day's clock, the challenge generators, the
// week's events and tutorials, every actor, and the draw order. Nothing here reads a clock.
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/animated_texture.h"
#include "engine/graphics/lua_particle_system.h"
#include "engine/sound/sound.h"
#include "game/core/game_mode.h"
#include "game/core/shop_world.h"
#include "game/core/step_length.h"
#include "game/core/usage_metrics.h"

#include <algorithm>
#include <utility>

namespace {
// The escape timer loses 0.05 a tick while a tick lasts 0.02 s, so escape delays run two and a
// half times as fast as seconds: a delay of 10 is used up in 200 ticks, which is 4 s of play.
constexpr float kEscapeStep = 0.05f;
// In steps of 0.02 s a challenge season lasts 9000 ticks.
constexpr float kChallengeSeasonLength = 180.0f;
constexpr int kSpawnCountCap = 85;
constexpr int kPasserbyInterval = 100;
constexpr unsigned int kFirstScriptedTick = 5;
// The end of a day: the end sound at once, the result once the countdown has run out.
constexpr float kEndCountdownSeconds = 2.5f;
constexpr float kEndSoundThreshold = 2.0f;

// The wait before the next random event of a challenge: 15 s when Rand gives 0, 45 s when it gives
// kRandMax, evenly spread between.
float RandomEventDelay(ShopWorld& world) { return 15.0f + 30.0f * float(world.Rand()) / float(tw::platform::kRandMax); }

// Maps the challenge's spawn sum to a word that the spawncustomer command takes. The bounds are
// exclusive, so 29 is a man and 30 a woman. The bands must stay in rising order, since the first
// one that fits decides.
const char* CustomerTypeForSum(int sum) {
    if (sum < 30)
        return "man";
    if (sum < 50)
        return "woman";
    if (sum < 70)
        return "dude";
    if (sum < 85)
        return "girl";
    if (sum < 100)
        return "granny";
    return "businessman";
}
}  // namespace

// TickSimulation returns early while a new item is shown, but the stock labels and the end
// countdown are handled here, outside it, and so keep running.
void ShopWorld::Tick() {
    TickSimulation();
    // Once everything has moved, and only while the floor is drawn: the tick's frames draw the
    // stock numbers where they are placed here.
    if (mFloorDrawn) {
        mFloorDrawn = false;
        for (FRPetCage& cage : mCages)
            if (cage.IsEnabled())
                FRSalePet::PlaceStockLabels(cage);
    }
    TickEndCountdown();
}

// Starts the countdown on the first tick that finds the day finished and then runs it down. The
// tick that starts it takes nothing off, so the 125 steps begin with the next one.
void ShopWorld::TickEndCountdown() {
    if (mEndCountdownSet) {
        // Whole steps: 2.5 s is 125 ticks, not 126 for a float's leftover.
        mEndCountdown -= kStepSeconds;
        // Half a step is the margin: after 124 steps about 0.02 is left and the countdown goes on,
        // after 125 only a rounding remainder, which is set to exactly 0. Later ticks go below 0
        // and are brought back to 0 here.
        if (mEndCountdown < kStepSeconds * 0.5f)
            mEndCountdown = 0;
        return;
    }
    if (!IsDayFinished())
        return;
    // Set in every week, also where no seconds are given below, because the flag is what keeps
    // this branch from being entered again.
    mEndCountdownSet = true;
    // Week 0 and the weeks past the story's end open what follows without an end sound.
    const int week = GetWeek();
    if (IsChallengeModeActive() || (week >= 1 && week <= kWeekCount)) {
        mEndCountdown = kEndCountdownSeconds;
        mEndSoundThreshold = kEndSoundThreshold;
        mEndSoundPending = true;
    }
}

// The order matters: the tick count and the values derived from it come first, then the play
// state, then tutorials, which decide whether the clock runs, then the walkers and stations, and
// the draw list is sorted last, when they have moved.
void ShopWorld::TickSimulation() {
    const bool challenge = IsChallengeModeActive();
    mCloseShopping = false;
    // The shop ticks: time from here on is the day's (or its tutorial's), whatever screen
    // counted it before.
    if (UsageMetrics* metrics = UsageMetrics::Active()) {
        const int section = metrics->GetSection();
        if (section != kUsageStory && section != kUsageTutorial)
            metrics->SetSection(mPlayState == kPlayTutorial ? kUsageTutorial : kUsageStory);
    }
    if (mSoundsPaused) {
        mWaterDispenser.ResumeSound();
        mGravelDispenser.ResumeSound();
        mSoundsPaused = false;
    }

    ++mTicks;
    if (mCleaningSoundTicks > 0)
        --mCleaningSoundTicks;
    else if (mCleaningSoundOn)
        StopCleaningSound();

    if (mCheat) {
        // The three steps are tried in turn in the same tick, so an empty till gains 10000, 100
        // and 1, together 10101. The limits make it land on 1000000 without passing it: 989999
        // becomes 999999 with the first step, skips the second and gets the last 1.
        for (const auto& [below, step] : {std::pair(990000, 10000), std::pair(999900, 100), std::pair(1000000, 1)})
            if (mProgress.At(ProgressRecord::kCash) < below)
                AddCash(step);
    }

    const int k = int(mTicks % 100u);
    // A triangle wave over 100 ticks: k rises from 0 to 25, falls through 0 at tick 50 to -25 at
    // tick 75, and climbs back to -1. The steps add up to zero over the cycle. The phase, their
    // running sum, peaks at 625 x 0.02 = 12.5 on tick 50.
    mBobStep = kStepSeconds * float(k < 25 ? k : k < 75 ? 50 - k : k - 100);
    // Out from rest and back every 100 ticks: at rest again at each start, whatever the phase was
    // when the day's ticks began (else the arrows swing about a point short of what they name).
    mBobPhase = k == 0 ? 0.0f : mBobPhase + mBobStep;
    mBlink = mTicks % 30u < 15u ? 0.0f : 1.0f;
    // The pointer's side is chosen by picking pictures, which cannot be done while drawing.
    if (mPointerShown)
        PlaceTutorialPointer(false);
    for (const std::shared_ptr<TLuaParticleSystem>& leaves : mLeaves)
        if (leaves)
            leaves->Update(kStepMs);

    TickDoor();
    UpdateActors();

    // Chosen anew each tick from what is going on, so no one has to restore it when an item's
    // announcement or a tutorial ends. The announcement wins over a running tutorial.
    if (mNewItemShowing != kNoNewItem)
        mPlayState = kPlayHalted;
    else if (IsTutorialRunning())
        mPlayState = kPlayTutorial;
    else
        mPlayState = challenge ? kPlayChallenge : kPlayStory;
    // All that follows stands still while an item is announced: clock, events, escapes, walkers
    // and stations. The door, the bobbing and UpdateActors have already had their turn.
    if (mPlayState == kPlayHalted)
        return;

    // The question opens once a day: a dialog closed without a choice would reopen every tick.
    // It is for a day still to play: a story opened at the end of its last week goes on to the
    // year's board and the finale, and no shop day follows the last week.
    const int week = GetWeek();
    const bool dayAhead = challenge || week < kWeekCount || (week == kWeekCount && !IsDayFinished());
    if (IsAfterWeekNine() && dayAhead && mStorePet.GetPetKind() == StorePetKind::kNone && !mChoosePetAsked) {
        mChoosePetAsked = true;
        RunLua("DoModal('scripts/choosepet.lua')");
    }
    TickDoghouse();
    // The running tutorial is moved on before new ones are considered, so one that ends here can
    // be followed by the next in the same tick.
    CheckTutorialStep();
    TickTutorialStarts();
    // A missing music file is tried once a day, not every tick.
    if (mTicks >= kFirstScriptedTick && !mMusic && !mMusicTried) {
        mMusicTried = true;
        PlaySeasonMusic();
    }

    // Asked again here, because the two calls above may have ended or started a tutorial. The
    // clock and the escape timer stop from the very tick a tutorial begins.
    const bool tutorial = IsTutorialRunning();
    if (!tutorial)
        TickClock();
    // A negative minimum or range turns the random escapes off. Otherwise the next delay lies
    // between the minimum and the minimum plus the range, and it is drawn even if no pet is able
    // to escape this time.
    if (!tutorial && mEscapeDelayMin >= 0 && mEscapeDelayRange >= 0) {
        mEscapeTimer -= kEscapeStep;
        if (mEscapeTimer <= 0) {
            mEscapeTimer = float(Rand()) / float(tw::platform::kRandMax) * mEscapeDelayRange + mEscapeDelayMin;
            TriggerRandomEscape();
        }
    }
    UpdateGoalBanners();
    mScenery[kSceneryCounter].ApplyOffset();
    if (IsShiftOver()) {
        if (mAntagonistPresent)
            mAntagonist.Leave();
        if (mCelebrityPresent &&
            (mCelebrity.GetState() == VisitorState::kLooking || mCelebrity.GetState() == VisitorState::kToCounter))
            mCelebrity.SetState(VisitorState::kStaying);
    }
    TickWalkers();

    if (--mPasserbyCountdown <= 0) {
        mPasserbyCountdown = kPasserbyInterval;
        const CustomerType type = PickPasserbyType();
        StartPasserby(type, Rand() % 2 == 0);
    }
    UpdatePassersby();

    TickCagesAndStations();
    for (int kind = 0; kind < kSupplyCount; ++kind)
        if (FRActor* supply = GetSupplyByKind(kind))
            supply->ApplyOffset();
    UpdatePopups();
    UpdateHud();
    SortDrawList();
}

void ShopWorld::TickDoor() {
    const bool sliding = HasUpgrade(kUpgradeSlidingDoor);
    const bool someone = sliding ? mFloor.FindBlockedKeySpot() >= 0 : mFloor.KeySpotBlocked();
    const int step = sliding ? 2 : 1;
    mDoorCounter = std::clamp(mDoorCounter + (someone ? step : -step), 0, 60);
    const std::shared_ptr<TAnimatedTexture>& door = sliding ? mGlassDoorAnim : mDoorAnim;
    const int frames = door ? door->GetFrameCount() : 0;
    // A door without frames stays at frame 0 and draws nothing.
    mDoorAnimFrame = frames > 0 ? std::min(frames * mDoorCounter / 60, frames - 1) : 0;
}

void ShopWorld::TickDoghouse() {
    if (!IsAfterWeekNine())
        return;
    if (mStorePet.IsResting()) {
        if (mStorePet.IsBusy()) {
            if (mSleepEmitter.GetRate() != 1.0f)
                mSleepEmitter.SetRate(1.0f);
            mDoghouseFrame = 0;
        } else {
            if (mTicks % 5u == 0) {
                // The remainder is negative when the step is still -1 and the frame was put back
                // to 0 by the busy branch above: -1 % 3 is -1 in C++, which would index before the
                // pictures. The maximum keeps it at 0, and the step is then set to 1.
                mDoghouseFrame = std::max(0, (mDoghouseFrame + mDoghouseStep) % 3);
                // Frame 2 is held with step 0 and the draw is repeated every 5 ticks, so it lasts
                // about 50 ticks, 1 s, on average. Frame 1 keeps the step, so the run goes on in
                // the direction it came from.
                if (mDoghouseFrame == 2)
                    mDoghouseStep = Rand() % 10 == 0 ? -1 : 0;
                else if (mDoghouseFrame == 0)
                    mDoghouseStep = 1;
            }
            if (mSleepEmitter.GetRate() != 0.0f)
                mSleepEmitter.SetRate(0.0f);
        }
    } else {
        mDoghouseFrame = 0;
    }
    if (mScenery[kSceneryDoghouse].GetSprite())
        mScenery[kSceneryDoghouse].GetSprite()->SetImage(mDoghouseImages[mDoghouseFrame]);
    mSleepEmitter.Update(kStepSeconds);
    mScenery[kSceneryDoghouse].ApplyOffset();
}

void ShopWorld::TickTutorialStarts() {
    if (mTicks < kFirstScriptedTick || mPlayState == kPlayChallenge || IsTutorialRunning() || IsDayFinished())
        return;
    bool escaped = false;
    for (const FREscapedPet& pet : mEscapedPets)
        escaped = escaped || pet.IsActive();
    // The order is the priority. The first tutorial that is wanted and not done is tried, and the
    // loop ends there even if it does not start, so the later ones wait until it is done. The base
    // tutorial is wanted without a condition and therefore precedes the others.
    const struct {
        int index;
        bool wanted;
    } starts[] = {{kTutorialBase, true},
                  {kTutorialBowls, HasUpgrade(kUpgradeWaterStation)},
                  {kTutorialGravel, HasUpgrade(kUpgradeGravelStation)},
                  {kTutorialVet, HasUpgrade(kUpgradeVetStation)},
                  {kTutorialMop, escaped}};
    for (const auto& s : starts) {
        if (!s.wanted || IsTutorialDone(s.index))
            continue;
        if (StartTutorial(s.index)) {
            mPlayState = kPlayTutorial;
            // The first step is checked in the tick the tutorial starts, since the regular check
            // has already been made.
            CheckTutorialStep();
        }
        return;
    }
}

// Called only while no tutorial runs, so tutorials cost the player no shift time and let no event
// come due.
void ShopWorld::TickClock() {
    const bool challenge = IsChallengeModeActive();
    // Only a positive time is counted down, so running out is noticed once. A challenge refills it
    // for the next season; in the story it stays at or below 0 and the shift is over.
    if (mShiftTimeLeft > 0) {
        mShiftTimeLeft -= kStepSeconds;
        if (mShiftTimeLeft <= 0) {
            if (challenge) {
                mChallengeSeason = NextSeason(mChallengeSeason);
                if (mChallengeSeason == Season::kFall)
                    StartLeaves();
                else
                    StopLeaves();
                RunLua("StopMusic();");
                RunLua("PlayGameMusic();");
                mShiftTimeLeft = kChallengeSeasonLength;
            } else if (!mEndOfShiftPlayed) {
                mEndOfShiftPlayed = true;
                PlayEndOfShift();
            }
        }
    }
    if (challenge) {
        TickChallengeGenerators();
    } else if (mTicks >= kFirstScriptedTick) {
        // An event that comes due after the shift ended is dropped.
        const TString command = PopDueEvent();
        if (!command.IsEmpty() && mShiftTimeLeft > 0)
            ScriptCommand(command);
    }
}

// Each timer has two blocks: one counts down and acts on running out, the next sets it again in
// the same tick. A timer that starts at 0 is therefore just set, and its first customer or event
// comes after a full wait.
void ShopWorld::TickChallengeGenerators() {
    if (mSpawnTimer > 0) {
        mSpawnTimer -= kStepSeconds;
        if (mSpawnTimer <= 0) {
            // Three draws of 0 to 15 add 0 to 45, with the middle values likeliest. With no bonus,
            // the first customer is thus a man or a woman; at the cap of 85 the sum is 85 to 130,
            // which leaves grannies and businessmen.
            const int sum = mSpawnCount + mSpawnBonus + Rand() % 16 + Rand() % 16 + Rand() % 16;
            if (mSpawnCount < kSpawnCountCap)
                ++mSpawnCount;
            ScriptCommand(TString::Format("spawncustomer %s", CustomerTypeForSum(sum)));
        }
    }
    if (mSpawnTimer <= 0) {
        // The wait is set before the interval shrinks by 1%, so an interval of 10 s is used once
        // in full and then becomes 9.9. Once the floor is reached, every further spawn makes the
        // customers 1% faster instead.
        mSpawnTimer = mSpawnInterval;
        mSpawnInterval *= 0.99f;
        if (mSpawnInterval < mSpawnIntervalFloor) {
            mSpawnInterval = mSpawnIntervalFloor;
            mCustomerSpeed *= 1.01f;
        }
    }

    if (mRandomEventTimer > 0) {
        mRandomEventTimer -= kStepSeconds;
        if (mRandomEventTimer <= 0) {
            // The four named visitors have one chance in twelve each; the remaining eight, two
            // thirds of all events, let a pet escape.
            const int r = Rand() % 12;
            if (r == 0)
                ScriptCommand("spawncustomer western");
            else if (r == 1)
                ScriptCommand("spawncustomer agent");
            else if (r == 2)
                SpawnAntagonist();
            else if (r == 3)
                SpawnCelebrity();
            else
                TriggerRandomEscape();
        }
    }
    if (mRandomEventTimer <= 0)
        mRandomEventTimer = RandomEventDelay(*this);

    // One award a tick. If the earnings jump to 2500 with the next offer at 1000, this tick awards
    // and moves the offer to 2000, the next awards again and moves it to 3000. The offer moves on
    // even when nothing was left to award.
    if (mDayEarnings >= mNextOfferCash) {
        AwardChallengeUpgrade();
        if (mNextOfferCash <= 500)
            mNextOfferCash = 1000;
        else if (mNextOfferCash <= 1000)
            mNextOfferCash = 2000;
        else if (mNextOfferCash <= 2000)
            mNextOfferCash = 3000;
        else if (mNextOfferCash <= 3000)
            mNextOfferCash = 5000;
        else if (mNextOfferCash <= 5000)
            mNextOfferCash = 10000;
        else
            mNextOfferCash += 5000;
    }
}

// Walkers finish the walks they are on during a tutorial, but all except the keeper and the
// customers stop thinking, so they decide nothing new. A visitor that is gone is removed only
// after its own last use in the tick.
void ShopWorld::TickWalkers() {
    const bool tutorial = IsTutorialRunning();
    mKeeper.UpdateWalk();
    mKeeper.Update();
    if (IsAfterWeekNine()) {
        mStorePet.UpdateWalk();
        if (!tutorial)
            mStorePet.Think();
        mStorePet.Animate();
    }
    if (mAntagonistPresent) {
        mAntagonist.UpdateWalk();
        if (!tutorial)
            mAntagonist.Think();
        mAntagonist.Animate();
        if (mAntagonist.GetState() == VisitorState::kGone)
            RemoveAntagonist();
    }
    if (mCelebrityPresent) {
        mCelebrity.UpdateWalk();
        if (!tutorial)
            mCelebrity.Think();
        mCelebrity.Animate();
        if (mCelebrity.GetState() == VisitorState::kGone)
            RemoveCelebrity();
    }
    for (int slot = 0; slot < kEscapeSlotCount; ++slot) {
        if (!mEscapedPets[slot].IsActive())
            continue;
        mEscapedPets[slot].UpdateWalk();
        if (!tutorial)
            mEscapedPets[slot].Think();
        mEscapedPets[slot].Animate();
    }
    if (HasUpgrade(kUpgradeCleanBot) && !mCleanBot.IsCarried()) {
        mCleanBot.UpdateWalk();
        if (!tutorial)
            mCleanBot.Think();
        mCleanBot.UpdateFacingImage();
    }
    // A mess that is almost clean is scrubbed on each tick without anyone working on it.
    for (const auto& mess : mMesses)
        if (mess->IsAlmostClean())
            mess->Scrub(2.0f);
    RemoveMesses(false);
    // Walking may add customers; index so a growing list is safe.
    for (size_t i = 0; i < mCustomers.size(); ++i) {
        // The reference is to the customer itself, not to its place in the list, so it stays valid
        // if the list grows during the walk. Removal waits until after the loop, where it cannot
        // shift the indices.
        FRCustomer& customer = *mCustomers[i];
        customer.UpdateWalk();
        customer.Think();
        customer.Animate();
    }
    RemoveCustomers(false);
    for (size_t i = 0; i < mMesses.size(); ++i) {
        mMesses[i]->UpdateWalk();
        mMesses[i]->Update();
    }
}

void ShopWorld::TickCagesAndStations() {
    if (!IsTutorialRunning()) {
        // The ultra tank takes the place of both other tanks, and below the exotic cage that of
        // the bird cage. ApplyUpgradeEffects puts the animals in by the same rule, so a change to
        // one must be made in both.
        if (HasUpgrade(kUpgradeUltraFishTank)) {
            mCages[kCageSlotUltraFishTank].Update();
        } else {
            if (HasUpgrade(kUpgradeFishTank))
                mCages[kCageSlotFishTank].Update();
            if (HasUpgrade(kUpgradeExoticFishTank))
                mCages[kCageSlotExoticFishTank].Update();
        }
        if (HasUpgrade(kUpgradeExoticBirdCage))
            mCages[kCageSlotExoticBirdCage].Update();
        else if (HasUpgrade(kUpgradeBirdCage))
            mCages[kCageSlotBirdCage].Update();
        for (int index : {5, 6, 7, 8, 9})
            if (HasUpgrade(mCages[index].GetUpgradeId()))
                mCages[index].Update();
    }
    if (HasUpgrade(kUpgradeWaterStation)) {
        mBowlDispenser.Update();
        mWaterDispenser.Update();
    }
    if (HasUpgrade(kUpgradeVetStation))
        mVetStation.Update();
    if (HasUpgrade(kUpgradePegboard)) {
        mAccessoryStand.UpdateAura();
        // Cheap every tick: a label is laid out again only when its stock or place changed.
        mAccessoryStand.PlaceAccessories();
    }
    if (HasUpgrade(kUpgradeGravelStation))
        mGravelDispenser.Update();
    for (PetSpecies species : kPetSpecies)
        if (!IsPenSpecies(species))
            for (PetColour colour : kPetColours)
                mSalePets[SalePetIndex(species, colour)].Update();
    for (FRAdoptablePet& pet : mAdoptablePets)
        pet.Update();
}

// Every entry has the same chance: an adoptable pet counts once, and so does a colour of hedgehog
// or hamster, however many of it are in stock. With two adoptable pets and four such kinds, each
// has one chance in six.
void ShopWorld::TriggerRandomEscape() {
    std::vector<FRSalePet*> candidates;
    for (FRAdoptablePet& pet : mAdoptablePets)
        if (pet.CanInteract())
            candidates.push_back(&pet);
    for (PetSpecies species : {PetSpecies::kHedgehog, PetSpecies::kHamster})
        for (PetColour colour : {PetColour::kRed, PetColour::kGreen, PetColour::kBlue}) {
            const size_t index = SalePetIndex(species, colour);
            if (index < mSalePets.size() && mSalePets[index].CanInteract())
                candidates.push_back(&mSalePets[index]);
        }
    if (candidates.empty())
        return;
    LetPetEscape(candidates[size_t(Rand()) % candidates.size()]);
}

// Gives at most one reward a call, the decals before anything else. They come as a set: one
// unlocked season is enough to give all seasons, and a single missing one is enough to make the
// set due.
void ShopWorld::AwardChallengeUpgrade() {
    bool decalsOffered = false, allDecals = true;
    for (Season season : kSeasons) {
        decalsOffered = decalsOffered || mCatalog.IsUpgradeUnlocked(DecalsOf(season));
        allDecals = allDecals && HasUpgrade(DecalsOf(season));
    }
    if (decalsOffered && !allDecals) {
        for (Season season : kSeasons) {
            const UpgradeId id = DecalsOf(season);
            mProgress.Upgrade(id) = 1;
            mCatalog.UpgradeEntry(id).mCount = 0;
            ApplyUpgradeEffects();
        }
        for (Season season : kSeasons) {
            // The whole set is marked as held, but only the decals of the current season are
            // announced, so one reward does not open several announcements.
            MarkNewItem(kNewItemSpringDecals + Number(season), true, season == SeasonOf());
        }
        return;
    }
    // The order in which the rewards are given. Upgrades still locked or already owned are passed
    // over, and when none is left the call changes nothing.
    for (UpgradeId id : {kUpgradeCarpet, kUpgradeSlidingDoor, kUpgradeCleanBot, kUpgradeSpeed, kUpgradePawCarpet}) {
        if (!mCatalog.IsUpgradeUnlocked(id) || HasUpgrade(id))
            continue;
        if (id == kUpgradeCarpet) {
            mProgress.Upgrade(id) = 1;
            mCatalog.UpgradeEntry(id).mCount = 0;
            ApplyUpgradeEffects();
            MarkNewItem(kNewItemCarpet, true, true);
        } else {
            SetUpgradeFlag(id, true, true);
        }
        return;
    }
}
