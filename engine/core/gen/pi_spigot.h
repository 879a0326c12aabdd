// The spigot that yields pi's hexadecimal fraction; run by the build's table generator.
#pragma once
#include "engine/core/pi_digits.h"

// Fills kPiWordCount words: the 18 P-array words, then the four S-boxes.
void ComputePiFractionWords(uint32_t* words);
