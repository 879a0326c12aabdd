// What a bowl holds under its pet: one of the gravels, straw, or nothing.
#pragma once

// Red has a tint but no station fills a bowl with it.
enum class Substrate { kRed, kGreen, kPurple, kBrown, kStraw, kNone };
