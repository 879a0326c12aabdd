// The customers' asset names and the world's table of their animations.
#include "game/actors/customer_anim_table.h"
#include "engine/graphics/animated_texture.h"
#include "engine/graphics/texture.h"
#include "game/actors/facing_table.h"
#include "game/core/shared_assets.h"

namespace {
// Turns a customer type into file names and those into shared animation handles, kept until
// cleared. The type's number picks a row of names, Load builds the full file names from it, and
// Get stores the result behind a flag so later calls return the same entry. Preload only runs Get
// and GetIcons early, so skipping it delays the loading to the first customer that needs it.
struct TypeNames {
    const char* sprite;
    const char* idle;
    const char* carry;
};
// Rows are picked by the type's number, so their order must follow the CustomerType values.
const TypeNames kTypeNames[kCustomerTypes] = {
    {"customers/dad/dad", "customers/dad_idle/dad_idle.anm", "customers/dad_carry/dad_carry"},
    {"customers/female_customer/fc", "customers/fc_idle/fc_idle.anm", "customers/fc_carry/fc_carry"},
    {"customers/businessman/bman", "customers/bman_impatient/bman_imp.anm", "customers/bman_carry/bman_carry"},
    {"customers/girl/g", "", "customers/g_carry/g_carry"},
    {"customers/western/bs", "customers/western_idle/bs_idle.anm", "customers/western_carry/bs_carry"},
    {"customers/granny/gran", "", "customers/gran_carry/gran_carry"},
    {"customers/secret_agent/bm", "", "customers/sa_carry/bm_carry"},
    {"customers/dude/dude", "customers/dude_impatient/dude_impatient.anm", "customers/dude_carry/dude_carry"},
};

std::shared_ptr<TAnimatedTexture> LoadAnim(const TString& name) {
    // Types with no impatient animation have an empty name here; they get a null handle without a
    // lookup.
    if (name.IsEmpty())
        return nullptr;
    return TAnimatedTexture::Get(name);
}
}  // namespace

TString CustomerSpriteName(CustomerType type) { return TString(kTypeNames[Number(type)].sprite); }
TString CustomerIdleAnimName(CustomerType type) { return TString(kTypeNames[Number(type)].idle); }
TString CustomerCarrySpriteName(CustomerType type) { return TString(kTypeNames[Number(type)].carry); }

CustomerAnimTable::~CustomerAnimTable() { Clear(); }

CustomerAnims CustomerAnimTable::Load(CustomerType type) {
    CustomerAnims anims;
    const TString sprite = CustomerSpriteName(type), carry = CustomerCarrySpriteName(type);
    // The suffix order must match kWalkLl to kWalkUb, as customers pick walk pictures by those
    // indices. The first row gives "customers/dad/dad_", then the suffix and ".anm".
    for (int facing = 0; facing < 4; ++facing)
        anims.walk[facing] = LoadAnim(TString::Format("%s_%s.anm", sprite.CStr(), kFacingSuffixes[facing]));
    anims.impatient = LoadAnim(CustomerIdleAnimName(type));
    anims.carryUl = LoadAnim(TString::Format("%s_ul.anm", carry.CStr()));
    anims.carryLl = LoadAnim(TString::Format("%s_ll.anm", carry.CStr()));
    return anims;
}

void CustomerAnimTable::Preload() {
    for (CustomerType type : kCustomerTypeList)
        Get(type);
    GetIcons();
    mLoaded = true;
}

const CustomerIcons& CustomerAnimTable::GetIcons() {
    if (mIconsLoaded)
        return mIcons;
    // Set before loading, so a picture that fails to load is not tried again until Clear.
    mIconsLoaded = true;
    static const char* const kSilhouettes[7] = {"whites/fish_white.png", "whites/parrot_white.png",
                                                "whites/white_kitten.png", "whites/white_pup.png",
                                                "whites/ham_white.png", "whites/rabbit_white.png",
                                                "whites/hedge_white.png"};
    static const char* const kBowls[3] = {"fishbowls/bowl_round.png", "fishbowls/bowl_square.png",
                                          "fishbowls/smallcage.png"};
    mIcons.box = TTexture::Get("images/box.png");
    mIcons.bubble = TTexture::Get(kSpeechBubble);
    mIcons.vetPlus = TTexture::Get(kVetPlus);
    mIcons.denial = TTexture::Get("images/denial.png");
    mIcons.questionMark = TTexture::Get("whites/question_mark00.png");
    for (int i = 0; i < 7; ++i)
        mIcons.silhouettes[i] = TTexture::Get(kSilhouettes[i]);
    for (int i = 0; i < 3; ++i)
        mIcons.bowls[i] = TTexture::Get(kBowls[i]);
    // The small cage, bowl 2, has no water picture; DrawWishIcons rules it out before indexing
    // this two-entry array.
    mIcons.bowlWater[0] = TTexture::Get("fishbowls/bowl_round_water.png");
    mIcons.bowlWater[1] = TTexture::Get("fishbowls/bowl_square_water.png");
    return mIcons;
}

const CustomerAnims& CustomerAnimTable::Get(CustomerType type) {
    const int row = Number(type);
    // A flag decides, not the handles, since a loaded type may rightly hold null ones.
    if (!mTypeLoaded[row]) {
        mTypes[row] = Load(type);
        mTypeLoaded[row] = true;
    }
    return mTypes[row];
}

void CustomerAnimTable::Clear() {
    for (int type = 0; type < kCustomerTypes; ++type) {
        mTypes[type] = CustomerAnims();
        mTypeLoaded[type] = false;
    }
    // Emptied in place: customers keep a pointer to this member, so it stays valid but its handles
    // turn null, while animation handles they copied live on.
    mIcons = CustomerIcons();
    mIconsLoaded = false;
    mLoaded = false;
}
