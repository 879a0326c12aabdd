// Reading the engine's switches out of its command-line text, and the "options=" settings.
#include "engine/core/command_line.h"

#include "engine/core/global_settings.h"
#include "engine/core/log.h"

#include <cstdlib>
#include <cstring>

namespace {

TString& CommandLineText() {
    static TString text;
    return text;
}

// The text after the switch, or null when the switch is absent.
const char* AfterSwitch(const TString& commandLine, const char* name) {
    const char* found = strstr(commandLine.CStr(), name);
    return found ? found + strlen(name) : nullptr;
}

// The text `skip` bytes after the switch's start, or null when the switch is absent or the
// command line ends before that.
const char* SkipPastSwitch(const TString& commandLine, const char* name, size_t skip) {
    const char* text = commandLine.CStr();
    const char* found = strstr(text, name);
    if (!found || static_cast<size_t>(found - text) + skip > strlen(text))
        return nullptr;
    return found + skip;
}

// The text from `start` up to the first `end`, or to the end of the line when there is none.
TString TextUpTo(const char* start, char end) {
    const char* stop = strchr(start, end);
    return stop ? TString(start, static_cast<int>(stop - start)) : TString(start);
}

}  // namespace

void SetEngineCommandLine(const TString& commandLine) { CommandLineText() = commandLine; }

const TString& GetEngineCommandLine() { return CommandLineText(); }

TString JoinArguments(int argc, const char* const* argv) {
    TString joined;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            joined += " ";
        const char* argument = argv[i];
        if (!strchr(argument, ' ')) {
            joined += argument;
            continue;
        }
        const char* equals = strchr(argument, '=');
        const char* value = equals ? equals + 1 : argument;
        joined += TString(argument, static_cast<int>(value - argument));
        joined += "\"";
        joined += value;
        joined += "\"";
    }
    return joined;
}

bool HasSwitch(const TString& commandLine, const char* name) { return strstr(commandLine.CStr(), name) != nullptr; }

bool HasPqSwitch() { return HasSwitch(CommandLineText(), "-pq="); }

TString ReadCheatCode(const TString& commandLine) {
    const char* start = SkipPastSwitch(commandLine, "--cheat", 8);
    if (!start)
        return TString();
    return TextUpTo(start, ' ');
}

TString ReadWorkingFolderSwitch(const TString& commandLine) {
    const char* start = AfterSwitch(commandLine, "-wd=");
    if (!start)
        return TString();
    char end = ' ';
    if (*start == '"') {
        ++start;
        end = '"';
    }
    return TextUpTo(start, end);
}

TString ReadHostProgram(const TString& commandLine) {
    const char* start = AfterSwitch(commandLine, "-host=");
    if (!start)
        return TString();
    while (*start == ' ' || *start == '\t')
        ++start;
    const char* stop = start;
    while (*stop && *stop != ' ' && *stop != '\t')
        ++stop;
    return TString(start, static_cast<int>(stop - start));
}

uint64_t ReadHostWindow(const TString& commandLine) {
    const char* start = AfterSwitch(commandLine, "-wnd=");
    if (!start)
        return 0;
    return strtoull(start, nullptr, 16);
}

int ReadComInterval(const TString& commandLine) {
    const char* start = SkipPastSwitch(commandLine, "-com_interval", 14);
    if (!start || *start == '\0')
        return -1;
    return atoi(start);
}

bool IsProtectedSettingKey(const TString& key) {
    static const char* const kProtected[] = {kSettingComputerId, kSettingEncryptionKey, kSettingCheatCode,
                                             kSettingCheatMode, kSettingInstallKey};
    for (const char* name : kProtected)
        if (key == name)
            return true;
    return false;
}

int ApplyCommandLineOptions(const TString& commandLine) {
    const char* rest = AfterSwitch(commandLine, "options=");
    if (!rest)
        return 0;
    // An argument with a space arrives with its value quoted (see JoinArguments): inside the
    // quotes a space belongs to a value, and the list ends at the closing quote.
    TString quoted;
    bool inQuotes = false;
    if (*rest == '"') {
        quoted = TextUpTo(rest + 1, '"');
        rest = quoted.CStr();
        inQuotes = true;
    }
    int stored = 0;
    while (*rest && *rest != ' ') {
        const char* equals = strchr(rest, '=');
        if (!equals)
            break;
        TString key(rest, static_cast<int>(equals - rest));
        rest = equals + 1;
        // A space ends the value and the whole list; "&" only the value.
        const char* separator = inQuotes ? strchr(rest, '&') : strpbrk(rest, "& ");
        TString value = separator ? TString(rest, static_cast<int>(separator - rest)) : TString(rest);
        rest = separator && *separator == '&' ? separator + 1 : "";
        if (IsProtectedSettingKey(key)) {
            LogPrintf("ApplyCommandLineOptions: \"%s\" cannot be set on the command line", key.CStr());
            continue;
        }
        SetGlobalSetting(key, value);
        ++stored;
    }
    return stored;
}
