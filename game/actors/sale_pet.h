// One kind of pet for sale (a species and a colour) with the number the shop holds: it sits in a
// cage slot, swims, perches or walks the cage's way map, idles, jumps, and shows its stock.
#pragma once
#include "engine/core/point.h"
#include "engine/core/vec.h"
#include "game/actors/actor.h"
#include "game/actors/cage_way_map.h"
#include "game/actors/pet_kind.h"

#include <memory>

class FRPetCage;
class TAnimatedTexture;
class TFile;
class TSound;
class TTextBlock;
class TTexture;
class WordList;

// Whether the shop builds a pet of that species and colour (the others have no pictures).
bool IsPetKindBuilt(PetSpecies species, PetColour colour);
// The image or animation prefix of a kind; "images/question_mark" where there is none.
TString PetImageName(PetSpecies species, PetColour colour);
// The sprite colour of a sale pet of a kind.
TVec4 PetTintColor(PetSpecies species, PetColour colour);
// The price a customer pays for one animal of a kind; 0 outside the table.
int PetPrice(PetSpecies species, PetColour colour);
float PetSpriteScale(PetSpecies species);

#include <memory>

class TTexture;

// A kitten's jump along a hop: crouching (the walker waits), in the air, landing (it waits again).
enum class JumpState { kNone, kCrouching, kInTheAir, kLanding };

class FRSalePet : public FRActor {
public:
    FRSalePet();
    FRSalePet(PetSpecies species, PetColour colour, ShopWorld* world);
    FRSalePet(const FRSalePet& other) = default;
    FRSalePet& operator=(const FRSalePet& other) = default;
    ~FRSalePet() override;

    PetSpecies GetSpecies() const { return mSpecies; }
    PetColour GetColour() const { return mColour; }
    FRPetCage* GetCage() const { return mCage; }
    int GetCount() const { return mCount; }
    void SetCount(int count) { mCount = count; }
    int* CountRef() { return &mCount; }
    int GetAvailableCount() const { return mCount > 0 ? mCount : 0; }
    // Adds to the stock within the kind's limit and keeps the world's record of the kind in
    // step; false (and nothing changed) when refused.
    bool ChangeStock(int delta);

    // Attaches the pet to a cage slot (null detaches it) and places it there.
    void PutInCage(FRPetCage* cage, int slot);
    void Update();
    void UpdateAnimation();
    void LoadAnimations();

    void PlayPickupSound();
    void PlayReplaceSound();
    void PlayHappySound();
    void PlayCrySound();

    // What others draw for a carried or handed-over pet.
    std::shared_ptr<TTexture> GetCarrySprite() const;
    const std::shared_ptr<TAnimatedTexture>& GetWalkAnimationLL() const { return mWalk[0]; }
    const std::shared_ptr<TAnimatedTexture>& GetWalkAnimationLF() const { return mWalk[1]; }
    const std::shared_ptr<TAnimatedTexture>& GetWalkAnimationUL() const { return mWalk[2]; }
    const std::shared_ptr<TAnimatedTexture>& GetWalkAnimationUB() const { return mWalk[3]; }
    void DrawVetMark(const TVec2& point);

    bool IsEnabled() override;
    bool CanInteract() override;
    void SetDimmed(bool dimmed) override;
    void GetBounds(TRect& rect) override;
    bool HitTest(const TVec2& point, const DrawParams& params, int threshold) override;
    void Draw() override;
    int GetPrice() override;

    // The stock in the week snapshot: one number.
    void Save(TFile* file) const;
    void LoadStock(WordList& words);

    // Animation state, read by the tests and the escaped pets.
    unsigned int GetFrame() const { return mFrame; }
    int GetFrameStep() const { return mFrameStep; }
    bool IsIdling() const { return mIdle; }
    int GetIdleCountdown() const { return mIdleCountdown; }
    JumpState GetJumpState() const { return mJumpState; }
    TVec2 GetSwimDirection() const { return TVec2(mDrift.x, mDrift.y); }
    const CageWalker& GetWalker() const { return mWalker; }

protected:
    int Random() const;
    TVec3 RandomSwimDirection() const;
    int ResetIdleTimer() const { return Random() % 1000 + 1000; }
    int ResetIdleTimerShort() const { return Random() % 100 + 100; }
    // Not idling, a new idle countdown, the first frame, and no jump.
    void ResetIdleAndJump();
    void LoadSounds();
    void UpdateFish();
    void UpdateWalker();
    void UpdateBody();
    void UpdateIdle();
    void UpdateJump();
    void FollowWalker();
    // Where the pet's picture stands on its walker's place in the cage.
    TVec2 WalkerPlace() const;
    bool HasWayMap() const;
    void ShowFacing(const std::shared_ptr<TAnimatedTexture>* set, Facing facing, unsigned int frame);
    void ShowFrame(const std::shared_ptr<TAnimatedTexture>& animation, unsigned int frame, bool mirrored);
    bool CageFedAndClean() const;

    FRPetCage* mCage = nullptr;
    PerchLine mPerchLine;
    int mUpdates = 0;
    PetSpecies mSpecies = PetSpecies::kFish;
    PetColour mColour = PetColour::kBlue;
    int mCount = 0;
    std::shared_ptr<TSound> mPickupSound;
    std::shared_ptr<TSound> mReplaceSound;
    std::shared_ptr<TSound> mHappySound;
    std::shared_ptr<TSound> mCrySound;
    unsigned int mFrame = 0;
    int mFrameStep = 1;
    std::shared_ptr<TAnimatedTexture> mBody;
    std::shared_ptr<TTexture> mFishImage;
    std::shared_ptr<TTexture> mFishAura;
    std::shared_ptr<TAnimatedTexture> mWalk[4];  // lower left, lower front, upper left, upper back
    bool mIdle = false;
    int mIdleCountdown = 0;
    std::shared_ptr<TAnimatedTexture> mIdleAnims[4];
    JumpState mJumpState = JumpState::kNone;
    HopKind mJumpKind = HopKind::kNone;
    std::shared_ptr<TAnimatedTexture> mJumpDown;
    std::shared_ptr<TAnimatedTexture> mJumpUp;
    CageWalker mWalker;
    // The stock label, laid out again only when the number it shows changes. Each copy keeps a
    // label of its own, so that a carried copy never relays the cage's.
    struct StockLabel {
        StockLabel() = default;
        StockLabel(const StockLabel&) {}
        StockLabel& operator=(const StockLabel&) { return *this; }
        std::shared_ptr<TTextBlock> block;
        int count = -1;
        int layouts = 0;  // times laid out
        // Where the world's tick placed the number, and at which tick.
        TVec2 centre;
        unsigned placedAt = 0;
        bool placed = false;
    };
    StockLabel mLabel;

public:
    int GetLabelLayouts() const { return mLabel.layouts; }
    // The stock number's size on the screen, and its middle in shop pixels: touching the pet's
    // picture (at its lower right when there is room), inside its cage's picture so that it reads
    // as that cage's number and shows wherever the cage does, clear of the numbers of pets before it
    // in the cage and, where it can, off the other pets.
    static constexpr float kStockLabelScale = 0.8f;
    static constexpr int kStockLabelHalfHeight = 12;
    TVec2 StockLabelCentre();
    // Fixes the places of a cage's numbers for the world's current tick. A place is found by
    // picking the fittings drawn over the cage, which cannot be done while a frame is drawn: the
    // frames of that tick show each number where it was placed. A number not placed for the
    // tick is placed as it is drawn, without those fittings.
    static void PlaceStockLabels(FRPetCage& cage);
    // Whether two numbers stand close enough to run into each other.
    static bool StockLabelsOverlap(const TVec2& a, const TVec2& b);
    // The story shows a number under each drawn pet of a fed, clean cage, but not for kittens and
    // puppies, whose pens show the pets themselves.
    bool ShowsStockLabel();
    // Drawn by the pet's cage over the cage's front (a pet out of a cage shows none).
    void DrawStockLabel();
    // The digits' box on the screen as the font lays them out (their outline reaches a little
    // past it).
    TRect StockLabelScreenRect();

private:
    // The number laid out for the pet's count, and where its block's corner stands on the screen.
    TTextBlock& LayOutStockLabel(TPoint& corner);
    // Where a number's middle may stand: inside the cage's picture and on the shop's.
    TRect StockLabelRoom();
    TVec2 StockLabelCentreClearOf(const TVec2* taken, int count);
    // The place of the tick, found now when outside a frame and not yet placed.
    TVec2 PlacedStockLabelCentre();
};

