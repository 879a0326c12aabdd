// Throughput of the engine core's data formats on inputs of the sizes the game uses, and of the log.
#include "engine/core/cipher.h"
#include "engine/core/global_settings.h"
#include "engine/core/log.h"
#include "engine/core/path_map.h"
#include "engine/core/prefs.h"
#include "engine/core/string_table.h"
#include "engine/core/xml_node.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Item i gets the name "entry" plus i and the value i * 7, so item 3 is entry3 with 21. Each text
// holds one named and one numeric character reference, so the input is more than plain text.
std::string MakeSettingsXml(int elements) {
    std::string xml = "<?xml version=\"1.0\"?>\n<settings>\n";
    for (int i = 0; i < elements; ++i)
        xml += "  <item name=\"entry" + std::to_string(i) + "\" value=" + std::to_string(i * 7) +
               ">some text &amp; more caf&#233;</item>\n";
    return xml + "</settings>\n";
}

// Building the cipher is the whole iteration, so the key's preparation is timed apart from any
// encryption.
void BM_CipherKeySetup(benchmark::State& state) {
    for (auto _ : state) {
        TCipher cipher("Qm7sPx2LwR9a");
        benchmark::DoNotOptimize(cipher);
    }
}
BENCHMARK(BM_CipherKeySetup);

void BM_CipherEncryptBase64(benchmark::State& state) {
    TCipher cipher("Qm7sPx2LwR9a");
    const std::string data(size_t(state.range(0)), 'x');
    // A first call with no buffer returns the length to reserve, which depends on the input and
    // the Base64 form. It runs before the loop, so the timed calls reuse one buffer.
    std::vector<char> out(size_t(cipher.Encrypt(data.data(), int(data.size()), nullptr, 0, true)));
    for (auto _ : state)
        benchmark::DoNotOptimize(cipher.Encrypt(data.data(), int(data.size()), out.data(), int(out.size()), true));
    // The rate counts plain input bytes, 64 or 65536 a round, not the longer Base64 text written.
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CipherEncryptBase64)->Arg(64)->Arg(64 << 10);

void BM_XmlParse(benchmark::State& state) {
    const std::string xml = MakeSettingsXml(int(state.range(0)));
    for (auto _ : state) {
        // A new root each round keeps one parse from meeting the nodes of the last; its
        // destruction falls inside the timing too.
        TXmlNode root;
        root.Parse(xml.c_str());
        benchmark::DoNotOptimize(root.GetChildCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(xml.size()));
}
BENCHMARK(BM_XmlParse)->Arg(100)->Arg(5000);

void BM_XmlWrite(benchmark::State& state) {
    TXmlNode root;
    // Parsed once ahead of the loop, so that only the writing is timed.
    root.Parse(MakeSettingsXml(int(state.range(0))).c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(root.ToString());
}
BENCHMARK(BM_XmlWrite)->Arg(5000);

void BM_StringTableLookup(benchmark::State& state) {
    std::string sheet;
    for (int i = 0; i < 2000; ++i)
        sheet += "<Row><Cell><Data>LABEL_" + std::to_string(i) +
                 "</Data></Cell><Cell><Data>Week %1% earned %2% for %title%</Data></Cell></Row>\n";
    // The row that the %title% in every label's text names; the labels themselves run from LABEL_0
    // to LABEL_1999.
    sheet += "<Row><Data>title</Data><Data>the shop</Data></Row>";
    TStringTable table;
    table.ReadData(sheet.data(), sheet.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(table.GetString("LABEL_1234", "12", "$400"));
}
BENCHMARK(BM_StringTableLookup);

void BM_PrefsSave(benchmark::State& state) {
    // The process id keeps runs going on at the same time out of each other's folder.
    const std::string folder =
        std::filesystem::temp_directory_path().string() + "/tw_bench_prefs_" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    // The roots and the key are set before the prefs object is built and first saved.
    SetPathRoots(TString(folder.c_str()), TString((folder + "/c").c_str()), TString((folder + "/d").c_str()));
    SetGlobalSetting("encryptionkey", "Qm7sPx2LwR9a");
    TPrefs prefs(true);
    // Nine users, -1 to 7, with twenty keys each make 180 values, from -19 (key 19, user -1) to
    // 133 (key 19, user 7).
    for (int user = -1; user < 8; ++user)
        for (int key = 0; key < 20; ++key)
            prefs.SetInt(TString::Format("key%02d", key), key * user, user, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(prefs.Save());
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PrefsSave);

// One line of the kind a missing asset writes, in a folder as long as a player's; the log wraps
// as it fills, so every iteration costs the same.
void BM_LogLine(benchmark::State& state) {
    const std::string folder = std::filesystem::temp_directory_path().string() + "/tw_bench_log_" +
                               std::to_string(getpid()) + "/l'atelier de Zo\xc3\xa9/furrowdale/user data";
    std::filesystem::create_directories(folder);
    SetLogFolder(folder.c_str());
    for (auto _ : state)
        LogPrintf("TTexture::Get: Failed to load %s", "pictures/shop/fittings/aquarium_large_front.png");
    // The log is turned away from the folder before the folder is deleted.
    SetLogFolder(nullptr);
    // Three steps up from "user data" reach the tw_bench_log_ folder, so the whole tree made above
    // goes; a fourth would reach the shared temporary directory.
    std::filesystem::remove_all(std::filesystem::path(folder).parent_path().parent_path().parent_path());
}
BENCHMARK(BM_LogLine);

}  // namespace

BENCHMARK_MAIN();
