// Writing, checking and applying the end-of-week snapshot of a story shop.
#include "game/core/week_snapshot.h"

#include "engine/core/log.h"
#include "engine/core/safe_write.h"
#include "engine/core/save_failures.h"
#include "engine/core/save_lock.h"
#include "engine/core/stored_file.h"
#include "game/actors/pet_words.h"
#include "game/core/game_mode.h"
#include "game/core/player_notices.h"
#include "game/core/popup_text.h"
#include "game/core/shop_world.h"
#include "game/core/user_map.h"
#include "game/core/word_list.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr const char kSnapshotTag[] = "ver030";
// 775 words of at most a dozen characters and their separators: anything much larger is no
// snapshot, and is not read whole into memory.
constexpr size_t kMaxSnapshotBytes = 64 * 1024;

// Appends the whole text, however long: a field cut short would run into the next one's word.
void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& out, const char* format, ...) {
    va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n > 0) {
        const size_t at = out.size();
        out.resize(at + size_t(n) + 1);
        std::vsnprintf(out.data() + at, size_t(n) + 1, format, again);
        out.resize(at + size_t(n));
    }
    va_end(again);
}

bool IsUnit(float value) { return std::isfinite(value) && value >= 0.0f && value <= 1.0f; }

// Takes the words off the front, noting the first one that is missing or out of range.
class SnapshotReader {
public:
    explicit SnapshotReader(WordList& words) : mWords(words) {}
    bool Int(const char* field, int& value, long low, long high) {
        TString word;
        if (!Take(field, word))
            return false;
        int read = 0;
        if (!ParsePetInt(word, read) || read < low || read > high)
            return Fail(field, word);
        value = read;
        return true;
    }
    bool Flag(const char* field, bool& value) {
        int read = 0;
        if (!Int(field, read, 0, 1))
            return false;
        value = read != 0;
        return true;
    }
    bool Unit(const char* field, float& value) {
        TString word;
        if (!Take(field, word))
            return false;
        float read = 0;
        if (!ParsePetFloat(word, read) || !IsUnit(read))
            return Fail(field, word);
        value = read;
        return true;
    }
    bool Word(const char* field, TString& value) { return Take(field, value); }
    const std::string& Why() const { return mWhy; }

private:
    bool Take(const char* field, TString& word) {
        if (mWords.Next(word)) {
            ++mTaken;
            return true;
        }
        mWhy = "it ends after " + std::to_string(mTaken) + " of " + std::to_string(kSnapshotWordCount) +
               " words (" + field + " missing)";
        return false;
    }
    bool Fail(const char* field, const TString& word) {
        mWhy = "word " + std::to_string(mTaken) + " (" + field + ") is \"" + word.CStr() + "\"";
        return false;
    }

    WordList& mWords;
    size_t mTaken = 0;
    std::string mWhy;
};

// What of the snapshot's 775 words the game could not have written, which reading would take as
// another value: a NUL byte in a word (a word is kept only up to one, so "12<NUL>7" would read as
// 12 and a name be cut short), or more than one blank between two words (the game writes one, so
// a longer run may hold a digit lost at a word's edge, "10" read as "1"; a line end "\r\n" aside).
// Empty when there is none; the tag is word 0.
std::string DoubtfulWord(const std::vector<uint8_t>& bytes) {
    int word = -1;
    size_t run = 0, runStart = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t byte = bytes[i];
        if (IsWordSeparator(byte)) {
            if (run++ == 0)
                runStart = i;
            continue;
        }
        if (run > 0 && word >= 0) {
            if (word + 1 >= kSnapshotWordCount)
                return "";  // words after the last are not read
            if (IsIrregularBlankRun(bytes.data() + runStart, run))
                return "word " + std::to_string(word + 1) + " follows " + std::to_string(run) + " blanks";
        }
        if (run > 0 || word < 0)
            ++word;
        run = 0;
        if (byte == 0)
            return "word " + std::to_string(word) + " holds a NUL byte";
    }
    return "";
}

constexpr long kIntMax = 2147483647L;
constexpr long kIntMin = -kIntMax - 1;

// "<stem><week>.dat".
[[maybe_unused]] const bool kSnapshotFileDeclared = DeclareSavedFile("*.dat");

}  // namespace

TString WeekSnapshotFileName(const TString& stem, int week) {
    if (stem.IsEmpty() || !IsValidStem(stem) || week < kFirstSnapshotWeek || week > kLastSnapshotWeek)
        return TString();
    return TString::Format("user:%s%d.dat", stem.CStr(), week);
}

std::string WeekSnapshotText(ShopWorld& world) {
    std::string out;
    out.reserve(4096);
    out += kSnapshotTag;
    out += ' ';
    world.mTutorial.SaveDoneFlags(out);
    ProgressRecord& progress = world.GetProgress();
    for (int i = ProgressRecord::kCash; i <= ProgressRecord::kWeek; ++i)
        Append(out, "%d\n", progress.At(i));
    for (int i = 0; i < kUpgradeCount + kSupplyCount; ++i)
        Append(out, "%d ", progress.At(ProgressRecord::kFirstUpgrade + i));
    for (int i = 0; i < ShopCatalog::kEntryCount; ++i) {
        const CatalogEntry& entry = world.GetCatalog().EntryAt(i);
        Append(out, "%d %d %d %d %d ", entry.mCount, entry.mUnlimited ? 1 : 0, entry.mSeen ? 1 : 0,
               entry.mOffered ? 1 : 0, entry.mUnlockWeek);
    }
    for (const FRSalePet& pet : world.mSalePets)
        Append(out, "%d ", pet.GetCount());
    for (const FRAdoptablePet& pet : world.mAdoptablePets) {
        const SnapshotAdoptable r = pet.GetRecord();
        Append(out, "%d %d %f %f %f %d %s ", r.colour, r.species, double(r.tintGreen), double(r.tintBlue),
               double(r.scale), r.state, r.name.CStr());
    }
    Append(out, "%d\n", Number(world.mStorePet.GetPetKind()));
    return out;
}

bool ParseWeekSnapshot(const std::vector<uint8_t>& bytes, WeekSnapshot* out, std::string* why) {
    WordList words;
    words.AddBytes(bytes.data(), bytes.size());
    TString tag;
    if (!words.Next(tag) || tag != kSnapshotTag) {
        if (why)
            *why = std::string("it does not begin with \"") + kSnapshotTag + "\"";
        return false;
    }
    if (const std::string doubt = DoubtfulWord(bytes); !doubt.empty()) {
        if (why)
            *why = doubt;
        return false;
    }
    SnapshotReader r(words);
    WeekSnapshot s;
    bool ok = true;
    for (bool& done : s.tutorialDone)
        ok = ok && r.Flag("tutorial flag", done);
    ok = ok && r.Int("cash", s.cash, kIntMin, kIntMax) && r.Int("donations", s.donations, kIntMin, kIntMax) &&
         r.Int("week", s.week, kFirstSnapshotWeek, kLastSnapshotWeek);
    for (int& owned : s.upgrades)
        ok = ok && r.Int("upgrade flag", owned, 0, 1);
    for (int& count : s.supplies)
        ok = ok && r.Int("supply counter", count, 0, kIntMax);
    for (CatalogEntry& entry : s.catalog)
        ok = ok && r.Int("catalogue count", entry.mCount, 0, kIntMax) &&
             r.Flag("catalogue flag", entry.mUnlimited) && r.Flag("catalogue flag", entry.mSeen) &&
             r.Flag("catalogue flag", entry.mOffered) && r.Int("unlock week", entry.mUnlockWeek, 0, kIntMax);
    for (int& count : s.stock)
        ok = ok && r.Int("stock count", count, 0, kIntMax);
    for (SnapshotAdoptable& pet : s.adoptables)
        ok = ok && r.Int("pet colour", pet.colour, 0, kPetColourCount - 1) &&
             r.Int("pet species", pet.species, 0, kPetSpeciesCount - 1) &&
             r.Unit("pet tint", pet.tintGreen) && r.Unit("pet tint", pet.tintBlue) && r.Unit("pet size", pet.scale) &&
             r.Int("adoption state", pet.state, Number(AdoptState::kShelter), Number(AdoptState::kGone)) &&
             r.Word("pet name", pet.name);
    int storePet = Number(StorePetKind::kNone);
    ok = ok && r.Int("store pet", storePet, 0, Number(StorePetKind::kNone));
    if (!ok) {
        if (why)
            *why = r.Why();
        return false;
    }
    s.storePet = *StorePetKindFromNumber(storePet);
    *out = s;
    return true;
}

void ApplyWeekSnapshot(ShopWorld& world, const WeekSnapshot& s) {
    // The tutorial's own reader takes the flags as the words they were saved as.
    std::string flags;
    for (bool done : s.tutorialDone)
        flags += done ? "1 " : "0 ";
    WordList flagWords;
    flagWords.AddText(flags.c_str());
    world.mTutorial.LoadDoneFlags(flagWords);
    ProgressRecord& progress = world.GetProgress();
    progress.At(ProgressRecord::kCash) = s.cash;
    progress.At(ProgressRecord::kDonations) = s.donations;
    progress.At(ProgressRecord::kWeek) = s.week;
    // What SetUpgradeFlag does without announcing, but with the fittings put in line once at the
    // end instead of forty times (each rebuilds the floor's obstacles). The supplies a cage brings
    // are set by the saved counters below, which decide them in either case.
    for (UpgradeId id : kUpgradeIds) {
        const bool owned = s.upgrades[Index(id)] != 0;
        progress.Upgrade(id) = owned ? 1 : 0;
        world.MarkNewItem(ShopWorld::UpgradeNewItemSlot(id), owned, false);
    }
    for (int kind = 0; kind < kSupplyCount; ++kind)
        world.SetSupplyCount(kind, s.supplies[kind], false);
    for (int i = 0; i < ShopCatalog::kEntryCount; ++i)
        world.GetCatalog().EntryAt(i) = s.catalog[i];
    for (size_t i = 0; i < world.mSalePets.size(); ++i)
        world.mSalePets[i].SetCount(s.stock[i]);
    for (size_t i = 0; i < world.mAdoptablePets.size(); ++i)
        world.mAdoptablePets[i].SetRecord(s.adoptables[i]);
    world.ChooseStorePet(s.storePet);
    world.ApplyUpgradeEffects();
    world.FlagCashRefresh();
}

uint64_t WeekSnapshotFingerprint(const std::string& text) {
    // FNV-1a over the words after the tutorial flags: a flag another copy kept (the shop's
    // tutorial ended there) saves no week, and neither does a blank written as a line end.
    uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](uint8_t byte) { hash = (hash ^ byte) * 1099511628211ull; };
    int word = 0;
    bool inWord = false;
    for (const char c : text) {
        const uint8_t byte = static_cast<uint8_t>(c);
        if (IsWordSeparator(byte)) {
            inWord = false;
            continue;
        }
        if (!inWord && ++word > 1 + Tutorial::kDoneFlagCount)
            mix(' ');
        inWord = true;
        if (word > 1 + Tutorial::kDoneFlagCount)
            mix(byte);
    }
    // 0 stays for no file.
    return hash == 0 ? 1 : hash;
}

uint64_t WeekSnapshotFingerprint(const TString& stem, int week, bool* whole) {
    if (whole)
        *whole = false;
    const TString name = WeekSnapshotFileName(stem, week);
    if (name.IsEmpty())
        return 0;
    const TStoredFile stored = ReadStoredFile(name, kMaxSnapshotBytes);
    if (stored.state == TStoredFileState::Missing)
        return 0;
    WeekSnapshot ignored;
    if (whole)
        *whole = stored.state == TStoredFileState::Read && ParseWeekSnapshot(stored.bytes, &ignored, nullptr);
    // A file that could not be read is one state of its own.
    const std::string text = stored.state == TStoredFileState::Read
                                 ? std::string(stored.bytes.begin(), stored.bytes.end())
                                 : std::string("\n") + std::to_string(stored.error);
    return WeekSnapshotFingerprint(text);
}

void ShopWorld::NoteWeekWritten(int week, const std::string& text) {
    if (week < 0)
        return;
    if (mWeeksSeen.size() <= size_t(week))
        mWeeksSeen.resize(size_t(week) + 1, 0);
    mWeeksSeen[size_t(week)] = WeekSnapshotFingerprint(text);
}

bool ShopWorld::SavesStory() const {
    return !mPlayingUnsaved && !IsChallengeModeActive() && !CurrentPlayerStem().IsEmpty();
}

bool ShopWorld::SaveWeekSnapshot(int week) {
    mLastSaveError = 0;
    if (IsChallengeModeActive())
        return false;
    ReturnHeldItemsToStock();
    const TString stem = CurrentPlayerStem();
    if (stem.IsEmpty())
        return false;
    const TString name = WeekSnapshotFileName(stem, week);
    if (name.IsEmpty()) {
        LogPrintf("ShopWorld::SaveWeekSnapshot: no week %d to save", week);
        mLastSaveError = EINVAL;
        return false;
    }
    // What another copy kept in the file is read and written back under the lock it saves under.
    const TSaveLock lock(name);
    if (lock.IsBusy()) {
        mLastSaveError = kSaveErrorBusy;
        LogPrintf("ShopWorld::SaveWeekSnapshot: week %d was not saved; another copy of the game is saving the story",
                  week);
        return false;
    }
    // A damaged week may still be recovered by hand: it is kept as "<name>.bad" before its name
    // is written again. What cannot be moved aside (a folder) is not written over.
    const TStoredFile old = ReadStoredFile(name, kMaxSnapshotBytes);
    WeekSnapshot onDisk;
    const bool damaged = old.state == TStoredFileState::Unreadable ||
                         (old.state == TStoredFileState::Read && !ParseWeekSnapshot(old.bytes, &onDisk, nullptr));
    // A tutorial another copy ended in this week since this one read it stays ended: a flag once
    // set stays set, as when the flags alone are kept.
    if (old.state == TStoredFileState::Read && !damaged)
        for (int i = 0; i < Tutorial::kDoneFlagCount; ++i)
            if (onDisk.tutorialDone[i])
                mTutorial.SetDone(i, true);
    if (damaged && !KeepDamagedFileAside(name)) {
        mLastSaveError = errno != 0 ? errno : EIO;
        NoteSaveFailure(name, mLastSaveError);
        LogPrintf("ShopWorld::SaveWeekSnapshot: week %d was not saved; %s keeps what it held", week, name.CStr());
        return false;
    }
    const std::string text = WeekSnapshotText(*this);
    if (!WriteFileReplacing(name, text.data(), text.size(), false, &mLastSaveError)) {
        LogPrintf("ShopWorld::SaveWeekSnapshot: week %d was not saved; %s keeps what it held", week, name.CStr());
        return false;
    }
    NoteWeekWritten(week, text);
    return true;
}

bool ShopWorld::LoadWeekSnapshot(int week) { return ReadWeekSnapshot(week) == SnapshotRead::Loaded; }

ShopWorld::SnapshotRead ShopWorld::ReadWeekSnapshot(int week) {
    if (IsChallengeModeActive())
        return SnapshotRead::NoPlayer;
    ReturnHeldItemsToStock();
    const TString stem = CurrentPlayerStem();
    if (stem.IsEmpty())
        return SnapshotRead::NoPlayer;
    const TString name = WeekSnapshotFileName(stem, week);
    if (name.IsEmpty()) {
        LogPrintf("ShopWorld::LoadWeekSnapshot: no week %d to load", week);
        return SnapshotRead::Missing;
    }
    const TStoredFile stored = ReadStoredFile(name, kMaxSnapshotBytes);
    if (stored.state == TStoredFileState::Missing)
        return SnapshotRead::Missing;
    if (stored.state == TStoredFileState::Unreadable) {
        LogPrintf("ShopWorld::LoadWeekSnapshot: %s could not be read (%s)", name.CStr(), stored.reason.CStr());
        return SnapshotRead::Damaged;
    }
    WeekSnapshot snapshot;
    std::string why;
    if (!ParseWeekSnapshot(stored.bytes, &snapshot, &why)) {
        LogPrintf("ShopWorld::LoadWeekSnapshot: %s is damaged (%s); the shop is left as it was", name.CStr(),
                  why.c_str());
        return SnapshotRead::Damaged;
    }
    ApplyWeekSnapshot(*this, snapshot);
    return SnapshotRead::Loaded;
}

bool ShopWorld::KeepTutorialFlags() {
    const int week = GetWeek() - 1;
    if (!SavesStory() || week < kFirstSnapshotWeek)
        return false;
    const TString name = WeekSnapshotFileName(CurrentPlayerStem(), week);
    if (name.IsEmpty())
        return false;
    // Read, merged and written back as one step: a flag another copy sets meanwhile is not lost.
    const TSaveLock lock(name);
    if (lock.IsBusy()) {
        const TString told = LabelText("tutorialnotkept", SaveFailureReason(kSaveErrorBusy));
        LogPrintf("ShopWorld::KeepTutorialFlags: %s was not updated; the player is told: %s", name.CStr(), told.CStr());
        PostPlayerNotice("savefailed", told);
        return false;
    }
    const TStoredFile stored = ReadStoredFile(name, kMaxSnapshotBytes);
    WeekSnapshot snapshot;
    if (stored.state != TStoredFileState::Read || !ParseWeekSnapshot(stored.bytes, &snapshot, nullptr))
        return false;
    // The tag and the seven flags are the file's first eight words: only they are written anew,
    // a flag once set stays set, and the rest of the file is kept byte for byte.
    const std::vector<uint8_t>& bytes = stored.bytes;
    size_t at = 0;
    for (int word = 0; word < 1 + Tutorial::kDoneFlagCount; ++word) {
        while (at < bytes.size() && IsWordSeparator(bytes[at]))
            ++at;
        while (at < bytes.size() && !IsWordSeparator(bytes[at]))
            ++at;
    }
    std::string text = std::string(kSnapshotTag) + ' ';
    for (int i = 0; i < Tutorial::kDoneFlagCount; ++i)
        text += snapshot.tutorialDone[i] || mTutorial.IsDone(i) ? "1\n" : "0\n";
    size_t rest = at;
    while (rest < bytes.size() && IsWordSeparator(bytes[rest]))
        ++rest;
    text.append(reinterpret_cast<const char*>(bytes.data()) + rest, bytes.size() - rest);
    if (!WriteFileReplacing(name, text.data(), text.size())) {
        // The saved story is whole on the disk: only the tutorial's end is lost, and the player
        // is told just that, not that the story was not saved.
        TSaveFailure failure;
        if (TakeSaveFailure(name, &failure)) {
            const TString told = LabelText("tutorialnotkept", SaveFailureReason(failure.error));
            LogPrintf("ShopWorld::KeepTutorialFlags: %s was not updated; the player is told: %s", name.CStr(),
                      told.CStr());
            PostPlayerNotice("savefailed", told);
        } else {
            LogPrintf("ShopWorld::KeepTutorialFlags: %s was not updated", name.CStr());
        }
        return false;
    }
    // The flags are no part of what tells another copy's save: the week stays as this copy last
    // saw it, or it would take a week another copy saved meanwhile as its own.
    return true;
}
