// A customer: walks in from the street, browses, queues at a counter spot with falling mood,
// buys what the keeper hands over or walks out, and says so through its own voice queue. Its
// look (animations, carried box, wish bubble) is in customer_look.cpp.
#pragma once
#include "engine/core/rect.h"
#include "game/actors/accessory_type.h"
#include "game/actors/bowl_type.h"
#include "game/actors/customer_type.h"
#include "game/actors/pet_kind.h"
#include "game/actors/substrate.h"
#include "game/actors/tile_actor.h"

#include <memory>

struct CustomerIcons;
class ActorSparkles;
class FRBowl;
class FRSalePet;
class TAnimatedTexture;
class TSound;
class TSoundQueue;
class TTexture;

// Where a customer is in its visit: browsing, on its way to the counter, waiting there to be
// served, leaving, or out of the shop.
enum class CustomerState { kBrowsing, kToCounter, kWaiting, kLeaving, kGone };

// Whether an accessory suits a pet species.
bool AccessorySuits(PetSpecies species, AccessoryType accessory);

// The bowl a customer wants its pet in.
struct BowlWish {
    BowlType mType = BowlType::kRound;
    Substrate mSubstrate = Substrate::kNone;
    bool mWater = false;
};

class FRCustomer : public FRTileActor {
public:
    FRCustomer() = default;
    // A plain walker of the visitors' layer, without look or wish (walk tests and tools).
    FRCustomer(FloorGrid* grid, ShopWorld* world, float speed, int startX = -1, int startY = -1,
               bool secondStart = false);
    FRCustomer(CustomerType type, FloorGrid& grid, ShopWorld* world, PetColour colour, PetColour secondColour,
               PetSpecies species, bool wantsAccessory, bool wantsBowl, bool wantsGravel, bool wantsVetMark,
               bool secondStart);
    ~FRCustomer() override;
    FRCustomer(const FRCustomer&) = delete;
    FRCustomer& operator=(const FRCustomer&) = delete;

    void Draw() override;
    void GetBounds(TRect& rect) override;
    bool HitTest(const TVec2& point, const DrawParams& params, int threshold) override;
    bool CanInteract() override;

    CustomerType GetCustomerType() const { return mType; }
    CustomerState GetState() const { return mState; }
    void SetState(CustomerState state) { mState = state; }
    float GetMood() const { return mMood; }
    void SetMood(float fraction);  // fraction of 1000, clamped; not finite: logged, unchanged
    void SetWish(PetColour colour, PetSpecies species);  // outside the tables: logged, unchanged
    bool HasSpeedBonus() const { return mSpeedCounter > 0; }

    PetSpecies GetWishedSpecies() const { return mSpecies; }
    PetColour GetWishedColour() const { return mColour; }
    bool WantsAccessory() const { return mWantsAccessory; }
    AccessoryType GetWishedAccessory() const { return mAccessory; }
    bool WantsBowl() const { return mWantsBowl; }
    bool WantsGravel() const { return mWantsGravel; }
    bool WantsVetMark() const { return mWantsVetMark; }
    const BowlWish& GetWishedBowl() const { return mBowl; }
    int GetPatience() const { return mPatience; }
    int GetDenialTimer() const { return mDenialTimer; }
    int GetSpeedCounter() const { return mSpeedCounter; }
    bool IsWaiting() const { return mWaiting; }
    // Waiting shows the wish bubble; the next Think sets it from the customer's state again.
    void SetWaiting(bool waiting) { mWaiting = waiting; }
    bool IsServed() const { return mServed; }

    // The wish tests.
    bool InsistsOnAccessory() const { return mWantsAccessory && mAccessory != AccessoryType::kAny; }
    bool MatchesWish(const FRSalePet* pet) const;
    bool AcceptsPet(const FRSalePet* pet, float& score, bool vetMark) const;
    bool AcceptsBowl(const FRBowl* bowl, float& score) const;
    bool AcceptsAccessory(AccessoryType type, PetSpecies otherSpecies) const;
    bool AcceptsItem(FRActor* item, float& score, bool certified, PetSpecies otherSpecies) const;
    bool IsWishAvailable() const;
    // The wished pet in words, for the usage log ("red fish", "any kitten").
    TString WishText() const;
    void ChooseAccessoryWish();
    void ChooseBowlWish();

    // Once per world tick, after the walk.
    void Think();
    void Browse();
    void GoToCounter();
    void Leave();

    // Reactions.
    void RejectOffer();
    void OnServed();
    void WalkOut();
    void BecomeImpatient();

    // The look (customer_look.cpp).
    void SetUpLook(CustomerType type);
    void Animate(bool advance = true);
    // The rectangle the wish bubble is drawn in, in floor pixels.
    TRect GetBubbleRect();
    bool IsImpatientPlaying() const { return mImpatientPlaying; }
    int GetImpatientFrame() const { return mImpatientFrame; }
    const std::shared_ptr<TAnimatedTexture>& GetWalkAnim(int picture) const { return mWalkAnims[picture & 3]; }
    const std::shared_ptr<TAnimatedTexture>& GetCarryAnimUl() const { return mCarryUl; }
    const std::shared_ptr<TAnimatedTexture>& GetCarryAnimLl() const { return mCarryLl; }
    TVec2 GetBoxPosition(Facing facing) const { return mBoxPositions[Index(facing)]; }
    // Whether the bubble's contents show on this tick (they blink when mood or patience run low).
    bool AreBubbleContentsShown() const;
    // Where the box goes this frame: behind the figure (facing away) or in front.
    bool IsBoxBehind() const;
    // The world draws the bubbles of those waiting over everything on the floor.
    void DrawBubble();
    // Whether a floor point lies on the drawn pixels of the bubble (while waiting) or the figure.
    bool HitsBubble(const TVec2& point, int threshold);
    bool HitsFigure(const TVec2& point, const DrawParams& params, int threshold);
    // The bubble's centre in screen pixels: its tail on the head, lowered where the HUD's boards
    // would cover the bubble; the rectangle it is drawn in, and where its tail ends.
    TVec2 BubbleScreenPoint() const;
    TRect GetBubbleScreenRect() const;
    TVec2 BubbleTailEnd() const;

    // Carry offsets of a walk cycle of n frames; fewer than 4 frames give none.
    static void BuildCarryOffsets(int frames, const TVec2& firstKey, const TVec2& secondKey, std::vector<TVec2>& out);

private:
    // How a pet answers the wished species and colour: a yellow pet stands in for any colour.
    enum class WishFit { kNone, kExact, kSecondBest };
    WishFit FitOf(const FRSalePet* pet) const;
    void Say(const std::shared_ptr<TSound>& line, bool interrupt);
    void StartReaction(const char* script);
    void StopImpatience() { mImpatientPlaying = false; }
    bool IsOnStorePetCell() const;
    float MoodFactor() const;
    void StepImpatient();
    void DrawBox();
    void DrawWishIcons(const TVec2& point);
    // Where the standing figure's head is drawn, from its sprite position.
    TVec2 FindHeadPoint();
    void ShowAnim(const std::shared_ptr<TAnimatedTexture>& anim, int frame, bool mirrored);

    bool mPlainWalker = true;  // walks where it is sent, thinks and shows nothing of its own
    CustomerType mType = CustomerType::kDad;
    PetSpecies mSpecies = PetSpecies::kAny;
    PetColour mColour = PetColour::kAny;
    bool mWantsAccessory = false;
    AccessoryType mAccessory = AccessoryType::kAny;
    bool mWantsBowl = false;
    bool mWantsGravel = false;
    BowlWish mBowl;
    bool mWantsVetMark = false;
    int mSpeedCounter = 250;
    bool mWaiting = false;
    CustomerState mState = CustomerState::kBrowsing;
    int mCounterSpot = -1;
    float mMood = 1000.0f;
    int mDenialTimer = 0;
    int mPatience = 3;  // offers refused and looks at an empty stock it bears before it walks out
    bool mServed = false;
    bool mLogged = false;   // one log line for the scripts' bad values
    bool mSampled = false;  // its mood went into the day's mean
    std::unique_ptr<TSoundQueue> mSpeech;
    // Its two reactions' effects, loaded when it comes in: loading one takes a millisecond.
    std::shared_ptr<ActorSparkles> mJoy;
    std::shared_ptr<ActorSparkles> mAnger;

    // Look.
    const CustomerIcons* mIcons = nullptr;  // the world's, shared by every customer
    std::shared_ptr<TTexture> mVetIcon;
    std::shared_ptr<TTexture> mBubble;
    TVec2 mHeadPoint;
    std::shared_ptr<TSprite> mBubbleSprite;  // the bubble as drawn, for picking
    TVec2 mBoxPositions[kFacingCount];
    std::shared_ptr<TAnimatedTexture> mWalkAnims[4];  // ll, lf, ul, ub
    std::shared_ptr<TAnimatedTexture> mImpatient;
    std::shared_ptr<TAnimatedTexture> mCarryUl;
    std::shared_ptr<TAnimatedTexture> mCarryLl;
    std::vector<TVec2> mCarryOffsets;
    TVec2 mCarryOffset;
    bool mImpatientPlaying = false;
    int mImpatientFrame = 0;
    int mImpatientDirection = 0;
    float mWalkStride = 7.0f;
    int mAnimTicks = 0;
};
