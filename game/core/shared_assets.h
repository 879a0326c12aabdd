// Data files the game names in more than one place, each spelled once.
#pragma once

inline constexpr char kTillSound[] = "audio/sfx/cash_register.ogg";   // a sale or a trade rung up
inline constexpr char kPickUpSound[] = "audio/sfx/general_pickup.ogg";
inline constexpr char kPointerCursor[] = "cursor/cursor_h.png";       // the hand the game points with
inline constexpr char kSpeechBubble[] = "images/speech_bubble.png";   // what a customer asks for
inline constexpr char kVetPlus[] = "images/vet_plus.png";            // the vet's mark on a pet or bowl
inline constexpr char kBowlShine[] = "fishbowls/shine";               // the glint on a bowl's glass
// The full feeder of each kind, the picture that stands for its upgrade.
inline constexpr char kBirdFeederFull[] = "food/bird_feeder_04.png";
inline constexpr char kCatFeederFull[] = "food/cat_feeder04.png";
inline constexpr char kDogFeederFull[] = "food/dog_feeder04.png";
inline constexpr char kSmallFeederFull[] = "food/sa_feeder04.png";    // hamsters, rabbits, hedgehogs
