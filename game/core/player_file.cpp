// Reading and writing the story player's file.
#include "game/core/player_file.h"

#include "engine/core/log.h"
#include "engine/core/safe_write.h"
#include "engine/core/stored_file.h"
#include "game/core/user_map.h"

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

TString FileNameFor(const TString& stem) { return TString::Format("user:%s.dat", stem.CStr()); }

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

}  // namespace

bool WritePlayerFile(const TString& stem, const PlayerFileData& data) {
    if (stem.IsEmpty() || !IsValidStem(stem))
        return false;
    std::string text = std::string(kTag) + " " + std::to_string(data.highestWeek) + " ";
    for (int earnings : data.bestEarnings)
        text += std::to_string(earnings) + " ";
    return WriteFileReplacing(FileNameFor(stem), text.data(), text.size());
}

bool ReadPlayerFile(const TString& stem, PlayerFileData* data) {
    if (stem.IsEmpty() || !IsValidStem(stem))
        return false;
    const TString name = FileNameFor(stem);
    const TStoredFile stored = ReadStoredFile(name, kMaxPlayerFileBytes);
    if (stored.state == TStoredFileState::Missing)
        return false;
    if (stored.state == TStoredFileState::Unreadable) {
        LogPrintf("ReadPlayerFile: %s could not be read (%s)", name.CStr(), stored.reason.CStr());
        return false;
    }
    const std::vector<uint8_t>& bytes = stored.bytes;
    size_t at = 0;
    auto nextToken = [&bytes, &at](std::string* token) {
        token->clear();
        while (at < bytes.size() && IsSeparator(bytes[at]))
            ++at;
        while (at < bytes.size() && !IsSeparator(bytes[at]))
            *token += static_cast<char>(bytes[at++]);
        return !token->empty();
    };
    std::string token;
    if (!nextToken(&token) || token != kTag) {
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
    if (count < wanted || !notNumbers.empty())
        LogPrintf("ReadPlayerFile: %s is damaged (%zu of %zu values%s%s); what is missing reads 0", name.CStr(), count,
                  wanted, notNumbers.empty() ? "" : ", no number at ", notNumbers.c_str());
    *data = loaded;
    return true;
}
