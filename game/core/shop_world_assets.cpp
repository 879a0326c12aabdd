// The world's own asset table: every sound effect, image and animation its actors ask for by
// name is loaded once at construction, so no file is read during play.
#include "engine/graphics/animated_texture.h"
#include "engine/sound/sound.h"
#include "game/actors/facing_table.h"
#include "game/core/shared_assets.h"
#include "game/core/shop_world.h"
#include "game/core/shop_world_assets.h"
#include "game/core/sound_groups.h"

#include <iterator>

namespace {

// Turns tables of asset names into one ShopAssetTable and feeds that table into the world's
// mAssets. The literal arrays hold short names or patterns; GetShopAssetTable expands them into
// full names once, and LoadSounds then walks the four lists in a fixed order. Sounds and
// animations are fetched first and handed over as objects, while images are handed over by name
// alone. A new asset therefore needs just an entry in the right array, written in the form that
// array's expansion expects.
const char* const kSounds[] = {
    "arrow_hit", "bird_cry", "bird_happy", "bird_pickup", "bird_replace", "cage_is_cleaned", "cage_is_fed",
    "cash_register", "cashregister", "click1", "click2", "click3", "click4", "crab_cry", "crab_happy", "crab_pickup",
    "crab_replace", "customer_enters_shop", "end_of_day_requirements_are_met", "end_of_shift", "faucet",
    "fish_bubbles", "fish_happy", "fish_pickup", "fish_replace", "floor_mop1_loop", "floor_mop2_loop", "food_pickup",
    "food_replace", "general_pickup", "general_replace", "guinea_pig_cry", "guinea_pig_happy", "guinea_pig_pickup",
    "guinea_pig_replace", "hamster_cry", "hamster_pickup", "hamster_replace", "hedgehog_cry", "hedgehog_happy",
    "hedgehog_pickup", "hedgehog_replace", "kitten_cry", "kitten_happy", "kitten_meow", "kitten_pickup",
    "kitten_replace", "mess_on_floor", "newspaper_pickup", "newspaper_replace", "pen_scribble1", "pen_scribble2",
    "pen_scribble3", "puppy_cry", "puppy_happy", "puppy_pickup", "puppy_replace", "rabbit_bounce", "sale_success",
    "sale_success_x2", "sale_success_x3", "sale_success_x4", "sfx_typing_01", "sfx_typing_02", "sfx_typing_03",
    "sfx_typing_04", "shavings_pickup", "shavings_replace", "ta_da", "week_expert", "week_failed", "week_passed"};

// Entries are complete names, copied unchanged into the table. The feeder pictures come from
// shared constants instead of literals, so a change to such a constant reaches this list too.
const char* const kFirstImages[] = {
    "fishbowls/bowl_round.png",   "fishbowls/bowl_round_gravel.png",  "fishbowls/bowl_round_water.png",
    "fishbowls/bowl_square.png",  "fishbowls/bowl_square_gravel.png", "fishbowls/bowl_square_water.png",
    "fishbowls/smallcage.png",    "fishbowls/smallcage_fg.png",       "fishbowls/smallcage_gravel.png",
    kBirdFeederFull,              kCatFeederFull,                     kDogFeederFull,
    kSmallFeederFull};

// Also copied unchanged, so an entry has to carry its own folder and, where it has one, its
// extension.
const char* const kSecondImages[] = {
    "images/alert_left.png", "images/alert_right.png", "images/bag.png",        "images/box.png",
    "images/cash_icon.png",  "images/catbox.png",      "images/checkmark.png",  "images/closed.png",
    "images/denial.png",     "images/dirt.png",        "images/kittylitter.png", "images/mop.png",
    "images/newflag.png",    "images/newspaper.png",   "images/shadow.png",     "images/shavings.png",
    "images/snails.png",     kSpeechBubble,              "images/speed.png",    "images/tutorial_bubble.png",
    "images/vacuumpump.png", kVetPlus,    "images/z.png",          "particles/angry",
    "particles/bubble",      "particles/coin",         "particles/drop",        "particles/heart",
    "particles/leaf",        "particles/shiny",        "particles/smiley",      "particles/sphere"};

// Animation names with "%s" where the facing (lf, ll, ub, ul) stands.
const char* const kFacingAnimations[] = {
    "bark/pup_b_bark_%s.anm", "bark/pup_l_bark_%s.anm", "bark/pup_s_bark_%s.anm", "kittens/kb_%s.anm",
    "kittens/kt_%s.anm",      "kittens/kw_%s.anm",      "meow/kb_%s_meow.anm",    "meow/kt_%s_meow.anm",
    "meow/kw_%s_meow.anm",    "puppies/pup_b_%s.anm",   "puppies/pup_l_%s.anm",   "puppies/pup_s_%s.anm",
    "hamster/hamb_%s.anm",    "hamster/hamblue_%s.anm", "hamster/hamo_%s.anm",    "hedgehogs/hh_%s.anm",
    "hedgehogs/hhb_%s.anm",   "hedgehogs/hhp_%s.anm"};
// These have no facing in their names, so they bypass the pattern expansion and are appended as
// they stand. A "%s" put here would stay in the name literally.
const char* const kOtherAnimations[] = {
    "jumping_kitty/kb_jump_down.anm", "jumping_kitty/kb_jump_up.anm", "jumping_kitty/kt_jump_down.anm",
    "jumping_kitty/kt_jump_up.anm",   "jumping_kitty/kw_jump_down.anm", "jumping_kitty/kw_jump_up.anm",
    "doors/door.anm",                 "doors/glass_door.anm"};

}  // namespace

// The table is a function-local static: it is built on the first call, and later calls return the
// same object, so the reference stays valid for callers to keep during play.
const ShopAssetTable& GetShopAssetTable() {
    // Filling the table inside a lambda that is called at once lets the finished object be const.
    static const ShopAssetTable table = [] {
        ShopAssetTable t;
        // The array holds bare names; "arrow_hit" becomes "audio/sfx/arrow_hit.ogg".
        for (const char* name : kSounds)
            t.sounds.push_back(TString::Format("audio/sfx/%s.ogg", name));
        t.firstImages.assign(std::begin(kFirstImages), std::end(kFirstImages));
        // Pattern outside, facing inside: the facings of one pet end up next to each other. With
        // the suffix "lf", "kittens/kb_%s.anm" becomes "kittens/kb_lf.anm". A pattern must hold
        // exactly one "%s", because exactly one argument is passed.
        for (const char* pattern : kFacingAnimations)
            for (const char* facing : kFacingSuffixes)
                t.animations.push_back(TString::Format(pattern, facing));
        t.animations.insert(t.animations.end(), std::begin(kOtherAnimations), std::end(kOtherAnimations));
        t.secondImages.assign(std::begin(kSecondImages), std::end(kSecondImages));
        return t;
    }();
    return table;
}

// Loads images and animations as well as sounds, despite the name.
void ShopWorld::LoadSounds() {
    const ShopAssetTable& table = GetShopAssetTable();
    // Set ahead of the image loops, which pass a name without a texture and leave obtaining it to
    // mAssets.
    mAssets.SetAutoLoad(true);
    // The key is the full path, "audio/sfx/click1.ogg" and not "click1". A sound that comes back
    // null is left out and the loop goes on, so one failure does not stop the loading.
    for (const TString& file : table.sounds)
        if (std::shared_ptr<TSound> sound = TSound::Get(file, true, kEffectsGroup))
            mAssets.AddAsset(file, sound);
    for (const TString& name : table.firstImages)
        mAssets.AddAsset(name);
    for (const TString& name : table.animations)
        AddAnimation(name);
    for (const TString& name : table.secondImages)
        mAssets.AddAsset(name);
}

// Registers the animation under the same name it was fetched by. A null result is skipped, so
// mAssets gets no empty entry from here.
void ShopWorld::AddAnimation(const TString& name) {
    if (std::shared_ptr<TAnimatedTexture> animation = TAnimatedTexture::Get(name))
        mAssets.AddAsset(name, animation);
}
