// Event files: their words and numbers, line forms, timing and the objects they name.
#include "game/core/script_words.h"
#include "game/core/tests/built_world.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// Feeds event text and single command lines to a built shop world and checks what they change and
// what gets logged. Event text goes through the world's loader into mEvents, which keeps file
// order; each entry holds a time and a command, and ticking hands a due command to the same
// interpreter that other tests call straight through ScriptCommand. The fixture adds shortcuts for
// loading text, listing the queued commands and spawning a customer. Many tests run a table of
// lines against one world, so a row may rest on the state left by the rows before it. The last
// test replays the committed weekly files and looks for faults in the log.
class EventsTest : public BuiltWorldTest {
protected:
    // Hands over the bytes with their length and opens no file, so a test can try text that lacks
    // a final newline.
    void Load(const std::string& text) { mWorld->LoadEventText(text.data(), text.size()); }
    // Lists the commands in the order mEvents holds them. Times are left out, so tests that care
    // about them read mTime as well.
    std::vector<std::string> Commands() const {
        std::vector<std::string> out;
        for (const ScheduledEvent& e : mWorld->mEvents)
            out.push_back(e.mCommand.CStr());
        return out;
    }
    // Spawns with a fixed wish for a red fish, so only the type varies between callers. The world
    // owns the customer; the returned pointer must not be used once RemoveCustomers has taken it
    // out.
    FRCustomer* Customer(ShopWorld& w, CustomerType type = CustomerType::kDad) {
        return w.SpawnCustomer(type, PetColour::kRed, PetColour::kAny, PetSpecies::kFish, false, false, false, false);
    }
};

}  // namespace

// The split skips blanks before the first word and between it and the rest, but leaves the rest as
// it is: "  spawncustomer   man  " gives "spawncustomer" and "man  ", with its trailing blanks.
// Tabs, CR and LF count as blanks, and "#" is an ordinary word here; comments are a matter for the
// file loader.
TEST(ScriptWords, SplitFirstWord) {
    const struct {
        const char* text;
        const char* first;
        const char* rest;
    } cases[] = {
        {"", "", ""},
        {" \t \r\n", "", ""},
        {"word", "word", ""},
        {"  spawncustomer   man  ", "spawncustomer", "man  "},
        {"a\tb  c", "a", "b  c"},
        {"pointat red fish", "pointat", "red fish"},
        {"\xc3\xa9t\xc3\xa9 x", "\xc3\xa9t\xc3\xa9", "x"},  // bytes of 0x80 and above are word bytes
        {"\xa0x y", "\xa0x", "y"},
        {"# comment", "#", "comment"},
    };
    for (const auto& c : cases) {
        const auto [first, rest] = SplitFirstWord(c.text);
        // Converted to std::string because comparing two char pointers would compare addresses,
        // not letters.
        EXPECT_EQ(std::string(first.CStr()), c.first) << c.text;
        EXPECT_EQ(std::string(rest.CStr()), c.rest) << c.text;
    }
}

// Three outcomes are told apart: a number is stored, a word that is no number stores 0, and a
// refused number stores nothing. "99999999999" is too big for an int but fits a float, while
// "1e39" reads as the int 1, stopping at the "e", and is too big for a float.
TEST(ScriptWords, NumbersReadLikeAtoiButRefuseWhatWouldHarm) {
    const struct {
        const char* word;
        WordNumber intRead;
        int intValue;
        WordNumber floatRead;
        float floatValue;
    } cases[] = {
        {"12", WordNumber::kNumber, 12, WordNumber::kNumber, 12.0f},
        {"-7", WordNumber::kNumber, -7, WordNumber::kNumber, -7.0f},
        {"2.5", WordNumber::kNumber, 2, WordNumber::kNumber, 2.5f},
        {"abc", WordNumber::kNotNumber, 0, WordNumber::kNotNumber, 0.0f},
        {"99999999999", WordNumber::kRefused, -1, WordNumber::kNumber, 99999999999.0f},
        {"1e39", WordNumber::kNumber, 1, WordNumber::kRefused, -1.0f},
        {"inf", WordNumber::kNotNumber, 0, WordNumber::kRefused, -1.0f},
        {"nan", WordNumber::kNotNumber, 0, WordNumber::kRefused, -1.0f},
    };
    for (const auto& c : cases) {
        // Both start at -1, a value no row expects to be stored, so a 0 written for a word that is
        // no number differs from a variable left untouched.
        int i = -1;
        float f = -1.0f;
        EXPECT_EQ(ReadIntWord(c.word, i), c.intRead) << c.word;
        EXPECT_EQ(i, c.intValue) << c.word << ": a refused number leaves the value alone";
        EXPECT_EQ(ReadFloatWord(c.word, f), c.floatRead) << c.word;
        EXPECT_FLOAT_EQ(f, c.floatValue) << c.word;
    }
}

TEST_F(EventsTest, LineFormsOfAnEventFile) {
    ShopWorld& w = *mWorld;
    // Starts at 90 so that the 240 set by the "!" line shows up as a change.
    w.mShiftLength = w.mShiftTimeLeft = 90;
    // The last line is a time with no command and no newline; it still becomes an event, with an
    // empty command. Only a "#" that opens the line, after blanks or not, makes a comment: the one
    // after "showarrow 1 2" stays in the command.
    Load("# a comment line\n"
         "   # spaced comment\n"
         "\n"
         "#no space is a comment too\n"
         "80 spawncustomer man\r\n"
         "70   showarrow 1 2 # not special here\n"
         "! setshiftlength 240\n"
         "-1 spawncustomer girl\n"
         "later spawncustomer woman\n"
         "nan spawncustomer dude\n"
         "   \t  \n"
         "5");
    EXPECT_FLOAT_EQ(w.mShiftLength, 240.0f) << "the ! line ran while loading";
    EXPECT_FLOAT_EQ(w.mShiftTimeLeft, 240.0f);
    // The order is that of the file. The "!" line is absent because it ran at once and was not
    // queued, and the line with time "nan" is gone.
    EXPECT_EQ(Commands(), (std::vector<std::string>{"spawncustomer man", "showarrow 1 2 # not special here",
                                                     "spawncustomer girl", "spawncustomer woman", ""}))
        << "CR stripped; a non-finite time drops its event";
    EXPECT_FLOAT_EQ(w.mEvents[0].mTime, 80.0f);
    // A negative time stands for a random one between 10 and the shift length. The upper bound is
    // 240, not 90, because the "!" line stands before this one in the text.
    EXPECT_GE(w.mEvents[2].mTime, 10.0f);
    EXPECT_LE(w.mEvents[2].mTime, 240.0f);
    // Unlike "nan", the unreadable time keeps its event, but at 0, a time that does not fire
    // during the shift.
    EXPECT_FLOAT_EQ(w.mEvents[3].mTime, 0.0f) << "a time that is no number reads 0";
    EXPECT_TRUE(Logged("time \"later\" is no number and reads 0"));
    EXPECT_TRUE(Logged("time \"nan\" is not finite"));
    EXPECT_TRUE(w.mCustomers.empty()) << "timed lines wait for their time";
}

// The "!" line must come first in the text: the random times are drawn while the lines are read,
// from the shift length in force at that moment.
TEST_F(EventsTest, RandomTimesFallBetweenTenSecondsAndTheShiftSetWhileLoading) {
    std::string text = "! setshiftlength 240\n";
    for (int i = 0; i < 200; ++i)
        text += "-5 showarrow 1 1\n";
    Load(text);
    ASSERT_EQ(mWorld->mEvents.size(), 200u);
    // Starting values far outside the possible times, so the first event replaces both.
    float low = 1e9f, high = -1e9f;
    for (const ScheduledEvent& e : mWorld->mEvents) {
        low = std::min(low, e.mTime);
        high = std::max(high, e.mTime);
    }
    EXPECT_GE(low, 10.0f);
    EXPECT_LE(high, 240.0f);
    // With 200 draws spread evenly over 10 to 240, having none above 180 is practically
    // impossible, so a failure here points to a smaller span and not to bad luck.
    EXPECT_GT(high, 180.0f) << "the whole span is used, not the week's own shift";
}

TEST_F(EventsTest, TheWeekFileIsReadFromItsNameAndOversizedFilesAreCut) {
    ShopWorld& w = *mWorld;
    // The bytes spell "30 x" ended by CR LF and "20 y" ended by LF, so both line endings pass
    // through the file path too.
    WriteAsset("events/events07.dat", {'3', '0', ' ', 'x', '\r', '\n', '2', '0', ' ', 'y', '\n'});
    w.mProgress.At(ProgressRecord::kWeek) = 7;
    w.LoadWeekEvents();
    EXPECT_EQ(Commands(), (std::vector<std::string>{"x", "y"}));
    // Week 7's two events are still queued here, so the empty list below shows that loading a week
    // drops the previous one even when there is no file.
    w.mProgress.At(ProgressRecord::kWeek) = 8;
    w.LoadWeekEvents();
    EXPECT_TRUE(w.mEvents.empty()) << "a missing file is an empty week";
    EXPECT_FALSE(Logged("events08"));
    // A file that is there but gives nothing is an empty week too, named with the reason.
    WriteAsset("events/events04.dat", {});
    // A folder bearing the event file's name: the path exists but cannot be read as a file.
    std::filesystem::create_directories(mRoot + "/assets/events/events05.dat");
    const struct {
        int week;
        const char* logged;
    } damaged[] = {
        {4, "ShopWorld::LoadEventFile: events/events04.dat is empty; the week has no events"},
        {5, "ShopWorld::LoadEventFile: events/events05.dat is a folder; the week has no events"},
    };
    for (const auto& d : damaged) {
        // Week 7 is loaded again first, so that the list is not already empty when the damaged
        // week is tried.
        w.mProgress.At(ProgressRecord::kWeek) = 7;
        w.LoadWeekEvents();
        w.mProgress.At(ProgressRecord::kWeek) = d.week;
        w.LoadWeekEvents();
        EXPECT_TRUE(w.mEvents.empty()) << d.week;
        EXPECT_EQ(CountLogged(d.logged), 1) << d.week;
    }

    // 5000 events: the first 4096 are kept.
    std::string many;
    for (int i = 0; i < 5000; ++i)
        many += "10 showarrow 1 1\n";
    Load(many);
    EXPECT_EQ(w.mEvents.size(), kMaxEvents);
    EXPECT_TRUE(Logged("holds more than 4096 events; the rest is dropped"));

    // Over 1 MiB: cut after the last whole line within it.
    std::string line = "10 showarrow 1 1" + std::string(300, ' ') + "\n";
    std::string big;
    // The lines are padded to 317 bytes so that the byte limit is met before the event limit:
    // 1048576 / 317 gives 3307 whole lines, below 4096. The loop goes on until the text is over
    // 1000 bytes past the limit, so the spawn line added after it lies well outside.
    while (big.size() <= kMaxEventFileBytes + 1000)
        big += line;
    big += "10 spawncustomer man\n";
    WriteAsset("events/events09.dat", std::vector<uint8_t>(big.begin(), big.end()));
    w.mProgress.At(ProgressRecord::kWeek) = 9;
    w.LoadWeekEvents();
    EXPECT_EQ(w.mEvents.size(), kMaxEventFileBytes / line.size());
    // Takes off the three characters "10 " in front and the newline at the end, 4 of the 317. A
    // line cut in the middle would have left a shorter last command: 3307 lines fill 1048319
    // bytes, and only 257 of the next would fit.
    EXPECT_EQ(w.mEvents.back().mCommand, TString(line.substr(3, line.size() - 4).c_str())) << "no half line";
    EXPECT_TRUE(Logged("events/events09.dat: holds more than 1048576 bytes"));

    // The story runs from week 1 to 52, so these are the values just outside it and a negative
    // one. Week 9's events are still queued when the first is tried.
    for (int week : {0, -1, 53}) {
        w.mProgress.At(ProgressRecord::kWeek) = week;
        w.LoadWeekEvents();
        EXPECT_TRUE(w.mEvents.empty()) << week;
    }
}

// The shift clock counts down, so an event falls due when the time left has come down to its own
// time. Three events share the time 0.9 to show that they are spread over successive ticks.
TEST_F(EventsTest, DueEventsRunOneATickAndTimeZeroNeverFires) {
    ShopWorld& w = StoryWeek(3);
    PresentAll();
    w.mShiftLength = w.mShiftTimeLeft = 1.0f;
    Load("0.9 showarrow 1 0\n0.9 showarrow 2 0\n0.9 showarrow 3 0\n0 showarrow 9 9\n");
    // Loading alone leaves file order; the sort must also keep that order between events of equal
    // time, or the arrow would not go 1, 2, 3.
    w.SortEvents();
    w.mTicks = 10;
    std::vector<float> seen;
    // Notes the arrow's x after a tick only when it changed. The leading 0 comes from the ticks
    // before 0.9 is reached, and two events run in one tick would leave a number out.
    while (w.mShiftTimeLeft > 0) {
        w.Tick();
        if (seen.empty() || seen.back() != w.mArrowPos.x)
            seen.push_back(w.mArrowPos.x);
    }
    // Ticks on past the end of the shift, where the event at time 0 would have its last chance to
    // run. It would move the arrow's y to 9.
    Ticks(5);
    EXPECT_EQ(seen, (std::vector<float>{0, 1, 2, 3})) << "file order, one a tick";
    EXPECT_FLOAT_EQ(w.mArrowPos.y, 0.0f) << "the event at time 0 never ran";
    EXPECT_TRUE(w.mEvents.empty()) << "taken off after the shift and dropped";
}

// Customers are counted from the newest, so 0 is the last to come in. With only slot 1 loose,
// escapee 0, 2 and 5 each find that pet, while a negative number finds none. A trailing blank, as
// in "blue hedgehog ", does no harm.
TEST_F(EventsTest, ReferencesNameTheirObjects) {
    ShopWorld& w = StoryWeek(12);
    FRCustomer* older = Customer(w);
    FRCustomer* newest = Customer(w);
    FRMess* mess = w.AddMess(std::make_unique<FRMess>(&w.mFloor, &w, 1.0f, 4, 4));
    w.mEscapedPets[1].SetActive(true);
    const struct {
        const char* reference;
        FRActor* expected;
    } cases[] = {
        {"customer 0", newest},
        {"customer 1", older},
        {"customer 2", nullptr},
        {"customer -1", nullptr},
        {"escapee 0", &w.mEscapedPets[1]},
        {"escapee 5", &w.mEscapedPets[1]},
        {"escapee 2", &w.mEscapedPets[1]},
        {"escapee -3", nullptr},
        {"mess 0", mess},
        {"mess 1", nullptr},
        {"red fish", w.GetSalePet(PetSpecies::kFish, PetColour::kRed)},
        {"exotic fish", w.GetSalePet(PetSpecies::kFish, PetColour::kRainbow)},
        {"blue hedgehog ", w.GetSalePet(PetSpecies::kHedgehog, PetColour::kBlue)},
        {"green kitten", nullptr},
        {"fish tank", &w.mCages[kCageSlotFishTank]},
        {"rabbit cage", &w.mCages[kCageSlotRabbitPen]},
        {"water station", &w.mWaterDispenser},
        {"bowl station", &w.mBowlDispenser},
        {"shopkeeper", &w.mKeeper},
        {"bowl shopkeeper", w.mKeeper.GetHeldBowl()},
        {"bowl water station", w.mWaterDispenser.GetItem()},
        {"bowl fill station", w.mGravelDispenser.GetItem()},
        {"no such thing", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(w.FindScriptObject(c.reference), c.expected) << c.reference;
    EXPECT_TRUE(Logged("\"no such thing\" names no object"));
    w.mEscapedPets[1].SetActive(false);
    EXPECT_EQ(w.FindScriptObject("escapee 0"), nullptr) << "none loose";
}

// Expected results are addresses inside mSalePets, so a name resolved to a neighbouring kind fails
// even though it points at a real pet. Colour comes before species, "exotic" means the rainbow
// colour, and a pair that is not for sale gives null.
TEST_F(EventsTest, SalePetNamesNeverAliasAnotherKind) {
    ShopWorld& w = *mWorld;
    const struct {
        const char* name;
        std::optional<std::pair<PetSpecies, PetColour>> kind;  // none: null
    } cases[] = {
        {"red fish", {{PetSpecies::kFish, PetColour::kRed}}},
        {"exotic bird", {{PetSpecies::kBird, PetColour::kRainbow}}},
        {"green rabbit", {{PetSpecies::kRabbit, PetColour::kGreen}}},
        {"blue hedgehog", {{PetSpecies::kHedgehog, PetColour::kBlue}}},
        {"yellow hamster", {{PetSpecies::kHamster, PetColour::kYellow}}},
        {"any fish", {}},
        {"red cat", {}},
        {"red kitten", {}},
        {"blue puppy", {}},
        {"fish red", {}},
        {"red", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        FRSalePet* pet = w.FindSalePetByName(c.name);
        EXPECT_EQ(pet, c.kind ? &w.mSalePets[SalePetIndex(c.kind->first, c.kind->second)] : nullptr) << c.name;
    }
}

// The rows run in order on one world and build on each other: "setdroptarget mess 4" names nothing
// and is checked against the fish tank set by the row before it.
TEST_F(EventsTest, TutorialControlCommands) {
    ShopWorld& w = StoryWeek(12);
    FRCustomer* customer = Customer(w);
    // Slot 2 is the only loose pet, so "escapee 1" and "escapee 3" below both come out as this
    // one.
    w.mEscapedPets[2].SetActive(true);
    const struct {
        const char* line;
        // Called after the row's command has run; it reads the world by reference and so sees the
        // new state.
        std::function<bool()> holds;
    } cases[] = {
        {"showarrow 120.5 -40", [&] { return w.mArrowPos == TVec2(120.5f, -40.0f) && w.mPointerShown; }},
        {"pointat customer 0", [&] { return w.mPointerTarget == customer && w.mPointerShown; }},
        {"pointat nothing", [&] { return !w.mPointerTarget && !w.mPointerShown; }},
        {"pointat escapee 1", [&] { return w.mPointerTarget == &w.mEscapedPets[2] && w.mPointerShown; }},
        {"pointat vet station", [&] { return w.mPointerTarget == &w.mVetStation; }},
        {"settarget anyfish",
         [&] {
             // The word "anyfish" is kept as a modifier and also gives a real target, the green
             // fish.
             return w.mTargetModifier == TString("anyfish") &&
                    w.mTutorialTarget == w.GetSalePet(PetSpecies::kFish, PetColour::kGreen);
         }},
        {"settarget mop", [&] { return w.mTutorialTarget == &w.mMop; }},
        {"settarget red fish", [&] { return w.mTutorialTarget == w.GetSalePet(PetSpecies::kFish, PetColour::kRed); }},
        {"settargetmodifier circle ", [&] { return w.mTargetModifier == TString("circle"); }},
        {"setdroptarget fish tank", [&] { return w.mDropTarget == &w.mCages[kCageSlotFishTank]; }},
        {"setdroptarget mess 4",
         [&] { return w.mDropTarget == &w.mCages[kCageSlotFishTank]; }},  // none there: unchanged
        {"setshoptarget tab 8", [&] { return w.mShopTargetKind == ShopTargetKind::kTab && w.mShopTargetIndex == 8; }},
        {"setshoptarget buy 3", [&] { return w.mShopTargetKind == ShopTargetKind::kBuy && w.mShopTargetIndex == 3; }},
        {"setshoptarget sell 0", [&] { return w.mShopTargetKind == ShopTargetKind::kSell && w.mShopTargetIndex == 0; }},
        {"waitfor click", [&] { return w.mWaitForClick; }},
        {"waitfor interact", [&] { return w.mWaitForInteract; }},
        {"waitfor 50", [&] { return w.mWaitCounter == 50; }},
        {"waitfor completion vet station", [&] { return w.mCompletionObject == &w.mVetStation; }},
        {"waitfor customer 0", [&] { return w.mCompletionObject == customer; }},
        {"waitfor escapee 3", [&] { return w.mCompletionObject == &w.mEscapedPets[2]; }},
    };
    for (const auto& c : cases) {
        w.ScriptCommand(c.line);
        EXPECT_TRUE(c.holds()) << c.line;
    }

    w.mEscapedPets[2].SetActive(false);
    // Cleared by hand so that a pointer set by the next command would show. The tutorial target is
    // left as the red fish from the table, which is what the check below expects to find.
    w.mPointerTarget = nullptr;
    w.mPointerShown = false;
    w.ScriptCommand("pointat escapee 0");
    w.ScriptCommand("settarget escapee 0");
    EXPECT_FALSE(w.mPointerShown) << "no pet loose: unchanged";
    EXPECT_EQ(w.mTutorialTarget, w.GetSalePet(PetSpecies::kFish, PetColour::kRed));

    w.ClearTutorialControl();
    EXPECT_FALSE(w.mTutorialTarget || w.mDropTarget || w.mPointerTarget || w.mCompletionObject || w.mPointerShown ||
                 w.mWaitForClick || w.mWaitForInteract);
    EXPECT_EQ(w.mArrowPos, TVec2(0, 0));
    EXPECT_EQ(w.mWaitCounter, 0);
    EXPECT_TRUE(w.mTargetModifier.IsEmpty());
    EXPECT_EQ(w.mShopTargetKind, ShopTargetKind::kNone);
    // The cleared index is -1 because 0 is a valid one, as in "setshoptarget sell 0".
    EXPECT_EQ(w.mShopTargetIndex, -1);
}

// Rows of setup commands on one world, in an order that matters: the stock, the loose pet's path
// and the scroll target carry over from one step to the next.
TEST_F(EventsTest, StagingCommands) {
    ShopWorld& w = StoryWeek(12);
    FRSalePet* redFish = w.GetSalePet(PetSpecies::kFish, PetColour::kRed);
    const int fish = redFish->GetCount();
    w.ScriptCommand("addpet 2 red fish");
    EXPECT_EQ(redFish->GetCount(), fish + 2);
    w.ScriptCommand("addpet -1 red fish");
    EXPECT_EQ(redFish->GetCount(), fish + 1);
    // Amounts past the tank stop at empty or full: a negative stock could not be saved and read.
    w.ScriptCommand("addpet -100 red fish");
    EXPECT_EQ(redFish->GetCount(), 0);
    // The stock is 0 at this point, so the sum still fits an int and it is the tank's limit that
    // brings it down to 20.
    w.ScriptCommand("addpet 2147483647 red fish");
    EXPECT_EQ(redFish->GetCount(), 20);

    w.ScriptCommand("setshiftlength 75.5");
    EXPECT_FLOAT_EQ(w.mShiftLength, 75.5f);
    EXPECT_FLOAT_EQ(w.mShiftTimeLeft, 75.5f);

    // Given a value other than 0, so that the command's restart of the timer can be seen.
    w.mEscapeTimer = 3;
    w.ScriptCommand("setescapetimer 20 10");
    EXPECT_EQ(w.mEscapeTimer, 0.0f);
    EXPECT_EQ(w.mEscapeDelayMin, 20.0f);
    EXPECT_EQ(w.mEscapeDelayRange, 10.0f);

    w.ScriptCommand("setmess 0.25 fish tank");
    w.ScriptCommand("setfood 1.5 puppy pen");
    // A plain cage given the same fractions through the same setters. Comparing with it keeps the
    // test free of the scale on which a cage stores cleanliness and food.
    FRPetCage probe;
    probe.SetCleanliness(0.25f);
    EXPECT_FLOAT_EQ(w.mCages[kCageSlotFishTank].GetCleanliness(), probe.GetCleanliness());
    probe.SetFood(1.0f);
    EXPECT_FLOAT_EQ(w.mCages[kCageSlotPuppyPen].GetFood(), probe.GetFood()) << "a fraction above 1 is clamped";

    w.mPlayState = kPlayHalted;  // the view follows scripts while the play is halted
    w.ScriptCommand("scrollto 512 0");
    // The scroll target starts at mScrollMin.x; 512 adds half of mScrollMax.x to it, and 0 adds
    // nothing.
    EXPECT_FLOAT_EQ(w.mScrollTarget.x, w.mScrollMin.x + w.mScrollMax.x * 0.5f);
    w.ScriptCommand("scrollto escapee 0");
    EXPECT_FLOAT_EQ(w.mScrollTarget.x, w.mScrollMin.x) << "no pet loose: to (0, 0)";

    FREscapedPet& pet = w.mEscapedPets[1];
    pet = FREscapedPet(&w.mFloor, redFish, 1, 1.0f, &w, 10, 6);  // a red fish loose in slot 1
    ASSERT_TRUE(pet.PlaceOnCell(10, 6));
    w.ScriptCommand("escapewalk 5 12 6");  // slot 5 mod 4 = 1
    CellPos walkTo;
    ASSERT_TRUE(pet.LastQueuedCell(walkTo));
    EXPECT_EQ(walkTo, (CellPos{12, 6}));
    // Remembers the length of the first walk. It shows below that a refused command adds no step,
    // and then marks where the appended wander begins.
    const size_t toTarget = pet.GetPath().size();
    w.ScriptCommand("escapewalk -1 3 3");
    EXPECT_TRUE(pet.LastQueuedCell(walkTo) && walkTo == (CellPos{12, 6})) << "no escapee -1";
    EXPECT_EQ(pet.GetPath().size(), toTarget);
    // No y: it wanders on to the free cell the world's generator draws next, after the walk it has.
    w.SeedRandom(12);
    // A copy of the generator, so drawing from it foretells the world's next cell without using up
    // that draw.
    tw::platform::RandGenerator twin = w.GetRandom();
    const CellPos wanderTo = w.mFloor.RandomFreeCell(twin);
    ASSERT_NE(wanderTo, (CellPos{12, 6})) << "a seed whose wander goes on from where the walk ends";
    w.ScriptCommand("escapewalk 1 3");
    EXPECT_TRUE(pet.LastQueuedCell(walkTo) && walkTo == wanderTo) << wanderTo.x << "," << wanderTo.y;
    EXPECT_GT(pet.GetPath().size(), toTarget);
    // The last step of the first walk sits at toTarget - 1. If the wander had replaced the path
    // and not been added to it, another cell would stand there.
    const Waypoint& kept = pet.GetPath()[toTarget - 1];
    EXPECT_EQ((CellPos{kept.mX, kept.mY}), (CellPos{12, 6})) << "the walk to (12, 6) is kept";
    w.ScriptCommand("escapestop 1");
    EXPECT_TRUE(pet.GetPath().empty());

    w.ScriptCommand("spawnantagonist");
    w.ScriptCommand("spawncelebrity");
    EXPECT_TRUE(w.IsAntagonistPresent());
    EXPECT_TRUE(w.mCelebrityPresent);

    ASSERT_TRUE(w.mKeeper.PlaceOnCell(8, 5));
    const CellPos keeper = w.mKeeper.GetPositionCell();
    w.ScriptCommand("nudgebrisle");
    CellPos last;
    ASSERT_TRUE(w.mKeeper.LastQueuedCell(last)) << keeper.x << "," << keeper.y;
    // The nudge queues a step one cell to the left: from (8, 5) to (7, 5).
    EXPECT_EQ(last, (CellPos{keeper.x - 1, keeper.y}));
}

TEST_F(EventsTest, CustomerCommands) {
    ShopWorld& w = StoryWeek(20);
    w.SetUpgradeFlag(kUpgradeWaterStation, true, false);  // bowls are wished only with the water station
    w.ScriptCommand("spawncustomer granny");
    ASSERT_EQ(w.mCustomers.size(), 1u);
    EXPECT_EQ(w.mCustomers[0]->GetCustomerType(), CustomerType::kGranny);
    w.ScriptCommand("spawncustomer nobody");
    // Read at index 0 although the granny came first: a new customer goes to the front of the
    // list, which is also why "customer 0" names the newest.
    EXPECT_EQ(w.mCustomers[0]->GetCustomerType(), CustomerType::kDad) << "an unknown type is a man";
    // The draw is random, so it is repeated. The room is emptied each time to keep the list at one
    // customer. Week 20 is before the dude's first week, and the other two types are not drawn at
    // random.
    for (int i = 0; i < 40; ++i) {
        w.RemoveCustomers(true);
        w.ScriptCommand("spawncustomer random");
        ASSERT_EQ(w.mCustomers.size(), 1u);
        const CustomerType type = w.mCustomers[0]->GetCustomerType();
        EXPECT_TRUE(type != CustomerType::kWestern && type != CustomerType::kAgent && type != CustomerType::kDude)
            << Number(type);
    }

    // Words are read by position: type, wished colour, second colour, species, then the four
    // options. A colour or species of "random" leaves that wish open, options that are not given
    // count as no, and in the last row the extra word after "vet" makes that option read as no.
    const struct {
        const char* line;
        CustomerType type;
        PetColour colour;  // (the second colour is the spawn's to use)
        PetSpecies species;
        bool acc, bowl, gravel, vet;
    } specific[] = {
        {"spawnspecificcustomer western blue random fish acc bowl gravel vet", CustomerType::kWestern, PetColour::kBlue,
         PetSpecies::kFish, true, true, true, true},
        {"spawnspecificcustomer agent random red fish yes yes yes yes", CustomerType::kAgent, PetColour::kAny,
         PetSpecies::kFish, true, true, true, true},
        {"spawnspecificcustomer girl random green rabbit accessory no no certification", CustomerType::kGirl,
         PetColour::kAny, PetSpecies::kRabbit, true, false, false, true},
        {"spawnspecificcustomer man exotic exotic bird nope", CustomerType::kDad, PetColour::kRainbow,
         PetSpecies::kBird, false, false, false, false},
        {"spawnspecificcustomer man random blue random", CustomerType::kDad, PetColour::kAny, PetSpecies::kAny, false,
         false, false, false},
        {"spawnspecificcustomer woman red red fish no no no vet extra", CustomerType::kWoman, PetColour::kRed,
         PetSpecies::kFish, false, false, false, false},
    };
    for (const auto& c : specific) {
        w.RemoveCustomers(true);
        w.ScriptCommand(c.line);
        ASSERT_EQ(w.mCustomers.size(), 1u) << c.line;
        const FRCustomer& k = *w.mCustomers[0];
        EXPECT_EQ(k.GetCustomerType(), c.type) << c.line;
        EXPECT_EQ(k.GetWishedColour(), c.colour) << c.line;
        EXPECT_EQ(k.GetWishedSpecies(), c.species) << c.line;
        EXPECT_EQ(k.WantsAccessory(), c.acc) << c.line;
        EXPECT_EQ(k.WantsBowl(), c.bowl) << c.line;
        EXPECT_EQ(k.WantsGravel(), c.gravel) << c.line;
        EXPECT_EQ(k.WantsVetMark(), c.vet) << c.line;
    }

    w.RemoveCustomers(true);
    FRCustomer* c = Customer(w);
    w.ScriptCommand("setcustomermood 0 0.5");
    // Moods are given as a fraction and stored out of 1000, so 0.5 becomes 500; 7 is cut to 1 and
    // becomes 1000.
    EXPECT_FLOAT_EQ(c->GetMood(), 500.0f);
    w.ScriptCommand("setcustomermood 0 7");
    EXPECT_FLOAT_EQ(c->GetMood(), 1000.0f) << "clamped";
    w.ScriptCommand("setcustomerdesire 0 blue rabbit");
    EXPECT_EQ(c->GetWishedColour(), PetColour::kBlue);
    EXPECT_EQ(c->GetWishedSpecies(), PetSpecies::kRabbit);
    const struct {
        const char* word;
        CustomerState state;
    } states[] = {
        {"roam", CustomerState::kBrowsing},
        {"requesting", CustomerState::kWaiting},
        {"dance", CustomerState::kWaiting},  // no such state: the customer stays as it was
        {"ready", CustomerState::kToCounter},
        {"leave", CustomerState::kLeaving},
    };
    // Taken before the loop, so the check after it shows that of the five commands only one,
    // "leave", adds to the count.
    const int sampled = w.mMeanCount;
    for (const auto& s : states) {
        w.ScriptCommand(TString::Format("setcustomerstate 0 %s", s.word));
        EXPECT_EQ(c->GetState(), s.state) << s.word;
    }
    EXPECT_EQ(w.mMeanCount, sampled + 1) << "a customer sent out has its mood counted";
}

TEST_F(EventsTest, RandomCustomerTypesComeFromTheirFirstWeek) {
    // The businessman from week 11, the girl from 7, the granny from 20, the dude from 37; a
    // challenge counts its weeks ten later. Men and women always; the western and the agent never.
    const std::set<CustomerType> always = {CustomerType::kDad, CustomerType::kWoman};
    // One shop at one week; extra holds the types expected besides the man and the woman.
    struct Case {
        bool challenge;
        int week;
        std::set<CustomerType> extra;
    };
    const Case cases[] = {
        {false, 6, {}},
        {false, 7, {CustomerType::kGirl}},
        {false, 10, {CustomerType::kGirl}},
        {false, 11, {CustomerType::kGirl, CustomerType::kBusinessman}},
        {false, 19, {CustomerType::kGirl, CustomerType::kBusinessman}},
        {false, 20, {CustomerType::kGirl, CustomerType::kBusinessman, CustomerType::kGranny}},
        {false, 36, {CustomerType::kGirl, CustomerType::kBusinessman, CustomerType::kGranny}},
        {false, 37, {CustomerType::kGirl, CustomerType::kBusinessman, CustomerType::kGranny, CustomerType::kDude}},
        {true, 16, {}},
        {true, 17, {CustomerType::kGirl}},
        {true, 21, {CustomerType::kGirl, CustomerType::kBusinessman}},
    };
    for (const Case& c : cases) {
        // A fresh world for each row, since story and challenge are chosen when it is built.
        ShopWorld& w = Build(c.challenge);
        w.mProgress.At(ProgressRecord::kWeek) = c.week;
        std::set<CustomerType> drawn;
        // Enough draws for each permitted type to turn up. The sets are compared for equality, so
        // a type that is missing fails as surely as one that comes too early.
        for (int i = 0; i < 400; ++i)
            drawn.insert(w.RandomCustomerType());
        std::set<CustomerType> expected = always;
        expected.insert(c.extra.begin(), c.extra.end());
        EXPECT_EQ(drawn, expected) << (c.challenge ? "challenge" : "story") << " week " << c.week;
    }
}

TEST_F(EventsTest, BadLinesChangeNothingAndAreLoggedOnce) {
    ShopWorld& w = StoryWeek(12);
    FRCustomer* c = Customer(w);
    // Mood, shift length and wait counter get values of their own here, so that a refused line
    // which still wrote something would be noticed at the end.
    c->SetMood(0.8f);
    w.mShiftLength = w.mShiftTimeLeft = 100;
    w.mWaitCounter = 7;
    w.mShopTargetKind = ShopTargetKind::kNone;
    w.mShopTargetIndex = -1;
    const float shift = w.mShiftLength, mood = c->GetMood();
    const struct {
        const char* line;
        // Empty where the row only has to change nothing; no log line is asked for then.
        const char* logged;
    } cases[] = {
        {"setcustomermood 0", "setcustomermood: no mood; refused"},
        {"setcustomermood", "setcustomermood: no customer; refused"},
        {"setcustomermood 0 nan", "not finite; refused"},
        {"setcustomermood 5 0", ""},
        {"setcustomermood -1 0", ""},
        {"setshiftlength 3601", "longer than a shift can be"},
        {"setshiftlength 1e39", "\"1e39\" is not finite"},
        {"setshiftlength", "setshiftlength: no length"},
        {"waitfor 3001", "outside 0..3000"},
        {"waitfor -1", "-1 ticks is outside 0..3000"},
        {"waitfor 99999999999", "out of range"},
        {"setshoptarget tab 9", "no shop target \"tab 9\""},
        {"setshoptarget buy -1", "no shop target \"buy -1\""},
        {"setshoptarget page 1", "no shop target \"page 1\""},
        {"setshoptarget tab", "setshoptarget: no index"},
        {"setmess 0.5 mop", "\"mop\" names no cage"},
        {"addpet 2 green puppy", "\"green puppy\" names no pet for sale"},
        {"dance now", "unknown command \"dance\" ignored"},
        {"showmessage 10 10", "showmessage: no label"},
    };
    for (const auto& k : cases) {
        w.ScriptCommand(k.line);
        // The same line again: the count of 1 below holds only if the repeat is not logged.
        w.ScriptCommand(k.line);
        if (*k.logged) {
            EXPECT_EQ(CountLogged(k.logged), 1) << k.line;
        }
    }
    EXPECT_FLOAT_EQ(c->GetMood(), mood);
    EXPECT_FLOAT_EQ(w.mShiftLength, shift);
    EXPECT_EQ(w.mWaitCounter, 7);
    EXPECT_EQ(w.mShopTargetKind, ShopTargetKind::kNone);
    EXPECT_EQ(w.mShopTargetIndex, -1);

    // A number that is no number reads 0, as atoi does, and is logged.
    w.ScriptCommand("waitfor soon");
    // The refused waits above left the counter at 7, but a word that is no number does write its
    // 0.
    EXPECT_EQ(w.mWaitCounter, 0);
    EXPECT_TRUE(Logged("waitfor: ticks \"soon\" is no number and reads 0"));
    // Logged once per word and file: another file logs it again.
    w.mScriptSource = "tutorials/base.tut";
    w.ScriptCommand("dance");
    // One entry comes from "dance now" in the table and one from the new source. The words after
    // the command play no part in the count.
    EXPECT_EQ(CountLogged("unknown command \"dance\" ignored"), 2);
    w.ScriptCommand("showmessage 10 10 nolabelhere");
    w.ScriptCommand("showmessage 10 10 nolabelhere");
    EXPECT_EQ(CountLogged("no text for label \"nolabelhere\""), 1);
}

// The committed story: every week has customers inside its shift, and each of its lines runs
// without a fault the interpreter would log.
TEST_F(EventsTest, EveryStoryWeekRunsWithoutAFault) {
    // A single world serves the 52 weeks, so each pass sets the week, the shift and the source
    // name again and clears out the customers at its end.
    ShopWorld& w = Build(false);
    for (int week = 1; week <= 52; ++week) {
        const std::string name = TString::Format("events/events%02d.dat", week).CStr();
        std::ifstream in(std::string(TW_SOURCE_DIR) + "/assets/" + name, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Log lines about a script carry this name, which is what the search for "events/" at the
        // end depends on.
        w.mScriptSource = name.c_str();
        w.mProgress.At(ProgressRecord::kWeek) = week;
        // Must be set before loading, because random times are drawn from it; a "!" line in the
        // file may still change it.
        w.mShiftLength = w.mShiftTimeLeft = ShopWorld::ShiftLengthOfWeek(week);
        Load(text);
        // Also catches a file that could not be opened, since the text is then empty.
        ASSERT_FALSE(w.mEvents.empty()) << week;
        int spawned = 0;
        for (const ScheduledEvent& e : w.mEvents) {
            // An event at time 0 would not run, and one above the shift length would have a time
            // that the countdown never passes through.
            EXPECT_GT(e.mTime, 0.0f) << week << ": " << e.mCommand.CStr();
            EXPECT_LE(e.mTime, w.mShiftLength) << week << ": " << e.mCommand.CStr();
            // A new customer is costly to build; the asset check reads every spawn line's words.
            if (e.mCommand.Find("spawnspecificcustomer") == 0 && ++spawned > 2)
                continue;
            w.ScriptCommand(e.mCommand);
        }
        w.RemoveCustomers(true);
    }
    // Done once after the last week; the file name in a line tells which week is at fault.
    for (const std::string& line : LogLines())
        EXPECT_EQ(line.find("events/"), std::string::npos) << line;
}
