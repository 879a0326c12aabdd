// Saved scores and remembered accounts, and their enciphered cache "user:hiscore.dat".
#include "engine/online/qm_hiscores.h"

#include "engine/core/guid.h"
#include "engine/core/log.h"
#include "engine/core/safe_write.h"
#include "engine/core/stored_file.h"
#include "engine/core/xml_node.h"
#include "engine/online/hiscore_client.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Keeps a score list per game mode and a login per player in the client's maps, and carries both
// to and from disk as enciphered XML text. Saving enciphers the text, sums the enciphered bytes
// and appends that sum as a last enciphered block; loading splits the file the same way and fills
// the maps only once the sum matches. Flags set while loading steer later saves: an unreadable
// file blocks them, and a damaged one is moved aside first. Adding a score ends in a save attempt
// on every path, even when the score is not kept.
constexpr const char* kCacheFile = "user:hiscore.dat";
// The value is not read; the constant exists so that its initialiser makes the declaring call
// during static initialisation.
[[maybe_unused]] const bool kCacheFileDeclared = DeclareSavedFile("hiscore.dat");
// The enciphered four-byte checksum must fill exactly one block of this size, because loading
// finds it by cutting the last 8 bytes off the file.
constexpr int kBlock = 8;
constexpr int kMaxCacheBytes = 16 << 20;

// Byte k of the checksum is the XOR of every byte at a position i with i mod 4 = k.
uint32_t Checksum(const uint8_t* bytes, size_t count) {
    uint8_t sum[4] = {};
    for (size_t i = 0; i < count; ++i)
        sum[i % 4] ^= bytes[i];
    // The first sum byte is the lowest whatever the machine's byte order, matching the split in
    // SaveCache. Bytes 1, 2, 3, 4, 5 give sums 1^5=4, 2, 3, 4 and so 0x04030204.
    return uint32_t(sum[0]) | uint32_t(sum[1]) << 8 | uint32_t(sum[2]) << 16 | uint32_t(sum[3]) << 24;
}

// The first call has no output buffer and asks for the size, the second fills a buffer of that
// size. An empty result means that either call failed.
std::vector<uint8_t> Encipher(TCipher& cipher, const void* data, int length) {
    const int needed = cipher.Encrypt(data, length, nullptr, 0, false);
    std::vector<uint8_t> out(size_t(needed > 0 ? needed : 0));
    if (needed <= 0 || cipher.Encrypt(data, length, out.data(), needed, false) != 0)
        out.clear();
    return out;
}

// Works in two calls like Encipher, and also reports failure as an empty vector, which LoadCache
// then treats as a failed check.
std::vector<uint8_t> Decipher(TCipher& cipher, const uint8_t* data, int length) {
    const int needed = cipher.Decrypt(data, length, nullptr, 0, false);
    std::vector<uint8_t> out(size_t(needed > 0 ? needed : 0));
    if (needed <= 0 || cipher.Decrypt(data, length, out.data(), needed, false) != 0)
        out.clear();
    return out;
}

void SetIfNotEmpty(TXmlNode* node, const char* name, const TString& value) {
    if (!value.IsEmpty())
        node->SetAttribute(name, value.CStr());
}

// Equal scores share a rank; the next different score gets its one-based position.
void Rerank(HiscoreList* list) {
    // Relies on rows being sorted from high to low, so equal scores are neighbours: 900, 700, 700,
    // 500 get ranks 1, 2, 2, 4.
    for (size_t i = 0; i < list->rows.size(); ++i)
        list->rows[i].rank =
            (i > 0 && list->rows[i - 1].score == list->rows[i].score) ? list->rows[i - 1].rank : int(i) + 1;
}

}  // namespace

// Files the score under the current mode and player name. With replace set, the player's first
// row, the highest in a sorted list, is weighed against the new score and only the better one
// stays; otherwise a player may hold several rows. Null data is stored as empty text.
void TQmHiscores::AddLocalScore(int score, bool replace, const char* gameData, const char* serverData) {
    THiscoreClient& c = *mClient;
    HiscoreEntry entry;
    entry.score = score;
    entry.name = c.playerName;
    entry.gameData = gameData ? gameData : "";
    entry.serverData = serverData ? serverData : "";
    entry.version = c.version;
    entry.guid = NewGuidString();
    entry.anonymous = true;

    const auto found = c.lists.find(c.modeId);
    if (found == c.lists.end()) {
        HiscoreList& list = c.lists[c.modeId];
        list.name = c.modeId;
        entry.rank = 1;
        list.rows.push_back(entry);
        SaveCache();
        return;
    }
    std::vector<HiscoreEntry>& rows = found->second.rows;
    if (replace) {
        const auto own =
            std::find_if(rows.begin(), rows.end(), [&](const HiscoreEntry& r) { return r.name == c.playerName; });
        if (own != rows.end()) {
            // An equal old score wins too, so its row keeps its guid and its submitted mark.
            if (own->score >= score) {
                SaveCache();
                return;
            }
            // Must be copied before the erase, which invalidates own. The new row takes over the
            // guid but starts out as not submitted.
            entry.guid = own->guid;
            rows.erase(own);
        }
    }
    // After every row with an equal score; a full list drops its lowest row, or the new one.
    const auto place = std::find_if(rows.begin(), rows.end(), [&](const HiscoreEntry& r) { return r.score < score; });
    // In a full list whose lowest score is 100, another 100 finds no lower row and is left out,
    // while 150 goes in as row 501 and the last row is dropped.
    if (place != rows.end() || int(rows.size()) < kMaxHiscoreRows) {
        rows.insert(place, entry);
        if (int(rows.size()) > kMaxHiscoreRows)
            rows.pop_back();
    }
    // An insertion or removal shifts the positions of the rows below it, so the whole list is
    // ranked again.
    Rerank(&found->second);
    SaveCache();
}

// Looks up the current player's login. Either pointer may be null, and without a login both
// outputs are left untouched.
bool TQmHiscores::GetUserLogin(TString* account, TString* password) const {
    const auto login = mClient->logins.find(mClient->playerName);
    if (login == mClient->logins.end())
        return false;
    if (account)
        *account = login->second.account;
    if (password)
        *password = login->second.password;
    return true;
}

// Rewrites the whole cache from the maps, and returns true only once the file has been written. It
// refuses when saving is off or when the file on disk could not be read at load.
bool TQmHiscores::SaveCache() {
    THiscoreClient& c = *mClient;
    if (!c.saveEnabled || c.cacheHeld)
        return false;
    TString text = "<?xml version=\"1.0\"?>\n";
    // Users and score lists are written side by side without a common root element; LoadCache
    // walks them as children of the parsed document.
    for (const auto& [player, login] : c.logins) {
        TXmlNode user("user");
        user.SetAttribute("player", login.player.CStr());
        user.SetAttribute("name", login.account.CStr());
        user.SetAttribute("pass", login.password.CStr());
        text += user.ToString();
    }
    for (const auto& [mode, list] : c.lists) {
        TXmlNode element("score");
        element.SetAttribute("name", mode.CStr());
        for (const HiscoreEntry& entry : list.rows) {
            TXmlNode* row = element.AddChild("row");
            // The anonymous flag is not written; loading sets it to true for every row.
            row->SetAttributeInt("rank", entry.rank);
            row->SetAttributeInt("score", entry.score);
            row->SetAttributeInt("submit", entry.submitted ? 1 : 0);
            SetIfNotEmpty(row, "guid", entry.guid);
            SetIfNotEmpty(row, "name", entry.name);
            SetIfNotEmpty(row, "gameData", entry.gameData);
            SetIfNotEmpty(row, "serverData", entry.serverData);
            SetIfNotEmpty(row, "version", entry.version);
        }
        text += element.ToString();
    }
    // The text with its terminating zero, then the checksum of the enciphered bytes.
    std::vector<uint8_t> bytes = Encipher(c.cipher, text.CStr(), text.Length() + 1);
    const uint32_t sum = Checksum(bytes.data(), bytes.size());
    const uint8_t sumBytes[4] = {uint8_t(sum), uint8_t(sum >> 8), uint8_t(sum >> 16), uint8_t(sum >> 24)};
    const std::vector<uint8_t> sealedSum = Encipher(c.cipher, sumBytes, 4);
    // Checked before the disk is touched, so a failed encipherment leaves the existing file as it
    // was.
    if (bytes.empty() || sealedSum.size() != kBlock)
        return false;
    bytes.insert(bytes.end(), sealedSum.begin(), sealedSum.end());
    // A cache that failed its check may still hold scores someone can recover: it goes aside
    // first, and if it cannot, it is not written over.
    if (c.cacheDamaged) {
        if (!KeepDamagedFileAside(kCacheFile))
            return false;
        // Cleared as soon as the old file is aside, so if the write below fails, the next save
        // does not try to move it again.
        c.cacheDamaged = false;
    }
    if (!WriteFileReplacing(kCacheFile, bytes.data(), bytes.size(), true))
        return false;
    c.cacheSavedSinceLoad = true;
    return true;
}

THiscoreCacheRead TQmHiscores::GetCacheRead() const { return mClient->cacheRead; }

// Read together with GetCacheRead, which keeps the state found at load even after a save has
// succeeded.
bool TQmHiscores::CacheSavedSinceLoad() const { return mClient->cacheSavedSinceLoad; }

// Does not empty the maps first: an entry from the file replaces one with the same key, and others
// stay.
void TQmHiscores::LoadCache() {
    THiscoreClient& c = *mClient;
    const TStoredFile stored = ReadStoredFile(kCacheFile, kMaxCacheBytes);
    c.cacheHeld = false;
    c.cacheDamaged = false;
    c.cacheRead = THiscoreCacheRead::Whole;
    c.cacheSavedSinceLoad = false;
    if (stored.state == TStoredFileState::Unreadable) {
        // It may hold scores intact: a new score must not replace them with just itself.
        c.cacheHeld = true;
        c.cacheRead = THiscoreCacheRead::Unreadable;
        LogPrintf("HiScores: %s could not be read (%s); ignoring saved score data, and not saving over it in this run",
                  kCacheFile, stored.reason.CStr());
        return;
    }
    // A missing file, as on a first run, counts as Whole and sets no flag, so the next save can
    // create it.
    if (stored.state == TStoredFileState::Missing)
        return;
    const std::vector<uint8_t>& bytes = stored.bytes;
    const int size = int(bytes.size());
    if (size <= kBlock) {
        // An empty file holds nothing to keep.
        c.cacheDamaged = size > 0;
        c.cacheRead = size > 0 ? THiscoreCacheRead::Damaged : THiscoreCacheRead::Empty;
        LogPrintf("HiScores: %s is too short (%d bytes); ignoring saved score data.", kCacheFile, size);
        return;
    }

    // A 40-byte file splits into 32 bytes of text and 8 of checksum. The sum is taken over the
    // enciphered text, as in SaveCache.
    const int textBytes = size - kBlock;
    const uint32_t sum = Checksum(bytes.data(), size_t(textBytes));
    const std::vector<uint8_t> check = Decipher(c.cipher, bytes.data() + textBytes, kBlock);
    std::vector<uint8_t> text =
        textBytes % kBlock == 0 ? Decipher(c.cipher, bytes.data(), textBytes) : std::vector<uint8_t>();
    // Parse gets a bare pointer, so a zero must lie inside the buffer. A text length that is no
    // multiple of 8 gives an empty text and fails here as well.
    const bool terminated = std::find(text.begin(), text.end(), 0) != text.end();
    if (check.size() < 4 || !terminated ||
        (uint32_t(check[0]) | uint32_t(check[1]) << 8 | uint32_t(check[2]) << 16 | uint32_t(check[3]) << 24) != sum) {
        LogPrintf("HiScores: Checksum did not match! Ignoring saved score data.");
        c.cacheDamaged = true;
        c.cacheRead = THiscoreCacheRead::Damaged;
        return;
    }

    TXmlNode document;
    document.Parse(reinterpret_cast<const char*>(text.data()));
    TString name;
    TXmlNode* child = nullptr;
    document.BeginChildren();
    while (document.NextChild(&name, &child)) {
        if (name == "user") {
            // On a user element "name" is the server account, while "player" is the key the login
            // is stored under; a repeated player keeps the last login read.
            HiscoreLogin login{child->GetAttribute("player"), child->GetAttribute("name"), child->GetAttribute("pass")};
            c.logins[login.player] = login;
            continue;
        }
        if (!(name == "score"))
            continue;
        HiscoreList list;
        list.name = child->GetAttribute("name");
        TString rowName;
        TXmlNode* row = nullptr;
        child->BeginChildren();
        // Rows past the 500th are not read, which holds a loaded list to the same limit as
        // AddLocalScore.
        while (child->NextChild(&rowName, &row) && list.GetCount() < kMaxHiscoreRows) {
            if (!(rowName == "row"))
                continue;
            HiscoreEntry entry;
            entry.rank = row->GetAttribute("rank").ToInt();
            entry.score = row->GetAttribute("score").ToInt();
            entry.submitted = row->GetAttribute("submit").ToInt() > 0;
            entry.guid = row->GetAttribute("guid");
            entry.name = row->GetAttribute("name");
            entry.gameData = row->GetAttribute("gameData");
            entry.serverData = row->GetAttribute("serverData");
            entry.version = row->GetAttribute("version");
            entry.anonymous = true;
            list.rows.push_back(entry);
        }
        // A mode without rows gets no list, so its next score takes the new-list path in
        // AddLocalScore.
        if (list.GetCount() > 0)
            c.lists[list.name] = list;
    }
}
