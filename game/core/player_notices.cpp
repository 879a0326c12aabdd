// The notices waiting for the player, and the words of a failed save.
#include "game/core/player_notices.h"

#include "engine/core/save_failures.h"
#include "engine/script/lua_quoted.h"
#include "engine/ui/markup_escape.h"
#include "game/core/popup_text.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

namespace {

// Queues notices first in, first out behind one mutex, so threads may post while another takes.
// Taking one first turns the pending save failures into notices, wording each from its file name
// and error code. A taken notice then becomes a Lua call that shows it.
std::mutex& NoticeMutex() {
    static std::mutex mutex;
    return mutex;
}

// Callers hold NoticeMutex for as long as they use the reference. The static inside the function
// is built on first use, so it exists however early a notice is posted.
std::deque<PlayerNotice>& Notices() {
    static std::deque<PlayerNotice> notices;
    return notices;
}

// "user:anna4.dat" -> "anna4": the file's own name without folder prefix and ".dat".
std::string BareName(const TString& name) {
    std::string bare = name.CStr();
    const size_t colon = bare.find(':');
    if (colon != std::string::npos)
        bare = bare.substr(colon + 1);
    for (char& c : bare)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return bare;
}

bool EndsWith(const std::string& text, const std::string& end) {
    // The size test comes first because the subtraction would wrap for a text shorter than the
    // ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

void PostPlayerNotice(const TString& titleLabel, const TString& body) {
    std::lock_guard<std::mutex> lock(NoticeMutex());
    Notices().push_back({titleLabel, body});
}

bool TakePlayerNotice(PlayerNotice* notice) {
    if (HasUnshownSaveFailures())
        for (const TSaveFailure& failure : TakeSaveFailures())
            PostPlayerNotice("savefailed", SaveFailureText(failure));
    // Locked only after the loop above: PostPlayerNotice takes the same mutex, which is not
    // recursive.
    std::lock_guard<std::mutex> lock(NoticeMutex());
    if (Notices().empty())
        return false;
    *notice = Notices().front();
    Notices().pop_front();
    return true;
}

// Save failures not yet turned into notices stay pending and appear at a later take.
void ClearPlayerNotices() {
    std::lock_guard<std::mutex> lock(NoticeMutex());
    Notices().clear();
}

// The game's own codes are negative and errno values positive, so one switch serves both.
TString SaveFailureReason(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return LabelText("savewhydiskfull");
    case EACCES:
    case EPERM:
    case EROFS:
        return LabelText("savewhynopermission");
    case EISDIR:
    case ENOTDIR:
        return LabelText("savewhyfolder");
    case kSaveErrorLaterWeek:
        return LabelText("savewhylaterweek");
    case kSaveErrorSameWeek:
        return LabelText("savewhysameweek");
    case kSaveErrorStoryChanged:
        return LabelText("savewhystorychanged");
    case kSaveErrorBusy:
        return LabelText("savewhybusy");
    default:
        return LabelText("savewhyother", std::strerror(error));
    }
}

// The fixed names are tested before the ".dat" ending, which they share: "user:prefs.dat" is the
// settings, "user:anna4.dat" a story, and "user:anna4.dat.bad" just a file.
TString SaveFailureText(const TSaveFailure& failure) {
    const std::string bare = BareName(failure.name);
    TString what;
    if (bare == "prefs.dat")
        what = LabelText("savewhatprefs");
    else if (bare == "usermap.dat")
        what = LabelText("savewhatplayers");
    else if (bare == "hiscore.dat")
        what = LabelText("savewhatscores");
    else if (bare == "display.xml")
        what = LabelText("savewhatdisplay");
    else if (EndsWith(bare, ".dat"))
        what = LabelText("savewhatstory");
    else
        what = LabelText("savewhatfile");
    return LabelText("savefailedbody", what, SaveFailureReason(failure.error));
}

// Markup is escaped first and Lua quoting goes outermost, so quotes or backslashes in the body
// cannot end the Lua string.
TString NoticeScript(const PlayerNotice& notice) {
    // "#" shows the body as it stands instead of looking it up in the string table; a file name
    // or a system's words are no markup.
    return TString::Format("ShowNotice(%s, %s)", LuaQuoted(notice.title).c_str(),
                           LuaQuoted(TString("#") + EscapeMarkup(notice.body)).c_str());
}
