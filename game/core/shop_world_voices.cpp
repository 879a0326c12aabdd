// The world's voice lines: loading the customer and keeper lists and picking a random line.
#include "game/core/shop_world.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_instance.h"
#include "game/core/sound_groups.h"

#include <initializer_list>

namespace {

// Fills seven customer voices and the shopkeeper's lists with sounds, then answers requests for a
// line. LoadVoiceTables builds the file names from one table and loads them. A request for a
// customer type goes through VoiceOfType to its voice, and PickLine draws from the wanted list
// with the world's Rand, while the walk-out line is a single fixed sound. The customer getters
// hand the sound back unplayed; the keeper's Play methods pick one and start it. Null means no
// line all the way through: an empty list gives it and PlayLine passes it on.
enum Voice { kBusinessman, kGirl, kGranny, kMan, kSuitman, kWestern, kWoman };

// Customer type (dad, woman, businessman, girl, western, granny, agent, dude) to its voice.
const int kVoiceOfType[kCustomerTypes] = {kMan, kWoman, kBusinessman, kGirl, kWestern, kGranny, kSuitman, kMan};

struct VoiceFiles {
    const char* prefix;
    std::initializer_list<int> denial, impressed, ready, unhappy;
    const char* walkOut;
};

// The rows stand in the order of Voice, which indexes them; moving one without the other gives
// customers a wrong voice. A walk-out line stays out of its voice's random lists: the
// businessman's unhappy list holds 1, and unhappy_2 is kept for leaving.
const VoiceFiles kVoiceFiles[7] = {
    {"audio/sfx/bman/businessman_", {1, 2, 3}, {1, 2, 3}, {1, 2, 4, 5}, {1}, "unhappy_2"},
    {"audio/sfx/girl/girl_", {3, 5}, {1, 2, 3, 5, 6}, {1, 2, 4, 5}, {2, 3, 5}, "unhappy_1"},
    {"audio/sfx/granny/granny_", {1, 2, 4}, {1, 2, 5, 6}, {1, 2, 3}, {1, 5}, "unhappy_2"},
    {"audio/sfx/man/man_", {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5}, {1, 2, 4, 7}, "unhappy_3"},
    {"audio/sfx/suitman/suitman_", {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 6}, {1, 2, 3}, {1, 2, 4}, "unhappy_5"},
    {"audio/sfx/western/western_", {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6, 7}, {2, 3, 4}, {1, 2, 3}, "ready_1"},
    {"audio/sfx/woman/woman_", {1, 2, 3, 4}, {1, 2, 3, 4, 7}, {1, 2, 3, 6}, {1, 2, 3, 4}, "unhappy_5"},
};

std::shared_ptr<TSound> LoadLine(const TString& name) { return TSound::Get(name, true, kEffectsGroup); }

// A file that does not load is left out, so no list holds an empty sound.
void AddLine(SoundList& list, const TString& name) {
    if (std::shared_ptr<TSound> sound = LoadLine(name))
        list.push_back(std::move(sound));
}

// Clearing first lets the tables be loaded again without doubling the lines. The girl's prefix
// with "denial" and 3 gives "audio/sfx/girl/girl_denial_3.ogg".
void FillList(SoundList& list, const char* prefix, const char* kind, std::initializer_list<int> numbers) {
    list.clear();
    for (int n : numbers)
        AddLine(list, TString::Format("%s%s_%d.ogg", prefix, kind, n));
}

std::shared_ptr<TSound> PickLine(ShopWorld& world, const SoundList& list) {
    if (list.empty())
        return nullptr;
    // The cast comes before the remainder, so the index stays within the list whatever the sign of
    // the drawn number.
    return list[size_t(world.Rand()) % list.size()];
}

std::shared_ptr<TSoundInstance> PlayLine(const std::shared_ptr<TSound>& sound) {
    return sound ? sound->Play(false) : nullptr;
}

}  // namespace

void ShopWorld::LoadVoiceTables() {
    for (int v = 0; v < 7; ++v) {
        const VoiceFiles& files = kVoiceFiles[v];
        CustomerVoice& voice = mVoices.mVoices[v];
        FillList(voice.mDenial, files.prefix, "denial", files.denial);
        FillList(voice.mImpressed, files.prefix, "impressed", files.impressed);
        FillList(voice.mReady, files.prefix, "ready", files.ready);
        FillList(voice.mUnhappy, files.prefix, "unhappy", files.unhappy);
        // This voice also uses a ready line as an unhappy one. It must be added after FillList,
        // which would clear it away.
        if (v == kWestern)
            AddLine(voice.mUnhappy, TString::Format("%sready_5.ogg", files.prefix));
        // Assigned without AddLine's check, so a file that does not load leaves the walk-out sound
        // null.
        voice.mWalkOut = LoadLine(TString::Format("%s%s.ogg", files.prefix, files.walkOut));
    }
    const char* keeper = "audio/sfx/brisle/brisle_";
    FillList(mVoices.mKeeperHumming, keeper, "humming", {1, 2, 3, 4, 5});
    FillList(mVoices.mKeeperPleased, keeper, "pleased", {1, 2, 3, 4, 5, 6});
    FillList(mVoices.mKeeperNegative, keeper, "negative", {8});
    FillList(mVoices.mKeeperWhew, keeper, "whew", {1, 2, 3, 4, 5});
}

// Two customer types map to kMan and so share the same lists. The type's number is not checked
// here and must be below kCustomerTypes.
const CustomerVoice& ShopWorld::VoiceOfType(CustomerType customerType) const {
    return mVoices.mVoices[kVoiceOfType[Number(customerType)]];
}

std::shared_ptr<TSound> ShopWorld::GetCustomerDenialSound(CustomerType type) {
    return PickLine(*this, VoiceOfType(type).mDenial);
}

std::shared_ptr<TSound> ShopWorld::GetCustomerImpressedSound(CustomerType type) {
    return PickLine(*this, VoiceOfType(type).mImpressed);
}

std::shared_ptr<TSound> ShopWorld::GetCustomerReadySound(CustomerType type) {
    return PickLine(*this, VoiceOfType(type).mReady);
}

std::shared_ptr<TSound> ShopWorld::GetCustomerUnhappySound(CustomerType type) {
    return PickLine(*this, VoiceOfType(type).mUnhappy);
}

std::shared_ptr<TSound> ShopWorld::GetCustomerWalkOutSound(CustomerType type) { return VoiceOfType(type).mWalkOut; }

std::shared_ptr<TSound> ShopWorld::GetKeeperHummingSound() { return PickLine(*this, mVoices.mKeeperHumming); }
std::shared_ptr<TSound> ShopWorld::GetKeeperPleasedSound() { return PickLine(*this, mVoices.mKeeperPleased); }
std::shared_ptr<TSound> ShopWorld::GetKeeperNegativeSound() { return PickLine(*this, mVoices.mKeeperNegative); }
std::shared_ptr<TSound> ShopWorld::GetKeeperWhewSound() { return PickLine(*this, mVoices.mKeeperWhew); }

std::shared_ptr<TSoundInstance> ShopWorld::PlayKeeperHumming() { return PlayLine(GetKeeperHummingSound()); }
std::shared_ptr<TSoundInstance> ShopWorld::PlayKeeperPleased() { return PlayLine(GetKeeperPleasedSound()); }
std::shared_ptr<TSoundInstance> ShopWorld::PlayKeeperNegative() { return PlayLine(GetKeeperNegativeSound()); }
std::shared_ptr<TSoundInstance> ShopWorld::PlayKeeperWhew() { return PlayLine(GetKeeperWhewSound()); }
