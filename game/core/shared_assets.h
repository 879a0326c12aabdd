// Data files the game names in more than one place, each spelled once.
#pragma once

inline constexpr char kTillSound[] = "audio/sfx/cash_register.ogg";   // a sale or a trade rung up
inline constexpr char kPickUpSound[] = "audio/sfx/general_pickup.ogg";
inline constexpr char kPointerCursor[] = "cursor/cursor_h.png";       // the hand the game points with
inline constexpr char kSpeechBubble[] = "images/speech_bubble.png";   // what a customer asks for
