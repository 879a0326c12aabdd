// The games-portal glue: state reports posted to the host as texts, its control codes obeyed.
#include "engine/core/portal.h"

#include "engine/core/application.h"
#include "engine/core/byte_order.h"
#include "engine/core/clock.h"
#include "engine/core/command_line.h"
#include "engine/core/log.h"
#include "engine/core/platform_shell.h"
#include "platform/host/host_channel.h"
#include "platform/os/os.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Game messages and host codes meet in one shared PortalState, from which the volume, the play
// clock and the query answers are worked out. HandleMessage turns a game report into a text for
// PortalPost, or a "windowmessage" value into a code for HostMessage. Restart and menu requests
// wait as flags until the game polls the Query methods. Without an edition flag nothing is posted
// or answered. Code that changes a reason for silence has to call UpdateVolume afterwards, or the
// sound keeps its former level.
constexpr uint32_t kScoreIntervalMs = 5000;

struct PortalState {
    bool qeb = false, tarvo = false;
    bool inPlay = false, paused = false;
    // Kept apart from paused, so that the end of a suspension leaves the game's own pause in
    // force.
    bool suspended = false;
    uint32_t suspensionStart = 0;
    uint32_t suspendedTotal = 0;
    bool hostMuted = false, gameMuted = false;
    bool volumeSaved = false;
    float savedVolume = 0.0f;
    bool sessionReadySent = false, jumpToMenuPending = false, restartPending = false, firstGame = true;
    bool noHostReported = false;
    int breakCount = 0;
    uint32_t lastScoreBroadcast = 0;
    // Whole seconds of play; -1 means no limit.
    int playTimeThreshold = -1;
    TClock playClock;
    TString valueText;  // the last GetValue answer
    tw::platform::HostChannel* host = nullptr;
    TPortalTickSource tickSource = nullptr;
};

PortalState& State() {
    static PortalState state;
    return state;
}

bool Active() { return State().qeb || State().tarvo; }

uint32_t Ticks() { return State().tickSource ? State().tickSource() : tw::platform::Milliseconds(); }

TSoundManagerLink* Sound() {
    TApplication* application = TApplication::Get();
    return application ? application->GetSoundManager() : nullptr;
}

// Folds five reasons for silence into one, so they may overlap and the sound comes back only when
// the last has ended.
void UpdateVolume() {
    PortalState& s = State();
    bool off = s.hostMuted || s.paused || s.suspended || s.gameMuted || (s.qeb && !s.inPlay);
    TSoundManagerLink* sound = Sound();
    // volumeSaved stays as it was, so a later call that finds a sound manager still applies the
    // change.
    if (!sound)
        return;
    // volumeSaved marks that the zero level was set here. Without it a second reason, say a pause
    // during a suspension, would save 0 and lose the real level.
    if (off && !s.volumeSaved) {
        s.savedVolume = sound->GetMasterVolume();
        s.volumeSaved = true;
        sound->SetMasterVolume(0.0f);
    } else if (!off && s.volumeSaved) {
        s.volumeSaved = false;
        sound->SetMasterVolume(s.savedVolume);
        s.savedVolume = 0.0f;
    }
}

void Suspend() {
    PortalState& s = State();
    // Suspensions do not nest: a repeated call keeps the first start time, and one Resume ends
    // them all.
    if (s.suspended)
        return;
    s.suspended = true;
    s.suspensionStart = Ticks();
    if (!s.paused) {
        s.playClock.Pause();
        if (TApplication* application = TApplication::Get())
            application->ShowDrawnCursor(false);
    }
}

void Resume() {
    PortalState& s = State();
    if (!s.suspended)
        return;
    s.suspended = false;
    // The unsigned difference holds even when the tick counter wraps: from 0xFFFFFF00 to 0x100 it
    // gives 512 ms.
    s.suspendedTotal += Ticks() - s.suspensionStart;
    // A game that is still paused keeps its clock halted; SetPaused starts it later.
    if (!s.paused) {
        s.playClock.Start();
        if (TApplication* application = TApplication::Get()) {
            TPlatformShell* shell = application->GetShell();
            application->SetCursor(shell->GetCursorTexture(), shell->GetCursorHotX(), shell->GetCursorHotY(), false);
            application->ShowDrawnCursor(true);
        }
    }
}

void HostMessage(int code) {
    PortalState& s = State();
    switch (code) {
    // Only noted here; QueryJumpToMenu hands it over when the game next asks.
    case 1: s.jumpToMenuPending = true; break;
    case 2: s.hostMuted = true; break;
    case 3: s.hostMuted = false; break;
    case 4:
        if (HasPqSwitch() && TApplication::Get() && TApplication::Get()->GetShell()->GetWindow())
            TApplication::Get()->GetShell()->GetWindow()->CaptureMouse(false);
        Suspend();
        break;
    case 5:
    case 6:
    case 9:
    case 10: Resume(); break;
    case 7:
        s.inPlay = true;
        // With 0 here the next score need not wait out the interval, provided the tick count has
        // reached 5000.
        s.lastScoreBroadcast = 0;
        // Cleared before Resume, which would otherwise take the game for paused and leave the
        // drawn cursor hidden.
        s.paused = false;
        Resume();
        s.playClock.Stop();
        s.playClock.Start();
        s.breakCount = 0;
        // The first start asks for no restart; each later one does, through QueryRestartMode.
        if (s.firstGame)
            s.firstGame = false;
        else
            s.restartPending = true;
        break;
    case 8: s.restartPending = true; break;
    default: break;
    }
    UpdateVolume();
}

void SetPaused(bool paused) {
    PortalState& s = State();
    if (paused == s.paused)
        return;
    s.paused = paused;
    // During a suspension only the flag changes: the clock is halted already, and Resume reads the
    // flag to decide whether to start it.
    if (!s.suspended) {
        if (paused)
            s.playClock.Pause();
        else
            s.playClock.Start();
        if (s.tarvo)
            PortalPost(paused ? "GamePause(\"<data>true</data>\")" : "GamePause(\"<data>false</data>\")", true);
    }
    UpdateVolume();
}

void ScoreBroadcast(long score) {
    PortalState& s = State();
    if (!s.inPlay)
        return;
    const uint32_t now = Ticks();
    // A score that comes too soon is dropped, not queued. After a report at 12000 ms, one at 16999
    // is dropped and one at 17000 goes out.
    if (now - s.lastScoreBroadcast < kScoreIntervalMs)
        return;
    s.lastScoreBroadcast = now;
    const TString text = TString::Format("ScoreBroadcast(\"<game><score>%ld</score><time>%ld</time></game>\")", score,
                                         static_cast<long>(s.playClock.GetTime() / 1000u));
    PortalPost(text.CStr(), false);
}

bool TimeLimitReached() {
    PortalState& s = State();
    if (s.playTimeThreshold == -1)
        return false;
    // Whole seconds and a strict comparison: with a threshold of 60, 60999 ms counts as 60 and is
    // within the limit, 61000 ms counts as 61 and is over it.
    return static_cast<int>(s.playClock.GetTime()) / 1000 > s.playTimeThreshold;
}

}  // namespace

void SetQebEdition() { State().qeb = true; }
void SetTarvoEdition() { State().tarvo = true; }
bool IsQebEdition() { return State().qeb; }
bool IsTarvoEdition() { return State().tarvo; }

void AddQebHandler() {
    SetQebEdition();
    if (TGameState* gameState = TGameState::Get())
        gameState->AddHandler(std::make_unique<TQebTarvoHandler>());
}

void AddTarvoHandler() {
    SetTarvoEdition();
    if (TGameState* gameState = TGameState::Get())
        gameState->AddHandler(std::make_unique<TQebTarvoHandler>());
}

int PortalGetSuspendedTime() { return Active() ? static_cast<int>(State().suspendedTotal) : 0; }

void PortalSetHostChannel(tw::platform::HostChannel* host) { State().host = host; }
void PortalSetTickSource(TPortalTickSource source) { State().tickSource = source; }

void PortalReset() {
    // The channel and the tick source are given from outside, so they are carried across the
    // reset.
    tw::platform::HostChannel* host = State().host;
    TPortalTickSource source = State().tickSource;
    State() = PortalState();
    State().host = host;
    State().tickSource = source;
}

void PortalPost(const char* text, bool suspend) {
    PortalState& s = State();
    if (!Active())
        return;
    // With this switch nothing is posted and the game is not suspended; it simply counts as in
    // play.
    if (HasPqSwitch()) {
        s.inPlay = true;
        return;
    }
    // The tarvo edition does not wait for an answer, whatever the caller asks for.
    if (s.tarvo)
        suspend = false;
    // The text and its terminating zero travel in pieces of 8 bytes, two little-endian words each.
    const size_t length = strlen(text) + 1;
    for (size_t offset = 0; offset < length; offset += 8) {
        // Cleared for each piece, so that a short last one is filled up with zeros. The
        // SessionReady text has 29 characters, 30 bytes with its zero: three full pieces and one
        // of 6 bytes.
        uint8_t piece[8] = {};
        memcpy(piece, text + offset, length - offset < 8 ? length - offset : 8);
        const uint32_t first = ReadLittleEndian32(piece);
        const uint32_t second = ReadLittleEndian32(piece + 4);
        if (s.host)
            s.host->Post(tw::platform::kHostMessage, first, second);
    }
    if (suspend && !s.host && !s.noHostReported) {
        // Only a host resumes the game: without one say so, or the run looks hung.
        s.noHostReported = true;
        const char* line = "PortalPost: no portal host answered; the game waits for one (close the window to quit)";
        LogPrintf("%s", line);
        std::fprintf(stderr, "%s\n", line);
    }
    if (suspend)
        Suspend();
    UpdateVolume();
}

// Gives true for "windowmessage", "sessionready" and "mute" only; the other messages return false
// even when they were acted on here.
bool TQebTarvoHandler::HandleMessage(const char* name, const char* value) {
    if (!Active())
        return false;
    PortalState& s = State();
    const TString key = name;
    if (key == "windowmessage") {
        HostMessage(atoi(value));
        return true;
    }
    if (key == "sessionready") {
        if (!s.sessionReadySent) {
            // The session is announced once; only PortalReset allows it again.
            s.sessionReadySent = true;
            PortalPost("SessionReady(\"<data></data>\")", true);
        }
        return true;
    }
    if (key == "cmdline") {
        if (s.tarvo)
            s.playTimeThreshold = ReadComInterval(value);
        return false;
    }
    if (key == "pause") {
        SetPaused(atoi(value) != 0);
        return false;
    }
    if (key == "mute") {
        s.gameMuted = atoi(value) != 0;
        UpdateVolume();
        return true;
    }
    if (key == "breaknow") {
        // Breaks are numbered from 1 in each game, since code 7 puts the count back to 0.
        ++s.breakCount;
        PortalPost(TString::Format("GameBreak(\"<data><breakpoint>%d</breakpoint></data>\")", s.breakCount).CStr(),
                   true);
    } else if (key == "score") {
        ScoreBroadcast(atoi(value));
    } else if (key == "gamemode") {
        PortalPost(TString::Format("GameReady(\"<data><mode>%s</mode></data>\")", value).CStr(), true);
    } else if (key == "gameover") {
        // Cleared before the post, so that the volume update inside PortalPost already sees the
        // game as over.
        s.inPlay = false;
        PortalPost("GameEnd(\"<gamedata></gamedata>\")", true);
    }
    return false;
}

// An answer points into the shared valueText, so it holds only until the next answered call or a
// PortalReset. For other names the caller's value comes back unchanged.
const char* TQebTarvoHandler::GetValue(const char* name, const char* value) {
    if (!Active())
        return value;
    PortalState& s = State();
    const TString key = name;
    if (key == "systemmode")
        s.valueText = s.tarvo ? "tarvo" : "qeb";
    else if (key == "restartbutton")
        s.valueText = TString::Format("%d", TimeLimitReached() ? 1 : 0);
    else
        return value;
    return s.valueText.CStr();
}

bool TQebTarvoHandler::QueryRestartMode() {
    PortalState& s = State();
    if (!Active() || !s.restartPending)
        return false;
    // A request is handed over once: asking clears it.
    s.restartPending = false;
    s.inPlay = true;
    UpdateVolume();
    return true;
}

bool TQebTarvoHandler::QueryJumpToMenu() {
    PortalState& s = State();
    if (!Active() || !s.jumpToMenuPending)
        return false;
    s.jumpToMenuPending = false;
    // After a return to the menu the next code 7 counts as a first game again and asks for no
    // restart.
    s.firstGame = true;
    s.inPlay = false;
    UpdateVolume();
    return true;
}

bool TQebTarvoHandler::QueryMuteGame() { return Active() && State().gameMuted; }

bool TQebTarvoHandler::QuerySuspended() { return Active() && State().suspended; }
