// A sale pet's tables, pictures, sounds, stock, snapshot record and drawing.
#include "game/actors/sale_pet.h"
#include "engine/core/file.h"
#include "engine/core/log.h"
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/animated_texture.h"
#include "engine/graphics/texture.h"
#include "engine/sound/sound.h"
#include "engine/ui/text_block.h"
#include "game/actors/facing_table.h"
#include "game/actors/pet_cage.h"
#include "game/actors/pet_words.h"
#include "game/core/game_font.h"
#include "game/core/game_mode.h"
#include "game/core/shop_world.h"
#include "game/core/sound_groups.h"
#include "game/core/word_list.h"

#include <algorithm>
#include <cstdint>

namespace {

bool IsSpecies(PetSpecies species) { return IsPetSpecies(species); }
// "Any" passes as a colour but not as a species, because the tables below have a column for it but
// no row.
bool IsColour(PetColour colour) { return IsPetColour(colour) || colour == PetColour::kAny; }

// By species and colour, "any" the last column.
const char* const kImageNames[kPetSpeciesCount][kPetColourCount + 1] = {
    {"fish/fish_red", "fish/fish_yellow", "fish/fish_green", "fish/fish_blue", "fish/fish_rainbow", "fish/fish_white"},
    {"parrot/parrot_r", "parrot/parrot_y", nullptr, "parrot/parrot_b", "parrot/parrot_m", "parrot/parrot"},
    {"kittens/kw_", "kittens/kt_", "kittens/kb_", "kittens/kt_", "kittens/kt_", "kittens/kitten"},
    {"puppies/pup_b_", "puppies/pup_b_", "puppies/pup_l_", "puppies/pup_s_", "puppies/pup_s_", "puppies/puppy"},
    {"hamster/hamo_", nullptr, "hamster/hamb_", "hamster/hamblue_", nullptr, "hamster/NONE"},
    {"bunny/bunny_wht_ll", nullptr, "bunny/bunny_brn_ll", "bunny/bunny_blk_ll", nullptr, "bunny/NONE"},
    {"hedgehogs/hh_", nullptr, "hedgehogs/hhb_", "hedgehogs/hhp_", nullptr, "hedgehogs/NONE"},
};

// A price does not mean the kind exists: the green bird has 35 here, yet IsPetKindBuilt refuses
// it.
const int kPrices[kPetSpeciesCount][kPetColourCount + 1] = {
    {15, 10, 15, 15, 75, 0},  {35, 25, 35, 35, 300, 0}, {110, 1, 110, 110, 1, 0}, {120, 1, 120, 120, 1, 0},
    {20, 1, 20, 20, 1, 0},    {25, 1, 25, 25, 1, 0},    {50, 1, 50, 50, 1, 0},
};

// Rabbits are drawn small enough for three to sit on their pen's floor, and hamsters for three to
// walk theirs, passing one another without one hiding most of another.
const float kScales[kPetSpeciesCount] = {0.4f, 0.75f, 1.0f, 1.0f, 0.8f, 0.6f, 0.75f};

// Pickup, put back, happy, cry.
const char* const kSounds[kPetSpeciesCount][4] = {
    {"audio/sfx/fish_pickup.ogg", "audio/sfx/fish_replace.ogg", "audio/sfx/fish_happy.ogg", ""},
    {"audio/sfx/bird_pickup.ogg", "audio/sfx/bird_replace.ogg", "audio/sfx/bird_happy.ogg", "audio/sfx/bird_cry.ogg"},
    {"audio/sfx/kitten_pickup.ogg", "audio/sfx/kitten_replace.ogg", "audio/sfx/kitten_happy.ogg",
     "audio/sfx/kitten_cry.ogg"},
    {"audio/sfx/puppy_pickup.ogg", "audio/sfx/puppy_replace.ogg", "audio/sfx/puppy_happy.ogg",
     "audio/sfx/puppy_cry.ogg"},
    {"audio/sfx/hamster_pickup.ogg", "audio/sfx/hamster_replace.ogg", "", "audio/sfx/hamster_cry.ogg"},
    {"audio/sfx/rabbit_pickup.ogg", "audio/sfx/rabbit_bounce.ogg", "audio/sfx/hedgehog_happy.ogg",
     "audio/sfx/hedgehog_cry.ogg"},
    {"audio/sfx/hedgehog_pickup.ogg", "audio/sfx/hedgehog_replace.ogg", "audio/sfx/hedgehog_happy.ogg",
     "audio/sfx/hedgehog_cry.ogg"},
};

// There is no entry for "any", unlike in the tables above, so the colour must pass IsPetColour
// before it is used as an index.
const char* const kFishAuras[kPetColourCount] = {"fish/fish_red_aura", "fish/fish_yellow_aura", "fish/fish_green_aura",
                                   "fish/fish_blue_aura", "fish/fish_rainbow_aura"};

// Kittens and puppies of colours red, green and blue have their own idle and jump pictures.
const char* ColourPrefix(PetColour colour, const char* red, const char* green, const char* blue) {
    // Yellow, rainbow and "any" give nullptr, which the callers take as having no such pictures to
    // load.
    return colour == PetColour::kRed     ? red
           : colour == PetColour::kGreen ? green
           : colour == PetColour::kBlue  ? blue
                                         : nullptr;
}

// A null sound is skipped, so a pet whose sound was not loaded simply stays silent.
void Play(const std::shared_ptr<TSound>& sound) {
    if (sound)
        sound->Play(false);
}

void SetSpriteScale(TAnimatedSprite* sprite, float scale) {
    if (!sprite)
        return;
    // The two diagonal elements are overwritten, not multiplied, so calling this again does not
    // compound the scale. Whatever those elements held before is lost.
    sprite->mParams.mTransform.m[0][0] = scale;
    sprite->mParams.mTransform.m[1][1] = scale;
}

}  // namespace

// The constructor relies on this before it loads anything, so a new kind needs its case here as
// well as its rows and columns in the tables.
bool IsPetKindBuilt(PetSpecies species, PetColour colour) {
    const bool anyColour = colour == PetColour::kAny;
    switch (species) {
    case PetSpecies::kFish:
        return !anyColour;
    case PetSpecies::kBird:
        return colour == PetColour::kRed || colour == PetColour::kYellow || colour == PetColour::kBlue ||
               colour == PetColour::kRainbow;
    case PetSpecies::kKitten:
    case PetSpecies::kPuppy:
    case PetSpecies::kHamster:
    case PetSpecies::kRabbit:
    case PetSpecies::kHedgehog:
        return colour == PetColour::kRed || colour == PetColour::kGreen || colour == PetColour::kBlue;
    case PetSpecies::kAny:
        return false;
    }
    // Reached only by a species value outside the enumeration, such as one cast from a bad number.
    return false;
}

TString PetImageName(PetSpecies species, PetColour colour) {
    // Both checks must pass before the table is indexed. A null entry, such as the green bird's,
    // and a kind outside the table both end as the question mark. For the walking species the
    // result is only a prefix: LoadAnimations adds a facing suffix and ".anm" to it.
    const char* name = IsSpecies(species) && IsColour(colour) ? kImageNames[Number(species)][Number(colour)] : nullptr;
    return TString(name ? name : "images/question_mark");
}

// A real species has its colour in its picture, so it stays white, apart from yellow for the four
// species listed first. Only the species "any" is tinted with the colour itself: "any" with blue
// gives (0, 0, 1, 1).
TVec4 PetTintColor(PetSpecies species, PetColour colour) {
    const TVec4 white(1, 1, 1, 1), yellow(1, 1, 0, 1);
    switch (species) {
    case PetSpecies::kPuppy:
    case PetSpecies::kHamster:
    case PetSpecies::kRabbit:
    case PetSpecies::kHedgehog:
        return colour == PetColour::kYellow ? yellow : white;
    case PetSpecies::kFish:
    case PetSpecies::kBird:
    case PetSpecies::kKitten:
        return white;
    case PetSpecies::kAny:
        break;
    }
    if (species != PetSpecies::kAny)
        return white;  // a value cast from a damaged number
    switch (colour) {
    case PetColour::kRed:
        return TVec4(1, 0, 0, 1);
    case PetColour::kYellow:
        return yellow;
    case PetColour::kGreen:
        return TVec4(0, 1, 0, 1);
    case PetColour::kBlue:
        return TVec4(0, 0, 1, 1);
    case PetColour::kRainbow:
    case PetColour::kAny:
        return white;
    }
    return white;
}

// A kind outside the table costs 0 instead of reading past it; a yellow fish, for example, costs
// 10.
int PetPrice(PetSpecies species, PetColour colour) {
    return IsSpecies(species) && IsColour(colour) ? kPrices[Number(species)][Number(colour)] : 0;
}

float PetSpriteScale(PetSpecies species) { return IsSpecies(species) ? kScales[Number(species)] : 1.0f; }

FRSalePet::FRSalePet() { mKind = ActorKind::SalePet; }

FRSalePet::FRSalePet(PetSpecies species, PetColour colour, ShopWorld* world) : FRActor(world, TString(), false) {
    // The kind stays None until everything has loaded. A species and colour that are not built
    // return early and keep None, with the species and colour set but no pictures or sounds
    // loaded.
    mKind = ActorKind::None;
    mSpecies = species;
    mColour = colour;
    if (!IsPetKindBuilt(species, colour))
        return;
    PutInCage(nullptr, 0);
    mUpdates = 0;
    mDrift = RandomSwimDirection();
    mCount = 0;
    // This must come before the first picture is chosen below, since mFishImage, mBody and mWalk
    // are filled here.
    LoadAnimations();
    ResetIdleAndJump();
    if (species == PetSpecies::kFish)
        mSprite->SetImage(mFishImage);
    else
        ShowFrame(species == PetSpecies::kBird || species == PetSpecies::kRabbit ? mBody : mWalk[1], 0, false);
    mSprite->mParams.mColor = PetTintColor(species, colour);
    SetSpriteScale(mSprite.get(), PetSpriteScale(species));
    if (species == PetSpecies::kFish)
        TiltSprite(-0.175f);
    LoadSounds();
    mKind = ActorKind::SalePet;
}

FRSalePet::~FRSalePet() = default;

// Without a world there is no random source, and the fixed 0 makes RandomSwimDirection return (-1,
// -1).
int FRSalePet::Random() const { return mWorld ? mWorld->Rand() : 0; }

TVec3 FRSalePet::RandomSwimDirection() const {
    // Maps a draw to the range from -1 up to just under 1: 0 gives -1, 16384 gives 0 and 32767
    // gives about 0.99994. The result is not normalised, so its length varies along with its
    // direction.
    const float x = float(Random()) / 32768.0f * 2.0f - 1.0f;
    const float y = float(Random()) / 32768.0f * 2.0f - 1.0f;
    return TVec3(x, y, 0.0f);
}

void FRSalePet::LoadSounds() {
    if (!IsSpecies(mSpecies))
        return;
    // The order must match the columns of kSounds: pickup, put back, happy, cry. An entry without
    // a name leaves its slot null.
    std::shared_ptr<TSound>* slots[4] = {&mPickupSound, &mReplaceSound, &mHappySound, &mCrySound};
    for (int i = 0; i < 4; ++i)
        *slots[i] = kSounds[Number(mSpecies)][i][0]
                        ? TSound::Get(TString(kSounds[Number(mSpecies)][i]), true, kEffectsGroup)
                        : nullptr;
}

void FRSalePet::LoadAnimations() {
    // Everything is cleared first, so that a second load leaves no picture of an earlier kind, and
    // a pet without a world ends with none at all.
    mBody.reset();
    mFishImage.reset();
    mFishAura.reset();
    mJumpUp.reset();
    mJumpDown.reset();
    for (int i = 0; i < 4; ++i) {
        mWalk[i].reset();
        mIdleAnims[i].reset();
    }
    if (!mWorld)
        return;
    TAssetMap& assets = mWorld->GetAssets();
    const TString prefix = PetImageName(mSpecies, mColour);
    auto animation = [&](const TString& name) { return TAnimatedTexture::Cast(assets.GetTexture(name)); };
    // Birds and rabbits have a single animation, loaded by the bare name, instead of one for each
    // facing.
    if (mSpecies == PetSpecies::kBird || mSpecies == PetSpecies::kRabbit)
        mBody = TAnimatedTexture::Get(prefix);
    if (mSpecies == PetSpecies::kFish) {
        mFishImage = assets.GetTexture(prefix);
        if (IsPetColour(mColour))
            mFishAura = assets.GetTexture(TString(kFishAuras[Number(mColour)]));
    }
    // One animation for each facing: a red hamster's names are "hamster/hamo_", then the facing's
    // suffix, then ".anm".
    if (IsPenSpecies(mSpecies) || mSpecies == PetSpecies::kHamster || mSpecies == PetSpecies::kHedgehog)
        for (int i = 0; i < 4; ++i)
            mWalk[i] = animation(TString::Format("%s%s.anm", prefix.CStr(), kFacingSuffixes[i]));
    if (mSpecies == PetSpecies::kKitten) {
        const char* jump = ColourPrefix(mColour, "jumping_kitty/kw", "jumping_kitty/kb", "jumping_kitty/kt");
        if (jump) {
            mJumpDown = animation(TString::Format("%s_jump_down.anm", jump));
            mJumpUp = animation(TString::Format("%s_jump_up.anm", jump));
        }
        // Only kittens and puppies get idle animations. For the other species mIdleAnims stays
        // null, as it does for a colour without a prefix.
        if (const char* meow = ColourPrefix(mColour, "meow/kw", "meow/kb", "meow/kt"))
            for (int i = 0; i < 4; ++i)
                mIdleAnims[i] = animation(TString::Format("%s_%s_meow.anm", meow, kFacingSuffixes[i]));
    } else if (mSpecies == PetSpecies::kPuppy) {
        if (const char* bark = ColourPrefix(mColour, "bark/pup_b_bark", "bark/pup_l_bark", "bark/pup_s_bark"))
            for (int i = 0; i < 4; ++i)
                mIdleAnims[i] = animation(TString::Format("%s_%s.anm", bark, kFacingSuffixes[i]));
    }
}

// Returns false only when the stock is already full or already empty for the direction asked. A
// change that fits in part is cut short and still returns true, so a caller cannot take true to
// mean that the whole delta was applied. In challenge mode the stock is left alone and the call
// succeeds.
bool FRSalePet::ChangeStock(int delta) {
    if (IsChallengeModeActive())
        return true;
    const int limit = IsPenSpecies(mSpecies) ? 1 : 20;
    if (delta > 0 && GetAvailableCount() >= limit)
        return false;
    if (delta < 0 && GetAvailableCount() <= 0)
        return false;
    // An event script may ask for any amount: the stock stays between none and what the cage
    // holds (a negative count would be saved and refused when the week is read back).
    const int64_t wanted = int64_t(mCount) + delta;
    // With 18 fish and a delta of 5, wanted is 23, the limit cuts it to 20 and changed is 2. The
    // 64-bit sum keeps a huge delta from overflowing before it is cut.
    const int changed = int(delta > 0 ? std::min<int64_t>(wanted, limit) : std::max<int64_t>(wanted, 0)) - mCount;
    mCount += changed;
    if (mWorld) {
        // The world's own record of this kind gets the amount really applied, not the delta asked
        // for, so the two counts move together. When the record itself runs this code it finds
        // itself, and the comparison with this ends the recursion.
        FRSalePet* record = mWorld->GetSalePet(mSpecies, mColour);
        if (record && record != this)
            record->ChangeStock(changed);
    }
    return true;
}

void FRSalePet::PlayPickupSound() { Play(mPickupSound); }
void FRSalePet::PlayReplaceSound() { Play(mReplaceSound); }
void FRSalePet::PlayHappySound() { Play(mHappySound); }
void FRSalePet::PlayCrySound() { Play(mCrySound); }

// These are the same pictures the constructor starts with, and the result is null when they were
// not loaded.
std::shared_ptr<TTexture> FRSalePet::GetCarrySprite() const {
    if (mSpecies == PetSpecies::kFish)
        return mFishImage;
    if (mSpecies == PetSpecies::kBird || mSpecies == PetSpecies::kRabbit)
        return mBody;
    return mWalk[1];
}

void FRSalePet::DrawVetMark(const TVec2& point) {
    if (!mWorld)
        return;
    if (const std::shared_ptr<TTexture>& plus = mWorld->mOverlays[FloorOverlay::kVetPlus])
        plus->DrawAt(point.x + 15.0f, point.y - 15.0f, 1.0f, 0.5f, 0.0f, 0);
}

// A pet without a cage counts as neglected.
bool FRSalePet::CageFedAndClean() const { return mCage && mCage->IsFedAndClean(); }

bool FRSalePet::IsEnabled() { return GetAvailableCount() > 0 && mCage != nullptr; }

// A pet in a hungry or dirty cage is still enabled and is drawn grey, but it cannot be used until
// the cage has been looked after.
bool FRSalePet::CanInteract() {
    return mWorld && !mWorld->IsPlayerBusy() && GetAvailableCount() > 0 && IsEnabled() && CageFedAndClean();
}

// The request is ignored: Draw decides on the grey from the state of the cage.
void FRSalePet::SetDimmed(bool) {}

int FRSalePet::GetPrice() { return PetPrice(mSpecies, mColour); }

void FRSalePet::GetBounds(TRect& rect) {
    // A fish has a fixed box of 30 by 26 around its position, which does not change with its tilt
    // or picture.
    if (mSpecies == PetSpecies::kFish) {
        const TVec2 at = GetPosition();
        rect.left = int(at.x - 15.0f);
        rect.top = int(at.y - 13.0f);
        rect.right = rect.left + 30;
        rect.bottom = rect.top + 26;
        return;
    }
    rect = mSprite ? mSprite->GetBounds(DrawParams(), -1) : TRect();
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // The sprite's box is trimmed on each side to lie closer to the body. A hamster measuring 60
    // by 48 loses 15 and 12 a side and keeps 30 by 24; a kitten of that size loses 10 and 8 and
    // keeps 40 by 32.
    const int dx = IsPenSpecies(mSpecies) ? w / 6 : w / 4;
    const int dy = mSpecies == PetSpecies::kKitten ? h / 6 : h / 4;
    rect.left += dx;
    rect.right -= dx;
    rect.top += dy;
    rect.bottom -= dy;
}

bool FRSalePet::HitTest(const TVec2& point, const DrawParams& params, int threshold) {
    return mSprite && mSprite->HitTest(point, params, threshold, -1);
}

void FRSalePet::Draw() {
    if (!IsEnabled() || !mSprite)
        return;
    const DrawParams view = ViewParams();
    if (mSpecies == PetSpecies::kFish && mFishAura && mWorld && mWorld->mFocusActor == this) {
        // Works on a copy, so the enlargement does not build up on the sprite from frame to frame,
        // and the white keeps the sprite's tint off the aura.
        DrawParams aura = mSprite->mParams;
        aura.mTransform.Scale(1.1f);
        aura.mColor = TVec4(1, 1, 1, 1);
        mFishAura->Draw(aura.Combine(view));
    }
    const bool fed = CageFedAndClean();
    const TVec4 colour = mSprite->mParams.mColor;
    if (!fed)
        mSprite->mParams.mColor = TVec4(0.5f, 0.5f, 0.5f, 1.0f);
    DrawSprites();
    // The saved colour has to be restored on this path, or the pet would stay grey once its cage
    // is cared for. A neglected pet gets neither highlight nor particles.
    if (!fed) {
        mSprite->mParams.mColor = colour;
        return;
    }
    if (mWorld && mWorld->mFocusActor == this)
        DrawHighlighted();
    DrawParticles();
}

// The text block is kept between calls and set again only when the available count changes; the
// layouts counter goes up with each such setting. The position is worked out on every call,
// because the pet and the view may move.
TTextBlock& FRSalePet::LayOutStockLabel(TPoint& corner) {
    const int count = GetAvailableCount();
    const TString text = TString::Format("<outline color='ffffff' size=2>%d</outline>", count);
    if (!mLabel.block) {
        // The block comes from Create, so the shared pointer is given Destroy as its deleter in
        // place of plain delete.
        mLabel.block = std::shared_ptr<TTextBlock>(TTextBlock::Create(text, 100, 100, kAlignHCenter | kAlignVCenter,
                                                                      TString(kGameFont), 30, TVec4(0, 0, 0, 1)),
                                                   TTextBlock::Destroy);
        mLabel.count = count;
        ++mLabel.layouts;
    } else if (mLabel.count != count) {
        mLabel.block->SetText(text);
        mLabel.count = count;
        ++mLabel.layouts;
    }
    int dx = 0, dy = 0;
    if (mWorld)
        mWorld->GetViewOffsetInt(dx, dy);
    // The block is laid out centred in 100 x 100 and scaled about its corner; the digits' own
    // width is what stands centred on the number's place (the line's height already is).
    TRect extent;
    mLabel.block->Measure(&extent, kStockLabelScale);
    // At a scale of 0.5, digits measured from 18 to 30 have their middle at 24. When the measure
    // has no width, the middle of the scaled box is used, here 25.
    const float middle = extent.right > extent.left ? float(extent.left + extent.right) * 0.5f : 50.0f * kStockLabelScale;
    const TVec2 at = PlacedStockLabelCentre() - TVec2(middle, 50.0f * kStockLabelScale);
    corner = TPoint{int(at.x) + dx, int(at.y) + dy};
    return *mLabel.block;
}

void FRSalePet::DrawStockLabel() {
    TPoint corner{};
    TTextBlock& block = LayOutStockLabel(corner);
    // The rectangle keeps the unscaled 100 by 100 of the layout, because the scale is passed
    // separately.
    block.Draw(TRect(corner.x, corner.y, corner.x + 100, corner.y + 100), kStockLabelScale, 0.0f, 1.0f);
}

TRect FRSalePet::StockLabelScreenRect() {
    TPoint corner{};
    const TTextBlock& block = LayOutStockLabel(corner);
    // Scaled about its corner, the block keeps its lines' horizontal anchor but scales their
    // vertical one with them: across as measured at the scale, down as measured unscaled, scaled.
    TRect across, down;
    block.Measure(&across, kStockLabelScale);
    block.Measure(&down, 1.0f);
    // Rounding outwards keeps the rectangle from cutting into the digits: at a scale of 0.5, an
    // unscaled top of 35 and bottom of 65 become 17 and 33.
    return TRect(corner.x + across.left, corner.y + int(std::floor(kStockLabelScale * float(down.top))),
                 corner.x + across.right, corner.y + int(std::ceil(kStockLabelScale * float(down.bottom))));
}

// The trailing space separates the count from the next word of the record; LoadStock takes exactly
// this one word back.
void FRSalePet::Save(TFile* file) const { WriteFileText(file, "%d ", mCount); }


void FRSalePet::LoadStock(WordList& words) {
    TString word;
    if (!words.Next(word))
        return;
    int count = 0;
    // A word that is not wholly a number, such as "12x", is logged and leaves the present stock
    // unchanged. The word has been consumed by then, so later reads go on with the one after it.
    if (!ParsePetInt(word, count)) {
        LogPrintf("FRSalePet::LoadStock: not a stock count: %s", word.CStr());
        return;
    }
    mCount = count;
}
