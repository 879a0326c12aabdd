// The story's length, which every table and test of its weeks shares.
#pragma once

// The story's weeks are numbered 1 to kWeekCount.
constexpr int kWeekCount = 52;
