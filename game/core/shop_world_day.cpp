// The shop's calendar: starting a day, setting up each week, the store-pet choice that sets up a
// challenge, ending a day on request and telling when a day is over.
#include "engine/core/log.h"
#include "game/core/game_mode.h"
#include "game/core/shop_world.h"

namespace {

// Goals of weeks 0..52 (week 0 has none).
const int kDayGoals[kWeekCount + 1] = {0,    60,   100,  160,  180,  200,  250,  300,  350,  400,  500,  600,  850,  900,
                           1000, 1050, 1150, 1200, 1300, 1400, 1500, 1750, 1800, 1850, 1900, 2000, 2050, 2100,
                           2200, 2300, 1500, 2400, 2450, 2600, 2800, 3000, 3200, 3400, 3600, 3800, 4000, 4050,
                           3900, 4150, 4300, 4500, 4300, 4500, 4600, 4600, 4800, 5000, 5500};
// Read by week like the day goals and higher in each week from 1 on. Neither table rises steadily:
// the expert goal is 750 in week 9 and 700 in week 10, so a week cannot be found by searching for
// its goal.
const int kExpertGoals[kWeekCount + 1] = {0,    80,   200,  250,  280,  320,  400,  500,  650,  750,  700,  800,  1200, 1300,
                              1300, 1500, 1300, 1450, 1700, 1800, 1800, 2000, 2100, 2150, 2300, 2400, 2500, 2600,
                              2700, 2800, 3000, 3300, 3400, 3600, 3800, 4100, 4300, 4400, 4500, 4600, 4700, 4800,
                              4100, 5100, 5300, 5400, 5500, 5600, 5800, 5850, 5900, 5900, 6000};

// Challenge level by store-pet choice kKitten..kHedgehog: level, spawn bonus, customer speed,
// interval floor, interval.
struct LevelSetUp {
    ChallengeLevel level;
    int bonus;
    float speed, floor, interval;
};
// Indexed by the number of the store-pet choice, not by difficulty, so the first row is medium.
// Reordering the rows or the enum changes which pet brings which level.
const LevelSetUp kLevels[Number(StorePetKind::kNone)] = {
    {ChallengeLevel::kMedium, 0, 1.0f, 0.7f, 12.0f},
    {ChallengeLevel::kEasy, -15, 0.5f, 0.8f, 14.0f},
    {ChallengeLevel::kHard, 15, 1.5f, 0.6f, 10.0f},
};

}  // namespace

float ShopWorld::ShiftLengthOfWeek(int week) {
    // Week 0 is over at once (a new story game goes straight to its first result); past the
    // last week the finale runs on the longest shift.
    if (week < 1)
        return 0.0f;
    struct Span {
        int lastWeek;
        float seconds;
    };
    // Ordered by last week, because the loop takes the first span that reaches the week: week 4
    // fails 1 and 3, matches 5 and gets 120 seconds. Lengths need not grow; weeks 27 to 30 drop
    // back from 220 to 210.
    const Span spans[] = {{1, 45},   {3, 90},   {5, 120},  {7, 150},  {20, 180}, {21, 210},
                          {26, 220}, {30, 210}, {40, 240}, {50, 270}, {52, 300}};
    for (const Span& s : spans)
        if (week <= s.lastWeek)
            return s.seconds;
    return 300.0f;
}

// A week outside the table gives a goal of 0 instead of reading past the array, which matters once
// the count runs beyond the last week.
int ShopWorld::DayGoalOfWeek(int week) { return week >= 0 && week <= kWeekCount ? kDayGoals[week] : 0; }

int ShopWorld::ExpertGoalOfWeek(int week) { return week >= 0 && week <= kWeekCount ? kExpertGoals[week] : 0; }

// Story goals are looked up afresh from the current week, while challenge goals are whatever
// SetChallengeGoals stored last.
int ShopWorld::GetDayGoal() const { return IsChallengeModeActive() ? mChallengeDayGoal : DayGoalOfWeek(GetWeek()); }

int ShopWorld::GetExpertGoal() const {
    return IsChallengeModeActive() ? mChallengeExpertGoal : ExpertGoalOfWeek(GetWeek());
}

// Expects the highest score first: the front becomes the expert goal and the back the day goal,
// and entries between them are ignored. Scores of 3000, 2000 and 1000 give 3000 and 1000; a single
// 800 gives a day goal of 800 and an expert goal of 1800.
void ShopWorld::SetChallengeGoals(const std::vector<int>& scores) {
    if (scores.size() >= 2) {
        mChallengeExpertGoal = scores.front();
        mChallengeDayGoal = scores.back();
    } else if (scores.size() == 1) {
        mChallengeDayGoal = scores.front();
        mChallengeExpertGoal = mChallengeDayGoal + 1000;
    } else {
        mChallengeExpertGoal = 1500;
        mChallengeDayGoal = 500;
    }
}

// Moves the stored week on through a reference into the progress record. The week reached is the
// one just left, so going from 4 to 5 raises it to at least 4, and it never falls when an earlier
// week is played again.
void ShopWorld::AdvanceWeek() {
    int& week = mProgress.At(ProgressRecord::kWeek);
    ++week;
    mWeekReached = std::max(mWeekReached, week - 1);
}

// Puts the whole shop back to its opening state for both modes. In the story PrepareWeek has to
// follow, since the event list is emptied here and the shift length is taken from the week as it
// stands now.
void ShopWorld::StartDay() {
    const bool challenge = IsChallengeModeActive();
    mRetry = false;
    // Stopped before the slot is overwritten on the next line, as the call needs to know which
    // announcement is showing.
    StopAnnouncement(mNewItemShowing);
    mNewItemShowing = kNoNewItem;
    for (NewItemFlag& flag : mNewItemFlags)
        if (flag == NewItemFlag::kAnnounced)
            flag = NewItemFlag::kHeld;

    mTicks = 0;
    mTutorialResult = TutorialResult::kNone;
    PickAt(false);
    ScrollViewTo(TVec2(600.0f, 300.0f));
    mScrolling = false;
    mScrollTime = 0;
    mScrollStep = 0;

    // The pace values from here on match the medium row of kLevels: speed 1.0, floor 0.7, interval
    // 12 and bonus 0. A challenge replaces them in ChooseStorePet; the story starts its day with
    // them.
    mCustomerSpeed = 1.0f;
    mSaleCombo = 0;
    mSpawnIntervalFloor = 0.7f;
    mSaleComboWindow = 8;
    mNextOfferCash = 500;
    mSpawnInterval = 12.0f;
    mChallengeLevel = ChallengeLevel::kNone;
    mSpawnBonus = 0;
    mSpawnTimer = 0;

    ReturnHeldItemsToStock();
    RemoveAntagonist();
    RemoveCelebrity();
    mSleepEmitter.Reset();
    mSleepEmitter.SetRate(0);
    mGoalBannerLevel = 1.0f;
    mGoalBannerShown = mExpertBannerShown = false;

    ReturnEscapedPets(0, true);
    mEscapeTimer = 0;
    mCurrentEscapee = -1;
    // Negative means no escape delay is set; PrepareWeek draws an escape time only when both
    // values are zero or more.
    mEscapeDelayMin = mEscapeDelayRange = -1;

    mSpawnSequence = 2;
    mEvents.clear();
    mEndOfShiftPlayed = false;
    mStorePet.ResetForDay();
    // What opens once a day is armed again.
    mChoosePetAsked = false;
    mMusicTried = false;
    mSeasonMusicTried = false;
    mEndCountdown = 0;
    mEndSoundThreshold = 0;
    mEndSoundPending = false;
    mEndCountdownSet = false;
    mResultShown = false;

    if (challenge) {
        mStorePet.SetKind(StorePetKind::kNone);
        mShiftLength = mShiftTimeLeft = 180.0f;
        for (UpgradeId id : {kUpgradeSpringDecals, kUpgradeSummerDecals}) {
            // Ownership is kept in two places that must agree: progress holds 1 for an owned
            // upgrade while its catalog entry counts 0, and the other way round for one not owned.
            mProgress.Upgrade(id) = 0;
            mCatalog.UpgradeEntry(id).mCount = 1;
            ApplyUpgradeEffects();
        }
        MarkNewItem(kNewItemSpringDecals, false, false);
        MarkNewItem(kNewItemSummerDecals, false, false);
        SetUpgradeFlag(kUpgradeFallDecals, false, false);
        SetUpgradeFlag(kUpgradeWinterDecals, false, false);
        SetSupplyCount(kSupplySuperFishFood, 0, false);
        for (UpgradeId id : {kUpgradeSlidingDoor,
                             kUpgradeKittenAutoFeeder,
                             kUpgradeSelfCleaningLitter,
                             kUpgradePuppyAutoFeeder,
                             kUpgradeSpringDecals,
                             kUpgradeSnails,
                             kUpgradeHamsterAutoFeeder,
                             kUpgradeCarpet,
                             kUpgradePawCarpet,
                             kUpgradeHedgehogAutoFeeder,
                             kUpgradeCleanBot,
                             kUpgradeRabbitAutoFeeder,
                             kUpgradeSpeed,
                             kUpgradeBirdAutoFeeder,
                             kUpgradeUltraFishTank,
                             kUpgradeBirdUltraFeeder,
                             kUpgradePuppyUltraFeeder,
                             kUpgradeKittenUltraFeeder,
                             kUpgradeHamsterUltraFeeder,
                             kUpgradeRabbitUltraFeeder,
                             kUpgradeHedgehogUltraFeeder})
            SetUpgradeFlag(id, false, false);
        mChallengeSeason = Season::kSpring;
        ApplyUpgradeEffects();
    } else {
        // Only provisional when the week moves on after this call; PrepareWeek then sets both
        // values again.
        mShiftLength = mShiftTimeLeft = ShiftLengthOfWeek(GetWeek());
    }

    mMeanSample = 0;
    mMeanCount = 0;
    mWalkOuts = mUnservedWalkOuts = mCustomersServed = mStorePetUses = mDeliveries = 0;
    mSpeedBonuses = mAgentBonuses = mKeeperItemUses = mItemsSoldToday = mMessesCleanedToday = 0;
    mBiggestSaleToday = mDonationsToday = mDayEarnings = mProfitToday = 0;
    // No species was sold yet today: the day's first sale never continues yesterday's combo.
    mSaleComboValue = std::nullopt;
    mBestComboToday = 0;
    mActiveBanner = GoalBanner::kNone;
    // Two banners share one flat array, three timings each: banner 0 uses entries 0 to 2 and
    // banner 1 entries 3 to 5.
    for (int banner = 0; banner < 2; ++banner) {
        mBannerTimings[banner * 3 + 0] = 0.6f;
        mBannerTimings[banner * 3 + 1] = 0.5f;
        mBannerTimings[banner * 3 + 2] = 0.6f;
    }

    ClearPopups();
    mEffects.StopAll();
    RestoreNewItemFittings();
    RemoveCustomers(true);
    // Messes left from yesterday go without counting as cleaned today.
    RemoveMesses(true);
    mMessesCleanedToday = 0;
    mPassersby.clear();
    for (FRBowl& bowl : mBowls)
        bowl.SetPlace(BowlPlace::kLoose);
    for (UpgradeId id : kUpgradeIds)
        if (FRActor* cage = GetCageByKind(id); cage && cage->GetKind() == ActorKind::Cage) {
            // The cast relies on the kind check above, because the lookup can give no actor or one
            // that is not a cage.
            static_cast<FRPetCage*>(cage)->Feed(true);
            static_cast<FRPetCage*>(cage)->Clean(true);
        }
    FlagCashRefresh();
    UpdateHud();
    // Applies the level's set-up again for a pet already chosen. With kNone the call returns at
    // once and the values set above stay.
    if (challenge)
        ChooseStorePet(mStorePet.GetPetKind());
}

// Writes progress and catalog together so they stay opposite, then applies the effects. It leaves
// the new-item mark alone, so callers set that themselves.
void ShopWorld::OwnDirectly(UpgradeId id, bool owned) {
    mProgress.Upgrade(id) = owned ? 1 : 0;
    mCatalog.UpgradeEntry(id).mCount = owned ? 0 : 1;
    ApplyUpgradeEffects();
}

// Acts only on a supply that stands at 0, so passing false never takes away one already held. Pens
// sharing a supply can therefore be handled in turn without a later, missing pen undoing an
// earlier one.
void ShopWorld::GiveSupply(int kind, bool owned) {
    if (mProgress.Supply(kind) == 0) {
        SetSupplyCount(kind, owned ? 1 : 0, false);
    }
}

void ShopWorld::StoryWeekGifts() {
    switch (GetWeek()) {
    case 2:
        AddCash(250);
        break;
    case 3:
        mProgress.Upgrade(kUpgradeRabbitPen) = 1;
        mCatalog.UpgradeEntry(kUpgradeRabbitPen).mCount = 0;
        // Supplies already in stock are left as they are and not marked as new; only the missing
        // ones come with the pen.
        for (int kind : {kSupplySmallFood, kSupplyShavings})
            if (mProgress.Supply(kind) == 0) {
                mProgress.Supply(kind) = 1;
                mCatalog.SupplyEntry(kind).mCount = 0;
                MarkNewItem(SupplyNewItemSlot(kind), true, true);
            }
        ApplyUpgradeEffects();
        MarkNewItem(kNewItemRabbitPen, true, true);
        break;
    case 5:
        mProgress.Upgrade(kUpgradeWaterStation) = 1;
        mCatalog.UpgradeEntry(kUpgradeWaterStation).mCount = 0;
        ApplyUpgradeEffects();
        MarkNewItem(kNewItemWaterStation, true, true);
        break;
    case 9: SetUpgradeFlag(kUpgradeDonationBox, true, true); break;
    case 20: SetUpgradeFlag(kUpgradeGravelStation, true, true); break;
    case 27: SetUpgradeFlag(kUpgradeUltraFishTank, true, true); break;
    default:
        break;
    }
    // Runs in weeks without a gift too. Events with a negative time get a random moment here,
    // worked out from mShiftLength, so the new week's length must already be set: with 90 seconds
    // the draw falls between 10 and 90.
    LoadWeekEvents();
}

// Finishes what StartDay began once the week number is final. The order matters: shift length
// first, then gifts and events, then sorting and the escape time.
void ShopWorld::PrepareWeek() {
    if (!IsChallengeModeActive()) {
        // The day was started before the week moved on, with the shift of the week before.
        mShiftLength = mShiftTimeLeft = ShiftLengthOfWeek(GetWeek());
        StoryWeekGifts();
    }
    // Sorted only after loading, since the random moments drawn there do not follow the order of
    // the file.
    SortEvents();
    // A minimum of 20 and a range of 40 give a time from 20 to 60. If either is negative the timer
    // stays at 0.
    if (mEscapeDelayMin >= 0 && mEscapeDelayRange >= 0)
        mEscapeTimer = float(Rand()) / float(tw::platform::kRandMax) * mEscapeDelayRange + mEscapeDelayMin;
    else
        mEscapeTimer = 0;
    UpdateAdoptablePets();
    if (SeasonOf() == Season::kFall)
        StartLeaves();
    else
        StopLeaves();
    if (HasUpgrade(kUpgradeFishBreeder))
        AddNewFish();
    FlagCashRefresh();
}

// In the story this only sets the pet. In a challenge the same choice decides the level, and with
// it the pace, goals, fittings and stock.
void ShopWorld::ChooseStorePet(StorePetKind choice) {
    if (choice == StorePetKind::kNone)
        return;
    // Keeps the index into kLevels within the table; an unknown number is logged and changes
    // nothing.
    if (!StorePetKindFromNumber(Number(choice))) {
        LogPrintf("ShopWorld::ChooseStorePet: no choice %d", Number(choice));
        return;
    }
    mStorePet.SetKind(choice);
    if (!IsChallengeModeActive())
        return;
    const LevelSetUp& level = kLevels[Number(choice)];
    mChallengeLevel = level.level;
    SetCurrentGameMode(GameModeOf(level.level));
    mSpawnBonus = level.bonus;
    mCustomerSpeed = level.speed;
    mSpawnIntervalFloor = level.floor;
    mSpawnInterval = level.interval;
    mSpawnTimer = 0;
    SetChallengeGoals(GetLocalModeScores());
    // Emptied before the fittings are set, because GiveSupply skips a supply that is not at 0 and
    // would otherwise keep leftovers from an earlier choice.
    for (int kind : {kSupplyBirdSeed, kSupplyCatFood, kSupplyDogFood, kSupplyKittyLitter, kSupplyNewspaper,
                     kSupplyShavings, kSupplySmallFood}) {
        mProgress.Supply(kind) = 0;
        mCatalog.SupplyEntry(kind).mCount = 1;
        MarkNewItem(SupplyNewItemSlot(kind), false, false);
    }
    ChallengeLevelFittings(level.level);
    // Has to come after the fittings: the stock is decided by asking which upgrades are owned.
    ChallengeStock(level.level);
    ApplyUpgradeEffects();
}

// The reverse of the kLevels lookup, searching the rows for the level: hard is found in the third
// row and gives choice 2. A level without a row gives kNone.
StorePetKind ShopWorld::StorePetOfLevel(ChallengeLevel level) {
    for (int choice = 0; choice < Number(StorePetKind::kNone); ++choice)
        if (kLevels[choice].level == level)
            return *StorePetKindFromNumber(choice);
    return StorePetKind::kNone;
}

// Builds the shop up by level, relying on the enum running from easy to hard. Rabbits, puppies and
// birds come with each level, kittens from medium, hedgehogs only on hard; the hamster pen and the
// exotic cages are switched off throughout.
void ShopWorld::ChallengeLevelFittings(ChallengeLevel level) {
    using enum ChallengeLevel;
    OwnDirectly(kUpgradeRabbitPen, true);
    GiveSupply(kSupplySmallFood, true);
    GiveSupply(kSupplyShavings, true);
    MarkNewItem(kNewItemRabbitPen, true, false);
    ApplyUpgradeEffects();

    OwnDirectly(kUpgradePuppyPen, true);
    GiveSupply(kSupplyDogFood, true);
    GiveSupply(kSupplyNewspaper, true);
    MarkNewItem(kNewItemPuppyPen, true, false);
    ApplyUpgradeEffects();

    for (UpgradeId id : {kUpgradeBirdCage, kUpgradeWaterStation, kUpgradeVetStation})
        SetUpgradeFlag(id, level >= kEasy, false);

    const bool kitty = level >= kMedium;
    OwnDirectly(kUpgradeKittyPen, kitty);
    GiveSupply(kSupplyCatFood, kitty);
    GiveSupply(kSupplyKittyLitter, kitty);
    MarkNewItem(kNewItemKittyPen, kitty, false);
    ApplyUpgradeEffects();
    SetUpgradeFlag(kUpgradePegboard, kitty, false);

    const bool hedgehog = level >= kHard;
    OwnDirectly(kUpgradeHedgehogPen, hedgehog);
    // Cat food and shavings were already given for the kittens and rabbits on hard, so these calls
    // change nothing there; below hard they cannot take the rabbits' shavings away.
    GiveSupply(kSupplyCatFood, hedgehog);
    GiveSupply(kSupplyShavings, hedgehog);
    MarkNewItem(kNewItemHedgehogPen, hedgehog, false);
    ApplyUpgradeEffects();
    SetUpgradeFlag(kUpgradeGravelStation, hedgehog, false);

    SetUpgradeFlag(kUpgradeExoticBirdCage, false, false);
    SetUpgradeFlag(kUpgradeExoticFishTank, false, false);

    OwnDirectly(kUpgradeHamsterPen, false);
    GiveSupply(kSupplySmallFood, false);
    GiveSupply(kSupplyShavings, false);
    MarkNewItem(kNewItemHamsterPen, false, false);
    ApplyUpgradeEffects();

    SetUpgradeFlag(kUpgradeSpeed, false, false);
}

void ShopWorld::ChallengeStock(ChallengeLevel level) {
    // Each kind for sale stocks one more than the level's number, each pen of adoptable pets two
    // more: two and three on easy, four and five on hard.
    const int stock = Number(level) + 1;
    const int adoptable = Number(level) + 2;
    // Kinds whose cage is not owned are set to 0 rather than skipped, so no stock remains from
    // another level. On medium an owned kind gets 3.
    auto set = [&](PetSpecies species, std::initializer_list<PetColour> colours, bool owned) {
        for (PetColour colour : colours)
            mSalePets[SalePetIndex(species, colour)].SetCount(owned ? stock : 0);
    };
    using enum PetColour;
    set(PetSpecies::kFish, {kRed, kGreen, kBlue}, true);
    set(PetSpecies::kFish, {kYellow, kRainbow},
        HasUpgrade(kUpgradeExoticFishTank) || HasUpgrade(kUpgradeUltraFishTank));
    set(PetSpecies::kBird, {kRed, kBlue}, HasUpgrade(kUpgradeBirdCage) || HasUpgrade(kUpgradeExoticBirdCage));
    set(PetSpecies::kBird, {kYellow, kRainbow}, HasUpgrade(kUpgradeExoticBirdCage));
    set(PetSpecies::kHamster, {kRed, kGreen, kBlue}, HasUpgrade(kUpgradeHamsterPen));
    set(PetSpecies::kRabbit, {kRed, kGreen, kBlue}, HasUpgrade(kUpgradeRabbitPen));
    set(PetSpecies::kHedgehog, {kRed, kGreen, kBlue}, HasUpgrade(kUpgradeHedgehogPen));

    // Slots 1, 2 and 4 start with five items and the rest with none, whatever the level.
    const int accessoryStock[kAccessoryTypeCount] = {0, 5, 5, 0, 5, 0};
    for (int slot = 0; slot < kAccessoryTypeCount; ++slot)
        mAccessories[slot].SetStock(accessoryStock[slot]);

    int placed[kPetSpeciesCount] = {};
    for (int i = 0; i < 10 && i < int(mAdoptablePets.size()); ++i) {
        FRAdoptablePet& pet = mAdoptablePets[size_t(i)];
        const PetSpecies species = pet.GetSpecies();
        FRPetCage* pen = species == PetSpecies::kPuppy    ? &mCages[kCageSlotPuppyPen]
                         : species == PetSpecies::kKitten ? &mCages[kCageSlotKittyPen]
                                                          : nullptr;
        if (!pen)
            continue;
        // Each puppy or kitten is first taken out and sent to the shelter, which frees its place
        // and gives a clean start. Those over the limit, without an owned pen or without a free
        // slot simply stay there.
        pen->RemovePet(&pet);
        pet.SetCount(0);
        pet.SetAdoptState(AdoptState::kShelter);
        if (!HasUpgrade(pen->GetUpgradeId()) || placed[Number(species)] >= adoptable)
            continue;
        const int slot = pen->AddPet(&pet);
        if (slot < 0)
            continue;
        // Counted only after a slot was found, so a pet that did not fit uses up none of its
        // species' allowance.
        ++placed[Number(species)];
        pet.SetCount(1);
        pet.SetAdoptState(AdoptState::kStore);
        pet.PutInCage(pen, slot);
    }
}

// In the story the day is brought to the state IsDayFinished waits for: visitors gone and no time
// left. In a challenge a forced end uses up the walk-outs, while an unforced one starts the day
// over.
void ShopWorld::EndDay(bool forced) {
    if (IsTutorialRunning()) {
        StopTutorial(forced);
        // Set after the tutorial is stopped, so that skipped is the result that stands.
        mTutorialResult = TutorialResult::kSkipped;
    }
    RemoveCustomers(true);
    RemoveAntagonist();
    RemoveCelebrity();
    if (IsChallengeModeActive()) {
        if (forced)
            mWalkOuts = kChallengeWalkOutLimit;
        else
            StartDay();
        return;
    }
    mShiftTimeLeft = 0;
    // A forced end counts as reaching the goal: earnings of 300 against a goal of 400 become 400,
    // while 500 stays 500.
    if (forced && mDayEarnings < GetDayGoal())
        mDayEarnings = GetDayGoal();
}

// A challenge ends by walk-outs alone, never by the clock, and the cheat flag keeps it open. A
// story day needs the time used up and each visitor in the back row, so closing time alone does
// not end it while someone is still inside.
bool ShopWorld::IsDayFinished() const {
    if (IsChallengeModeActive())
        return !mCheat && AreWalkOutsUsedUp();
    if (mShiftTimeLeft > 0)
        return false;
    for (const auto& customer : mCustomers)
        if (!customer->IsInBackRow())
            return false;
    // The presence flag is asked first, since the figure is a permanent member and its position
    // means nothing while it is absent.
    if (mAntagonistPresent && !mAntagonist.IsInBackRow())
        return false;
    if (mCelebrityPresent && !mCelebrity.IsInBackRow())
        return false;
    return true;
}

// While the end sound is pending, this and IsEndPhaseWaiting are exact opposites: with a threshold
// of 30, a countdown of 20 is waiting and 30 is active. Without a pending sound both give the same
// answer, true while the countdown is above 0.
bool ShopWorld::IsEndPhaseActive() const {
    return mEndSoundPending ? mEndCountdown >= mEndSoundThreshold : mEndCountdown > 0;
}

bool ShopWorld::IsEndPhaseWaiting() const {
    return mEndSoundPending ? mEndCountdown < mEndSoundThreshold : mEndCountdown > 0;
}

// Gives true to the first caller of the day and false to later ones, so the result is shown once;
// StartDay arms it again.
bool ShopWorld::TakeResultTurn() {
    if (mResultShown)
        return false;
    mResultShown = true;
    return true;
}
