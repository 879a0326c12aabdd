// The bowl's contents, which pets it takes, and its layered drawing.
#include "game/actors/bowl.h"
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/texture.h"
#include "game/actors/sale_pet.h"
#include "game/core/shared_assets.h"
#include "game/core/shop_world.h"

namespace {
// A new bowl is used from kMadeCell until SetPlace is first called; after that it is used from a
// station's cell or from kLooseCell.
constexpr CellPos kMadeCell{8, 5};
constexpr CellPos kLooseCell{9, 6};

std::shared_ptr<TTexture> WorldTexture(ShopWorld* world, const TString& name) {
    return world ? world->GetAssets().GetTexture(name) : std::shared_ptr<TTexture>();
}

void DrawLayer(const std::shared_ptr<TTexture>& image, DrawParams params, float alpha) {
    if (!image)
        return;
    // The level multiplies the alpha already there: 0.5 at level 0.5 draws at 0.25. The parameters
    // are a copy, so the caller's next layer starts from the unchanged alpha.
    params.mAlpha *= alpha;
    image->Draw(params);
}
}  // namespace

TString BowlImageName(BowlType type) {
    switch (type) {
    case BowlType::kRound: return TString("fishbowls/bowl_round");
    case BowlType::kSquare: return TString("fishbowls/bowl_square");
    case BowlType::kSmallCage: return TString("fishbowls/smallcage");
    }
    return TString("fishbowls/NONE");
}

TVec4 BowlSubstrateColor(Substrate substrate) {
    switch (substrate) {
    case Substrate::kRed: return TVec4(1, 0, 0, 1);
    case Substrate::kGreen: return TVec4(0, 1, 0, 1);
    case Substrate::kPurple: return TVec4(1, 0, 1, 1);
    case Substrate::kBrown: return TVec4(1, 0.5f, 0, 1);
    case Substrate::kStraw: return TVec4(1, 1, 0, 1);
    case Substrate::kNone: break;
    }
    return TVec4(1, 1, 1, 1);
}

float BowlPetScale(PetSpecies species) {
    static const float kScales[kPetSpeciesCount] = {0.4f, 0.6f, 1.0f, 1.0f, 0.7f, 0.55f, 0.8f};
    // The check keeps a value outside the species table, such as kAny, from indexing past the
    // array.
    return IsPetSpecies(species) ? kScales[Number(species)] : 1.0f;
}

FRBowl::FRBowl(ShopWorld* world, BowlType type) : FRActor(world, TString(), false), mType(type) {
    mKind = ActorKind::Bowl;
    mUseCell = kMadeCell;
    const TString name = BowlImageName(type);
    if (mSprite)
        mSprite->SetImage(WorldTexture(world, TString::Format("%s.png", name.CStr())));
    mSubstrateImage = WorldTexture(world, TString::Format("%s_gravel.png", name.CStr()));
    // The one member holds two kinds of picture: fishbowls/smallcage_fg.png for the cage's bars,
    // fishbowls/bowl_round_water.png for a round bowl's water. DrawAt tells them apart by the
    // type.
    mTopImage =
        WorldTexture(world, TString::Format(type == BowlType::kSmallCage ? "%s_fg.png" : "%s_water.png", name.CStr()));
    // Comes after SetImage because the base was built with an empty image name, and the centring
    // needs the bowl's own picture.
    CenterOnSprite();
    mVetImage = WorldTexture(world, TString(kVetPlus));
    mShineImage = WorldTexture(world, TString(kBowlShine));
}

void FRBowl::SetPlace(BowlPlace place) {
    mPlace = place;
    FillStation on{};
    const char* station = nullptr;
    if (StationAt(place, on))
        station = on == FillStation::kGravel ? "gravel station" : "water station";
    FRActor* spot = station && mWorld ? mWorld->FindObjectByName(TString(station)) : nullptr;
    // The station's cell is copied here, so a station that moves later does not take the bowl's
    // use cell with it. With no world or no such station, the loose cell serves.
    mUseCell = spot ? spot->GetCell() : kLooseCell;
}

void FRBowl::SetSubstrate(Substrate substrate) {
    mSubstrate = substrate;
    mTint = BowlSubstrateColor(substrate);
}

void FRBowl::AddWater() {
    if (mSubstrate != Substrate::kStraw)
        mWater = true;
}

// The bowl only borrows the pet: the pointer has to stay valid until ClearPet. A refusal leaves
// both the pet and the vet mark as they were.
bool FRBowl::AddPet(FRSalePet* pet, bool vetMark) {
    if (mPet || !pet)
        return false;
    // Fish need water and the others need straw without water, so a bowl holding both suits no
    // pet. A dry square bowl with straw takes a hamster but refuses a bird, which also needs the
    // small cage.
    const bool straw = mSubstrate == Substrate::kStraw;
    bool suits = false;
    switch (pet->GetSpecies()) {
    case PetSpecies::kFish: suits = mWater && !straw; break;
    case PetSpecies::kBird: suits = mType == BowlType::kSmallCage && !mWater && straw; break;
    case PetSpecies::kHamster:
    case PetSpecies::kRabbit:
    case PetSpecies::kHedgehog: suits = mType != BowlType::kRound && !mWater && straw; break;
    // Kittens and puppies go into no bowl at all.
    case PetSpecies::kKitten:
    case PetSpecies::kPuppy:
    case PetSpecies::kAny: break;
    }
    if (!suits)
        return false;
    mPet = pet;
    mVetMark = vetMark;
    return true;
}

bool FRBowl::IsEnabled() {
    FillStation on{};
    return StationAt(mPlace, on);
}

bool FRBowl::CanInteract() { return IsEnabled(); }

void FRBowl::Draw() {
    if (!mSprite)
        return;
    // The view offset is added to a copy; adding it to the sprite's own parameters would shift the
    // bowl further with each draw.
    DrawParams params = mSprite->mParams;
    const TVec2 view = mWorld ? mWorld->GetViewOffset() : TVec2();
    params.mTransform.m[2][0] += view.x;
    params.mTransform.m[2][1] += view.y;
    DrawAt(params);
}

// Draws from back to front: body, water, substrate, pet, cage bars, highlight, vet mark,
// particles. Moving a step changes what covers what.
void FRBowl::DrawAt(const DrawParams& params) {
    DrawLayer(GetTexture(), params, 1.0f);
    // For the small cage mTopImage is the front bars, which have to wait until the pet is drawn so
    // that they cover it.
    if (mType != BowlType::kSmallCage && mWater)
        DrawLayer(mTopImage, params, mWaterLevel);
    if (mSubstrate != Substrate::kNone && mSubstrateImage) {
        // Only this copy takes the substrate's tint, so the cage bars drawn later from params keep
        // their own colour.
        DrawParams tinted = params;
        tinted.mColor = mTint;
        DrawLayer(mSubstrateImage, tinted, mSubstrateLevel);
    }
    const TVec2 point(params.mTransform.m[2][0], params.mTransform.m[2][1]);
    if (mPet) {
        if (std::shared_ptr<TTexture> image = mPet->GetCarrySprite()) {
            // The pet keeps its own sprite's colour and alpha; only its position is replaced by
            // the bowl's, and its size is then scaled to fit.
            DrawParams petParams = mPet->GetSprite() ? mPet->GetSprite()->mParams : DrawParams();
            petParams.mTransform.m[2][0] = point.x;
            petParams.mTransform.m[2][1] = point.y;
            petParams.mTransform.Scale(BowlPetScale(mPet->GetSpecies()));
            image->Draw(petParams);
        }
    }
    if (mType == BowlType::kSmallCage)
        DrawLayer(mTopImage, params, 1.0f);
    if (mWorld && mWorld->mFocusActor == this)
        DrawHighlighted();
    // ClearPet leaves the mark set, so the pet has to be tested as well.
    if (mPet && mVetMark)
        mPet->DrawVetMark(point);
    DrawParticles();
}
