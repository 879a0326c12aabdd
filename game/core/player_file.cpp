// Reading and writing the story player's file.
#include "game/core/player_file.h"

#include "engine/core/log.h"
#include "engine/core/safe_write.h"
#include "engine/core/save_failures.h"
#include "engine/core/stored_file.h"
#include "game/core/user_map.h"
#include "game/core/week_snapshot.h"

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

bool IsSeparator(int c) { return c >= 0x80 || std::isspace(c); }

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

// The file's words, and whether the last one ended at a separator (else it may have been cut).
std::vector<std::string> SplitWords(const std::vector<uint8_t>& bytes, bool* lastEnded) {
    std::vector<std::string> words;
    std::string word;
    for (uint8_t byte : bytes) {
        if (!IsSeparator(byte)) {
            word += static_cast<char>(byte);
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    *lastEnded = word.empty();
    if (!word.empty())
        words.push_back(word);
    return words;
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

// Splits the file's bytes and fills data. False, data untouched, for a file without the tag;
// whole tells whether every value was there and a number. What is wrong is logged when asked.
bool ParsePlayerFile(const TString& name, const std::vector<uint8_t>& bytes, PlayerFileData* data, bool* whole,
                     bool log) {
    size_t at = 0;
    auto nextToken = [&bytes, &at](std::string* token) {
        token->clear();
        while (at < bytes.size() && IsSeparator(bytes[at]))
            ++at;
        while (at < bytes.size() && !IsSeparator(bytes[at]))
            *token += static_cast<char>(bytes[at++]);
        return !token->empty();
    };
    *whole = false;
    std::string token;
    if (!nextToken(&token) || token != kTag) {
        if (log)
            LogPrintf("ReadPlayerFile: %s is no player file (it does not begin with \"%s\")", name.CStr(), kTag);
        return false;
    }

    const size_t wanted = 1 + kPlayerFileWeeks;
    PlayerFileData loaded;
    size_t count = 0;
    std::string notNumbers;
    for (; count < wanted && nextToken(&token); ++count) {
        int value = 0;
        if (!ParseInt(token, &value))
            notNumbers += (notNumbers.empty() ? "" : ", ") + std::to_string(count + 1);
        if (count == 0)
            loaded.highestWeek = value;
        else
            loaded.bestEarnings[count - 1] = value;
    }
    *whole = count == wanted && notNumbers.empty();
    if (!*whole && log)
        LogPrintf("ReadPlayerFile: %s is damaged (%zu of %zu values%s%s); what is missing reads 0", name.CStr(), count,
                  wanted, notNumbers.empty() ? "" : ", no number at ", notNumbers.c_str());
    *data = loaded;
    return true;
}

// A file about to be replaced that was not a whole player file is copied to "<name>.bad" first,
// so what it held can still be recovered. False when it is there but could not be kept.
bool KeepDamagedFile(const TString& name) {
    const TStoredFile stored = ReadStoredFile(name, kMaxKeptBytes);
    if (stored.state == TStoredFileState::Missing)
        return true;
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
    if (stored.state == TStoredFileState::Unreadable) {
        out.unreadable = true;
        out.reason = stored.reason;
    }
    if (stored.state != TStoredFileState::Read)
        return out;
    bool lastEnded = true;
    std::vector<std::string> words = SplitWords(stored.bytes, &lastEnded);
    if (words.empty())
        return out;
    const bool tagged = words[0] == kTag;
    const size_t wanted = 1 + kPlayerFileWeeks;
    const size_t count = words.size() - 1;
    if (!lastEnded)
        words.pop_back();
    std::vector<int> values(words.empty() ? 0 : words.size() - 1, 0);
    std::vector<bool> whole(values.size(), false);
    bool allWhole = true;
    for (size_t i = 0; i < values.size(); ++i) {
        whole[i] = ParseWholeNumber(words[i + 1], &values[i]);
        allWhole = allWhole && whole[i];
    }
    if (!tagged && !(count == wanted && lastEnded && allWhole))
        return out;
    // With words missing, the file was cut short: the whole values before the damage are in
    // place. With words extra, one split in two somewhere: none can be trusted to be.
    const bool inPlace = count == wanted;
    if (count > wanted)
        return out;
    for (size_t i = 0; i < values.size() && i < wanted && (inPlace || whole[i]); ++i) {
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
