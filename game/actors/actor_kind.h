// What an actor on the shop floor is: the shop tells its actors apart by this kind, and each
// kind has a text ("a customer", "Brisle", "a bowl" ...) that names it in messages.
#pragma once

enum class ActorKind {
    None,  // a default-built actor, or a sale pet of a kind the shop does not build
    Actor,
    TileActor,
    Keeper,
    Customer,
    Antagonist,
    Celebrity,
    StorePet,
    EscapedPet,
    Mess,
    CleanBot,
    Cage,
    SalePet,
    AdoptablePet,
    Tool,  // a supply stack or the mop
    Accessory,
    AccessoryStand,
    Bowl,
    BowlDispenser,
    GravelDispenser,
    WaterDispenser,
    VetStation,
};

// The kind's text, for messages; empty for None.
const char* ActorKindName(ActorKind kind);

// Whether an actor of this kind is a pet: one for sale or one for adoption.
bool IsPetKind(ActorKind kind);
