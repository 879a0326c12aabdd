// The whole state of the shop simulation: progress and catalogue, every actor on the floor, the
// floor grid, the view, the day's clock and the world's own random generator. One world exists
// while a play window is open; actors and screens reach it through ShopWorld::Get. The world's
// operations live in one file per job (build, tick, day flow, voices ...).
#pragma once
#include "engine/core/asset_map.h"
#include "engine/core/point.h"
#include "engine/core/string.h"
#include "engine/core/vec.h"
#include "engine/graphics/draw_params.h"
#include "engine/graphics/particle_system_pool.h"
#include "game/actors/accessory_stand.h"
#include "game/actors/antagonist.h"
#include "game/actors/bowl.h"
#include "game/actors/bowl_dispenser.h"
#include "game/actors/celebrity.h"
#include "game/actors/clean_bot.h"
#include "game/actors/customer.h"
#include "game/actors/customer_anim_table.h"
#include "game/actors/escaped_pet.h"
#include "game/actors/feeder_images.h"
#include "game/actors/floor_grid.h"
#include "game/actors/gravel_dispenser.h"
#include "game/actors/mess.h"
#include "game/actors/mop.h"
#include "game/actors/pet_accessory.h"
#include "game/actors/pet_cage.h"
#include "game/actors/sale_pet.h"
#include "game/actors/adoptable_pet.h"
#include "game/actors/shop_keeper.h"
#include "game/actors/store_pet.h"
#include "game/actors/tool.h"
#include "game/actors/vet_station.h"
#include "game/actors/water_dispenser.h"
#include "game/core/progress_record.h"
#include "game/core/season.h"
#include "game/core/shop_catalog.h"
#include "game/core/shop_slots.h"
#include "game/core/shop_target.h"
#include "platform/random/crt_random.h"

#include "game/actors/passerby.h"
#include "game/core/arrow_side.h"
#include "game/core/calendar.h"
#include "game/core/cursor_state.h"
#include "game/core/effect_pool.h"
#include "game/core/floor_overlays.h"
#include "game/core/game_mode.h"
#include "game/core/goal_banner.h"
#include "game/core/tutorial_result.h"
#include "game/core/hud_block.h"
#include "game/core/pet_name_list.h"
#include "game/core/player_file.h"
#include "game/core/popup_text.h"
#include "game/core/sleep_emitter.h"
#include "game/core/sweep_loop.h"
#include "game/core/tutorial.h"
#include "game/core/voice_tables.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class TAnimatedTexture;
class TLuaParticleSystem;
class TSound;
class TSoundInstance;
class TTextBlock;
class TTexture;

// The global setting that fixes the world's random seed (a reproducible run).
inline constexpr const char kSettingWorldSeed[] = "worldseed";

// A scheduled command of the week's event script: run once the shift time left falls to mTime.
struct ScheduledEvent {
    float mTime = 0;
    TString mCommand;
};
using EventList = std::vector<ScheduledEvent>;

// An event file holds at most this much; the rest is dropped.
constexpr size_t kMaxEventFileBytes = size_t(1) << 20;
constexpr size_t kMaxEvents = 4096;

// Constructs a world with every member in its empty form and nothing loaded (tools and tests
// that lay out their own floor).
struct BareWorld {};

// The edges FindNeedyCagesOffscreen reports.
constexpr int kNeedyCageLeft = 1;
constexpr int kNeedyCageRight = 2;

// Play states of the tick.
constexpr int kPlayHalted = 0;
constexpr int kPlayTutorial = 1;
constexpr int kPlayStory = 2;
constexpr int kPlayChallenge = 3;

class ShopWorld {
public:
    // Builds the complete shop of the current game mode and starts its first day.
    ShopWorld();
    explicit ShopWorld(BareWorld);
    ~ShopWorld();
    ShopWorld(const ShopWorld&) = delete;
    ShopWorld& operator=(const ShopWorld&) = delete;

    static ShopWorld* Get();  // null while no world exists
    // Where the world's Lua texts go; by default the window manager's script. Tests listen here.
    static void SetScriptSink(std::function<void(const char*)> sink);
    void RunLua(const char* text);

    // Every random draw of the simulation comes from here: rand() of the world's own sequence.
    void SeedRandom(uint32_t seed) { mRandom.Seed(seed); }
    int Rand() { return mRandom.Next(); }
    tw::platform::RandGenerator& GetRandom() { return mRandom; }

    TAssetMap& GetAssets() { return mAssets; }
    // The actors' effects take loaded systems from here: a new actor or effect inside a tick
    // reads and runs no script.
    const std::shared_ptr<TParticleSystemPool>& GetParticlePool() const { return mParticlePool; }
    FloorGrid& GetFloorGrid() { return mFloor; }
    unsigned int GetTicks() const { return mTicks; }

    // Progress and catalogue.
    ProgressRecord& GetProgress() { return mProgress; }
    ShopCatalog& GetCatalog() { return mCatalog; }
    int GetWeek() const { return mProgress.At(ProgressRecord::kWeek); }
    void AdvanceWeek();
    bool HasUpgrade(UpgradeId id) const;
    bool HasSupply(int kind) const;
    void SetUpgradeFlag(UpgradeId id, bool owned, bool announce);
    void SetSupplyCount(int kind, int count, bool announce);
    // Trading with the catalogue: each answers a trade code (kTradeDone or the refusal), and a
    // refusal leaves the shop as it was.
    int SellPet(PetSpecies species, PetColour colour);
    int BuyPet(PetSpecies species, PetColour colour);
    int AdoptPet(int index);
    int BuySupply(int kind);
    int BuyUpgrade(UpgradeId id);
    // A new bowl in the keeper's hand, from the first free bowl place.
    bool MakeBowl(BowlType type);
    // The jingle of the current sale combo; from the fourth on the keeper is pleased as well.
    std::shared_ptr<TSound> GetSaleSound();
    void PlaySaleSound();
    // Hands a customer what it wanted: prices the pet (in a bowl, with an accessory, with the vet's
    // mark), adds the quick-service, combo and agent bonuses, books the takings and floats the
    // amounts over the pet. Nothing without a customer or a pet.
    void CompleteSale(FRCustomer* customer, FRActor* sold, FRActor* accessory, bool vetMark);
    // Every change of the cash goes through here (a purchase passes the negative price): the
    // HUD's cash text is rebuilt. The sum stays within the int range.
    void AddCash(int amount);
    // Donations count only while the shop owns the donation box.
    void AddDonation(int amount);
    int GetDayEarnings() const { return mDayEarnings; }
    int GetWalkOuts() const { return mWalkOuts; }
    bool AreWalkOutsUsedUp() const { return mWalkOuts >= kChallengeWalkOutLimit; }
    float GetCustomerSpeed() const { return mCustomerSpeed; }
    // Day counters the customers and the keeper's hand-over keep.
    void CountDelivery() { ++mDeliveries; }
    void CountWalkOut() { ++mWalkOuts; }  // one customer who left unserved
    void CountUnservedWalkOut() { ++mUnservedWalkOuts; }
    void CountKeeperItemUse() { ++mKeeperItemUses; }
    // Folds a value 0..1 into the day's running mean (customers' mood as they leave).
    void AddMeanSample(float value);

    // State tests.
    bool IsAfterWeekNine() const;
    bool IsShiftOver() const;
    bool IsDoorOpen() const { return mDoorCounter >= 30; }
    int CountVisitors() const;
    Season SeasonOf() const;
    bool IsTutorialRunning() const;

    // The view every actor is drawn and hit-tested through.
    TVec2 GetViewOffset() const { return mViewOffset; }
    void GetViewOffsetInt(int& x, int& y) const;
    DrawParams GetViewDrawParams() const;
    void ScrollViewTo(const TVec2& position);
    // One step of the view with the real seconds elapsed; the edge pan reads the stored mouse.
    void UpdateView(float seconds);
    void UpdateEdgePan();

    // Object names and id tables.
    FRActor* FindObjectByName(const TString& name);
    FRActor* GetCageByKind(UpgradeId upgradeId);
    FRActor* GetSupplyByKind(int supplyKind);
    static PetColour ColourFromName(const TString& name);
    static PetSpecies SpeciesFromName(const TString& name);
    static TString SpeciesName(PetSpecies species);
    static TString SupplyName(int kind);
    static TString UpgradeName(UpgradeId id);
    static CustomerType CustomerTypeFromName(const TString& name);
    CustomerType PickPasserbyType();

    // Customers and messes the world owns; removing one drops every reference to it first.
    // A new customer goes to the front: the newest is customer 0 of the scripts.
    FRCustomer* AddCustomer(std::unique_ptr<FRCustomer> customer);
    // Null when 20 customers are in.
    FRCustomer* SpawnCustomer(CustomerType type, PetColour colour, PetColour secondColour, PetSpecies species,
                              bool wantsAccessory, bool wantsBowl, bool wantsGravel, bool wantsVetCheck);
    // What a new customer of the type wants: (colour, species), the second colour and the extras.
    void ChooseWish(CustomerType customerType, PetColour& colour, PetColour& secondColour, PetSpecies& species,
                    bool& wantsAccessory, bool& wantsBowl, bool& wantsGravel, bool& wantsVetCheck);
    void PickWishA(PetColour& colour, PetSpecies& species);
    void PickWishB(PetColour& colour, PetSpecies& species);
    void PickWishC(PetColour& colour, PetSpecies& species);
    void PickWishD(PetColour& colour, PetSpecies& species);
    void PickWishE(PetColour& colour, PetSpecies& species);
    FRActor* PickRandomCage();
    CustomerAnimTable& GetCustomerAnims() { return mCustomerAnims; }
    void RemoveCustomer(FRCustomer* customer);
    void RemoveCustomers(bool all);
    FRMess* AddMess(std::unique_ptr<FRMess> mess);
    // A mess on a floor cell unless the season's limit is reached, the paw carpet prevents it
    // (every other time, outside a tutorial) or the cell has one; null when refused.
    FRMess* AddMess(int x, int y);
    int GetMessCount() const { return int(mMesses.size()); }
    // The mess nearest to a cell by city-block distance, the first of equals; null for none.
    FRMess* FindNearestMess(int x, int y) const;
    void RemoveMess(FRMess* mess);
    // Removes the clean messes, or every mess with all; only clean ones count as cleaned.
    void RemoveMesses(bool all);
    // Clears every pointer member, list entry, waypoint target and cell mark that names the actor.
    void ForgetActor(FRTileActor& actor);

    void AddToDrawList(FRActor* actor);
    void SortDrawList();

    // One frame of the shop in the current 2D scope.
    void Draw();
    void DrawPassersby();
    void DrawKeeperTaskLabels();
    void DrawHud();
    void DrawPopups();
    void DrawCageOverlays();
    void DrawSideAlerts();
    // Which screen edges a hungry or dirty cage lies wholly beyond: kNeedyCageLeft, kNeedyCageRight.
    int FindNeedyCagesOffscreen();
    // The cage of the escaped pet the player carries; null when none is carried.
    FRPetCage* CageOfCarriedEscapee();
    void DrawGoalBanners();
    void DrawTutorialBubble();
    // Over the floor the bubble's tail points toward the step's subject (its screen middle).
    void DrawFloorTutorialBubble();
    TVec2 TutorialSubjectPoint();
    // The tutorial's arrow beside what the step points at, its tip toward it.
    void DrawTutorialPointer();
    // "Click anywhere to continue" is true only while a tutorial waits for a click that no target
    // or drop target narrows down.
    bool IsContinuePromptShown() const;
    void DrawContinuePrompt(float dx, float dy);

    // Places the movable fittings from a layout file of x, y, cell x, cell y records.
    void LoadShopLayout(const TString& fileName);
    void PlaceFixedFittings();

    // Construction.
    // Loads every sound, image and animation the actors ask the world for, once.
    void LoadSounds();
    void AddAnimation(const TString& name);
    void LoadVoiceTables();

    // Voice lines: a random line of the kind for a customer type (empty when its list is).
    std::shared_ptr<TSound> GetCustomerDenialSound(CustomerType customerType);
    std::shared_ptr<TSound> GetCustomerImpressedSound(CustomerType customerType);
    std::shared_ptr<TSound> GetCustomerReadySound(CustomerType customerType);
    std::shared_ptr<TSound> GetCustomerUnhappySound(CustomerType customerType);
    std::shared_ptr<TSound> GetCustomerWalkOutSound(CustomerType customerType);
    std::shared_ptr<TSound> GetKeeperHummingSound();
    std::shared_ptr<TSound> GetKeeperPleasedSound();
    std::shared_ptr<TSound> GetKeeperNegativeSound();
    std::shared_ptr<TSound> GetKeeperWhewSound();
    std::shared_ptr<TSoundInstance> PlayKeeperHumming();
    std::shared_ptr<TSoundInstance> PlayKeeperPleased();
    std::shared_ptr<TSoundInstance> PlayKeeperNegative();
    std::shared_ptr<TSoundInstance> PlayKeeperWhew();
    const CustomerVoice& VoiceOfType(CustomerType customerType) const;

    // The tick and what only it calls.
    void Tick();
    void TriggerRandomEscape();
    void AwardChallengeUpgrade();

    // Day and week flow.
    void StartDay();
    void PrepareWeek();
    void ChooseStorePet(StorePetKind choice);
    // The store-pet choice that sets a challenge level up (the adoption screen's panel for it).
    static StorePetKind StorePetOfLevel(ChallengeLevel level);
    void EndDay(bool forced);
    bool IsDayFinished() const;
    int GetDayGoal() const;
    int GetExpertGoal() const;
    static float ShiftLengthOfWeek(int week);
    static int DayGoalOfWeek(int week);
    static int ExpertGoalOfWeek(int week);
    // Challenge goals from the current mode's saved local scores, best first.
    void SetChallengeGoals(const std::vector<int>& scores);
    // The end-of-day countdown the play window runs once the day is finished.
    bool IsEndPhaseActive() const;
    bool IsEndPhaseWaiting() const;
    void SetEndSoundPending(bool pending) { mEndSoundPending = pending; }
    // The result dialog opens once a day; the day's start arms it again.
    bool TakeResultTurn();
    void ReturnHeldItemsToStock();
    // The vet's patient back in stock, the bowl stations emptied.
    void ResetStations();

    // Day results: the goals met today, the banking of the takings and the total score.
    bool IsGoalMet() const;
    bool IsExpertGoalMet() const;
    void BankDayEarnings();
    int GetTotalScore() const;  // the 52 best day earnings, summed without overflow

    // The story player's saved progress: the highest completed week and the best day earnings
    // of each week. Nothing in challenge mode or without a player.
    void SavePlayerFile();
    // Another copy of the game (run with --multiple) has written this story's player file, or the
    // file of `week` (-1: none), since this one last read or wrote it: a save from here would go
    // over that copy's. 0 when none has, else why the save is refused (kSaveErrorLaterWeek,
    // kSaveErrorSameWeek or kSaveErrorStoryChanged).
    int SavedByAnotherCopy(int week) const;
    void LoadPlayerFile();
    // The stem of the current player's files ("" for none).
    static TString CurrentPlayerStem();
    // The shop at the end of a story week, in "user:<stem><week>.dat" (weeks 0..53). Saving
    // puts carried pets back into stock first and replaces the file whole or not at all;
    // loading checks the whole file before it changes anything. False when nothing was
    // written or applied.
    bool SaveWeekSnapshot(int week);
    bool LoadWeekSnapshot(int week);
    // A tutorial ended in the shop between weeks (done or skipped) stays ended: its flag goes
    // into the snapshot this week starts from, which Continue and Retry load. False when there
    // is no such snapshot or it was not written.
    bool KeepTutorialFlags();
    // What a load found: the week applied, no player's story to read (challenge, no stem), no
    // file, or a file that is there but could not be read whole (nothing applied).
    enum class SnapshotRead { Loaded, NoPlayer, Missing, Damaged };
    SnapshotRead ReadWeekSnapshot(int week);
    // Whether story weeks are saved now: story mode, a player whose files have a stem, and the
    // player has not chosen to play on unsaved after a save failed.
    bool SavesStory() const;
    // The player plays on without saving after a week could not be saved: nothing of the story
    // is written again while this world lasts, so no later save can name a week that is not there.
    void PlayOnUnsaved() { mPlayingUnsaved = true; }
    bool IsPlayingUnsaved() const { return mPlayingUnsaved; }
    // errno of the last SaveWeekSnapshot that failed to write, 0 after one that did not fail.
    int GetLastSaveError() const { return mLastSaveError; }
    // The saved story, opened for Continue: the player file, then the newest week whose snapshot
    // loads whole, from the week the player file names (or the newest on the disk) down. What
    // could not be read is told to the player; the weeks reached end at the week opened.
    void OpenSavedStory();
    // Whether this world's story was opened from the disk (Continue), not begun anew.
    bool OpenedSavedStory() const { return mStoryOpened; }

    // Visitors and escaped pets.
    void SpawnAntagonist();
    void SpawnCelebrity();
    void RemoveAntagonist();
    void RemoveCelebrity();
    bool IsAntagonistPresent() const { return mAntagonistPresent; }
    bool IsCelebrityPresent() const { return mCelebrityPresent; }
    // The waiting customer (at a counter, inside) with the lowest mood below 800; null for none.
    FRCustomer* FindWaitingCustomer();
    // The store pet's home: the doghouse's cell.
    CellPos GetDoghouseCell();
    void ReturnEscapedPets(int slot, bool all);
    FREscapedPet* FindEscapedPet(int start);
    bool SetCurrentEscapedPet(int slot);
    void SetCurrentEscapedPet(FREscapedPet* pet);
    FREscapedPet* GetCurrentEscapedPet();
    // Whether the player carries a loose pet (mCurrentEscapee names a slot).
    bool IsEscapeeCarried() const { return mCurrentEscapee >= 0 && mCurrentEscapee < kEscapeSlotCount; }

    // Music, leaves and sounds.
    void PlaySeasonMusic();
    // Opens the music of the week's season without playing it, so that the tick that starts the
    // music reads no file (opening one reads its headers and sets up its decoder).
    void PrepareSeasonMusic();
    void SetMusic(std::shared_ptr<TSound> music);
    void PlayCreditsMusic();
    void StopMusic();
    void PauseMusic();
    void ResumeMusic();
    void StartLeaves();
    void StopLeaves();
    void PlayEndOfShift();
    void StartCleaningSound();
    void StopCleaningSound();
    void RebuildObstacles();
    void ClearTutorialTarget();
    void ClearTutorialTargetOf(const FRActor& reached);
    void Pause();

    // Scheduled events.
    void SortEvents();
    TString PopDueEvent();

    // Work of other parts of the game, called from the tick and the day flow.
    void UpdateActors();
    void PresentNewItems();
    void UpdateGoalBanners();
    void UpdatePopups();
    void ClearPopups();
    void UpdateHud();
    void FlagCashRefresh() { mCashTextDirty = true; }
    void ApplyUpgradeEffects();

    // HUD, banners and the world's text textures.
    bool IsHudShown() const;  // from the day's first tick until the day is finished
    void RenderTextTextures();
    const std::shared_ptr<TTexture>& GetNewLabelTexture() const { return mNewLabelTexture; }
    // Overlays the shopping screen draws: the card highlight and the tutorial's arrows.
    const std::shared_ptr<TTexture>& GetCatalogHiliteTexture() const { return mOverlays[FloorOverlay::kCatalogHilite]; }
    const std::shared_ptr<TTexture>& GetAlertLeftTexture() const { return mOverlays[FloorOverlay::kAlertLeft]; }
    const std::shared_ptr<TTexture>& GetAlertRightTexture() const { return mOverlays[FloorOverlay::kAlertRight]; }
    // The live owned flag of an upgrade and counter of a supply; null outside the tables.
    int32_t* GetUpgradeFlagAddress(UpgradeId id) { return IsUpgradeId(id) ? &mProgress.Upgrade(id) : nullptr; }
    int32_t* GetSupplyFlagAddress(int kind) { return kind >= 0 && kind < kSupplyCount ? &mProgress.Supply(kind) : nullptr; }
    HudBlock& GetHud() { return mHud; }
    float GetHudBottomOver(float left, float right) const { return mHud.BottomOver(left, right); }
    // Whether a fitting drawn after a cage covers a point of its picture (shop pixels): its pets'
    // stock numbers keep off such points.
    bool IsDrawnOverCage(const FRPetCage& cage, const TVec2& point);
    // Where a popup text shows on the screen: inside it, and below the HUD's boards while they show.
    TRect PopupScreenRect(const PopupText& popup) const;
    // The HUD's pause button on the screen, where a click pauses instead of reaching the floor.
    TRect GetPauseButtonRect() const { return mHud.GetPauseRect(); }
    // Chooses the side of its target the tutorial's pointer stands on: as the world ticks, for
    // a new target at once and then a few times a second (to follow the pets walking by), or
    // now.
    void PlaceTutorialPointer(bool now = true);
    // The square the pointer's arrow covers on the screen at rest, on the side it stands now.
    TRect TutorialPointerRect();

    // Announcements of new items. A slot is the kind of announcement: 0..40, 41 none.
    static int UpgradeNewItemSlot(UpgradeId upgradeId);
    static int SupplyNewItemSlot(int supplyKind);
    // Hides the slot's object (or marks its scenery hidden) until it is presented.
    void AnnounceNewItem(int slot);
    // A slot's flag as its item comes or goes: not held, held and announced now, or held quietly
    // (no announcement). kNoNewItem does nothing.
    void MarkNewItem(int slot, bool held, bool announce);
    // Presents the slot: chime, sparkles or effect, scroll, and in challenge mode a title.
    void ShowNewItem(int slot);
    bool IsNewItemShowDone(int slot);
    void StopAnnouncement(int slot);
    void UpdateSeasonReveal(Season season);
    // Per tick, after the presentation step of UpdateActors: the season reveals, the door and
    // carpet countdowns and the presentation's time limit.
    void UpdateReveals();
    void DrawFloorLook();
    void DrawDoorLook();
    void DrawSeasonDecals(Season season);
    // A pet out of its cage into the first free escape slot; false when there is no pet, none
    // in stock, no free slot or the season's limit of loose pets is reached.
    bool LetPetEscape(FRSalePet* pet);
    // The world's record of a pet kind (no kittens, puppies or "any"), or
    // null; the adoptable pet at an index 0..15, or null.
    FRSalePet* GetSalePet(PetSpecies species, PetColour colour);
    FRAdoptablePet* GetAdoptablePet(int index);
    void UpdateAdoptablePets();
    void AddNewFish();
    void ScriptCommand(const TString& command);
    void LoadWeekEvents();
    // Reads an event file into the event list (cleared first); its "!" lines run at once.
    void LoadEventFile(const TString& fileName);
    void LoadEventText(const char* text, size_t size);
    // The sale pet a "<colour> <species>" text names; null for kittens, puppies and any colour.
    FRSalePet* FindSalePetByName(const TString& name);
    // The object a command's reference names (customer n, escapee n, mess n, a pet, a bowl, an
    // object name); null when it names nothing on the floor now.
    FRActor* FindScriptObject(const TString& reference);
    CustomerType RandomCustomerType();
    // The tutorial's targets, pointer and waits back to none.
    void ClearTutorialControl();
    // Logs a fault of the running script once per message and script file.
    void ScriptLog(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void CheckTutorialStep();
    // The mop let go of while the step after the one that asked for it waits: that step again,
    // its bubble and pointer at the mop.
    void TakeUpTutorialStepAgain();
    bool StartTutorial(int index);
    bool IsTutorialDone(int index) const;
    void StopTutorial(bool done);
    void KeeperStop();
    void StartPasserby(CustomerType customerType, bool leftward);
    void UpdatePassersby();
    // Drops the passers-by that are done, or every one with all.
    void RemovePassersby(bool all);
    void RestoreNewItemFittings();

    // The keeper's operations and the player's hands on the floor.
    FRShopKeeper& GetShopKeeper() { return mKeeper; }
    void KeeperPutDownItem();
    // Swaps the keeper's bowl with the bowl on a station.
    void KeeperTakeFromStation(FillStation station);
    // Queues a keeper task at floor point (x, y) unless five are queued for the target already.
    void QueueKeeperTask(FRActor* target, int x, int y);
    void QueueKeeperPetTask(FRActor* pet, int x, int y) { QueueKeeperTask(pet, x, y); }
    void QueueKeeperObjectTask(FRActor* object, int x, int y) { QueueKeeperTask(object, x, y); }
    void QueueKeeperCustomerTask(FRActor* customer, int x, int y) { QueueKeeperTask(customer, x, y); }
    FRActor* GetDraggedObject() const { return mDragged; }
    bool IsPlayerBusy() const;
    void BeginDrag(FRActor* actor);
    void ToggleMop();
    void ToggleCleanBot();
    std::shared_ptr<TTexture> GetBagTexture() const { return mOverlays[FloorOverlay::kBag]; }

    // The mouse on the floor: the actor under a screen point (the threshold is each hit test's
    // alpha threshold), a button press or release, a click and a move; the cursor follows.
    FRActor* FindActorAt(const TPoint& point, const DrawParams& params, int threshold, int value);
    // The fill station a bowl stands on, or null. Its picture rings the bowl all round: while a
    // tutorial step asks for the bowl, a click on the station takes the bowl.
    FRActor* StationHolding(const FRActor* bowl);
    void PickAt(bool down);
    bool ClickObject(const TPoint& point, const DrawParams& params, int threshold, int value);
    void OnMouseMove(const TPoint& point);
    CursorState UpdateCursor();
    // A screen point on the floor: less the view, truncated.
    TVec2 FloorPoint(const TPoint& point) const;

    // A digest of the simulation state: equal digests, equal worlds (replay checks).
    uint64_t StateDigest() const;

    // Members, in order of construction.
    tw::platform::RandGenerator mRandom;
    TAssetMap mAssets;
    ProgressRecord mProgress;
    ShopCatalog mCatalog;
    int mSaleCombo = 0;
    std::optional<PetSpecies> mSaleComboValue;  // the species of the day's last sale
    int mSaleComboWindow = 8;
    int mBestComboToday = 0;
    bool mGoalBannerShown = false;
    bool mExpertBannerShown = false;
    float mGoalBannerLevel = 1.0f;
    int mItemsSoldToday = 0;
    int mMessesCleanedToday = 0;
    int mBiggestSaleToday = 0;
    int mDonationsToday = 0;
    int mProfitToday = 0;
    int mDayEarnings = 0;
    std::shared_ptr<TSound> mMusic;  // the season music; replacing or dropping it stops it
    std::shared_ptr<TSound> mSeasonMusic;  // opened ahead for the season below (null: file missing)
    std::optional<Season> mSeasonMusicSeason;
    bool mSeasonMusicTried = false;  // opened since the day started: a missing file is tried once a day
    int mSpawnSequence = 2;
    float mSpawnTimer = 0;
    int mSpawnCount = 0;
    float mSpawnInterval = 12.0f;
    float mRandomEventTimer = 0;
    int mNextOfferCash = 500;
    Season mChallengeSeason = Season::kSpring;
    int mChallengeExpertGoal = 1500;
    int mChallengeDayGoal = 500;
    ChallengeLevel mChallengeLevel = ChallengeLevel::kNone;
    float mCustomerSpeed = 1.0f;
    float mSpawnIntervalFloor = 0.7f;
    int mSpawnBonus = 0;
    FRShopKeeper mKeeper;
    FRStorePet mStorePet;
    FRCleanBot mCleanBot;
    FRPetCage mCages[kCageSlotCount];
    FRAccessoryStand mAccessoryStand;
    FRPetAccessory mAccessories[kAccessoryTypeCount];
    FRBowlDispenser mBowlDispenser;
    FRGravelDispenser mGravelDispenser;
    FRWaterDispenser mWaterDispenser;
    FRBowl mBowls[3];
    FRVetStation mVetStation;
    // Cage slots, hands and way maps point into these: fixed storage, built once, never moved.
    static constexpr int kSalePetCount = 35;
    static constexpr int kAdoptablePetCount = 16;
    std::array<FRSalePet, kSalePetCount> mSalePets;
    std::array<FRAdoptablePet, kAdoptablePetCount> mAdoptablePets;
    PetNameList mPetNames;
    float mEscapeTimer = 0;
    float mEscapeDelayMin = -1;
    float mEscapeDelayRange = -1;
    static constexpr int kEscapeSlotCount = 4;
    FREscapedPet mEscapedPets[kEscapeSlotCount];  // each slot's active and carried flags are its pet's
    int mCurrentEscapee = -1;                     // the carried loose pet's slot, -1 none
    FRTool mTools[kToolSlotCount];
    FRActor* mDragged = nullptr;
    bool mMopInHand = false;
    bool mMouseDown = false;
    CursorState mCursorState = CursorState::kNotSet;       // the cursor last set
    std::vector<std::shared_ptr<TTextBlock>> mTaskLabels;  // "1", "2" ... over the keeper's targets
    bool mTooManyTasks = false;
    FRAntagonist mAntagonist;
    bool mAntagonistPresent = false;
    FRCelebrity mCelebrity;
    bool mCelebrityPresent = false;
    FRMop mMop;
    FloorGrid mFloor;
    std::vector<Passerby> mPassersby;
    int mPasserbyCountdown = 0;
    NewItemFlag mNewItemFlags[kNewItemSlots] = {};
    int mNewItemShowing = kNoNewItem;
    TVec2 mViewOffset;
    // In the scripted play states the offset's target; in smooth free play the pan velocity.
    TVec2 mScrollTarget;
    TVec2 mScrollMin;               // the offset's upper x bound (the floor's left end in view)
    TVec2 mScrollMax;               // the offset's lower x bound (the right end in view)
    float mScrollTime = 0;          // time into the current eased pan
    int mScrollStep = 0;            // eased pan: -1 toward mScrollMin, +1 toward mScrollMax, 0 none
    int mLastScrollStep = 0;        // the direction of the pan that finished last
    bool mScrolling = false;        // the current pan's timer was taken from the offset
    TPoint mMousePosition{-1, -1};  // the last mouse position on the play window
    std::shared_ptr<TTexture> mFloorTextures[6];
    TVec2 mFloorHalfPositions[2] = {TVec2(256.4f, 300.0f), TVec2(767.6f, 300.0f)};
    std::shared_ptr<TTexture> mFrontScenes[kSeasonCount];
    TVec2 mFrontScenePosition = TVec2(740.0f, 93.0f);
    std::shared_ptr<TTexture> mScenes[kSeasonCount];
    std::shared_ptr<TTexture> mSceneMasks[kSeasonCount];
    TVec2 mScenePosition = TVec2(233.0f, 97.0f);
    std::shared_ptr<TTexture> mDoorFrames[2];
    TVec2 mDoorFramePosition = TVec2(961.0f, 252.0f);
    std::shared_ptr<TAnimatedTexture> mDoorAnim;
    std::shared_ptr<TAnimatedTexture> mGlassDoorAnim;
    TVec2 mDoorAnimPosition = TVec2(959.0f, 259.0f);
    int mDoorAnimFrame = 0;
    int mDoorCounter = 0;
    bool mCloseShopping = false;
    TutorialResult mTutorialResult = TutorialResult::kNone;
    std::shared_ptr<TTexture> mDecals[8];
    std::shared_ptr<TLuaParticleSystem> mLeaves[2];
    TVec2 mLeafPositions[2] = {TVec2(840.0f, 0.0f), TVec2(220.0f, 0.0f)};
    bool mLeavesOn = false;
    FRActor mScenery[kScenerySlotCount];
    std::shared_ptr<TTexture> mDoorLayer;
    std::shared_ptr<TTexture> mDoorClosedSign;  // hung in the door sign's place once the shift is over
    TVec2 mDoorLayerPosition = TVec2(965.0f, 187.5f);
    std::shared_ptr<TTexture> mDoghouseImages[3];
    int mDoghouseStep = 0;
    int mDoghouseFrame = 0;
    SleepEmitter mSleepEmitter;
    FloorOverlays mOverlays;
    int mPendingNewItem = kNoNewItem;
    FeederImages mFeederImages;  // every cage's gauge pictures; cages reach them through here
    std::shared_ptr<TTexture> mDirtTexture;
    std::shared_ptr<TTexture> mCursors[5];
    std::shared_ptr<TSound> mSaleSounds[4];
    std::shared_ptr<TSoundInstance> mCleaningSound;
    SweepLoop mSweepLoop{this};
    VoiceTables mVoices;
    bool mCashTextDirty = false;
    HudBlock mHud;
    // The world's text blocks and the textures rendered from them.
    TextBlockPtr mTaskLabel;
    TextBlockPtr mGoalText;
    TextBlockPtr mExpertText;
    TextBlockPtr mContinuePrompt;
    TRect mTaskLabelRect, mGoalTextRect, mExpertTextRect, mContinuePromptRect;
    std::shared_ptr<TTexture> mGoalBannerTexture;
    std::shared_ptr<TTexture> mExpertBannerTexture;
    std::shared_ptr<TTexture> mNewLabelTexture;
    GoalBanner mActiveBanner = GoalBanner::kNone;
    bool mMouseButtonDown = false;
    Tutorial mTutorial;
    FRActor* mTutorialTarget = nullptr;
    FRActor* mDropTarget = nullptr;
    FRActor* mPointerTarget = nullptr;
    bool mPointerShown = false;
    TVec2 mArrowPos;
    // The side the pointer stands on, kept for its target while no other side is clearly freer.
    ArrowSide mPointerSide = ArrowSide::kNotSet;
    const FRActor* mPointerSideFor = nullptr;
    FRActor* mCompletionObject = nullptr;
    int mWaitCounter = 0;
    bool mWaitForClick = false;
    bool mWaitForInteract = false;
    TString mTargetModifier;
    ShopTargetKind mShopTargetKind = ShopTargetKind::kNone;
    int mShopTargetIndex = -1;
    bool mCleaningSoundOn = false;
    int mCleaningSoundTicks = 0;
    bool mEndOfShiftPlayed = false;
    // The end-of-day countdown: set the tick the day first counts finished, run down by the
    // play window; the end sound plays when it passes the threshold.
    float mEndCountdown = 0;
    float mEndSoundThreshold = 0;
    bool mEndSoundPending = false;
    bool mEndCountdownSet = false;  // the countdown was set for today's end
    bool mResultShown = false;
    bool mChoosePetAsked = false;   // the store-pet question opens once a day
    bool mMusicTried = false;       // a missing music file is tried once a day
    float mBannerTimings[6] = {0.6f, 0.5f, 0.6f, 0.6f, 0.5f, 0.6f};
    float mShiftTimeLeft = 0;
    float mShiftLength = 0;
    int mCustomersServed = 0;
    int mWalkOuts = 0;
    int mUnservedWalkOuts = 0;
    int mStorePetUses = 0;
    int mDeliveries = 0;
    int mSpeedBonuses = 0;
    int mAgentBonuses = 0;
    int mKeeperItemUses = 0;
    float mMeanSample = 0;
    int mMeanCount = 0;
    float mBobPhase = 0;
    float mBobStep = 0;
    float mBlink = 0;
    unsigned int mTicks = 0;
    bool mFloorDrawn = false;  // since the last tick; the stock numbers are placed for drawn floors
    int mPlayState = kPlayHalted;
    bool mCheat = false;
    FRActor* mHoverPick = nullptr;
    int mHoverKind = 0;
    bool mHoverFlag = false;
    FRActor* mFocusActor = nullptr;
    TString mClickedName;
    PopupTextList mPopups;
    bool mRetry = false;
    bool mSoundsPaused = false;
    EventList mEvents;
    TString mScriptSource;                // the script file whose commands run, for the log
    std::set<std::string> mScriptLogged;  // faults logged already, with their file
    CustomerAnimTable mCustomerAnims;
    std::vector<std::unique_ptr<FRCustomer>> mCustomers;
    std::vector<std::unique_ptr<FRMess>> mMesses;
    std::vector<FRActor*> mDrawList;
    std::vector<FRActor*> mFloorActors;
    int mWeekReached = 0;
    // The story's files as this copy last read or wrote them, so that a save never goes over what
    // another copy wrote since: the player file's values (when one was there), and each week's
    // fingerprint by its number (0 for none).
    PlayerFileData mProgressSeen;
    bool mProgressSeenThere = false;
    std::vector<uint64_t> mWeeksSeen;
    // Weeks whose best day the player file was there to tell but could not be read: the calendar
    // shows them as not known, not as failed, until a day of the week earns something again.
    std::array<bool, kWeekCount> mResultUnknown{};
    int mLastSaveError = 0;
    bool mPlayingUnsaved = false;
    bool mStoryOpened = false;
    // The player file could not be read when the story opened, and the player was told that
    // nothing is saved over it: no later save tries and fails on it again.
    bool mPlayerFileWithheld = false;
    TCalendar mCalendar;
    EffectPool mEffects;
    std::shared_ptr<TParticleSystemPool> mParticlePool = std::make_shared<TParticleSystemPool>();
    FRDTextureRefresh mTextureRefresh{[] {
        if (ShopWorld* world = ShopWorld::Get())
            world->RenderTextTextures();
    }};
    // Reveals of new scenery: hidden flags and tick countdowns of the door, the carpet, the paw
    // carpet and each season's decals (three or four spots).
    bool mDoorHidden = false;
    bool mCarpetHidden = false;
    bool mPawCarpetHidden = false;
    int mDoorReveal = 0;
    int mCarpetReveal = 0;
    int mPawCarpetReveal = 0;
    bool mDecalsHidden[kSeasonCount] = {};
    int mDecalReveal[kSeasonCount][4] = {};
    int mNewItemShowTicks = 0;  // ticks the current presentation has run

private:
    void Build();
    // This copy wrote the week's file with the text: it is no other copy's save.
    void NoteWeekWritten(int week, const std::string& text);
    void BuildTextBlocks();
    // The HUD's boards, which popup texts stay below.
    PopupTextList::CoveredBottom PopupCover() const;
    // One step of a goal banner's three timers; false once they have run out.
    bool RunBanner(float* timers, bool& reached);
    void StartSeasonReveal(Season season);
    void ResetClockAndGenerators();
    void LoadBackgrounds();
    void PreloadActorEffects();
    void CreateScenery();
    void CreateFittings();
    void StockStartingShop();
    void StockChallengeShop();
    void LoadOverlays();
    void FillDrawList();
    void StoryWeekGifts();
    void ChallengeLevelFittings(ChallengeLevel level);
    void ChallengeStock(ChallengeLevel level);
    void TickSimulation();
    void TickEndCountdown();
    void TickDoor();
    void TickDoghouse();
    void TickTutorialStarts();
    void TickClock();
    void TickChallengeGenerators();
    void TickWalkers();
    void TickCagesAndStations();
    void OwnDirectly(UpgradeId id, bool owned);
    void GiveSupply(int kind, bool owned);
    void DrawTextureAt(const std::shared_ptr<TTexture>& texture, const TVec2& at, uint32_t flags = 0);
    void DrawFitting(FRActor& fitting);
    void DrawFittingsBehind();
    void DrawFittingsInFront();
    void DrawCustomerBubbles();
    // The customer an actor of the draw list is, when it waits on the floor with its bubble shown.
    static FRCustomer* WaitingCustomerOnFloor(FRActor* actor);
    void DrawCarried();
    // What the pointer points at, its anchors on the screen (right and left) and its extent.
    FRActor* PointerTarget(TVec2& right, TVec2& left, TRect& extent);
    // The side of `target` (on the screen) whose pointer covers least of the other things a
    // player picks and stays on the screen below the HUD, its tip on no part of `actor` the step
    // refuses nor on another thing a click picks.
    ArrowSide PointerSide(const TRect& target, const TVec2& right, const TVec2& left, FRActor* actor);
    // The side chosen for the target, or the one facing the screen's middle until one is.
    ArrowSide CurrentPointerSide(const FRActor* target, const TRect& extent) const;
    void DrawDraggedImage();
    void DropDraggedTool(const TVec2& floor);
    void ClearTutorialPointer();
    bool IsCarriable(const FRActor* actor) const;

};

// Draw order: smaller depth first, then smaller x; false when either is missing.
bool ActorDrawOrder(const FRActor* a, const FRActor* b);
// The accessory type that holds an accessory supply (the bone for the bone and for non-accessories).
AccessoryType AccessoryTypeOfSupply(int supplyKind);

// Trade codes: done, or why a purchase or sale was refused.
constexpr int kTradeDone = 0;
constexpr int kTradeLowCash = 1;
constexpr int kTradeFullCapacity = 2;
constexpr int kTradePurchaseLimit = 3;
constexpr int kTradeOutOfStock = 4;
constexpr int kTradeUnavailable = 5;
constexpr int kTradeNoPetsToSell = 6;
// The Lua text that shows a refusal's dialog; empty for kTradeDone and unknown codes.
const char* RefusalDialogScript(int code);
// What the shop pays for one animal of a kind and for one supply; 0 outside the tables.
int PetCostToShop(PetSpecies species, PetColour colour);
int SupplyCostToShop(int kind);
int UpgradeCostToShop(UpgradeId id);

// Where the carried mop scrubs: the lower third of its picture centred on the floor point.
TRect MopScrubRect(const TRect& mopBounds, const TVec2& floor);

// Smootherstep: 0 at 0, 1 at 1, flat at both ends.
float Ease(float t);
// The fraction of a half cosine turn whose height is f; clamped to 0..1.
float InverseEase(float f);
// A wave of period 1 between -1 and 1 made of parabola pieces.
float Wave(float x);
