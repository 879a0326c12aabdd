// The autopilot's run: headless story weeks or a challenge level, one row of figures a week.
#include "tools/autopilot/autopilot.h"

#include "engine/core/application.h"
#include "engine/core/clock.h"
#include "engine/core/command_line.h"
#include "engine/core/engine_layers.h"
#include "engine/core/engine_main.h"
#include "engine/core/global_settings.h"
#include "engine/core/log.h"
#include "engine/graphics/texture_data.h"
#include "engine/sound/sound_manager.h"
#include "game/actors/pet_accessory.h"
#include "game/core/game_mode.h"
#include "game/core/game_settings.h"
#include "game/core/shop_world.h"
#include "game/core/startup/game_main.h"
#include "game/screens/game_context.h"
#include "game/screens/play_window.h"
#include "tools/autopilot/pilot.h"
#include "tools/autopilot/plan.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <sstream>

namespace {

constexpr int kTicksPerSecond = 50;
constexpr int kTutorialLimit = 120 * kTicksPerSecond;
constexpr int kUnservableLimit = 30 * kTicksPerSecond;
// Far past the longest shift with every tutorial run to its limit: a shift clock that stopped
// would otherwise hold the run until the test's timeout, with no row to say which week.
constexpr int kStoryDayLimit = 30 * 60 * kTicksPerSecond;

// The application clock the play window reads: 20 ms a tick, never the wall clock.
uint32_t gNow = 0;
uint32_t FakeTime() { return gNow; }

const AutopilotOptions* gOptions = nullptr;
std::vector<WeekRow>* gRows = nullptr;
const std::function<void(TGame&, const std::function<void()>&)>* gScene = nullptr;

// The log's lines that report an error, from a byte offset on (the log wraps: a shorter file
// is read from its start).
std::vector<std::string> ErrorLines(size_t from) {
    std::vector<std::string> lines;
    std::ifstream file(GetLogPath().CStr(), std::ios::binary);
    if (!file)
        return lines;
    file.seekg(0, std::ios::end);
    const size_t size = size_t(file.tellg());
    file.seekg(std::streamoff(from <= size ? from : 0));
    std::string line;
    while (std::getline(file, line)) {
        std::string lower(line);
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (lower.find("error") != std::string::npos)
            lines.push_back(line);
    }
    return lines;
}

size_t LogSize() {
    std::ifstream file(GetLogPath().CStr(), std::ios::binary | std::ios::ate);
    return file ? size_t(file.tellg()) : 0;
}

// What the program's main loop does around each tick besides drawing: the event pump's idle
// pass frees the sounds that have finished and runs their end callbacks, and the end of each
// frame gives back the pictures decoded (for hit tests too) but unused for a while. A run that
// skipped them kept every finished sound and every decoded picture for as long as it played.
void EndFrame() {
    if (TSoundManager* sound = TSoundManager::Get())
        sound->ProcessNotifications();
    TTextureData::EndFrame();
}

// One tick of the game on the application clock, with the main loop's work around it.
void TickGame(TGame& game) {
    gNow += 1000 / kTicksPerSecond;
    game.OnTick();
    EndFrame();
}

// Who is still in a shop that has closed: the customers (those at a counter among them) and the
// two visitors.
std::string WhoIsStillIn(ShopWorld& world) {
    int inside = 0, waiting = 0;
    for (const auto& customer : world.mCustomers)
        if (!customer->IsInBackRow()) {
            ++inside;
            waiting += customer->CanInteract() ? 1 : 0;
        }
    std::string text = std::to_string(inside) + (inside == 1 ? " customer in, " : " customers in, ") +
                       std::to_string(waiting) + " at a counter";
    if (world.IsAntagonistPresent() && !world.mAntagonist.IsInBackRow())
        text += ", the rival";
    if (world.IsCelebrityPresent() && !world.mCelebrity.IsInBackRow())
        text += ", the celebrity";
    return text;
}

std::unique_ptr<TGame> NewGame() {
    std::unique_ptr<TGame> game(static_cast<TGame*>(TGame::Create()));
    if (game)
        game->Init(nullptr);
    return game;
}

// The cages, pens and floor stations, in the order they are bought: the fittings no week's
// customers can be served without come first, then the keeper's speed (the later weeks' crowds
// are served in time only at his faster walk).
constexpr UpgradeId kFittings[] = {
    kUpgradeFishTank,       kUpgradeRabbitPen,   kUpgradeBirdCage,      kUpgradeHamsterPen,
    kUpgradePuppyPen,       kUpgradeKittyPen,    kUpgradeHedgehogPen,   kUpgradeExoticBirdCage,
    kUpgradeExoticFishTank, kUpgradeDonationBox, kUpgradeCashRegister,  kUpgradeWaterStation,
    kUpgradeVetStation,     kUpgradePegboard,    kUpgradeGravelStation, kUpgradeSpeed};
// Then, while the cash lasts, what spares the keeper walks: feeders and snails (a cage fed or
// cleaned half as often), the litter that cleans itself, the faster door, and the ultrafeeders
// (a cage never fed again). Decor is not bought: with the carpet and the decals the autopilot
// met fewer weeks (customers who lose mood slower also stay longer at a counter it cannot serve).
constexpr UpgradeId kHelpers[] = {kUpgradeBirdAutoFeeder,
                                  kUpgradePuppyAutoFeeder,
                                  kUpgradeKittenAutoFeeder,
                                  kUpgradeHamsterAutoFeeder,
                                  kUpgradeRabbitAutoFeeder,
                                  kUpgradeHedgehogAutoFeeder,
                                  kUpgradeSnails,
                                  kUpgradeSelfCleaningLitter,
                                  kUpgradeSlidingDoor,
                                  kUpgradeUltraFishTank,
                                  kUpgradeBirdUltraFeeder,
                                  kUpgradePuppyUltraFeeder,
                                  kUpgradeKittenUltraFeeder,
                                  kUpgradeHamsterUltraFeeder,
                                  kUpgradeRabbitUltraFeeder,
                                  kUpgradeHedgehogUltraFeeder};
constexpr int kAccessoryStock = 20;  // what the stand holds of a kind
// Pets kept in stock beyond the week's wishes: a loose pet is out of its cage a while.
constexpr int kSpareStock = 2;

// The between-weeks shopping: the new cages and stations it can afford; the pets brought to
// what the week's customers wish for (a pet sells back at its price, and every pet in a cage
// eats and soils it: a full cage wants feeding every few seconds); the kittens and puppies up
// for adoption, accessories for the stand, then the helpers.
void GoShopping(ShopWorld& world) {
    for (UpgradeId id : kFittings)
        if (!world.HasUpgrade(id) && world.GetCatalog().IsUpgradeUnlocked(id))
            world.BuyUpgrade(id);
    const std::array<int, ShopWorld::kSalePetCount> wishes = WishedKinds(world.mEvents);
    for (PetSpecies species : kPetSpecies)
        for (PetColour colour : kPetColours) {
            FRSalePet* pet = world.GetSalePet(species, colour);
            if (!pet)
                continue;
            // A few red, green and blue fish stay for the tutorials' wishes of any fish.
            const int want = wishes[SalePetIndex(species, colour)];
            const bool plainFish =
                species == PetSpecies::kFish && colour != PetColour::kYellow && colour != PetColour::kRainbow;
            const int stock = want || plainFish ? want + kSpareStock : 0;
            while (pet->GetAvailableCount() > stock && world.SellPet(species, colour) == kTradeDone) {
            }
            while (pet->GetAvailableCount() < stock && world.BuyPet(species, colour) == kTradeDone) {
            }
        }
    for (int index = 0; index < ShopWorld::kAdoptablePetCount; ++index)
        world.AdoptPet(index);
    for (int kind = 0; kind < kSupplyCount; ++kind)
        for (int bought = 0; bought < kAccessoryStock && world.BuySupply(kind) == kTradeDone; ++bought) {
        }
    for (UpgradeId id : kHelpers)
        if (!world.HasUpgrade(id) && world.GetCatalog().IsUpgradeUnlocked(id))
            world.BuyUpgrade(id);
}

// One day of the window's world played to its end; the row of what happened.
WeekRow PlayDay(TGame& game, int number, bool challenge) {
    ShopWorld& world = game.GetWorld();
    WeekRow row;
    row.week = number;
    row.challenge = challenge;
    const size_t logStart = LogSize();
    const size_t events = world.mEvents.size();

    int tutorialTicks = 0, closedTicks = 0, ticks = 0;
    bool tutorialWas = false, stop = false;
    bool escapedWas[ShopWorld::kEscapeSlotCount] = {};
    std::set<const FRMess*> messesSeen;
    std::map<const FRCustomer*, int> waits;
    std::set<const FRCustomer*> unservable;
    const int tickLimit = challenge ? gOptions->challengeSeconds * kTicksPerSecond : 1 << 30;
    const int closingLimit = gOptions->closingSeconds * kTicksPerSecond;
    auto fault = [&](const std::string& text) { row.faults.push_back(text); };

    auto tick = [&] {
        TickGame(game);
        ++ticks;
        const bool tutorial = world.IsTutorialRunning();
        if (tutorial && !tutorialWas)
            ++row.tutorials;
        tutorialWas = tutorial;
        tutorialTicks = tutorial ? tutorialTicks + 1 : 0;
        if (tutorialTicks > kTutorialLimit) {
            std::ostringstream text;
            text << "a tutorial ran over 120 s (target "
                 << (world.mTutorialTarget ? ActorKindName(world.mTutorialTarget->GetKind()) : "none") << ", drop "
                 << (world.mDropTarget ? ActorKindName(world.mDropTarget->GetKind()) : "none") << ", modifier '"
                 << world.mTargetModifier.CStr() << "', waits click " << world.mWaitForClick << " interact "
                 << world.mWaitForInteract << " completion "
                 << (world.mCompletionObject ? ActorKindName(world.mCompletionObject->GetKind()) : "none") << ")";
            fault(text.str());
            game.SkipTutorial();
            tutorialTicks = 0;
        }
        std::set<const FRMess*> now;
        for (const auto& mess : world.mMesses) {
            now.insert(mess.get());
            if (!messesSeen.count(mess.get()))
                ++row.messes;
        }
        messesSeen = std::move(now);
        for (int slot = 0; slot < ShopWorld::kEscapeSlotCount; ++slot) {
            const bool active = world.mEscapedPets[slot].IsActive();
            if (active && !escapedWas[slot])
                ++row.escapes;
            escapedWas[slot] = active;
        }
        std::map<const FRCustomer*, int> still;
        for (const auto& customer : world.mCustomers) {
            // Waiting in turn is no fault: only a customer the pilot has no way to serve counts.
            if (!customer->CanInteract() || customer->IsServed() || Pilot::CanServe(world, *customer))
                continue;
            const int waited = waits.count(customer.get()) ? waits[customer.get()] + 1 : 1;
            still[customer.get()] = waited;
            if (waited > kUnservableLimit && unservable.insert(customer.get()).second) {
                std::ostringstream text;
                text << "customer type " << Number(customer->GetCustomerType()) << " wanting species "
                     << Number(customer->GetWishedSpecies()) << " colour " << Number(customer->GetWishedColour())
                     << (customer->WantsBowl() ? " +bowl" : "") << (customer->WantsAccessory() ? " +accessory" : "")
                     << (customer->WantsVetMark() ? " +vet" : "") << " unservable for 30 s";
                fault(text.str());
            }
        }
        waits = std::move(still);
        if (!challenge && world.mShiftTimeLeft <= 0 && !world.IsDayFinished() && ++closedTicks > closingLimit) {
            if (!stop)
                fault("the day was open " + std::to_string(gOptions->closingSeconds) + " s after closing (" +
                      WhoIsStillIn(world) + ")");
            stop = true;
        }
        if (!challenge && ticks >= kStoryDayLimit && !stop) {
            fault("the day was still open after 30 min");
            stop = true;
        }
        if (ticks >= tickLimit)
            stop = true;
    };

    Pilot pilot(game, tick);
    const bool trace = std::getenv("AUTOPILOT_TRACE") != nullptr;
    if (trace) {
        std::fprintf(stderr, "  week %d cash %d upgrades", number, world.mProgress.At(ProgressRecord::kCash));
        for (UpgradeId id : kUpgradeIds)
            if (world.HasUpgrade(id))
                std::fprintf(stderr, " %d", Number(id));
        std::fprintf(stderr, "; supplies");
        for (int kind = 0; kind < kSupplyCount; ++kind)
            if (world.HasSupply(kind))
                std::fprintf(stderr, " %d", kind);
        std::fprintf(stderr, "; accessories");
        for (AccessoryType type : kAccessoryTypes)
            if (auto* accessory = dynamic_cast<FRPetAccessory*>(world.GetSupplyByKind(AccessoryItemKind(type))))
                std::fprintf(stderr, " %d:%d", Number(type), accessory->GetStock());
        std::fprintf(stderr, "; stock");
        for (FRSalePet& pet : world.mSalePets)
            if (pet.GetAvailableCount() > 0)
                std::fprintf(stderr, " %d/%d:%d", Number(pet.GetSpecies()), Number(pet.GetColour()),
                             pet.GetAvailableCount());
        std::fprintf(stderr, "\n");
    }
    std::map<std::string, int> actionTicks;
    std::map<const FRCustomer*, int> seen;  // 1 in, 2 at the counter, 3 done
    while (!stop && !world.IsDayFinished()) {
        const int before = ticks;
        const int spent = pilot.Act();
        for (int i = spent; i < Pilot::kActionTicks && !stop && !world.IsDayFinished(); ++i)
            tick();
        if (!trace)
            continue;
        actionTicks[pilot.LastAction()] += ticks - before;
        // A customer gone frees its address for the next.
        for (auto it = seen.begin(); it != seen.end();) {
            const bool present = std::any_of(world.mCustomers.begin(), world.mCustomers.end(),
                                             [&](const auto& customer) { return customer.get() == it->first; });
            it = present ? std::next(it) : seen.erase(it);
        }
        for (const auto& customer : world.mCustomers) {
            int& stage = seen[customer.get()];
            const char* what = nullptr;
            if (stage < 1) {
                stage = 1;
                what = "in";
            }
            if (stage < 2 && customer->CanInteract()) {
                stage = 2;
                what = "counter";
            }
            const CustomerState state = customer->GetState();
            if (stage < 3 &&
                (customer->IsServed() || state == CustomerState::kLeaving || state == CustomerState::kGone)) {
                stage = 3;
                what = customer->IsServed() ? "served" : "WALKOUT";
            }
            if (what)
                std::fprintf(stderr, "  %6.1f %-8s type %d sp %d col %d%s%s%s mood %4.0f left %5.1f\n", ticks / 50.0,
                             what, Number(customer->GetCustomerType()), Number(customer->GetWishedSpecies()),
                             Number(customer->GetWishedColour()), customer->WantsBowl() ? " bowl" : "",
                             customer->WantsAccessory() ? " acc" : "", customer->WantsVetMark() ? " vet" : "",
                             customer->GetMood(), world.mShiftTimeLeft);
        }
    }
    if (trace) {
        std::fprintf(stderr, "  actions:");
        for (const auto& [name, spent] : actionTicks)
            std::fprintf(stderr, " %s %.1f s", name.c_str(), spent / 50.0);
        std::fprintf(stderr, "; customers still there %zu\n", world.mCustomers.size());
    }
    row.goal = world.GetDayGoal();
    row.expert = world.GetExpertGoal();
    row.earnings = world.GetDayEarnings();
    // A challenge day always ends in walk-outs: its score is the takings against the goals.
    row.met = challenge ? row.earnings >= row.goal : world.IsGoalMet();
    row.expertMet = challenge ? row.earnings >= row.expert : world.IsExpertGoalMet();
    row.served = world.mCustomersServed;
    row.pictureBytes = TTextureData::GetReloadableBytes();
    if (TSoundManager* sound = TSoundManager::Get())
        row.finishedSounds = sound->GetRetiredCount();
    row.walkOuts = world.GetWalkOuts();
    row.eventsDropped = int(world.mEvents.size());
    row.eventsFired = int(events) - row.eventsDropped;
    for (const std::string& line : ErrorLines(logStart))
        fault("log: " + line);
    return row;
}

void PlayStory(const AutopilotOptions& options, std::vector<WeekRow>& rows) {
    std::unique_ptr<TGame> game = NewGame();
    if (!game)
        return;
    // A later first week opens, with --reload, from the files a former run left in the player's
    // folder, as Continue does; else a new shop starts at that week.
    bool resumed = false;
    if (options.reload && options.first > 1) {
        game->GetWorld().LoadPlayerFile();
        resumed = game->GetWorld().LoadWeekSnapshot(options.first - 1);
        if (!resumed) {
            game.reset();
            if (!(game = NewGame()))
                return;
        }
    }
    if (!resumed)
        game->GetWorld().mProgress.At(ProgressRecord::kWeek) = options.first - 1;
    for (int week = options.first; week <= options.last; ++week) {
        game->PrepareNextWeek();
        ShopWorld* world = &game->GetWorld();
        GoShopping(*world);
        rows.push_back(PlayDay(*game, week, false));
        if (world->GetWeek() != week)
            rows.back().faults.push_back("the world played week " + std::to_string(world->GetWeek()));
        std::fprintf(stderr, "%s\n", FormatWeekRow(rows.back()).c_str());
        // The week flow: bank the takings, keep the week, save the player.
        world->BankDayEarnings();
        world->mWeekReached = std::max(world->mWeekReached, week);
        if (!world->SaveWeekSnapshot(week))
            rows.back().faults.push_back("the week's snapshot was not saved");
        world->SavePlayerFile();
        if (options.reload) {
            // As Continue does: a new world from the player file and the week's snapshot.
            game.reset();
            game = NewGame();
            if (!game)
                return;
            world = &game->GetWorld();
            world->LoadPlayerFile();
            if (!world->LoadWeekSnapshot(world->mWeekReached))
                rows.back().faults.push_back("the week's snapshot was not loaded");
        }
    }
}

void PlayChallenge(const AutopilotOptions& options, std::vector<WeekRow>& rows) {
    SetCurrentGameMode(GameModeOf(options.challenge));
    std::unique_ptr<TGame> game = NewGame();
    if (!game)
        return;
    game->PrepareNextWeek();
    // The adoption screen's difficulty panel: the store pet that sets the level up.
    game->GetWorld().ChooseStorePet(ShopWorld::StorePetOfLevel(options.challenge));
    rows.push_back(PlayDay(*game, Number(options.challenge), true));
}

void InsideTheEngine(TApplication* application, const char*) {
    TGameSession session(application);
    SetGlobalSetting(kSettingWorldSeed, std::to_string(gOptions->seed).c_str());
    if (GameContext* context = GameContext::Get()) {
        // A kept player folder already knows the player: chosen again.
        context->CreateNewUser(TString("Autopilot"));
        for (int i = 0; i < context->GetNumUsers(); ++i)
            if (context->GetUserName(i) == "Autopilot")
                context->SetCurrentUser(i);
    }
    SetApplicationTimeSource(&FakeTime);
    if (gScene) {
        if (std::unique_ptr<TGame> game = NewGame())
            (*gScene)(*game, [&game] { TickGame(*game); });
    } else if (gOptions->challenge != ChallengeLevel::kNone) {
        PlayChallenge(*gOptions, *gRows);
    } else {
        PlayStory(*gOptions, *gRows);
    }
    SetApplicationTimeSource(nullptr);
}

}  // namespace

bool RunScene(const AutopilotOptions& options, const std::function<void(TGame&, const std::function<void()>&)>& scene) {
    std::vector<WeekRow> rows;
    gScene = &scene;
    const bool started = RunAutopilot(options, rows);
    gScene = nullptr;
    return started;
}

bool RunAutopilot(const AutopilotOptions& options, std::vector<WeekRow>& rows) {
    gOptions = &options;
    gRows = &rows;
    ClearGlobalSettings();
    SetGameSettings();
    RegisterGameLayers();
    // As the game's own entry joins its arguments: the folder may hold spaces.
    const char* const arguments[] = {"autopilot", "-wd=" TW_SOURCE_DIR};
    const int status = EngineMain(JoinArguments(2, arguments).CStr(), 1, InsideTheEngine, false);
    ClearGlobalSettings();
    SetEngineLayers(TEngineLayers());
    gOptions = nullptr;
    gRows = nullptr;
    return status == 0;
}

std::string AutopilotHeader() {
    return "week  goal expert  earned verdict served walkouts messes escapes tutorials fired dropped faults";
}

std::string FormatWeekRow(const WeekRow& row) {
    char text[256];
    const char* verdict = row.expertMet ? "expert" : row.met ? "met" : "MISSED";
    std::snprintf(text, sizeof text, "%s%-3d %5d %6d %7d %-7s %6d %8d %6d %7d %9d %5d %7d %zu",
                  row.challenge ? "C" : "W", row.week, row.goal, row.expert, row.earnings, verdict, row.served,
                  row.walkOuts, row.messes, row.escapes, row.tutorials, row.eventsFired, row.eventsDropped,
                  row.faults.size());
    std::string line(text);
    for (const std::string& fault : row.faults)
        line += "\n      fault: " + fault;
    return line;
}
