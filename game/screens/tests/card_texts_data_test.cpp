// The committed card texts of the shop: every pet kind, supply and upgrade card has its title and
// description, and each fits its block in the game's own font as the engine lays it out (a title
// on one line of the card's width, a description within its box, before the cut that shortens
// longer ones).
#include "game/screens/shopping/catalog_item.h"

#include "engine/core/string_table.h"
#include "engine/ui/text_block.h"
#include "game/core/popup_text.h"
#include "game/core/supply_kinds.h"
#include "game/core/tests/committed_font_fixture.h"
#include "game/core/upgrade_ids.h"
#include "game/screens/markup_prefix.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

class CardTextsDataTest : public CommittedFontTest {
protected:
    // The label's text laid out in a block of the card's size; fails on a missing text or one
    // that spills over the box.
    void ExpectFits(const std::string& label, int width, int height, int size, bool oneLine) {
        const TString text = mStrings.GetString(TString(label.c_str()));
        ASSERT_FALSE(text == TString("#####")) << "no text for " << label;
        TextBlockPtr block(TTextBlock::Create(MarkupPrefix(text, CatalogItem::kInfoCharacters), width, height, 0,
                                              TString("fonts/kidprint.mvec"), size, TVec4(0, 0, 0, 1)));
        ASSERT_TRUE(block);
        block->Layout();
        TRect extent;
        block->Measure(&extent, 1.0f);
        ASSERT_GT(block->LineCount(), 0) << label << ": the font laid nothing out";
        EXPECT_LE(extent.Width(), width) << label;
        if (oneLine)
            EXPECT_EQ(block->LineCount(), 1) << label;
        else
            EXPECT_LE(block->GetTotalHeight(), height) << label;
        mChecked.insert(label);
    }
    void ExpectCard(const std::string& title, const std::string& info) {
        ExpectFits(title, 155, 20, 24, true);
        ExpectFits(info, 155, 70, 18, false);
    }

    std::set<std::string> mChecked;
};

}  // namespace

TEST_F(CardTextsDataTest, EveryCardTextFitsItsBlock) {
    int pets = 0, supplies = 0, upgrades = 0;
    for (PetSpecies species : kPetSpecies)
        for (PetColour colour : kPetColours) {
            const TString title = CatalogItem::PetTitleLabel(species, colour);
            if (title.IsEmpty())
                continue;
            ExpectCard(title.CStr(), CatalogItem::PetInfoLabel(species, colour).CStr());
            ++pets;
        }
    for (int kind = 0; kind < kSupplyCount; ++kind)
        if (const std::string name = CatalogItem::SupplyCardName(kind); !name.empty()) {
            ExpectCard(name + "title", name + "info");
            ++supplies;
        }
    for (UpgradeId id : kUpgradeIds)
        if (const std::string name = CatalogItem::UpgradeCardName(id); !name.empty()) {
            ExpectCard(name + "title", name + "info");
            ++upgrades;
        }
    ExpectFits("adoptablebody", 155, 70, 18, false);
    EXPECT_EQ(pets, 24);
    EXPECT_EQ(supplies, 15);
    EXPECT_EQ(upgrades, 37);
    EXPECT_EQ(mChecked.size(), 24u + 9u + 2u * 15u + 2u * 37u + 1u);
}
