// Reading and writing the story player's file.
#include "game/core/player_file.h"

#include "engine/core/log.h"
#include "engine/core/safe_write.h"
#include "engine/core/save_failures.h"
#include "engine/core/stored_file.h"
#include "game/core/user_map.h"
#include "game/core/week_snapshot.h"
#include "game/core/word_list.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* kTag = "ver030";
// The tag and 53 numbers of at most 11 characters, each with a separator, and room for
// carriage returns and doubled blanks: anything larger is no player file.
constexpr size_t kMaxPlayerFileBytes = 4096;
// A damaged file up to this size is copied aside before it is replaced; a larger one is kept as
// it is and not replaced.
constexpr size_t kMaxKeptBytes = 1 << 20;

TString FileNameFor(const TString& stem) { return TString::Format("user:%s.dat", stem.CStr()); }
// The player file, and the damaged one kept beside it.
[[maybe_unused]] const bool kPlayerFileDeclared = DeclareSavedFile("*.dat") && DeclareSavedFile("*.dat.bad");

// atoi's reading (leading sign and digits, the rest ignored) without its undefined overflow.
bool ParseInt(const std::string& token, int* value) {
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(token.c_str(), &end, 10);
    if (end == token.c_str() || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    *value = static_cast<int>(parsed);
    return true;
}

// A word of the file, and whether a digit at its edge may have turned into a blank: the game
// writes one blank between words, so a longer run of them beside a word (a line end "\r\n"
// aside) may hold a digit lost there, "244" read as "24".
struct FileWord {
    std::string text;
    bool blurred = false;
};

// The file's words, and whether the last one ended at a separator (else it may have been cut).
std::vector<FileWord> SplitWords(const std::vector<uint8_t>& bytes, bool* lastEnded) {
    std::vector<FileWord> words;
    FileWord word;
    size_t runStart = 0, run = 0;
    auto irregular = [&bytes, &runStart, &run] { return IsIrregularBlankRun(bytes.data() + runStart, run); };
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (!IsWordSeparator(bytes[i])) {
            if (word.text.empty() && !words.empty() && irregular()) {
                words.back().blurred = true;
                word.blurred = true;
            }
            word.text += static_cast<char>(bytes[i]);
            run = 0;
            continue;
        }
        if (!word.text.empty()) {
            words.push_back(word);
            word = FileWord();
        }
        if (run++ == 0)
            runStart = i;
    }
    *lastEnded = word.text.empty();
    if (!word.text.empty())
        words.push_back(word);
    else if (!words.empty() && irregular())
        words.back().blurred = true;
    return words;
}

// The tag with at most two of its bytes changed, which a damaged player file still begins with.
// Another version's tag ("ver" and three digits) marks another format, not damage.
bool LooksLikeTag(const std::string& word) {
    const std::string tag = kTag;
    if (word.size() != tag.size())
        return false;
    if (word.compare(0, 3, "ver") == 0 && std::isdigit(static_cast<unsigned char>(word[3])) &&
        std::isdigit(static_cast<unsigned char>(word[4])) && std::isdigit(static_cast<unsigned char>(word[5])))
        return false;
    int changed = 0;
    for (size_t i = 0; i < tag.size(); ++i)
        changed += word[i] != tag[i];
    return changed <= 2;
}

// Only a sign and digits: a damaged file's other words, read as atoi would, could be anything.
bool ParseWholeNumber(const std::string& word, int* value) {
    const size_t first = word[0] == '-' || word[0] == '+' ? 1 : 0;
    if (first >= word.size())
        return false;
    for (size_t i = first; i < word.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(word[i])))
            return false;
    return ParseInt(word, value);
}

// A number as the game writes it: no "+", no "-0", no leading zero. "044" is a 244 or a 144 with a
// digit turned into a 0, not a 44.
bool ParseWrittenNumber(const std::string& word, int* value) {
    return ParseWholeNumber(word, value) && std::to_string(*value) == word;
}

// Splits the file's bytes and fills data. False, data untouched, for a file without the tag;
// whole tells whether every value was there and a number. What is wrong is logged when asked.
bool ParsePlayerFile(const TString& name, const std::vector<uint8_t>& bytes, PlayerFileData* data, bool* whole,
                     bool log) {
    *whole = false;
    bool lastEnded = true;
    const std::vector<FileWord> words = SplitWords(bytes, &lastEnded);
    if (words.empty() || words[0].text != kTag) {
        if (log)
            LogPrintf("ReadPlayerFile: %s is no player file (it does not begin with \"%s\")", name.CStr(), kTag);
        return false;
    }

    const size_t wanted = 1 + kWeekCount;
    PlayerFileData loaded;
    const size_t count = std::min(words.size() - 1, wanted);
    std::string damagedValues;
    bool weekWhole = false;
    for (size_t i = 0; i < count; ++i) {
        int value = 0;
        // A value is its digits and nothing else: "2x4" or "24$" is a damaged 244, not a 2 or a 24.
        // The game never writes a week it has no snapshot place for, nor banks a best day in a week
        // past the one after the highest (the week being played).
        const FileWord& word = words[i + 1];
        const bool number = !word.blurred && ParseWrittenNumber(word.text, &value) &&
                            (i > 0 || (value >= kFirstSnapshotWeek && value <= kLastSnapshotWeek)) &&
                            (i == 0 || !weekWhole || CanHoldBestDay(int(i), loaded.highestWeek) || value == 0);
        if (!number) {
            damagedValues += (damagedValues.empty() ? "" : ", ") + std::to_string(i + 1);
            value = 0;
        }
        if (i == 0) {
            weekWhole = number;
            loaded.highestWeek = value;
        } else {
            loaded.bestEarnings[i - 1] = value;
        }
    }
    // A word beyond the last value means one was split in two: every value after the split stands
    // in the next one's place.
    const bool extra = words.size() - 1 > wanted;
    *whole = count == wanted && damagedValues.empty() && !extra;
    if (!*whole && log)
        LogPrintf("ReadPlayerFile: %s is damaged (%zu%s of %zu values%s%s); what is missing reads 0", name.CStr(),
                  count, extra ? " and more" : "", wanted, damagedValues.empty() ? "" : ", damaged at ",
                  damagedValues.c_str());
    *data = loaded;
    return true;
}

// A file about to be replaced that was not a whole player file is copied to "<name>.bad" first,
// so what it held can still be recovered. False when it is there but could not be kept.
bool KeepDamagedFile(const TString& name) {
    const TStoredFile stored = ReadStoredFile(name, kMaxKeptBytes);
    if (stored.state == TStoredFileState::Missing)
        return true;
    // Too large to be a player file, and to copy: moved aside whole instead.
    if (stored.state == TStoredFileState::Unreadable && stored.error == EFBIG) {
        if (KeepDamagedFileAside(name))
            return true;
        NoteSaveFailure(name, errno != 0 ? errno : EIO);
        return false;
    }
    if (stored.state == TStoredFileState::Unreadable) {
        LogPrintf("WritePlayerFile: %s could not be read (%s) and is not replaced", name.CStr(), stored.reason.CStr());
        // A file the system refuses to read was told when the story opened; the folder itself
        // may well be writable, so it is no failed save to report.
        if (stored.error != EACCES && stored.error != EPERM)
            NoteSaveFailure(name, stored.error != 0 ? stored.error : EIO);
        return false;
    }
    PlayerFileData ignored;
    bool whole = false;
    if (stored.bytes.size() <= kMaxPlayerFileBytes && ParsePlayerFile(name, stored.bytes, &ignored, &whole, false) &&
        whole)
        return true;
    const TString kept = TString::Format("%s.bad", name.CStr());
    if (!WriteFileReplacing(kept, stored.bytes.data(), stored.bytes.size())) {
        LogPrintf("WritePlayerFile: %s is damaged and could not be kept as %s; it is not replaced", name.CStr(),
                  kept.CStr());
        return false;
    }
    LogPrintf("WritePlayerFile: %s was damaged; it is kept as %s", name.CStr(), kept.CStr());
    return true;
}

}  // namespace

bool WritePlayerFile(const TString& stem, const PlayerFileData& data) {
    if (stem.IsEmpty() || !IsValidStem(stem))
        return false;
    const TString name = FileNameFor(stem);
    if (!KeepDamagedFile(name))
        return false;
    std::string text = std::string(kTag) + " " + std::to_string(data.highestWeek) + " ";
    for (int earnings : data.bestEarnings)
        text += std::to_string(earnings) + " ";
    return WriteFileReplacing(name, text.data(), text.size());
}

bool ReadPlayerFile(const TString& stem, PlayerFileData* data, bool* damaged) {
    if (damaged)
        *damaged = false;
    if (stem.IsEmpty() || !IsValidStem(stem))
        return false;
    const TString name = FileNameFor(stem);
    const TStoredFile stored = ReadStoredFile(name, kMaxPlayerFileBytes);
    if (stored.state == TStoredFileState::Missing)
        return false;
    bool whole = false;
    bool loaded = false;
    if (stored.state == TStoredFileState::Unreadable)
        LogPrintf("ReadPlayerFile: %s could not be read (%s)", name.CStr(), stored.reason.CStr());
    else
        loaded = ParsePlayerFile(name, stored.bytes, data, &whole, true);
    if (damaged)
        *damaged = !whole;
    return loaded;
}

RecoveredPlayerFile RecoverPlayerFile(const TString& stem) {
    RecoveredPlayerFile out;
    if (stem.IsEmpty() || !IsValidStem(stem))
        return out;
    const TStoredFile stored = ReadStoredFile(FileNameFor(stem), kMaxPlayerFileBytes);
    // A file too large to be a player file is damaged, not withheld: nothing in it is recovered.
    if (stored.state == TStoredFileState::Unreadable && stored.error != EFBIG) {
        out.unreadable = true;
        out.reason = stored.reason;
    }
    if (stored.state != TStoredFileState::Read)
        return out;
    bool lastEnded = true;
    std::vector<FileWord> words = SplitWords(stored.bytes, &lastEnded);
    if (words.empty())
        return out;
    const size_t wanted = 1 + kWeekCount;
    const size_t count = words.size() - 1;
    // With words extra, one was split in two somewhere: none can be trusted to be in place.
    if (count > wanted)
        return out;
    // A damaged tag still marks a player file when all its values are there; a word unlike the
    // tag, or a damaged tag with words missing too, marks nothing that can be trusted.
    const bool tagged = words[0].text == kTag;
    if (!tagged && !(LooksLikeTag(words[0].text) && count == wanted))
        return out;
    if (!lastEnded)
        words.pop_back();
    if (words.empty())
        return out;
    std::vector<int> values(words.size() - 1, 0);
    std::vector<bool> whole(values.size(), false);
    size_t firstDamaged = values.size();
    for (size_t i = 0; i < values.size(); ++i) {
        const bool number = ParseWholeNumber(words[i + 1].text, &values[i]);
        whole[i] = number && !words[i + 1].blurred && std::to_string(values[i]) == words[i + 1].text;
        // A word that is no number shows where two ran together; a run of blanks shows a digit
        // lost at a word's edge, not where a word went.
        if (!number && firstDamaged == values.size())
            firstDamaged = i;
    }
    // With words missing, only values before the place they went missing stand in their own. That
    // place shows as a word that is no number (two run together) or as a file ending inside a word
    // (cut short; the game ends every file with a blank). A file of whole words that ends at a
    // blank may have lost its word anywhere: every later week would read the next one's value.
    size_t inPlace = values.size();
    if (count < wanted)
        inPlace = !lastEnded || firstDamaged < values.size() ? firstDamaged : 0;
    for (size_t i = 0; i < inPlace; ++i) {
        if (!whole[i])
            continue;
        if (i == 0) {
            out.weekKnown = values[0] >= 0 && values[0] <= kLastSnapshotWeek;
            if (out.weekKnown)
                out.data.highestWeek = values[0];
        } else {
            out.data.bestEarnings[i - 1] = values[i];
            out.known[i - 1] = true;
        }
    }
    return out;
}

bool HasSavedStory(const TString& stem) {
    if (stem.IsEmpty() || !IsValidStem(stem))
        return false;
    auto there = [](const TString& name) { return ReadStoredFile(name, 0).state != TStoredFileState::Missing; };
    if (there(FileNameFor(stem)))
        return true;
    for (int week = kFirstSnapshotWeek; week <= kLastSnapshotWeek; ++week)
        if (there(WeekSnapshotFileName(stem, week)))
            return true;
    return false;
}
