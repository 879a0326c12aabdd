// Reading and writing the story player's file.
#include "game/core/player_file.h"

#include "engine/core/file.h"
#include "engine/core/log.h"
#include "engine/core/safe_write.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* kTag = "ver030";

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
    if (stem.IsEmpty())
        return false;
    std::string text = std::string(kTag) + " " + std::to_string(data.highestWeek) + " ";
    for (int earnings : data.bestEarnings)
        text += std::to_string(earnings) + " ";
    return WriteFileReplacing(FileNameFor(stem), text.data(), text.size());
}

bool ReadPlayerFile(const TString& stem, PlayerFileData* data) {
    if (stem.IsEmpty())
        return false;
    const TString name = FileNameFor(stem);
    TFile* file = FileOpen(name.CStr(), 1);
    if (!file)
        return false;
    std::vector<std::string> tokens;
    std::string token;
    for (int c = FileGetc(file);; c = FileGetc(file)) {
        if (c < 0 || IsSeparator(c)) {
            if (!token.empty())
                tokens.push_back(token);
            token.clear();
            if (c < 0)
                break;
            continue;
        }
        token += static_cast<char>(c);
    }
    FileClose(file);
    if (tokens.empty() || tokens[0] != kTag)
        return false;

    const size_t wanted = 2 + kPlayerFileWeeks;
    if (tokens.size() < wanted)
        LogPrintf("ReadPlayerFile: %s holds %zu of %zu values, the rest read 0", name.CStr(), tokens.size() - 1,
                  wanted - 1);
    PlayerFileData loaded;
    for (size_t i = 1; i < wanted && i < tokens.size(); ++i) {
        int value = 0;
        if (!ParseInt(tokens[i], &value))
            LogPrintf("ReadPlayerFile: %s: value %zu \"%s\" is no number, it reads 0", name.CStr(), i,
                      tokens[i].c_str());
        if (i == 1)
            loaded.highestWeek = value;
        else
            loaded.bestEarnings[i - 2] = value;
    }
    *data = loaded;
    return true;
}
