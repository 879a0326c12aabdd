// The protocol side of the score server: tables, score lists and submissions.
#include "tools/score_server/score_server.h"

#include <algorithm>
#include <cstdlib>

namespace tw::scoreserver {

namespace {

// Turns a parsed request into an XML reply, with Answer as the entry point: a fixed answer comes
// first, then a simulated fault, and then the path and action choose the tables, a score list or a
// submission. Submissions are deciphered, taken apart by plain text search and inserted into the
// same per-type lists that score requests read. Those lists stay sorted from highest to lowest,
// which the ranks depend on. One mutex guards the tables, accounts, scores and fixed answer, and
// it is taken separately in each step.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        // Apostrophes pass through unchanged, which is enough because the replies put attribute
        // values in double quotes.
        default: out += c;
        }
    }
    return out;
}

std::string Unescape(const std::string& text) {
    static const std::pair<const char*, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    // A single pass that never looks again at what it wrote, so "&amp;lt;" becomes "&lt;" and not
    // "<".
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [entity, c] : kEntities) {
            const size_t n = std::char_traits<char>::length(entity);
            // Near the end of the text compare uses only what is left, so a cut-off entity does
            // not match and is copied as it stands.
            if (text.compare(i, n, entity) == 0) {
                out += c;
                i += n;
                replaced = true;
                break;
            }
        }
        if (!replaced && text.compare(i, 2, "&#") == 0) {
            const size_t end = text.find(';', i);
            if (end != std::string::npos) {
                // Decimal references only need atoi, which stops at the semicolon: "&#65;" gives
                // "A". The result is a single byte. Without a semicolon the text is kept
                // literally.
                out += char(std::atoi(text.c_str() + i + 2));
                i = end + 1;
                replaced = true;
            }
        }
        if (!replaced)
            out += text[i++];
    }
    return out;
}

// The value of an attribute of the first element named tag; "" when absent.
std::string Attribute(const std::string& xml, const std::string& tag, const std::string& name) {
    const size_t start = xml.find("<" + tag);
    if (start == std::string::npos)
        return "";
    const size_t end = xml.find('>', start);
    const std::string element = xml.substr(start, end - start);
    // The leading space makes the whole attribute name match, so a search for "name" does not stop
    // inside "username".
    const size_t at = element.find(" " + name + "=\"");
    if (at == std::string::npos)
        return "";
    // The 3 covers the space, the equals sign and the opening quote: for "ver" the value starts 6
    // characters after the match.
    const size_t valueStart = at + name.size() + 3;
    return Unescape(element.substr(valueStart, element.find('"', valueStart) - valueStart));
}

// What stands between the score element's opening tag and its end tag.
std::string Content(const std::string& xml, const std::string& tag) {
    const size_t start = xml.find("<" + tag);
    if (start == std::string::npos)
        return "";
    const size_t open = xml.find('>', start);
    const size_t close = xml.find("</" + tag + ">", open);
    // A self-closing element has no content. The open test comes first so that the character
    // before it is looked at only when the bracket was found. The content is returned raw, with
    // its entities left in place.
    if (open == std::string::npos || close == std::string::npos || xml[open - 1] == '/')
        return "";
    return xml.substr(open + 1, close - open - 1);
}

// The first pair with the name wins. A missing parameter and an empty one look the same to the
// callers.
std::string Param(const Pairs& params, const std::string& name) {
    for (const auto& [key, value] : params)
        if (key == name)
            return value;
    return "";
}

std::string Message(const std::string& text) { return "<hiscore><message>" + Escape(text) + "</message></hiscore>"; }

}  // namespace

std::string ScoreServer::Answer(Request& request, int* status) {
    *status = 200;
    {
        // The inner scope releases the lock before the action methods run. They lock the same
        // std::mutex, which must not be locked twice by one thread.
        std::lock_guard<std::mutex> lock(mMutex);
        if (mHasFixedAnswer)
            return mFixedAnswer;
    }
    // Faults are answered before the path is checked, so they apply to any request.
    switch (mFault.load()) {
    case Fault::NotXml: return "this is not xml at all";
    case Fault::NoHiscore: return "<?xml version=\"1.0\"?>\n<scorelist></scorelist>";
    case Fault::NoLists: return "<?xml version=\"1.0\"?>\n<hiscore></hiscore>";
    case Fault::BadNumbers:
        return "<hiscore><scores><score name=\"x\" score=\"lots\" rank=\"first\"/></scores></hiscore>";
    case Fault::Error500: *status = 500; return "<html><body><h1>500 Internal Server Error</h1></body></html>";
    case Fault::Busy503: *status = 503; return Message("Server busy");
    default: break;
    }
    if (request.path != "/go/hiscore") {
        *status = 404;
        return "<html><body>not found</body></html>";
    }
    const std::string action = Param(request.params, "action");
    if (action == "tables")
        return AnswerTables();
    if (action == "get")
        return AnswerScores(request);
    if (action == "submit")
        return AnswerSubmit(request);
    // Protocol errors keep status 200; the client has to find them in the XML.
    return "<hiscore><protocolError>Unknown action: " + Escape(action) + "</protocolError></hiscore>";
}

std::string ScoreServer::AnswerTables() {
    std::lock_guard<std::mutex> lock(mMutex);
    std::string xml = "<?xml version=\"1.0\"?>\n<hiscore><tables>";
    for (const auto& [id, name] : mTables)
        xml += "<table table=\"" + Escape(id) + "\" name=\"" + Escape(name) + "\"/>";
    return xml + "</tables></hiscore>";
}

std::string ScoreServer::AnswerScores(const Request& request) {
    const std::string type = Param(request.params, "type");
    if (type.empty())
        return "<hiscore><protocolError>Missing required parameter: type</protocolError></hiscore>";
    const std::string user = Param(request.params, "username");
    // A missing or non-numeric count becomes 0, which below means the whole list.
    int wanted = std::atoi(Param(request.params, "numScores").c_str());
    std::lock_guard<std::mutex> lock(mMutex);
    // Indexing creates an empty list for an unknown type, so the reply is an empty score list
    // rather than an error. The reference is used only while the lock is held.
    const std::vector<ScoreRow>& rows = mScores[type];
    if (wanted <= 0 || wanted > int(rows.size()))
        wanted = int(rows.size());
    std::string xml = "<?xml version=\"1.0\"?>\n<hiscore><scores>";
    int rank = 0;
    for (int i = 0; i < wanted; ++i) {
        const ScoreRow& row = rows[size_t(i)];
        // Compares neighbours, so it needs the sorted order: scores 900, 900 and 800 get ranks 1,
        // 1 and 3.
        if (i == 0 || rows[size_t(i - 1)].score != row.score)
            rank = i + 1;  // equal scores share a rank
        xml += "<score rank=\"" + std::to_string(rank) + "\" score=\"" + std::to_string(row.score) + "\" name=\"" +
               Escape(row.name) + "\" anonymous=\"" + (row.anonymous ? "true" : "false") + "\"";
        if (!row.data.empty())
            xml += " data=\"" + Escape(row.data) + "\"";
        if (!row.serverData.empty())
            xml += " serverData=\"" + Escape(row.serverData) + "\"";
        if (!row.version.empty())
            xml += " ver=\"" + Escape(row.version) + "\"";
        if (!row.guid.empty())
            xml += " guid=\"" + Escape(row.guid) + "\"";
        // Marks the rows of the asking user. Rows flagged anonymous are left out even when the
        // name is the same.
        if (!user.empty() && !row.anonymous && row.name == user)
            xml += " account=\"true\"";
        xml += "/>";
    }
    return xml + "</scores></hiscore>";
}

std::string ScoreServer::AnswerSubmit(Request& request) {
    const std::string text = DecipherScore(mKeyText, Param(request.params, "score"));
    // Stored in the caller's request before any check, so the text is there even when the
    // submission is refused.
    request.deciphered = text;
    // A failed decipherment gives an empty text and ends here too, with the same reply as a
    // missing parameter.
    if (text.find("<score") == std::string::npos)
        return "<hiscore><protocolError>Missing required parameter: score</protocolError></hiscore>";
    ScoreRow row;
    row.name = Attribute(text, "score", "name");
    row.score = std::atoi(Attribute(text, "score", "score").c_str());
    row.data = Attribute(text, "score", "data");
    row.version = Attribute(text, "score", "ver");
    row.guid = Attribute(text, "score", "guid");
    row.serverData = Content(text, "score");
    const std::string password = Attribute(text, "score", "password");
    const std::string type = Attribute(text, "score", "type");
    std::lock_guard<std::mutex> lock(mMutex);
    // Without a password no account is looked up. With one, the name must exist and the password
    // must match before the row loses its anonymous flag; a refusal leaves the lists untouched.
    if (!password.empty()) {
        const auto account = mAccounts.find(row.name);
        if (account == mAccounts.end() || account->second != password)
            return Message("hiscore.error.invalidUsernameOrPassword");
        row.anonymous = false;
    }
    // Comes after the account check, so the lookup uses the name as it was sent.
    if (row.name.empty())
        row.name = "Anonymous";
    std::vector<ScoreRow>& rows = mScores[type];
    // Finds the first lower score, which puts a newcomer behind equal scores and keeps the list
    // descending. Submitting 800 to 900, 800, 700 gives position 2.
    const auto place = std::find_if(rows.begin(), rows.end(), [&](const ScoreRow& r) { return r.score < row.score; });
    // Worked out before the insert, which invalidates the iterator.
    const int position = int(place - rows.begin());
    rows.insert(place, row);
    if (mAnswerMedals.load())
        return "<?xml version=\"1.0\"?>\n<hiscore><medals><medal name=\"gold\"/></medals></hiscore>";
    std::string xml = "<?xml version=\"1.0\"?>\n<hiscore>";
    // Positions count from 0, so ranks 1 to 500 are reported. A lower row is still stored, but the
    // reply carries no rank.
    if (position < 500)
        xml += "<score rank=\"" + std::to_string(position + 1) + "\"/>";
    return xml + "</hiscore>";
}

}  // namespace tw::scoreserver
