// Completing a sale: the price with the vet mark, an accessory or a bowl, the bonuses by week,
// combo and customer, what is booked for the day, and the amounts that rise over the pet.
#include "engine/graphics/animated_sprite.h"
#include "engine/sound/sound.h"
#include "engine/sound/tests/ogg_fixture.h"
#include "game/core/tests/hud_text_world.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr PetSpecies kFish = PetSpecies::kFish, kBird = PetSpecies::kBird, kRabbit = PetSpecies::kRabbit;
constexpr PetColour kRed = PetColour::kRed, kYellow = PetColour::kYellow;
constexpr CustomerType kDad = CustomerType::kDad, kAgent = CustomerType::kAgent;

// An accessory at the stand's price.
class FiveDollarAccessory : public FRPetAccessory {
public:
    explicit FiveDollarAccessory(ShopWorld* world) : FRPetAccessory(world) {}
    // Fixed at 5 so the accessory row can be worked out by hand: a red fish at 15 plus 5 gives the
    // expected 20.
    int GetPrice() override { return 5; }
};

// Wraps an amount in the same markup the sale puts round it, so the texts are compared whole and a
// change of colour, outline or centring fails the test as well as a wrong amount.
std::string Popup(const char* body) {
    return std::string("<center><outline color='ffffff' size=2>") + body + "</outline></center>";
}

class SaleTest : public HudTextWorldTest {
protected:
    // A story shop with every pet in stock; the day's counters at zero.
    ShopWorld& Shop() {
        // The tests read or overwrite the counters of the world returned here directly, so each
        // test calls this once and keeps the reference.
        ShopWorld& w = StoryWeek(1);
        for (FRSalePet& pet : w.mSalePets)
            pet.SetCount(5);
        w.ClearPopups();
        return w;
    }
    // A customer at the counter, with or without the rest of its quick-service time.
    FRCustomer& Customer(ShopWorld& w, CustomerType type, bool speedLeft) {
        // The red and the fish passed here stay the same for every sale, including those of a
        // yellow fish, a bird or a rabbit. The expected price and combo therefore follow the pet
        // handed to CompleteSale, not these arguments.
        FRCustomer* c = w.SpawnCustomer(type, kRed, PetColour::kAny, kFish, false, false, false, false);
        EXPECT_TRUE(c);
        c->SetState(CustomerState::kWaiting);
        c->GetSprite()->SetImage(Picture("man.png", 20, 40, false));
        c->UpdateWalk();  // its picture where it stands
        // Runs only when speedLeft is false: 300 thinks in the waiting state use up the
        // quick-service time. With speedLeft true the customer never thinks, so the time is still
        // there. The check after the loop proves that 300 was enough, as a leftover bonus would
        // add 7 or more to the amounts expected later.
        for (int i = 0; i < 300 && !speedLeft; ++i)
            c->Think();
        EXPECT_EQ(c->HasSpeedBonus(), speedLeft);
        return *c;
    }
    // Keeps the order in which the popups were added, so comparing the result with a list also
    // checks their number and sequence: price first, then combo, then speed.
    static std::vector<std::string> Texts(ShopWorld& w) {
        std::vector<std::string> texts;
        for (const PopupText& popup : w.mPopups.GetPopups())
            texts.push_back(popup.mBlock->GetText().CStr());
        return texts;
    }
};

// Each row sets the state before one sale, makes the sale and checks everything it books. The
// world is shared by all rows, so whatever a sale changes and a later row depends on must be set
// again at the top of the loop.
TEST_F(SaleTest, PricesBonusesAndTheirTexts) {
    struct Case {
        const char* what;
        int week;
        CustomerType type;
        bool speed;
        // Empty means nothing has been sold yet today, in which case comboBefore must not count,
        // however high it is.
        std::optional<PetSpecies> lastSpecies;
        // Counts repeats, not sales: the second fish in a row makes it 1, and the text shows one
        // more than the count, so combo 6 reads x7.
        int comboBefore;
        PetSpecies species;
        PetColour colour;
        bool vet, accessory;
        // The bonus is the sum of all extras and the cost is what comes off the profit only. In
        // the week 14 row the bonus is 60 for the combo plus 21 for speed, 81 in all.
        int price, bonus, cost, comboAfter;
        std::vector<std::string> texts;
        // One width for each text, in the same order: 100 for a price, 150 for speed, 200 for a
        // combo and 175 for the agent.
        std::vector<int> boxWidths;
    };
    // Speed pays 7 times a step that grows with the week: 7 in week 1, 14 in week 7, 21 in week
    // 14. The combo amount is multiplied too, so the 20 of a long combo becomes 60 in week 14.
    const Case cases[] = {
        {"a plain red fish", 1, kDad, false, std::nullopt, 0, kFish, kRed, false, false, 15, 0, 5, 0, {Popup("+$15")},
         {100}},
        {"the vet mark: 10 x 1.25 truncated, and the quick service", 1, kDad, true, std::nullopt, 0, kFish, kYellow,
         true, false, 12, 7, 4, 0, {Popup("+$12"), Popup("+$7 Speed!")}, {100, 150}},
        {"the vet mark on a bird: 35 x 1.25 = 43.75 truncated (x 1.2 would give 42)", 1, kDad, false, std::nullopt, 0,
         kBird, kRed, true, false, 43, 0, 20, 0, {Popup("+$43")}, {100}},
        {"an accessory adds its price and costs the shop 1", 1, kDad, false, std::nullopt, 0, kFish, kRed, false, true,
         20, 0, 6, 0, {Popup("+$20")}, {100}},
        {"yesterday's fish is no combo: the day starts at no species", 1, kDad, false, std::nullopt, 3, kFish, kRed,
         false, false, 15, 0, 5, 0, {Popup("+$15")}, {100}},
        {"the second fish in a row: combo 1 shows x2 and pays 5", 1, kDad, false, kFish, 0, kFish, kRed, false, false,
         15, 5, 5, 1, {Popup("+$15"), Popup("+$5 x2 fish!")}, {100, 200}},
        {"week 14 (g = 3): speed 21, a long combo pays 20 x 3", 14, kDad, true, kFish, 5, kFish, kRed, false, false, 15,
         81, 5, 6, {Popup("+$15"), Popup("+$60 x7 fish!"), Popup("+$21 Speed!")}, {100, 200, 150}},
        {"combo 12 shows x13 and pays the step of 20", 1, kDad, false, kFish, 11, kFish, kRed, false, false, 15, 20, 5,
         12, {Popup("+$15"), Popup("+$20 x13 fish!")}, {100, 200}},
        {"another species ends the combo", 1, kDad, false, kFish, 3, kRabbit, kRed, false, false, 25, 0, 10, 0,
         {Popup("+$25")}, {100}},
        {"the agent's tip floats alone", 1, kAgent, false, std::nullopt, 0, kBird, kRed, false, false, 35, 500, 20, 0,
         {Popup("+$35"), Popup("+$500 Agent!")}, {100, 175}},
        {"week 7 starts the second step: speed 14", 7, kDad, true, std::nullopt, 0, kFish, kRed, false, false, 15, 14,
         5, 0, {Popup("+$15"), Popup("+$14 Speed!")}, {100, 150}},
    };
    ShopWorld& w = Shop();
    FiveDollarAccessory accessory(&w);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.mProgress.At(ProgressRecord::kWeek) = c.week;
        w.mSaleComboValue = c.lastSpecies;
        w.mSaleCombo = c.comboBefore;
        // Set to 4 so that both outcomes occur: the rows ending at combo 6 and 12 raise the best,
        // the others must leave it alone.
        w.mBestComboToday = 4;
        // Earnings, profit and customers start above zero, so a sale that overwrote them instead
        // of adding would be caught. The vet and speed row, for example, must take the profit from
        // 50 to 50 + 12 + 7 - 4 = 65.
        w.mDayEarnings = 100;
        w.mProfitToday = 50;
        w.mCustomersServed = 2;
        w.mBiggestSaleToday = 0;
        w.ClearPopups();
        FRCustomer& customer = Customer(w, c.type, c.speed);
        FRSalePet* pet = w.GetSalePet(c.species, c.colour);
        ASSERT_NE(pet, nullptr);

        w.CompleteSale(&customer, pet, c.accessory ? &accessory : nullptr, c.vet);

        EXPECT_EQ(w.mDayEarnings, 100 + c.price + c.bonus);
        EXPECT_EQ(w.mProfitToday, 50 + c.price + c.bonus - c.cost);
        EXPECT_EQ(w.mCustomersServed, 3);
        // Bonuses count towards the biggest sale, and the zero set above lets any sale become it.
        EXPECT_EQ(w.mBiggestSaleToday, c.price + c.bonus);
        EXPECT_EQ(w.mSaleCombo, c.comboAfter);
        EXPECT_EQ(w.mSaleComboValue, c.species);
        EXPECT_EQ(w.mBestComboToday, std::max(4, c.comboAfter));
        EXPECT_TRUE(w.mCashTextDirty);
        EXPECT_EQ(Texts(w), c.texts);
        const std::vector<PopupText>& popups = w.mPopups.GetPopups();
        // Must stop the test on a mismatch, because the loop below indexes boxWidths by popup.
        ASSERT_EQ(popups.size(), c.boxWidths.size());
        const TVec2 top = customer.GetTopCenter();
        // If both stood at the same point, the position check below would pass even with the texts
        // placed over the pet.
        ASSERT_NE(top, pet->GetTopCenter()) << "the fixture tells the customer from the pet";
        for (size_t i = 0; i < popups.size(); ++i) {
            EXPECT_EQ(popups[i].mBlock->GetBoxWidth(), c.boxWidths[i]) << i;
            EXPECT_FLOAT_EQ(popups[i].mPosition.y, top.y + 20.0f * float(i)) << "over the customer, each 20 lower, " << i;
            EXPECT_EQ(popups[i].mVelocity, TVec2(0.0f, -1.0f));
            EXPECT_EQ(popups[i].mDuration, 100.0f);
        }
        w.RemoveCustomer(&customer);
    }
}

// Two sales run without resetting anything between them, to check that totals add up while the
// biggest sale keeps the larger figure: 522 from the agent, then only 20.
TEST_F(SaleTest, TheDaysBookingsAddUpAndTheBiggestSaleStays) {
    ShopWorld& w = Shop();
    w.SetUpgradeFlag(kUpgradeDonationBox, true, false);  // the donation box
    w.mProgress.At(ProgressRecord::kDonations) = 40;
    const int cash = w.mProgress.At(ProgressRecord::kCash);
    FRCustomer& first = Customer(w, kAgent, true);
    w.CompleteSale(&first, w.GetSalePet(kFish, kRed), nullptr, false);  // 15 + 7 + 500
    FRCustomer& second = Customer(w, kDad, false);
    w.CompleteSale(&second, w.GetSalePet(kFish, kRed), nullptr, false);  // 15 + combo 5

    EXPECT_EQ(w.GetDayEarnings(), 522 + 20);
    EXPECT_EQ(w.mProfitToday, 542 - 10);
    EXPECT_EQ(w.mCustomersServed, 2);
    EXPECT_EQ(w.mBiggestSaleToday, 522);
    EXPECT_EQ(w.mBestComboToday, 1);
    // Only the bonuses are donated, not the prices: 7 + 500 from the first sale and the combo's 5
    // from the second, which makes 512 of the 542 earned.
    EXPECT_EQ(w.mDonationsToday, 507 + 5) << "the bonuses go to the donation box too";
    EXPECT_EQ(w.mProgress.At(ProgressRecord::kDonations), 40 + 512);
    EXPECT_EQ(w.mProgress.At(ProgressRecord::kCash), cash) << "takings reach the cash when the day is banked";

    // Without the box no donation counts.
    w.SetUpgradeFlag(kUpgradeDonationBox, false, false);
    // This sale has both a speed and a combo bonus, so there is something that would be donated if
    // the box still counted.
    FRCustomer& third = Customer(w, kDad, true);
    w.CompleteSale(&third, w.GetSalePet(kFish, kRed), nullptr, false);
    EXPECT_EQ(w.mDonationsToday, 512);
}

TEST_F(SaleTest, NoCustomerOrNoPetSellsNothingAndRingsNoTill) {
    SoundRig rig;
    CopyAsset("audio/sfx/cash_register.ogg");
    ShopWorld& w = Shop();
    std::shared_ptr<TSound> till = w.GetAssets().GetSound(TString("audio/sfx/cash_register.ogg"));
    ASSERT_TRUE(till) << "the till is one of the world's sounds";
    // Silences the till first, since StopAll is used below as the probe: it returns true only if
    // the sound was playing.
    till->StopAll();
    FRCustomer& customer = Customer(w, kDad, true);
    FRBowl emptyBowl(&w);
    FRTool food(&w);
    // Three ways of having no pet to sell: no item at all, a bowl with nothing in it, and an actor
    // that is neither pet nor bowl.
    FRActor* const items[] = {nullptr, &emptyBowl, &food};
    for (FRActor* item : items) {
        w.CompleteSale(&customer, item, nullptr, true);
        EXPECT_FALSE(till->StopAll()) << (item ? ActorKindName(item->GetKind()) : "nothing");
    }
    w.CompleteSale(nullptr, w.GetSalePet(kFish, kRed), nullptr, false);
    EXPECT_FALSE(till->StopAll()) << "no customer";
    EXPECT_EQ(w.GetDayEarnings(), 0);
    EXPECT_EQ(w.mCustomersServed, 0);
    EXPECT_EQ(w.mSaleComboValue, std::nullopt);
    EXPECT_TRUE(w.mPopups.GetPopups().empty());

    // The counterpart to the silent cases: the same customer with a real pet must ring, otherwise
    // the checks above would also pass with a till that never sounds.
    w.CompleteSale(&customer, w.GetSalePet(kFish, kRed), nullptr, false);
    EXPECT_TRUE(till->StopAll()) << "a sale rings the till";
}

// The vet mark and gravel add their shares before multiplying, and the bowl's 10 comes on top
// unmultiplied: 10 x (1 + 0.25 + 0.5) = 17.5, plus 10 is 27.5, truncated to 27. Multiplying the
// two factors in turn would give 28.
TEST_F(SaleTest, ABowlSalePaysTenMoreAndGravelEarnsTheBowlBonus) {
    ShopWorld& w = Shop();
    FRSalePet& fish = *w.GetSalePet(kFish, kYellow);  // 10 dollars
    struct Case {
        const char* what;
        Substrate substrate;
        bool vet;
        int price;
    };
    const Case cases[] = {
        {"gravel and the vet mark: 10 x 1.75 + 10", Substrate::kGreen, true, 27},
        {"gravel: 10 x 1.5 + 10", Substrate::kBrown, false, 25},
        {"no gravel: no bowl bonus", Substrate::kNone, false, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FRBowl bowl(&w);
        bowl.SetSubstrate(c.substrate);
        // The water has to be in before AddPet, which is expected to accept the fish only then.
        bowl.AddWater();
        ASSERT_TRUE(bowl.AddPet(&fish, c.vet)) << "a fish goes into a bowl with water";
        // Each sale the day's first: the fish sold before is no combo to this one.
        w.mSaleComboValue = std::nullopt;
        w.mSaleCombo = 0;
        w.mDayEarnings = 0;
        // No quick-service time left, so the day's earnings hold the price alone and can be
        // compared with it directly.
        FRCustomer& customer = Customer(w, kDad, false);
        w.CompleteSale(&customer, &bowl, nullptr, c.vet);
        EXPECT_EQ(w.GetDayEarnings(), c.price);
        w.RemoveCustomer(&customer);
    }

    // Straw is a small animal's bedding, not the finished home the bonus pays for.
    FRSalePet& rabbit = *w.GetSalePet(kRabbit, kRed);  // 25 dollars
    FRBowl straw(&w, BowlType::kSquare);
    straw.SetSubstrate(Substrate::kStraw);
    ASSERT_TRUE(straw.AddPet(&rabbit, false)) << "a rabbit goes into a square bowl with straw";
    // Clears the last species and the earnings again, so the 35 below is this sale by itself. With
    // the gravel bonus it would be 25 x 1.5 + 10 = 47.5, truncated to 47.
    w.mSaleComboValue = std::nullopt;
    w.mDayEarnings = 0;
    FRCustomer& customer = Customer(w, kDad, false);
    w.CompleteSale(&customer, &straw, nullptr, false);
    EXPECT_EQ(w.GetDayEarnings(), 35) << "straw: 25 + 10, no bowl bonus";
    w.RemoveCustomer(&customer);
}

// The sum stops at the limits of int32_t instead of wrapping: 5 below the maximum plus 100 stays
// at the maximum, and the same holds at the minimum. A plain signed addition would overflow there,
// which is undefined in C++.
TEST_F(SaleTest, AddCashKeepsTheSumInRangeAndRefreshesTheHud) {
    ShopWorld& w = Shop();
    struct Case {
        int32_t cash, amount, after;
    };
    const Case cases[] = {
        {100, -30, 70},
        {INT32_MAX - 5, 100, INT32_MAX},
        {INT32_MIN + 5, -100, INT32_MIN},
    };
    for (const Case& c : cases) {
        w.mProgress.At(ProgressRecord::kCash) = c.cash;
        // Cleared before each call, so the flag found set afterwards can only come from AddCash,
        // also when the amount is negative or the sum is cut off at a limit.
        w.mCashTextDirty = false;
        w.AddCash(c.amount);
        EXPECT_EQ(w.mProgress.At(ProgressRecord::kCash), c.after) << c.cash << " + " << c.amount;
        EXPECT_TRUE(w.mCashTextDirty);
    }
}

}  // namespace
