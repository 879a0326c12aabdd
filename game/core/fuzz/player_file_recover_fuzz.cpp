// Fuzz target: a damaged player file as Continue recovers it. Every value recovered must be the
// whole number standing in that value's own place in the file, with nothing damaged or missing
// before it that could have moved it there; a whole file gives up all of its values; and what
// the game then saves must read back whole.
#include "engine/core/fuzz/fuzz_folders.h"
#include "game/core/player_file.h"
#include "game/core/week_snapshot.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what, size_t place) {
    std::fprintf(stderr, "%s (value %zu)\n", what, place);
    std::abort();
}

// A sign and digits within the int range.
bool WholeNumber(const std::string& word, int* value) {
    const size_t first = word[0] == '-' || word[0] == '+' ? 1 : 0;
    if (first == word.size())
        return false;
    for (size_t i = first; i < word.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(word[i])))
            return false;
    errno = 0;
    const long long parsed = std::strtoll(word.c_str(), nullptr, 10);
    if (errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    *value = int(parsed);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& root = fuzz::ScratchFolders();
    fuzz::ClearPlayerFolders();
    std::ofstream(root + "/user/fuzz.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    const RecoveredPlayerFile recovered = RecoverPlayerFile("fuzz");
    if (recovered.unreadable)
        Fail("a plain file the game may read is told as unreadable", 0);

    // The file's words, cut as the game cuts them, and whether the last one ended at a blank. The
    // game writes one blank between words: a word beside a longer run (a line end "\r\n" aside)
    // may have lost a digit to it.
    std::vector<std::string> words;
    std::vector<bool> besideRun;
    std::string word, run;
    bool afterRun = false;
    auto longRun = [&run] { return run.size() > 1 && run != "\r\n"; };
    for (size_t i = 0; i < size; ++i) {
        if (data[i] >= 0x80 || std::isspace(data[i])) {
            if (!word.empty()) {
                words.push_back(word);
                besideRun.push_back(afterRun);
                word.clear();
                run.clear();
            }
            run += char(data[i]);
            continue;
        }
        if (word.empty()) {
            afterRun = !words.empty() && longRun();
            if (afterRun)
                besideRun.back() = true;
        }
        word += char(data[i]);
    }
    const bool lastEnded = word.empty();
    if (!lastEnded) {
        words.push_back(word);
        besideRun.push_back(afterRun);
    } else if (!words.empty() && longRun()) {
        besideRun.back() = true;
    }

    const size_t wanted = 1 + kWeekCount;
    bool wholeFile = size <= 4096 && words.size() == 1 + wanted && words[0] == "ver030" && lastEnded;
    for (size_t place = 0; place < wanted; ++place) {
        const bool known = place == 0 ? recovered.weekKnown : recovered.known[place - 1];
        const int got = place == 0 ? recovered.data.highestWeek : recovered.data.bestEarnings[place - 1];
        int value = 0;
        const bool whole = place + 1 < words.size() && WholeNumber(words[place + 1], &value);
        wholeFile = wholeFile && whole && !besideRun[place + 1];
        if (!known) {
            if (got != 0)
                Fail("a value not recovered does not read 0", place);
            continue;
        }
        if (!whole || got != value)
            Fail("a recovered value is not the whole number in its own place", place);
        if (besideRun[place + 1])
            Fail("a value beside a longer run of blanks than the game writes is recovered", place);
        if (words.size() > 1 + wanted)
            Fail("a value is recovered from a file with words extra", place);
        if (!lastEnded && place + 2 == words.size())
            Fail("a last word that may be cut is recovered", place);
        if (place == 0 && (value < 0 || value > kLastSnapshotWeek))
            Fail("a week beyond the story is recovered", place);
        // With words missing, one lost before this value would have moved it here: the place they
        // went missing must show after it, as a word that is no number or a file cut inside a word.
        if (words.size() < 1 + wanted) {
            if (words[0] != "ver030")
                Fail("a value is recovered behind a damaged tag with words missing", place);
            int ignored = 0;
            for (size_t before = 0; before < place; ++before)
                if (!WholeNumber(words[before + 1], &ignored))
                    Fail("a value is recovered after a damaged word with words missing", place);
            bool shown = !lastEnded;
            for (size_t after = place + 2; after < words.size() && !shown; ++after)
                shown = !WholeNumber(words[after], &ignored);
            if (!shown)
                Fail("a value is recovered though the words missing may have gone before it", place);
        }
    }
    if (wholeFile) {
        // The week as the file holds it: a week no story has reads 0 and is not recovered.
        int week = -1;
        WholeNumber(words[1], &week);
        if (week >= 0 && week <= kLastSnapshotWeek && !recovered.weekKnown)
            Fail("a whole file's week is not recovered", 0);
        PlayerFileData read;
        ReadPlayerFile("fuzz", &read);
        for (int week = 0; week < kWeekCount; ++week)
            if (!recovered.known[size_t(week)] || recovered.data.bestEarnings[size_t(week)] != read.bestEarnings[size_t(week)])
                Fail("a whole file's value is not recovered", size_t(week) + 1);
    }

    // The game saves what it recovered over the damaged file, which goes aside first, and goes on
    // from the recovered week (none: the story's start), saving no best day that week cannot hold.
    PlayerFileData saved = recovered.data;
    for (int week = 1; week <= kWeekCount; ++week)
        if (!CanHoldBestDay(week, saved.highestWeek))
            saved.bestEarnings[size_t(week) - 1] = 0;
    if (WritePlayerFile("fuzz", saved)) {
        PlayerFileData again;
        bool damaged = true;
        if (!ReadPlayerFile("fuzz", &again, &damaged) || damaged || again != saved)
            Fail("the saved player file does not read back whole", 0);
    }
    return 0;
}
