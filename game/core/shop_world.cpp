// The world's life, its random seed, its queries and the bookkeeping of the actors it owns.
#include "game/core/shop_world.h"
#include "engine/core/application.h"
#include "engine/core/file.h"
#include "engine/core/global_settings.h"
#include "engine/core/log.h"
#include "game/core/game_mode.h"
#include "game/core/script_sink.h"
#include "game/core/word_list.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace {
ShopWorld* gWorld = nullptr;
}  // namespace

ShopWorld* ShopWorld::Get() { return gWorld; }

namespace {
// Tests catch the Lua lines here instead of running them.
ScriptSink& LuaLines() {
    static ScriptSink sink;
    return sink;
}
}  // namespace

void ShopWorld::SetScriptSink(std::function<void(const char*)> sink) { LuaLines().Set(std::move(sink)); }

void ShopWorld::RunLua(const char* text) { LuaLines().Run(text); }

ShopWorld::ShopWorld(BareWorld) {
    gWorld = this;
    // A fixed seed from the settings replays a run exactly; otherwise the time of day decides.
    const TString seed = GetGlobalSetting(kSettingWorldSeed);
    mRandom.Seed(seed.IsEmpty() ? uint32_t(std::time(nullptr)) : uint32_t(seed.ToInt()));
    mProgress.Clear();
    mCatalog = ShopCatalog(this);
}

ShopWorld::ShopWorld() : ShopWorld(BareWorld{}) { Build(); }

ShopWorld::~ShopWorld() {
    // A looping music or cleaning sound would otherwise play on with nobody left to stop it, and
    // the cleaning sound's last piece must not queue another into a world that is going.
    mSweepLoop.Detach();
    StopMusic();
    mSeasonMusic.reset();
    StopCleaningSound();
    mCustomers.clear();
    mMesses.clear();
    if (gWorld == this)
        gWorld = nullptr;
}

bool ShopWorld::HasUpgrade(UpgradeId id) const {
    return IsUpgradeId(id) && mProgress.At(ProgressRecord::kFirstUpgrade + Number(id)) != 0;
}

bool ShopWorld::HasSupply(int kind) const {
    return kind >= 0 && kind < kSupplyCount && mProgress.At(ProgressRecord::kFirstSupply + kind) != 0;
}

bool ShopWorld::IsAfterWeekNine() const { return GetWeek() > 9 || IsChallengeModeActive(); }

bool ShopWorld::IsShiftOver() const {
    if (IsChallengeModeActive())
        return !mCheat && AreWalkOutsUsedUp();
    return mShiftTimeLeft <= 0;
}

int ShopWorld::CountVisitors() const {
    int count = 0;
    for (const auto& customer : mCustomers)
        if (!customer->IsInBackRow() && !customer->IsOnDoorwaySpot())
            ++count;
    if (mAntagonistPresent && !mAntagonist.IsInBackRow())
        ++count;
    if (mCelebrityPresent && !mCelebrity.IsInBackRow())
        ++count;
    return count;
}

Season ShopWorld::SeasonOf() const {
    if (IsChallengeModeActive())
        return mChallengeSeason;
    const int week = GetWeek();
    if (week <= 13)
        return Season::kSpring;
    if (week <= 26)
        return Season::kSummer;
    if (week <= 39)
        return Season::kFall;
    return Season::kWinter;
}

void ShopWorld::GetViewOffsetInt(int& x, int& y) const {
    x = int(mViewOffset.x);
    y = int(mViewOffset.y);
}

DrawParams ShopWorld::GetViewDrawParams() const { return DrawParams(mViewOffset, 1.0f, 1.0f); }

void ShopWorld::RemoveCustomer(FRCustomer* customer) {
    auto it = std::find_if(mCustomers.begin(), mCustomers.end(), [&](const auto& c) { return c.get() == customer; });
    if (it == mCustomers.end())
        return;
    ForgetActor(*customer);
    mCustomers.erase(it);
}

FRMess* ShopWorld::AddMess(std::unique_ptr<FRMess> mess) {
    if (!mess)
        return nullptr;
    mMesses.push_back(std::move(mess));
    mFloorActors.push_back(mMesses.back().get());
    return mMesses.back().get();
}

void ShopWorld::RemoveMess(FRMess* mess) {
    auto it = std::find_if(mMesses.begin(), mMesses.end(), [&](const auto& m) { return m.get() == mess; });
    if (it == mMesses.end())
        return;
    ForgetActor(*mess);
    mMesses.erase(it);
}

void ShopWorld::ForgetActor(FRTileActor& actor) {
    FRActor* gone = &actor;
    for (FRActor** member :
         {&mDragged, &mTutorialTarget, &mDropTarget, &mPointerTarget, &mCompletionObject, &mHoverPick, &mFocusActor})
        if (*member == gone)
            *member = nullptr;
    std::erase(mDrawList, gone);
    std::erase(mFloorActors, gone);

    std::vector<FRTileActor*> walkers = {&mKeeper, &mStorePet, &mCleanBot, &mAntagonist, &mCelebrity};
    for (FREscapedPet& pet : mEscapedPets)
        walkers.push_back(&pet);
    for (const auto& customer : mCustomers)
        walkers.push_back(customer.get());
    for (const auto& mess : mMesses)
        walkers.push_back(mess.get());
    for (FRTileActor* walker : walkers)
        walker->ForgetTarget(gone);
    mStorePet.ForgetCustomer(gone);
    actor.ReleaseCell();
}

void ShopWorld::AddToDrawList(FRActor* actor) {
    if (actor)  // a null entry would leave the draw order without a strict weak order
        mDrawList.push_back(actor);
}

void ShopWorld::SortDrawList() { std::stable_sort(mDrawList.begin(), mDrawList.end(), ActorDrawOrder); }

bool ActorDrawOrder(const FRActor* a, const FRActor* b) {
    if (!a || !b)
        return false;
    if (a->GetDepth() != b->GetDepth())
        return a->GetDepth() < b->GetDepth();
    return a->GetX() < b->GetX();
}

namespace {

// A layout value is a whole word: a finite number inside the shop's 1024 x 600 picture and as
// much again around it, or a cell column or row of the grid. Answers why it is refused.
const char* RefuseLayoutWord(const TString& word, float low, float high, float& value) {
    const char* text = word.CStr();
    char* end = nullptr;
    const float read = std::strtof(text, &end);
    if (end == text || *end != 0)
        return "is not a number";
    if (!std::isfinite(read))
        return "is not a finite number";
    if (read < low || read > high)
        return "is out of range";
    value = read;
    return nullptr;
}

const char* RefuseLayoutCell(const TString& word, bool column, int& value) {
    const char* text = word.CStr();
    char* end = nullptr;
    errno = 0;
    const long read = std::strtol(text, &end, 10);
    if (end == text || *end != 0)
        return "is not a whole number";
    const bool inside = column ? read >= 0 && read < kBackRowCells : read >= -1 && read < kFloorHeight;
    if (errno == ERANGE || !inside)
        return "is out of range";
    value = int(read);
    return nullptr;
}

}  // namespace

void ShopWorld::LoadShopLayout(const TString& fileName) {
    WordList words;
    if (!words.ReadFile(fileName.CStr())) {
        LogPrintf("ShopWorld::LoadShopLayout: %s %s; the fittings keep their places", fileName.CStr(),
                  DescribeReadFailure(fileName).CStr());
        return;
    }
    if (words.IsEmpty()) {
        LogPrintf("ShopWorld::LoadShopLayout: %s is empty; the fittings keep their places", fileName.CStr());
        return;
    }
    // The actors of the records in file order; records 2 and 3 are read and not used.
    std::vector<std::vector<FRActor*>> records = {
        {&mMop},
        {},
        {},
        {&mScenery[kSceneryDoghouse]},
        {&mCages[kCageSlotFishTank]},
        {&mCages[kCageSlotExoticFishTank]},
        {&mTools[kToolSlotFishFood]},
        {&mTools[kToolSlotVacuumPump]},
        {&mTools[kToolSlotBirdSeed]},
        {&mTools[kToolSlotNewspaper]},
        {&mTools[kToolSlotCatFood]},
        {&mTools[kToolSlotKittyLitter]},
        {&mTools[kToolSlotDogFood]},
        {&mTools[kToolSlotShavings]},
        {&mTools[kToolSlotSmallFood]},
        {&mCages[kCageSlotUltraFishTank]},
        {&mBowls[0], &mBowls[1], &mBowls[2]},
        {&mCages[kCageSlotRabbitPen]},
    };
    // One line for the file: its first fault and how many records it cost.
    TString fault;
    int unplaced = 0;
    for (size_t r = 0; r < records.size(); ++r) {
        TString word[4];
        int got = 0;
        while (got < 4 && words.Next(word[got]))
            ++got;
        if (got < 4) {
            // An incomplete record places nothing, nor do the records after it.
            unplaced += int(records.size() - r);
            if (fault.IsEmpty())
                fault = TString::Format("ends inside record %d", int(r) + 1);
            break;
        }
        float x = 0, y = 0;
        int cellX = 0, cellY = 0;
        const char* why[4] = {RefuseLayoutWord(word[0], -1024.0f, 2048.0f, x),
                              RefuseLayoutWord(word[1], -600.0f, 1200.0f, y), RefuseLayoutCell(word[2], true, cellX),
                              RefuseLayoutCell(word[3], false, cellY)};
        const int bad = int(std::find_if(why, why + 4, [](const char* w) { return w != nullptr; }) - why);
        const bool onGrid = FloorGrid::IsOnGrid(cellX, cellY);
        if (bad < 4 || !onGrid) {
            ++unplaced;
            if (fault.IsEmpty())
                fault = bad < 4 ? TString::Format("record %d word %d \"%s\" %s", int(r) + 1, bad + 1, word[bad].CStr(),
                                                  why[bad])
                                : TString::Format("record %d cell (%d, %d) is off the floor", int(r) + 1, cellX, cellY);
            continue;  // a refused value places nothing: the actor keeps its place
        }
        for (FRActor* actor : records[r]) {
            actor->SetPosition(x, y);
            actor->SetCell(cellX, cellY);
        }
    }
    if (!fault.IsEmpty())
        LogPrintf("ShopWorld::LoadShopLayout: %s %s; %d of %d records not placed", fileName.CStr(), fault.CStr(), unplaced,
                  int(records.size()));
}
