// The chime of something won: the keeper's cheer at the day's goal, a week the calendar marks as
// met, and a new item or season's decoration as it is shown.
#pragma once

inline constexpr char kGoalChime[] = "audio/sfx/end_of_day_requirements_are_met.ogg";
