// Fuzz target: "prefs.dat" through the preferences loader. An input starting with 'E' is a list
// of records the target enciphers itself (tag choice, length, plain payload), so the fuzzer also
// reaches what lies behind the cipher; any other input is the file as it stands. An input
// starting with 'I' first gives "install.txt" (up to a 0x1E byte; an empty one takes the install
// key from the preferences), then the preferences input as above.
#include "engine/core/cipher.h"
#include "engine/core/fuzz/fuzz_input.h"
#include "engine/core/global_settings.h"
#include "engine/core/path_map.h"
#include "engine/core/prefs.h"

namespace {

const char kKey[] = "fuzzkey";

std::string EncipherRecords(const uint8_t* data, size_t size) {
    static const char* const kTags[] = {"IKEY", "USER", "KVPR", "IKEX"};
    TCipher cipher{TString(kKey)};
    std::string file;
    size_t at = 0;
    while (at + 2 <= size) {
        const char* tag = kTags[data[at] % 4];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        const uint8_t* payload = data + at + 2;
        at += 2 + length;
        std::string sealed;
        if (tag[0] == 'U') {
            sealed.assign(reinterpret_cast<const char*>(payload), length);
        } else {
            sealed.resize(size_t(cipher.Encrypt(payload, int(length), nullptr, 0, false)));
            cipher.Encrypt(payload, int(length), sealed.data(), int(sealed.size()), false);
        }
        file += tag;
        for (int i = 0; i < 4; ++i)
            file += char(sealed.size() >> (8 * i));
        file += sealed;
    }
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool settingsSet = [] {
        SetGlobalSetting(kSettingEncryptionKey, kKey);
        SetGlobalSetting(kSettingInstallKey, "/opt/games/fuzz");
        return true;
    }();
    (void)settingsSet;
    std::string install;
    const bool haveInstall = size > 0 && data[0] == 'I';
    if (haveInstall) {
        const std::vector<std::string> fields = SplitFuzzInput(data + 1, size - 1, 2);
        install = fields[0];
        const size_t used = 1 + std::min(size - 1, install.size() + 1);
        data += used;
        size -= used;
    }
    std::string file(reinterpret_cast<const char*>(data), size);
    if (size > 0 && data[0] == 'E')
        file = EncipherRecords(data + 1, size - 1);
    TFuzzMemoryFile prefsFile("user:prefs.dat", file.data(), file.size());
    TFuzzMemoryFile installFile(haveInstall ? "install.txt" : "fuzz-no-install.txt", install.data(), install.size());
    TPrefs prefs(false);
    prefs.GetInstallKey();
    prefs.GetUserCount();
    prefs.GetString("name", "", 0);
    prefs.GetInt("volume", 0, -1);
    return 0;
}
