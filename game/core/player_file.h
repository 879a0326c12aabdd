// The story player's file "user:<stem>.dat": the highest completed week and the best day
// earnings of each of the 52 weeks, as text behind the tag "ver030".
#pragma once
#include "engine/core/string.h"
#include "game/core/story_weeks.h"

#include <array>

struct PlayerFileData {
    int highestWeek = 0;
    std::array<int, kWeekCount> bestEarnings{};  // weeks 1 to 52
    friend bool operator==(const PlayerFileData&, const PlayerFileData&) = default;
};

// Whether a story that reached weekReached can hold a best day for the week: a week it reached,
// or the one after, whose best day is banked while it is played. Any later one is damage.
constexpr bool CanHoldBestDay(int week, int weekReached) { return week <= weekReached + 1; }

// Writes the file through a temporary file; an empty stem writes nothing. A file there that is
// not a whole player file (another tag, short, a value no number) is first copied to
// "user:<stem>.dat.bad", one too large to copy moved there; one that cannot be read or kept is
// not replaced. False when nothing
// was written (the old file then stays).
bool WritePlayerFile(const TString& stem, const PlayerFileData& data);
// Reads the file into data. False, data untouched, for an empty stem, a missing file, another
// tag or a file larger than a player file can be (the last two logged). A short file loads
// what it holds (the rest 0); a value that is not wholly a number in the int range or not as the
// game writes one ("044"), one beside a longer run of blanks than the game writes (a digit may
// have become one), a week outside 0..53, or a best day in a week past the one after the highest,
// reads 0; words beyond the last value are damage too; each is logged in one line. The file itself is never changed. damaged, when given, tells that a file is there but
// was not read whole.
bool ReadPlayerFile(const TString& stem, PlayerFileData* data, bool* damaged = nullptr);
// What a damaged player file still holds: each value that reads whole in its own place, and
// nothing that could stand in another's; a value beside a longer run of blanks than the game
// writes, or not as the game writes one ("044"), is not whole. A best day past the file's week
// is kept: a week saved whole past it may show the week was the damaged value. With all 53 values there (behind the tag, or the tag
// with at most two bytes changed into no other version's tag) each whole one is kept. With
// values missing (never behind a damaged tag) only those before the place they went missing are
// kept: the first word that is no number, or the end of a file cut inside a word; a file of
// whole words that ends at a blank keeps none. With words extra none is kept. A last word that
// runs to the end of the file may be cut and is not taken. A file too large to be a player file
// holds nothing and is not unreadable: it is damaged.
struct RecoveredPlayerFile {
    PlayerFileData data;                            // 0 where nothing was recovered
    bool weekKnown = false;                         // data.highestWeek was recovered
    std::array<bool, kWeekCount> known{};     // each week's best day was recovered
    bool unreadable = false;                        // there, but the system refused to read it
    TString reason;                                 // why, when unreadable
};
RecoveredPlayerFile RecoverPlayerFile(const TString& stem);
// Whether the stem has a story on the disk to continue: its player file or any week snapshot,
// whole or not (a damaged one is still the player's, to be opened from its intact weeks).
bool HasSavedStory(const TString& stem);
