// The software presenter has no vertical-blank signal, so a wait for it is paced by the
// application clock: blanks fall on the 60 Hz boundaries of that millisecond clock.
#pragma once
#include <cstdint>

class TDisplayHost;

// The first blank strictly after `now` (application ms, wrapping like the clock).
uint32_t NextVerticalBlank(uint32_t now);

// Sleeps on the host until its clock reaches the next blank.
void WaitForVerticalBlank(TDisplayHost& host);
