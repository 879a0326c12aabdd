// Fuzz target: a command line, as given and as joined from arguments, through every switch reader
// and the "options=" settings.
#include "engine/core/command_line.h"
#include "engine/core/global_settings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

void ReadEverySwitch(const TString& line) {
    SetEngineCommandLine(line);
    HasPqSwitch();
    HasSwitch(line, "-wd=");
    ReadCheatCode(line);
    ReadWorkingFolderSwitch(line);
    ReadHostProgram(line);
    ReadHostWindow(line);
    ReadComInterval(line);
    ApplyCommandLineOptions(line);
    ClearGlobalSettings();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ReadEverySwitch(TString(text.c_str(), int(text.size())));

    // Zero bytes separate the arguments of an argv.
    std::vector<std::string> arguments(1);
    for (char c : text) {
        if (c == '\0')
            arguments.emplace_back();
        else
            arguments.back() += c;
    }
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    ReadEverySwitch(JoinArguments(int(argv.size()), argv.data()));
    SetEngineCommandLine(TString());
    return 0;
}
