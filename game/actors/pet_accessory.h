// An accessory for sale (a bone, a collar, the diver, the hamster wheel) hanging on the pegboard
// stand, with its stock as a number under it.
#pragma once
#include "game/actors/accessory_type.h"
#include "game/actors/actor.h"
#include "game/core/popup_text.h"

class FRAccessoryStand;

// The picture and the supply kind of an accessory type the stand holds; "accessories/NONE" and
// kNoSupply for any other type.
const char* AccessoryImageName(AccessoryType type);
int AccessoryItemKind(AccessoryType type);

class FRPetAccessory : public FRActor {
public:
    FRPetAccessory() = default;
    FRPetAccessory(ShopWorld* world, AccessoryType type = AccessoryType::kBone);
    // A copy lays out a label of its own when first shown; a move takes the label along.
    FRPetAccessory(const FRPetAccessory& other);
    FRPetAccessory(FRPetAccessory&& other) noexcept;
    FRPetAccessory& operator=(const FRPetAccessory& other);
    FRPetAccessory& operator=(FRPetAccessory&& other) noexcept;
    ~FRPetAccessory() override;

    AccessoryType GetType() const { return mType; }
    int GetPrice() override { return 5; }
    // The stock is the shop's supply counter of the accessory's kind; an accessory of an unknown
    // type has none and changes none.
    int GetStock() const;
    void SetStock(int stock);
    // Story mode only: the challenge's stock is fixed.
    void AddStock(int delta);
    // Lays the stock label out again when the stock or the position changed since the last time.
    void UpdateLook();

    bool IsEnabled() override;
    bool CanInteract() override { return IsEnabled(); }
    CellPos GetCell() override;
    void Draw() override;
    // The stock number, drawn over the accessory in the story.
    void DrawStockLabel();

    FRAccessoryStand* GetStand() const { return mStand; }
    void SetStand(FRAccessoryStand* stand) { mStand = stand; }
    const TRect& GetLabelRect() const { return mLabelRect; }
    const TTextBlock* GetLabel() const { return mLabel.get(); }
    // Times the label was laid out, for the tests and benchmarks.
    int GetLabelLayouts() const { return mLabelLayouts; }

private:
    bool HasKnownType() const { return IsAccessoryType(mType); }
    void CopyFrom(const FRPetAccessory& other);

    AccessoryType mType = AccessoryType::kBone;
    TextBlockPtr mLabel;
    TRect mLabelRect;
    FRAccessoryStand* mStand = nullptr;
    int mLabelStock = -1;  // what the label shows, and where
    TVec2 mLabelAt;
    int mLabelLayouts = 0;
};
