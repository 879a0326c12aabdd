// The customer tests' world: every sale-pet record (all out of stock), the adoptable pets, test
// animations and pictures, and customers placed and thinking on their own.
#pragma once
#include "engine/core/path_map.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/tests/anim_fixtures.h"
#include "engine/graphics/texture.h"
#include "game/actors/customer.h"
#include "game/actors/tests/world_fixture.h"

#include <algorithm>
#include <string>

// An adoptable pet of a kind, as the pet roster makes them.
class ShelterPet : public FRAdoptablePet {
public:
    ShelterPet(ShopWorld* world, PetSpecies species, PetColour colour) : FRAdoptablePet(species, world) {
        mColour = colour;
    }
};

class CustomerTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The world's sale-pet records, one per kind, all out of stock.
        for (PetSpecies species : kPetSpecies)
            for (PetColour colour : kPetColours)
                mWorld->mSalePets[SalePetIndex(species, colour)] = FRSalePet(species, colour, mWorld.get());
        // Puppies in the even slots, kittens in the odd ones, as the shop builds them.
        for (size_t i = 0; i < 16; ++i)
            mWorld->mAdoptablePets[i] = FRAdoptablePet(AdoptableSlotSpecies(int(i)), mWorld.get());
    }

    // An animation of `frames` frames of 20 x 40 pixels (a sheet of that alpha beside it).
    void WriteAnim(const std::string& name, int frames, int alpha = 255) {
        AnmBytes anm;
        anm.Header(2, "sheet.png", "", uint32_t(frames));
        for (int i = 0; i < frames; ++i)
            anm.Frame(2, 10, 20, 20 * i, 0, 20, 40, 1.0f, {}, "f" + std::to_string(i));
        WriteAsset(name, anm.bytes);
        const std::string folder = name.substr(0, name.rfind('/') + 1);
        WriteAsset(folder + "sheet.png", MakeSheetPng(20 * std::max(frames, 1), 40, alpha));
    }
    // The four walk animations of the dad and his carry and impatient animations.
    void WriteDadAnims(int walkFrames, int idleFrames, int alpha = 255) {
        for (const char* facing : {"ll", "lf", "ul", "ub"})
            WriteAnim(std::string("customers/dad/dad_") + facing + ".anm", walkFrames, alpha);
        WriteAnim("customers/dad_carry/dad_carry_ul.anm", walkFrames);
        WriteAnim("customers/dad_carry/dad_carry_ll.anm", walkFrames);
        if (idleFrames > 0)
            WriteAnim("customers/dad_idle/dad_idle.anm", idleFrames);
    }

    // An opaque picture of one colour (0xRRGGBB).
    std::shared_ptr<TTexture> Solid(const std::string& name, int width, int height, uint32_t rgb) {
        PngFixture f;
        f.width = width;
        f.height = height;
        f.colourType = 6;
        for (int i = 0; i < width * height; ++i)
            f.samples.insert(f.samples.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255});
        WriteAsset(name, MakePng(f));
        return TTexture::Get(name.c_str());
    }

    FRSalePet& Pet(PetSpecies species, PetColour colour) { return mWorld->mSalePets[SalePetIndex(species, colour)]; }

    // A customer standing still on a floor cell.
    FRCustomer& Make(CustomerType type, PetSpecies species, PetColour colour, CellPos cell = {6, 6}, bool vet = false,
                     bool bowl = false) {
        FRCustomer* c = mWorld->SpawnCustomer(type, colour, PetColour::kAny, species, false, bowl, false, vet);
        EXPECT_TRUE(c);
        EXPECT_TRUE(c->PlaceOnCell(cell.x, cell.y));
        return *c;
    }
    // A customer waiting at counter spot 0.
    FRCustomer& Waiting(CustomerType type, PetSpecies species = PetSpecies::kFish, PetColour colour = PetColour::kRed) {
        Pet(species, colour).SetCount(5);
        FRCustomer& c = Make(type, species, colour, mWorld->mFloor.GetCounterSpot(0));
        c.SetState(CustomerState::kWaiting);
        return c;
    }
    // A dad with an opaque figure waiting at counter spot 0, his wish bubble a 40-pixel square of
    // one colour, stood still as a tick leaves him.
    FRCustomer& WaitingWithBubble(uint32_t bubbleRgb) {
        Solid("images/speech_bubble.png", 40, 40, bubbleRgb);
        WriteDadAnims(8, 0);
        FRCustomer& c = Waiting(CustomerType::kDad);
        ThinkStill(c);
        c.UpdateWalk();
        EXPECT_TRUE(c.IsWaiting());
        return c;
    }
    // Walks until the walker steps onto the cell (turning first where it must).
    void StepTo(FRCustomer& c, int x, int y) {
        c.AddWaypoint(kWaypointMove, x, y, nullptr, false);
        for (int i = 0; i < 40 && c.GetWalker().mNext != CellPos{x, y}; ++i)
            c.UpdateWalk();
        EXPECT_EQ(c.GetWalker().mNext, (CellPos{x, y}));
        c.GetWalker().FinishStep();
    }
    // Think once with the walker stood still.
    void ThinkStill(FRCustomer& c) {
        c.GetWalker().FinishStep();
        c.ClearPath();
        c.Think();
    }
    // One frame of the customer alone, drawn over a black screen as the world draws it: the
    // figure, then its bubble while it waits.
    void DrawAlone(FRCustomer& c) {
        ASSERT_TRUE(DrawOverBlack([&] {
            c.Draw();
            if (c.IsWaiting())
                c.DrawBubble();
        }));
    }
};

