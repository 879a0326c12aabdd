// Fuzz target: what the high-score client reads. The first byte chooses the input's kind:
//   'C'  the saved-score cache "user:hiscore.dat" as it stands;
//   'E'  a cache text the target enciphers and checksums itself, so the fuzzer reaches the
//        saved scores and accounts behind the cipher;
//   'S'  "hiscoreserver.txt", the line naming the score server;
//   else an answer of the score server: to a submission, a score request or a tables request
//        (byte % 3).
// Scores read from a cache must survive a save and a fresh start.
#include "engine/core/cipher.h"
#include "engine/core/fuzz/fuzz_folders.h"
#include "engine/core/global_settings.h"
#include "engine/online/hiscore_client.h"
#include "engine/online/qm_hiscores.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

const char kKey[] = "fuzzkey";

void WriteFile(const std::string& path, const void* data, size_t size) {
    std::ofstream(path, std::ios::binary).write(static_cast<const char*>(data), std::streamsize(size));
}

// The cache's form: the text with its terminating zero enciphered, then its enciphered checksum.
std::string SealCache(const uint8_t* text, size_t size) {
    TCipher cipher{TString(kKey)};
    std::vector<uint8_t> plain(text, text + size);
    plain.push_back(0);
    std::string sealed(size_t(cipher.Encrypt(plain.data(), int(plain.size()), nullptr, 0, false)), '\0');
    cipher.Encrypt(plain.data(), int(plain.size()), sealed.data(), int(sealed.size()), false);
    uint8_t sum[4] = {};
    for (size_t i = 0; i < sealed.size(); ++i)
        sum[i % 4] ^= uint8_t(sealed[i]);
    std::string check(size_t(cipher.Encrypt(sum, 4, nullptr, 0, false)), '\0');
    cipher.Encrypt(sum, 4, check.data(), int(check.size()), false);
    return sealed + check;
}

void ReadEveryRow(TQmHiscores& scores, bool local) {
    char name[64], data[64];
    int rank = 0, score = 0;
    bool anonymous = false;
    const int count = scores.GetScoreCount(local);
    for (int i = -1; i <= count; ++i)
        scores.GetScore(local, i, &rank, name, sizeof name, &anonymous, &score, data, sizeof data);
    scores.GetPlayerScore(0, &score, &rank, data, sizeof data);
    scores.GetPlayerScore(1, &score, &rank, data, sizeof data);
    scores.GetLocalBest(&score, &rank, data, sizeof data);
    scores.GetServerBest(&score, &rank, data, sizeof data);
}

// A client as the game makes one; it reads "hiscoreserver.txt" from the working folder, which
// is the scratch tree only while it starts (the fuzzer's own paths are relative to the other).
std::unique_ptr<TQmHiscores> MakeClient(const std::string& root) {
    char here[4096];
    if (!getcwd(here, sizeof here) || chdir(root.c_str()) != 0)
        std::abort();
    auto client = std::make_unique<TQmHiscores>(true);
    if (chdir(here) != 0)
        std::abort();
    return client;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string root = [] {
        SetGlobalSetting("encryptionkey", kKey);
        SetGlobalSetting("qmgamehandle", "furrowdale");
        return fuzz::ScratchFolders();
    }();
    if (size == 0)
        return 0;
    fuzz::ClearPlayerFolders();
    std::remove((root + "/hiscoreserver.txt").c_str());
    const char kind = char(data[0]);
    const uint8_t* rest = data + 1;
    const size_t restSize = size - 1;
    if (kind == 'C')
        WriteFile(root + "/user/hiscore.dat", rest, restSize);
    else if (kind == 'E') {
        const std::string sealed = SealCache(rest, restSize);
        WriteFile(root + "/user/hiscore.dat", sealed.data(), sealed.size());
    } else if (kind == 'S')
        WriteFile(root + "/hiscoreserver.txt", rest, restSize);

    int localRows = -1;
    bool saved = false;
    {
        std::unique_ptr<TQmHiscores> client = MakeClient(root);
        TQmHiscores& scores = *client;
        scores.SetField(kHiscoreFieldPlayer, "Fuzz");
        scores.SetField(kHiscoreFieldMode, "story");
        const TString& url = scores.GetServerUrl();
        if (std::strpbrk(url.CStr(), "\r\n") != nullptr)
            std::abort();  // the line break is no part of the address
        if (kind != 'C' && kind != 'E' && kind != 'S') {
            const std::string answer(reinterpret_cast<const char*>(rest), restSize);
            char message[256];
            std::memset(message, 'x', sizeof message);
            bool scoreFlag = false;
            const int result =
                scores.ReadAnswer(uint8_t(kind) % 3, answer.c_str(), message, sizeof message, &scoreFlag);
            if (result == kHiscorePollFailed && std::memchr(message, 0, sizeof message) == nullptr)
                std::abort();  // the player's message must end inside its buffer
            char table[64];
            for (int i = -1; i <= scores.GetTableCount(); ++i)
                scores.GetTableName(i, table, sizeof table);
            ReadEveryRow(scores, false);
        }
        ReadEveryRow(scores, true);
        TString account, password;
        scores.GetUserLogin(&account, &password);
        scores.AddLocalScore(1234, false, "week 3", "");
        localRows = scores.GetScoreCount(true);
        saved = scores.SaveCache();
    }
    if (saved) {
        std::unique_ptr<TQmHiscores> client = MakeClient(root);
        TQmHiscores& again = *client;
        again.SetField(kHiscoreFieldPlayer, "Fuzz");
        again.SetField(kHiscoreFieldMode, "story");
        if (again.GetScoreCount(true) != localRows) {
            std::fprintf(stderr, "a saved cache of %d scores reads back %d\n", localRows, again.GetScoreCount(true));
            std::abort();
        }
    }
    return 0;
}
