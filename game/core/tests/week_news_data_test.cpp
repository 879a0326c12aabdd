// The committed news of the first weeks speaks of the fish tanks the shop has that week.
#include "engine/core/string_table.h"
#include "game/core/tests/built_world.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace {

class WeekNewsDataTest : public BuiltWorldTest {};

// Upgrade ids of the fish tank, the exotic tank and the ultra tank.
const UpgradeId kTanks[] = {kUpgradeFishTank, kUpgradeExoticFishTank, kUpgradeUltraFishTank};

}  // namespace

// For weeks 1 to 6, the nonzero tank flags are counted and compared with the first number phrase
// in that week's news; news without such a phrase skips the comparison.
TEST_F(WeekNewsDataTest, TheNewsCountsTheShopsTanks) {
    std::ifstream file(std::string(TW_SOURCE_DIR) + "/assets/strings.xml", std::ios::binary);
    const std::string sheet((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    TStringTable strings;
    ASSERT_TRUE(strings.ReadData(sheet.data(), sheet.size()));
    // At most one word may stand between number and tank: "two exotic tanks" captures "two", while
    // "a big new tank" does not match.
    const std::regex count(R"(\b(a|an|one|two|three|four|five)\s+(?:\w+\s+)?tanks?\b)", std::regex::icase);
    const std::regex plural(R"(\btanks\b)", std::regex::icase);
    // The index is the value, so the empty first entry keeps "one" at 1.
    const char* const kNumbers[] = {"", "one", "two", "three", "four", "five"};
    for (int week = 1; week <= 6; ++week) {
        ShopWorld& w = StoryWeek(week);
        int tanks = 0;
        for (UpgradeId id : kTanks)
            tanks += *w.GetUpgradeFlagAddress(id) != 0 ? 1 : 0;
        ASSERT_GE(tanks, 1) << "week " << week << " opens with its tank";
        const std::string news = strings.GetString(TString::Format("day%02dstart", week)).CStr();
        std::smatch said;
        // The match holds iterators into the news, which must therefore outlive it as a named
        // string.
        if (std::regex_search(news, said, count)) {
            std::string number = said[1].str();
            for (char& c : number)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            // "Three" is lowered and found at index 3. A number added to the pattern must be added
            // to the array too, or the search ends at 6.
            const int told = number == "a" || number == "an" ? 1 : int(std::find(std::begin(kNumbers), std::end(kNumbers),
                                                                                  number) - std::begin(kNumbers));
            EXPECT_EQ(told, tanks) << "week " << week << ": " << news;
        }
        // This also catches a plural without a number, such as "your tanks".
        if (tanks == 1) {
            EXPECT_FALSE(std::regex_search(news, plural)) << "week " << week << " has one tank: " << news;
        }
    }
}
