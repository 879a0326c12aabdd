// The world's housekeeping: what goes back at the start of a day, visitors and escaped pets,
// customers and messes leaving the floor, the music, leaves and cleaning sound, the week's event
// queue, pausing, and the state digest of replay checks.
#include "engine/core/log.h"
#include "engine/graphics/lua_particle_system.h"
#include "engine/script/script.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_instance.h"
#include "game/core/game_mode.h"
#include "game/core/shop_world.h"
#include "game/core/sound_groups.h"
#include "game/core/usage_metrics.h"

#include <algorithm>
#include <cstring>

// Puts the shop floor back in order: what the keeper holds returns to stock, and customers,
// messes, visitors and loose pets are taken off. Music runs through one slot, mMusic, which
// SetMusic silences before refilling and PlaySeasonMusic leaves alone while it is occupied. The
// cleaning sound is a chain: StartCleaningSound plays the first piece, and SweepLoop::OnSoundEnd
// queues another as long as mCleaningSoundOn holds. PopDueEvent hands out commands one per call
// and counts on SortEvents having ordered mEvents. StateDigest hashes a chosen part of the world
// in a fixed order.
void ShopWorld::ReturnHeldItemsToStock() {
    KeeperShopLink& link = mKeeper.GetLink();
    for (FRBowl& bowl : mBowls) {
        if (FRSalePet* pet = link.BowlPet(bowl)) {
            link.ChangeStock(*pet, +1);
            // Emptied after the +1, so that the loop over the hands below finds no pet in this
            // bowl and cannot count it a second time.
            link.BowlClearPet(bowl);
        }
        // Whoever holds the bowl, a station or the keeper, has to let go before its place becomes
        // kLoose; otherwise a bowl marked as free would still be held.
        if (FillStation station{}; StationAt(bowl.GetPlace(), station))
            link.PlaceOnStation(station, nullptr);
        else if (bowl.GetPlace() == BowlPlace::kCarried)
            mKeeper.Drop(&bowl);
        bowl.SetPlace(BowlPlace::kLoose);
    }
    // Each item leaves the hands whatever its stock says: a full stock refuses the +1, never
    // the drop, so the loop ends.
    while (FRActor* item = mKeeper.GetFirstHeldItem() ? mKeeper.GetFirstHeldItem() : mKeeper.GetSecondHeldItem()) {
        const ActorKind kind = item->GetKind();
        if (kind == ActorKind::Bowl) {
            auto& bowl = static_cast<FRBowl&>(*item);
            if (FRSalePet* pet = link.BowlPet(bowl)) {
                link.ChangeStock(*pet, +1);
                link.BowlClearPet(bowl);
            }
            bowl.SetPlace(BowlPlace::kLoose);
        } else if (kind == ActorKind::SalePet || kind == ActorKind::AdoptablePet) {
            link.ChangeStock(static_cast<FRSalePet&>(*item), +1);
        } else if (kind == ActorKind::Accessory) {
            link.AddAccessoryStock(static_cast<FRPetAccessory&>(*item), 1);
        }
        // A refused drop would leave the same item in hand and repeat this round forever, so it
        // ends the loop.
        if (!mKeeper.Drop(item))
            break;
    }
    mKeeper.ResetState();
    // The old path goes before the keeper is set down at the counter, so no leftover waypoint
    // leads him away again.
    mKeeper.ClearPath();
    mKeeper.PlaceOnCell(mScenery[kSceneryCounter].GetCell().x, mScenery[kSceneryCounter].GetCell().y);
    mKeeper.Update();
    ResetStations();
}

void ShopWorld::ResetStations() {
    mVetStation.Reset();
    mGravelDispenser.Reset();
    mWaterDispenser.Reset();
}

void ShopWorld::RemoveCustomers(bool all) {
    // Those leaving are gathered first, so the walk over mCustomers is finished before
    // RemoveCustomer is called for one of them.
    std::vector<FRCustomer*> leaving;
    for (const auto& customer : mCustomers)
        if (all || customer->GetState() == CustomerState::kGone)
            leaving.push_back(customer.get());
    for (FRCustomer* customer : leaving) {
        // The store pet is told while the customer's pointer still refers to a live object.
        mStorePet.ForgetCustomer(customer);
        RemoveCustomer(customer);
    }
    // The one under the mouse may have gone.
    if (!leaving.empty())
        UpdateCursor();
}

void ShopWorld::RemoveMesses(bool all) {
    std::vector<FRMess*> leaving;
    for (const auto& mess : mMesses)
        if (all || mess->IsClean())
            leaving.push_back(mess.get());
    for (FRMess* mess : leaving) {
        // Read before RemoveMess, and tested even when all is set: a dirty mess swept away with
        // the rest does not count as cleaned.
        if (mess->IsClean())
            ++mMessesCleanedToday;
        RemoveMess(mess);
    }
}

void ShopWorld::SpawnAntagonist() {
    // The antagonist is a single member object used again for each visit, so a second call during
    // a visit must not throw him back to the entrance cell.
    if (mAntagonistPresent)
        return;
    mAntagonist.ClearPath();
    mAntagonist.PlaceOnCell(0, -1);
    mAntagonist.SetState(VisitorState::kLooking);
    mAntagonist.Wander();
    mAntagonistPresent = true;
}

void ShopWorld::SpawnCelebrity() {
    if (mCelebrityPresent)
        return;
    mCelebrity.ClearPath();
    mCelebrity.PlaceOnCell(0, -1);
    mCelebrity.SetState(VisitorState::kLooking);
    mCelebrity.Wander();
    mCelebrityPresent = true;
}

void ShopWorld::RemoveAntagonist() {
    // The object itself stays; giving up its cell and clearing the flag is what lets
    // SpawnAntagonist bring him in again.
    mAntagonist.ReleaseCell();
    mAntagonist.SetState(VisitorState::kGone);
    mAntagonistPresent = false;
}

void ShopWorld::RemoveCelebrity() {
    mCelebrity.ReleaseCell();
    mCelebrity.SetState(VisitorState::kGone);
    mCelebrityPresent = false;
}

void ShopWorld::ReturnEscapedPets(int slot, bool all) {
    // With all set, slot is ignored. Without it, a slot out of range matches nothing and the call
    // has no effect.
    for (int i = 0; i < kEscapeSlotCount; ++i) {
        if (!all && i != slot)
            continue;
        FREscapedPet& escapee = mEscapedPets[i];
        // A loose pet came out of its stock: back in its cage it counts again.
        if (escapee.IsActive() && escapee.GetPet())
            escapee.GetPet()->ChangeStock(+1);
        // Cleared right after the stock is raised, so returning the same slot twice adds one pet,
        // not two.
        escapee.SetActive(false);
        escapee.SetCarried(false);
        ForgetActor(escapee);
        if (mCurrentEscapee == i)
            mCurrentEscapee = -1;
    }
}

FREscapedPet* ShopWorld::FindEscapedPet(int start) {
    if (start < 0 || start >= kEscapeSlotCount)
        return nullptr;
    // Searches from start and wraps around: with four slots and start 2 the order is 2, 3, 0, 1. A
    // caller can pass the slot after the last one found to go round the loose pets in turn.
    for (int n = 0; n < kEscapeSlotCount; ++n) {
        const int slot = (start + n) % kEscapeSlotCount;
        if (mEscapedPets[slot].IsActive())
            return &mEscapedPets[slot];
    }
    return nullptr;
}

bool ShopWorld::SetCurrentEscapedPet(int slot) {
    if (slot < 0 || slot >= kEscapeSlotCount) {
        LogPrintf("ShopWorld::SetCurrentEscapedPet: no slot %d", slot);
        return false;
    }
    // Takes an empty slot too and does not mark the pet as carried; the overload taking a pointer
    // does set that mark.
    mCurrentEscapee = slot;
    return true;
}

void ShopWorld::SetMusic(std::shared_ptr<TSound> music) {
    // Handing in the piece already in the slot leaves it playing; a different one, or null, stops
    // it first.
    if (mMusic && mMusic != music)
        mMusic->StopAll();
    mMusic = std::move(music);
}

void ShopWorld::StopMusic() { SetMusic(nullptr); }

void ShopWorld::PauseMusic() {
    if (mMusic)
        mMusic->PauseAll(true);
}

void ShopWorld::ResumeMusic() {
    if (mMusic)
        mMusic->PauseAll(false);
}

namespace {
// The story's music takes the seasons' pieces in turn, a week each.
std::optional<Season> MusicSeason(const ShopWorld& world) {
    // Challenge mode follows the world's season. The story goes by week number: week 5 of four
    // seasons gives 5 % 4 = 1, the second entry of kSeasons.
    if (IsChallengeModeActive())
        return world.SeasonOf();
    const int week = world.GetWeek();
    // A negative week would give a negative remainder and read before the start of kSeasons.
    if (week < 0)
        return std::nullopt;
    return kSeasons[week % kSeasonCount];
}
}  // namespace

void ShopWorld::PrepareSeasonMusic() {
    static const char* const kMusic[kSeasonCount] = {"audio/music/spring.ogg", "audio/music/summer.ogg",
                                                     "audio/music/fall.ogg", "audio/music/winter.ogg"};
    const std::optional<Season> season = MusicSeason(*this);
    // mSeasonMusicTried remembers a failed load, so a missing file is not looked for again at
    // every call while the season stays the same.
    if (season == mSeasonMusicSeason && (mSeasonMusic || mSeasonMusicTried))
        return;
    mSeasonMusicSeason = season;
    mSeasonMusicTried = true;
    mSeasonMusic = season ? TSound::Get(TString(kMusic[Number(*season)]), false, kMusicGroup) : nullptr;
}

void ShopWorld::PlaySeasonMusic() {
    // Whatever is in the slot counts, the credits piece included, so StopMusic has to empty it
    // before the season's piece can start.
    if (mMusic)
        return;
    // Opened here only when the season changed since it was prepared, or on a later day when the
    // file was missing then.
    PrepareSeasonMusic();
    SetMusic(mSeasonMusic);
    if (mMusic)
        mMusic->Play(true);
}

void ShopWorld::PlayCreditsMusic() {
    // The slot is replaced even when the file cannot be loaded: the season's piece stops and
    // nothing follows it.
    SetMusic(TSound::Get(TString("audio/music/credits.ogg"), false, kMusicGroup));
    if (mMusic)
        mMusic->Play(true);
}

namespace {
// The parameter is a reference to an array of exactly two, so the range loop knows its length. A
// system that is missing or has no script is skipped.
void RunInLeaves(const std::shared_ptr<TLuaParticleSystem> (&leaves)[2], const char* text) {
    for (const std::shared_ptr<TLuaParticleSystem>& system : leaves)
        if (system && system->GetScript())
            system->GetScript()->DoLuaString(text);
}
}  // namespace

void ShopWorld::StartLeaves() {
    // Recorded whether or not a particle system is there to receive the command.
    mLeavesOn = true;
    RunInLeaves(mLeaves, kParticlesOn);
}

void ShopWorld::StopLeaves() {
    mLeavesOn = false;
    RunInLeaves(mLeaves, kParticlesOff);
}

void ShopWorld::PlayEndOfShift() {
    if (std::shared_ptr<TSound> sound = mAssets.GetSound(TString("audio/sfx/end_of_shift.ogg")))
        sound->Play(false);
}

void ShopWorld::StartCleaningSound() {
    // Renewed at every call, also while the sound is already running, so continued scrubbing keeps
    // setting the count back to 5.
    mCleaningSoundTicks = 5;
    if (mCleaningSoundOn)
        return;
    // Set before the sound is fetched: if it is missing, later calls still return early until
    // StopCleaningSound clears the flag.
    mCleaningSoundOn = true;
    std::shared_ptr<TSound> bubbles = mAssets.GetSound(TString("audio/sfx/fish_bubbles.ogg"));
    mCleaningSound = bubbles ? bubbles->Play(false) : nullptr;
    // The bubbles are only the first piece; when they end, mSweepLoop carries on with a mop sound.
    if (mCleaningSound)
        mCleaningSound->SetCallBack(&mSweepLoop, bubbles);
}

void ShopWorld::StopCleaningSound() {
    if (mCleaningSoundOn && mCleaningSound)
        mCleaningSound->Stop();
    // OnSoundEnd checks this flag, so once it is false the chain adds no further piece.
    mCleaningSoundOn = false;
    mCleaningSoundTicks = 0;
}

void SweepLoop::OnSoundEnd(std::shared_ptr<TSoundInstance> instance, std::shared_ptr<TSound>) {
    if (!mWorld || !instance || !mWorld->mCleaningSoundOn)
        return;
    const char* name = mWorld->Rand() % 2 == 0 ? "audio/sfx/floor_mop1_loop.ogg" : "audio/sfx/floor_mop2_loop.ogg";
    // mQueued keeps a shared reference to the next piece. If it cannot be loaded, no callback is
    // set here.
    mQueued = TSound::Get(TString(name), true, kEffectsGroup);
    if (mQueued)
        instance->SetCallBack(this, mQueued);
}

void ShopWorld::Pause() {
    // Must come before PickAt(false): its pause button test looks at this flag, and without it the
    // release could call Pause again from inside itself.
    mSoundsPaused = true;
    mWaterDispenser.PauseSound();
    mGravelDispenser.PauseSound();
    mKeeper.StopVoice();
    StopCleaningSound();
    // Acts as a release of the mouse, so a supply, the mop, a loose pet or the cleanbot is put
    // down before the pause dialog opens.
    PickAt(false);
    if (UsageMetrics* metrics = UsageMetrics::Active())
        metrics->SetSection(kUsageMisc);
    RunLua("DoModal('scripts/pause.lua')");
}

void ShopWorld::SortEvents() {
    // Times are compared with mShiftTimeLeft, so the largest comes first: 60, 120, 90 becomes 120,
    // 90, 60. The stable sort keeps events of equal time in the order they were added.
    std::stable_sort(mEvents.begin(), mEvents.end(),
                     [](const ScheduledEvent& a, const ScheduledEvent& b) { return a.mTime > b.mTime; });
}

TString ShopWorld::PopDueEvent() {
    // With events at 120, 90 and 60 and 85 left, successive calls return the first two commands,
    // then an empty string, because 60 is still below 85.
    for (auto it = mEvents.begin(); it != mEvents.end(); ++it)
        if (it->mTime >= mShiftTimeLeft) {
            // Copied out first, as erase destroys the event that it points to.
            TString command = it->mCommand;
            mEvents.erase(it);
            return command;
        }
    return TString();
}

bool ShopWorld::IsTutorialRunning() const { return mTutorial.IsRunning(); }

void ShopWorld::StopTutorial(bool done) {
    mTutorial.Finish(done);
    // A result already recorded is kept, and a tutorial stopped with done false leaves it
    // untouched.
    if (done && mTutorialResult == TutorialResult::kNone)
        mTutorialResult = TutorialResult::kCompleted;
    ClearTutorialTarget();
    ClearTutorialControl();
    mTutorialTarget = nullptr;
    mDropTarget = nullptr;
    mWaitForClick = false;
    mWaitForInteract = false;
    mWaitCounter = 0;
    mPlayState = IsChallengeModeActive() ? kPlayChallenge : kPlayStory;
}

void ShopWorld::ClearTutorialTarget() {
    // mWaitForClick is left as it is, so a step waiting for a click goes on waiting; StopTutorial
    // clears it separately.
    mWaitForInteract = false;
    mTutorialTarget = nullptr;
    mDropTarget = nullptr;
    mTargetModifier = TString();
    mShopTargetKind = ShopTargetKind::kNone;
    mShopTargetIndex = -1;
    mPointerShown = false;
    mPointerTarget = nullptr;
}

// Only what the tutorial names: a keeper finishing an errand of his own leaves a step that waits
// for the player, and its pointer, alone.
void ShopWorld::ClearTutorialTargetOf(const FRActor& reached) {
    // Compared by address. A reference is never null, so targets that are unset cannot match.
    if (&reached == mTutorialTarget || &reached == mDropTarget || &reached == mPointerTarget)
        ClearTutorialTarget();
}

CustomerType ShopWorld::PickPasserbyType() {
    // Indexed by the type's number, the first week in which it may appear. In story week 8 the
    // entries 0, 0 and 7 pass while 11, 20, 37 and 99 are refused and drawn again.
    static const int kFirstWeek[kCustomerTypes] = {0, 0, 11, 7, 99, 20, 99, 37};
    // Compared unsigned: early challenge weeks (week less 10 below 0) let every type but the
    // western and the agent pass, where a signed test would let none pass and never return.
    const unsigned week = unsigned(IsChallengeModeActive() ? GetWeek() - 10 : GetWeek());
    for (;;) {
        const CustomerType type = kCustomerTypeList[Rand() % kCustomerTypes];
        if (type != CustomerType::kWestern && type != CustomerType::kAgent &&
            unsigned(kFirstWeek[Number(type)]) <= week)
            return type;
    }
}

namespace {
// A 64-bit FNV-1a hash: each byte is XORed in before the multiplication, so the order of the
// values matters as well as the values themselves.
class Digest {
public:
    template <class T>
    void Add(const T& value) {
        unsigned char bytes[sizeof(T)];
        // Hashes the raw bytes, so use it for plain numbers: padding inside a struct would bring
        // in undefined bytes, and 0.0f and -0.0f give different results.
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char b : bytes) {
            mHash ^= b;
            mHash *= 1099511628211ull;
        }
    }
    uint64_t Value() const { return mHash; }

private:
    uint64_t mHash = 14695981039346656037ull;
};
}  // namespace

uint64_t ShopWorld::StateDigest() const {
    // Two digests can be compared only if both were built from the same fields in the same order;
    // adding, removing or moving one changes the result for an unchanged world.
    Digest d;
    for (int i = 0; i < ProgressRecord::kValueCount; ++i)
        d.Add(mProgress.At(i));
    for (float f : {mShiftTimeLeft, mShiftLength, mSpawnTimer, mSpawnInterval, mRandomEventTimer, mCustomerSpeed,
                    mEscapeTimer, mBobPhase, mBlink})
        d.Add(f);
    // Flags, enums and sizes are turned into int so that one list can hold them and each adds the
    // same number of bytes.
    for (int v : {mSpawnCount, mNextOfferCash, Number(mChallengeSeason), mDayEarnings, mWalkOuts, mDoorCounter,
                  mDoorAnimFrame, mDoghouseFrame, mDoghouseStep, mPasserbyCountdown, mPlayState,
                  Number(mChallengeLevel), mSpawnBonus, int(mAntagonistPresent), int(mCelebrityPresent),
                  int(mCustomers.size()), int(mMesses.size()), int(mEvents.size()), Number(mStorePet.GetPetKind())})
        d.Add(v);
    d.Add(mTicks);
    for (NewItemFlag flag : mNewItemFlags)
        d.Add(int(flag));
    for (const FRSalePet& pet : mSalePets)
        d.Add(pet.GetCount());
    const CellPos keeper = mKeeper.GetPositionCell();
    d.Add(keeper.x);
    d.Add(keeper.y);
    // Walked in list order, so the same customers in another order give another digest. Messes
    // enter by number alone, not by position.
    for (const auto& customer : mCustomers) {
        const CellPos cell = customer->GetPositionCell();
        for (int v : {Number(customer->GetCustomerType()), int(customer->GetState()),
                      Number(customer->GetWishedSpecies()), Number(customer->GetWishedColour()),
                      customer->GetPatience(), cell.x, cell.y})
            d.Add(v);
        d.Add(customer->GetMood());
    }
    return d.Value();
}
