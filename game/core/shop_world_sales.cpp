// Completing a sale: the price of what the customer takes, the quick-service, combo and agent
// bonuses, the day's takings and profit, and the amounts that rise over the pet.
#include "engine/sound/sound.h"
#include "game/core/shared_assets.h"
#include "game/core/shop_world.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

constexpr int kAgentBonus = 500;
constexpr int kSpeedBonusPerStep = 7;
constexpr int kBowlSaleExtra = 10;

// The combo bonus of each combo count, in units of the week step; from 4 on it stays at 20.
int ComboStep(int combo) { return std::clamp(combo, 0, 4) * 5; }

// Every accessory costs the shop its supply's price (1 for each of the stand's six).
int AccessoryCost(FRActor& accessory) {
    auto* item = dynamic_cast<FRPetAccessory*>(&accessory);
    if (!item)
        return 1;
    for (int kind = kSupplyBone; kind <= kSupplyHamsterWheel; ++kind)
        if (AccessoryTypeOfSupply(kind) == item->GetType())
            return SupplyCostToShop(kind);
    return 1;
}

// A bowl with gravel is the finished home the bonus pays for; straw (for the small animals)
// and a bare bowl are not.
bool EarnsBowlBonus(const FRBowl& bowl) {
    const Substrate substrate = bowl.GetSubstrate();
    return substrate != Substrate::kStraw && substrate != Substrate::kNone;
}

int Saturate(int64_t value) { return int(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

}  // namespace

void ShopWorld::CompleteSale(FRCustomer* customer, FRActor* sold, FRActor* accessory, bool vetMark) {
    if (!customer || !sold)
        return;
    FRSalePet* pet = nullptr;
    const bool bowlSale = sold->GetKind() == ActorKind::Bowl;
    bool bowlBonus = false;
    if (bowlSale) {
        auto* bowl = dynamic_cast<FRBowl*>(sold);
        pet = bowl ? bowl->GetPet() : nullptr;
        bowlBonus = bowl && EarnsBowlBonus(*bowl);
    } else {
        pet = dynamic_cast<FRSalePet*>(sold);
    }
    if (!pet)
        return;

    if (std::shared_ptr<TSound> till = mAssets.GetSound(TString(kTillSound)))
        till->Play(false);

    const double multiplier = (vetMark ? 1.25 : 1.0) + (bowlBonus ? 0.5 : 0.0);
    int64_t price = int64_t(double(uint32_t(pet->GetPrice())) * multiplier);
    int64_t cost = PetCostToShop(pet->GetSpecies(), pet->GetColour());
    if (accessory) {
        price += accessory->GetPrice();
        cost += AccessoryCost(*accessory);
    }
    if (bowlSale)
        price += kBowlSaleExtra;

    const PetSpecies species = pet->GetSpecies();
    if (species == mSaleComboValue) {
        ++mSaleCombo;
        mBestComboToday = std::max(mBestComboToday, mSaleCombo);
    } else {
        mSaleCombo = 0;
    }
    mSaleComboValue = species;

    const int g = GetWeek() / 7 + 1;
    const bool speed = customer->HasSpeedBonus();
    const bool agent = customer->GetCustomerType() == CustomerType::kAgent;
    const int speedBonus = speed ? kSpeedBonusPerStep * g : 0;
    const int comboBonus = g * ComboStep(mSaleCombo);
    const int agentBonus = agent ? kAgentBonus : 0;
    const int64_t bonus = int64_t(speedBonus) + comboBonus + agentBonus;
    const int total = Saturate(price + bonus);

    ++mCustomersServed;
    mDayEarnings = Saturate(int64_t(mDayEarnings) + total);
    mProfitToday = Saturate(int64_t(mProfitToday) + total - cost);
    if (uint32_t(total) > uint32_t(mBiggestSaleToday))
        mBiggestSaleToday = total;

    // Over the customer, each text 20 pixels below the one before. A sold pet is its kind's record,
    // whose picture stays in the cage: texts there would rise far from the sale.
    TVec2 at = customer->GetTopCenter();
    auto rise = [&](const TString& text, int boxWidth, int fontSize, const TVec4& colour) {
        mPopups.Add(text, boxWidth, fontSize, colour, at, TVec2(0.0f, -1.0f), 100.0f);
        at.y += 20.0f;
    };
    rise(TString::Format("<center><outline color='ffffff' size=2>+$%d</outline></center>", Saturate(price)), 100, 24,
         TVec4(0.0f, 0.8f, 0.0f, 1.0f));
    if (mSaleCombo > 0)
        rise(TString::Format("<center><outline color='ffffff' size=2>+$%d x%d %s!</outline></center>", comboBonus,
                             mSaleCombo + 1, SpeciesName(species).CStr()),
             200, 26 + std::min(mSaleCombo, 9), TVec4(0.0f, 0.6f, 0.6f, 1.0f));
    if (speed)
        rise(TString::Format("<center><outline color='ffffff' size=2>+$%d Speed!</outline></center>", speedBonus), 150,
             26, TVec4(0.6f, 0.6f, 0.0f, 1.0f));
    if (agent)
        rise(TString::Format("<center><outline color='ffffff' size=2>+$%d Agent!</outline></center>", agentBonus), 175,
             26, TVec4(0.6f, 0.0f, 0.6f, 1.0f));

    if (bonus > 0 && HasUpgrade(kUpgradeDonationBox))
        AddDonation(Saturate(bonus));
    FlagCashRefresh();
}
