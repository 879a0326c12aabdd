// The high-score client: requests, answers and the queries the screens make.
#include "engine/online/qm_hiscores.h"

#include "engine/core/global_settings.h"
#include "engine/core/log.h"
#include "engine/core/xml_node.h"
#include "engine/online/hiscore_client.h"
#include "engine/online/http_request.h"
#include "platform/os/os.h"

#include <cstdio>
#include <cstring>

namespace {

// No public server exists: the default names a reserved host, and only a server named in
// "hiscoreserver.txt" is ever reached. Scores carry passwords, so the default is encrypted.
constexpr const char* kDefaultServer = "https://scores.furrowdale.invalid/go/hiscore";
constexpr const char* kConnectionMessage = "Unable to connect to server. Please try again later.";
constexpr const char* kLocalServerModule = "qmservlet_stub.so";
constexpr int kServerFileLineBytes = 511;

// Process-wide, and read while a TQmHiscores is constructed, so a folder set later affects only
// clients made after it.
std::string& LocalServerFolder() {
    static std::string folder;
    return folder;
}

// Cuts the text to fit and always terminates it: with size 5, "abcdefgh" arrives as "abcd". A null
// buffer or a size below 1 is ignored, so callers can pass on optional outputs unchecked.
void CopyText(const TString& text, char* buffer, int size) {
    if (!buffer || size <= 0)
        return;
    const int length = text.Length() < size - 1 ? text.Length() : size - 1;
    std::memcpy(buffer, text.CStr(), size_t(length));
    buffer[length] = 0;
}

bool Contains(const TString& text, const char* what) { return std::strstr(text.CStr(), what) != nullptr; }

}  // namespace

// The order matters: LoadLocalServer hands the client's key to the module, and ReadServerOverrides
// comes last so that its files win over the values set before. A missing key is logged but does
// not stop construction.
TQmHiscores::TQmHiscores(bool saveEnabled) {
    const TString key = GetGlobalSetting("encryptionkey");
    if (key.IsEmpty())
        LogPrintf("ERROR: No encryption key set before TQmHiscores construction!");
    mClient = std::make_unique<THiscoreClient>(key, saveEnabled);
    mClient->serverUrl = kDefaultServer;
    mClient->gameHandle = GetGlobalSetting("qmgamehandle");
    if (mClient->gameHandle.IsEmpty())
        mClient->gameHandle = GetGlobalSetting("gamename");
    mClient->version = GetGlobalSetting("version");
    LoadCache();
    LoadLocalServer();
    ReadServerOverrides();
}

// Defined where THiscoreClient is a complete type, which unique_ptr needs in order to delete it.
TQmHiscores::~TQmHiscores() = default;

const TString& TQmHiscores::GetServerUrl() const { return mClient->serverUrl; }

void TQmHiscores::ReadServerOverrides() {
    TXmlNode document;
    document.LoadFile("::hiscore.xml");
    if (TXmlNode* root = document.FindChild("hiscore")) {
        // A language given here is final: languageFixed makes SetField ignore later language
        // changes.
        if (TXmlNode* language = root->FindChild("language")) {
            mClient->language = language->GetText();
            mClient->languageFixed = true;
        }
        if (TXmlNode* error = root->FindChild("defaulterror"))
            mClient->defaultError = error->GetText();
    }
    if (FILE* file = std::fopen("hiscoreserver.txt", "rb")) {
        char line[kServerFileLineBytes + 1] = {};
        // Only the first line counts, and at most 511 characters of it. An empty file leaves the
        // default address in place.
        if (std::fgets(line, sizeof line, file)) {
            // The line break ending the line is not part of the address.
            line[std::strcspn(line, "\r\n")] = 0;
            mClient->serverUrl = line;
        }
        std::fclose(file);
    }
}

void TQmHiscores::LoadLocalServer() {
    // Only from the program's own folder, by its full path: never through the library path.
    const std::string folder = LocalServerFolder().empty() ? tw::platform::ExecutableFolder() : LocalServerFolder();
    const std::string path = folder + "/" + kLocalServerModule;
    auto server = std::make_unique<TLocalScoreServer>();
    const TString handle = GetGlobalSetting("qmgamehandle");
    std::vector<std::string> modeIds;
    // Mode names are numbered from 1 and the first empty one ends the list, so with 1, 2 and 4 set
    // only two ids are found.
    for (int i = 1;; ++i) {
        const TString id = GetGlobalSetting(TString::Format("qmgamemodename%d", i));
        if (id.IsEmpty())
            break;
        modeIds.emplace_back(id.CStr());
    }
    // The server is kept only if loading succeeded. From then on localServer being set is what
    // sends requests to the module instead of HTTP.
    if (server->Load(path, handle.CStr(), mClient->key.CStr(), modeIds, !handle.IsEmpty()))
        mClient->localServer = std::move(server);
}

void TQmHiscores::SetLocalServerFolder(const std::string& folder) { LocalServerFolder() = folder; }

// Null text counts as empty, and unknown kinds are ignored.
void TQmHiscores::SetField(int kind, const char* text) {
    const TString value = text ? text : "";
    switch (kind) {
    case kHiscoreFieldLanguage:
        if (!mClient->languageFixed)
            mClient->language = value;
        break;
    case kHiscoreFieldPlayer:
        mClient->playerName = value;
        // The login belongs to the previous player; kept, it would go out as the user name in the
        // next score request.
        mClient->loginName = "";
        break;
    case kHiscoreFieldMode: mClient->modeId = value; break;
    default: break;
    }
}

void TQmHiscores::SendHttp() { mClient->http.Send(1); }

// Opens a query with the parameters that table and score requests share. The caller adds its own
// and then calls SendHttp.
void TQmHiscores::OpenQuery(const char* action) {
    THiscoreClient& c = *mClient;
    c.http.Open(c.serverUrl.CStr(), false, nullptr);
    c.http.AddParam("lang", c.language.CStr());
    c.http.AddParam("ver", "1.0");
    c.http.AddParam("action", action);
    c.http.AddParam("game", c.gameHandle.CStr());
}

void TQmHiscores::RequestTables() {
    THiscoreClient& c = *mClient;
    // Poll uses this kind to choose how the answer is read, so a new request changes the reading
    // even of an answer that is still on its way.
    c.requestKind = kHiscoreTables;
    if (c.localServer) {
        c.localServer->RequestCategoryInformation(c.gameHandle.CStr());
        return;
    }
    OpenQuery("tables");
    SendHttp();
}

void TQmHiscores::RequestScores(int tableIndex) {
    THiscoreClient& c = *mClient;
    c.requestKind = kHiscoreScores;
    // An index outside the received tables, such as -1, is no error: the request then goes out
    // without a table.
    const bool hasTable = tableIndex >= 0 && tableIndex < int(c.tables.size());
    if (c.localServer) {
        c.localServer->RequestScores(c.gameHandle.CStr(), c.modeId.CStr(),
                                     hasTable ? c.tables[size_t(tableIndex)].id.CStr() : nullptr,
                                     c.loginName.IsEmpty() ? nullptr : c.loginName.CStr());
        return;
    }
    OpenQuery("get");
    c.http.AddParam("type", c.modeId.CStr());
    if (hasTable)
        c.http.AddParam("table", c.tables[size_t(tableIndex)].id.CStr());
    c.http.AddIntParam("numScores", kMaxHiscoreRows);
    if (!c.loginName.IsEmpty())
        c.http.AddParam("username", c.loginName.CStr());
    SendHttp();
}

// Sends the current player's first row not yet submitted in the current mode's list; false means
// there is none and nothing was sent. A true result only says that the request went out. The row
// is marked as submitted later, when Poll reads a good answer.
bool TQmHiscores::SubmitScore(const char* name, const char* password, bool remember) {
    THiscoreClient& c = *mClient;
    const auto list = c.lists.find(c.modeId);
    if (list == c.lists.end())
        return false;
    HiscoreEntry* entry = nullptr;
    for (HiscoreEntry& row : list->second.rows)
        if (!entry && row.name == c.playerName && !row.submitted)
            entry = &row;
    if (!entry)
        return false;
    // Remembered apart from modeId, which may change before the answer arrives; HandleSubmitAnswer
    // marks the rows of this list.
    c.submitList = c.modeId;

    TXmlNode score("score");
    score.SetAttribute("guid", entry->guid.CStr());
    if (name)
        score.SetAttribute("name", name);
    if (password && *password)
        score.SetAttribute("password", password);
    score.SetAttribute("type", c.modeId.CStr());
    if (!c.gameHandle.IsEmpty())
        score.SetAttribute("game", c.gameHandle.CStr());
    score.SetAttributeInt("score", entry->score);
    if (!entry->gameData.IsEmpty())
        score.SetAttribute("data", entry->gameData.CStr());
    if (!entry->version.IsEmpty())
        score.SetAttribute("ver", entry->version.CStr());
    TString text = TString("<?xml version=\"1.0\"?>\n") + score.ToString();
    // The server data goes in as raw XML just before the closing tag, so it becomes content of the
    // score element and is not escaped like the attributes.
    if (!entry->serverData.IsEmpty()) {
        const int end = text.Find("</score>");
        if (end >= 0)
            text = text.Substr(0, end) + entry->serverData + "</score>";
    }
    // Only a submission with both a name and a non-empty password counts as a login; any other
    // clears it. Later score requests send this name as the user name.
    c.loginName = password && *password && name ? name : "";

    if (c.localServer) {
        c.localServer->SubmitScore(c.gameHandle.CStr(), c.modeId.CStr(), name ? name : "", password, entry->guid.CStr(),
                                   entry->version.CStr(), entry->gameData.CStr(), entry->score, c.key.CStr());
    } else {
        // The first call has no buffer and only asks for the size; the second one fills it. At
        // least one byte is allocated, so the pointer passed on is valid even if the size comes
        // back as 0.
        const int needed = c.cipher.Encrypt(text.CStr(), text.Length(), nullptr, 0, true);
        std::vector<char> sealed(size_t(needed > 0 ? needed : 1));
        c.cipher.Encrypt(text.CStr(), text.Length(), sealed.data(), int(sealed.size()), true);
        c.http.Open(c.serverUrl.CStr(), false, nullptr);
        c.http.AddParam("lang", c.language.CStr());
        c.http.AddParam("ver", "1.0");
        c.http.AddParam("game", c.gameHandle.CStr());
        c.http.AddParam("action", "submit");
        c.http.AddParam("score", sealed.data());
        SendHttp();
    }
    c.requestKind = kHiscoreSubmit;

    // Remembered logins are keyed by player name, not by account, so each player has one.
    // Submitting without remember also forgets a login stored earlier.
    if (remember) {
        HiscoreLogin& login = c.logins[c.playerName];
        login.player = c.playerName;
        login.account = name ? name : "";
        login.password = password ? password : "";
    } else {
        c.logins.erase(c.playerName);
    }
    return true;
}

// Picks the text by precedence: the message of the last answer, then the default error from
// hiscore.xml, then the built-in connection text.
const TString& TQmHiscores::FailureText() const {
    static const TString connection(kConnectionMessage);
    if (!mClient->userMessage.IsEmpty())
        return mClient->userMessage;
    return mClient->defaultError.IsEmpty() ? connection : mClient->defaultError;
}

// Decides whether an answer can be read further. True guarantees a "hiscore" root, which is why
// callers use FindChild("hiscore") without a null check. The old user message is cleared first, so
// that a later failure cannot show it again.
bool TQmHiscores::CheckAnswer(TXmlNode* document) {
    mClient->userMessage = "";
    TXmlNode* root = document->FindChild("hiscore");
    if (!root) {
        LogPrintf("HiScore XML parsing error!");
        return false;
    }
    // An answer with a message counts as failed, and its text reaches the player through
    // FailureText. A protocol error is only logged, so the player sees the default text instead.
    if (TXmlNode* message = root->FindChild("message")) {
        mClient->userMessage = message->GetText();
        LogPrintf("HiScore User Message: %s", mClient->userMessage.CStr());
        return false;
    }
    if (TXmlNode* error = root->FindChild("protocolError")) {
        LogPrintf("HiScore Protocol Error: %s", error->GetText().CStr());
        return false;
    }
    return true;
}

bool TQmHiscores::ReadTables() {
    // Cleared before parsing, so a failed answer leaves no tables and earlier table indices no
    // longer apply.
    mClient->tables.clear();
    TXmlNode document;
    document.Parse(mClient->responseText.CStr());
    if (!CheckAnswer(&document))
        return false;
    TXmlNode* tables = document.FindChild("hiscore")->FindChild("tables");
    if (!tables)
        return false;
    TString name;
    TXmlNode* child = nullptr;
    tables->BeginChildren();
    while (tables->NextChild(&name, &child)) {
        if (name == "table")
            mClient->tables.push_back({child->GetAttribute("table"), child->GetAttribute("name")});
    }
    return true;
}

bool TQmHiscores::ReadScores() {
    THiscoreClient& c = *mClient;
    c.received.rows.clear();
    // Reset together with the rows, because it is an index into them; -1 means that no row is
    // marked as the player's own.
    c.ownRow = -1;
    TXmlNode document;
    document.Parse(c.responseText.CStr());
    if (!CheckAnswer(&document))
        return false;
    TXmlNode* scores = document.FindChild("hiscore")->FindChild("scores");
    if (!scores) {
        LogPrintf("HiScores parsed incorrectly");
        return false;
    }
    TString name;
    TXmlNode* child = nullptr;
    scores->BeginChildren();
    while (scores->NextChild(&name, &child)) {
        if (!(name == "score"))
            continue;
        HiscoreEntry row;
        row.name = child->GetAttribute("name");
        row.gameData = child->GetAttribute("data");
        row.serverData = child->GetAttribute("serverData");
        row.version = child->GetAttribute("ver");
        row.guid = child->GetAttribute("guid");
        row.anonymous = child->GetAttribute("anonymous") == "true";
        row.score = child->GetAttribute("score").ToInt();
        row.rank = child->GetAttribute("rank").ToInt();
        // Taken before the row is added, so the count is the index the row will get: with two rows
        // stored, the third has index 2. Only the first marked row is used.
        if (c.ownRow < 0 && child->GetAttribute("account") == "true")
            c.ownRow = c.received.GetCount();
        c.received.rows.push_back(row);
    }
    return true;
}

void TQmHiscores::HandleSubmitAnswer(TXmlNode* root, bool* scoreFlag) {
    THiscoreClient& c = *mClient;
    // An answer with medals reports false through scoreFlag and leaves the rows unmarked and the
    // cache unsaved.
    if (root->FindChild("medals")) {
        if (scoreFlag)
            *scoreFlag = false;
        return;
    }
    // Marks every row of the player in the submitted list, not just the one sent, so GetLocalBest
    // and SubmitScore pass over them all from now on. The list is looked up again because it may
    // be gone since the request.
    const auto list = c.lists.find(c.submitList);
    if (list != c.lists.end())
        for (HiscoreEntry& row : list->second.rows)
            if (row.name == c.playerName)
                row.submitted = true;
    SaveCache();
    if (scoreFlag)
        *scoreFlag = root->FindChild("score") != nullptr;
}

// Meant to be called repeatedly after a request until it stops returning kHiscorePollRunning. A
// module's status is compared with the same kHttp values, so it has to use those numbers: 0
// running, 1 complete, anything else failed.
int TQmHiscores::Poll(char* message, int size, bool* scoreFlag) {
    THiscoreClient& c = *mClient;
    const int status = c.localServer ? c.localServer->GetStatus() : c.http.GetStatus();
    if (status == kHttpRunning)
        return kHiscorePollRunning;
    // No answer was read here, so userMessage may still belong to an earlier one; the text is
    // therefore chosen without FailureText.
    if (status != kHttpComplete) {
        static const TString connection(kConnectionMessage);
        CopyText(c.defaultError.IsEmpty() ? connection : c.defaultError, message, size);
        return kHiscorePollFailed;
    }
    return ReadAnswer(c.requestKind, c.localServer ? c.localServer->GetContents() : c.http.GetData(), message, size,
                      scoreFlag);
}

int TQmHiscores::ReadAnswer(int requestKind, const char* contents, char* message, int size, bool* scoreFlag) {
    THiscoreClient& c = *mClient;
    // Null contents become an empty text, which takes the same path as any other answer without a
    // "hiscore" root.
    c.responseText = contents ? contents : "";

    switch (requestKind) {
    case kHiscoreScores:
        if (ReadScores())
            return kHiscorePollDone;
        // These texts replace what CheckAnswer stored, so they must be set before FailureText is
        // called.
        if (Contains(c.responseText, "Missing required parameter: type"))
            c.userMessage = "Score request failed because game mode is not valid";
        else if (c.tables.empty())
            c.userMessage = "Score request failed because no category information has been received yet";
        CopyText(FailureText(), message, size);
        return kHiscorePollFailed;
    case kHiscoreTables:
        if (ReadTables())
            return kHiscorePollDone;
        CopyText(FailureText(), message, size);
        return kHiscorePollFailed;
    // Every other kind is read as the answer to a submission, the only one that uses scoreFlag.
    default: {
        TXmlNode document;
        document.Parse(c.responseText.CStr());
        if (CheckAnswer(&document)) {
            HandleSubmitAnswer(document.FindChild("hiscore"), scoreFlag);
            return kHiscorePollDone;
        }
        CopyText(FailureText(), message, size);
        // Rejected credentials are forgotten, so that the stored login is not used again for this
        // player.
        if (Contains(c.responseText, "hiscore.error.invalidUsernameOrPassword"))
            c.logins.erase(c.playerName);
        return kHiscorePollFailed;
    }
    }
}

int TQmHiscores::GetTableCount() const { return int(mClient->tables.size()); }

bool TQmHiscores::GetTableName(int index, char* buffer, int size) const {
    if (!buffer || index < 0 || index >= int(mClient->tables.size()))
        return false;
    CopyText(mClient->tables[size_t(index)].name, buffer, size);
    return true;
}

// The local count is that of the current mode's list, 0 if the mode has none; the other is that of
// the last scores answer, whatever the mode is now.
int TQmHiscores::GetScoreCount(bool local) const {
    if (!local)
        return mClient->received.GetCount();
    const auto list = mClient->lists.find(mClient->modeId);
    return list == mClient->lists.end() ? 0 : list->second.GetCount();
}

// Each output may be null and is then skipped. False means a bad index or a mode without a list,
// and leaves the outputs untouched.
bool TQmHiscores::GetScore(bool local, int index, int* rank, char* name, int nameSize, bool* anonymous, int* score,
                           char* data, int dataSize) const {
    const HiscoreList* list = &mClient->received;
    if (local) {
        const auto found = mClient->lists.find(mClient->modeId);
        if (found == mClient->lists.end())
            return false;
        list = &found->second;
    }
    if (index < 0 || index >= list->GetCount())
        return false;
    const HiscoreEntry& row = list->rows[size_t(index)];
    if (rank)
        *rank = row.rank;
    CopyText(row.name, name, nameSize);
    if (anonymous)
        *anonymous = row.anonymous;
    if (score)
        *score = row.score;
    CopyText(row.gameData, data, dataSize);
    return true;
}

void TQmHiscores::AnswerRow(const HiscoreEntry& row, int* score, int* rank, char* data, int dataSize) {
    if (score)
        *score = row.score;
    if (rank)
        *rank = row.rank;
    CopyText(row.gameData, data, dataSize);
}

// Source 0 is the player's local score and 1 the one known to the server; any other value finds
// nothing.
bool TQmHiscores::GetPlayerScore(int source, int* score, int* rank, char* data, int dataSize) const {
    if (source == 0)
        return GetLocalBest(score, rank, data, dataSize);
    if (source == 1)
        return GetServerBest(score, rank, data, dataSize);
    return false;
}

bool TQmHiscores::GetLocalBest(int* score, int* rank, char* data, int dataSize) const {
    const auto list = mClient->lists.find(mClient->modeId);
    if (list == mClient->lists.end())
        return false;
    for (const HiscoreEntry& row : list->second.rows) {
        // The same test SubmitScore uses, so this shows the row that would be sent next.
        if (row.name == mClient->playerName && !row.submitted) {
            AnswerRow(row, score, rank, data, dataSize);
            return true;
        }
    }
    return false;
}

// Prefers the row the server marked as the player's own. Without one it looks for a received row
// under the player's account name whose guid also occurs in the saved list of the current mode, so
// that a stranger's score under the same name is not taken.
bool TQmHiscores::GetServerBest(int* score, int* rank, char* data, int dataSize) const {
    const THiscoreClient& c = *mClient;
    if (c.ownRow >= 0 && c.ownRow < c.received.GetCount()) {
        AnswerRow(c.received.rows[size_t(c.ownRow)], score, rank, data, dataSize);
        return true;
    }
    // The name to look for is the remembered account, else the login of the last submission, else
    // the player name itself.
    TString account = c.playerName;
    if (const auto login = c.logins.find(c.playerName); login != c.logins.end())
        account = login->second.account;
    else if (!c.loginName.IsEmpty())
        account = c.loginName;
    const auto saved = c.lists.find(c.modeId);
    if (saved == c.lists.end())
        return false;
    for (const HiscoreEntry& received : c.received.rows) {
        if (!(received.name == account))
            continue;
        for (const HiscoreEntry& row : saved->second.rows) {
            if (row.guid == received.guid) {
                AnswerRow(received, score, rank, data, dataSize);
                return true;
            }
            // Relies on saved rows running from high to low. For a received score of 500 and saved
            // scores 900, 500 and 300, the search stops at 300, as no later row can be the same
            // score.
            if (row.score < received.score)
                break;
        }
    }
    return false;
}
