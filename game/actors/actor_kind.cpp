// The actor kinds' texts.
#include "game/actors/actor_kind.h"

// Turns an actor kind into its fixed message text and sorts out which kinds count as pets. Both
// functions work from the kind alone and keep no state. The texts are string literals, so a caller
// may hold the pointer and must not free it.
const char* ActorKindName(ActorKind kind) {
    switch (kind) {
    case ActorKind::None: return "";
    case ActorKind::Actor: return "an actor";
    case ActorKind::TileActor: return "a tile actor";
    case ActorKind::Keeper: return "Brisle";
    case ActorKind::Customer: return "a customer";
    case ActorKind::Antagonist: return "Miss Vask";
    case ActorKind::Celebrity: return "Zel";
    case ActorKind::StorePet: return "the store pet";
    case ActorKind::EscapedPet: return "an escaped pet";
    case ActorKind::Mess: return "a mess";
    case ActorKind::CleanBot: return "the cleanbot";
    case ActorKind::Cage: return "a cage";
    case ActorKind::SalePet: return "a sellable pet";
    case ActorKind::AdoptablePet: return "an adoptable pet";
    case ActorKind::Tool: return "a tool";
    case ActorKind::Accessory: return "an accessory";
    case ActorKind::AccessoryStand: return "the accessory station";
    case ActorKind::Bowl: return "a bowl";
    case ActorKind::BowlDispenser: return "the bowl dispenser";
    case ActorKind::GravelDispenser: return "the gravel dispenser";
    case ActorKind::WaterDispenser: return "the water dispenser";
    case ActorKind::VetStation: return "the vet station";
    }
    // Reached only by a number cast to ActorKind that matches no enumerator; the switch has no
    // default case, so such a value also gets the empty text.
    return "";
}

// The store pet and an escaped pet answer false, though their texts call them pets.
bool IsPetKind(ActorKind kind) { return kind == ActorKind::SalePet || kind == ActorKind::AdoptablePet; }
