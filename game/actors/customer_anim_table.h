// The customers' art by customer type: asset names, and the world's table that loads every
// type's animations once so that no customer reads a file when it walks in.
#pragma once
#include "engine/core/string.h"
#include "game/actors/customer_type.h"
#include "game/actors/facing_table.h"

#include <memory>

class TAnimatedTexture;
class TTexture;

// Sprite prefix, impatient animation and carry prefix of a customer type ("" for none).
TString CustomerSpriteName(CustomerType type);
TString CustomerIdleAnimName(CustomerType type);
TString CustomerCarrySpriteName(CustomerType type);

struct CustomerAnims {
    std::shared_ptr<TAnimatedTexture> walk[4];  // by kWalkLl .. kWalkUb
    std::shared_ptr<TAnimatedTexture> impatient;
    std::shared_ptr<TAnimatedTexture> carryUl;
    std::shared_ptr<TAnimatedTexture> carryLl;
};

// The pictures every customer's look shares: the carried box and what its wish bubble shows.
struct CustomerIcons {
    std::shared_ptr<TTexture> box;
    std::shared_ptr<TTexture> bubble;
    std::shared_ptr<TTexture> vetPlus;
    std::shared_ptr<TTexture> denial;
    std::shared_ptr<TTexture> questionMark;
    std::shared_ptr<TTexture> silhouettes[7];  // by species: fish, parrot, kitten, puppy, hamster, rabbit, hedgehog
    std::shared_ptr<TTexture> bowls[3];        // round, square, small cage
    std::shared_ptr<TTexture> bowlWater[2];    // the water of the round and the square bowl
};

class CustomerAnimTable {
public:
    CustomerAnimTable() = default;
    ~CustomerAnimTable();
    CustomerAnimTable(const CustomerAnimTable&) = delete;
    CustomerAnimTable& operator=(const CustomerAnimTable&) = delete;

    // Loads the animations of every type; a missing file leaves its handle empty.
    void Preload();
    // The animations of a type, loaded on first use.
    const CustomerAnims& Get(CustomerType type);
    const CustomerIcons& GetIcons();  // loaded on first use
    void Clear();

    static CustomerAnims Load(CustomerType type);

private:
    CustomerAnims mTypes[kCustomerTypes];
    bool mTypeLoaded[kCustomerTypes] = {};
    bool mLoaded = false;
    CustomerIcons mIcons;
    bool mIconsLoaded = false;
};
