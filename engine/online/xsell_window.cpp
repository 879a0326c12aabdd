// The cross-sell screen: its texts from "xsell/xsell.xml" and its links.
#include "engine/online/xsell_window.h"

#include "engine/core/application.h"
#include "engine/core/xml_node.h"
#include "engine/script/lua_binding.h"
#include "engine/script/script_number.h"
#include "engine/ui/text.h"
#include "engine/ui/window_manager.h"

#include <vector>

namespace {

// Fills the cross-sell window from an XML file and opens the links found there. Each window binds
// two script functions to itself for as long as it lives. The layout script calls SetupXSell once
// its child windows exist, which sets the texts, stores the links, hides unused slots and centres
// the buttons. LaunchGameLink later looks up a stored link by number, with 0 for the site, and
// hands it to the application.
constexpr int kLayoutGames = 8;   // the layout has room for eight, the file fills seven

// Null while there is no window manager or it has no script; the constructor and destructor then
// skip the binding.
lua_State* ScriptState() {
    TWindowManager* manager = TWindowManager::Get();
    return manager && manager->GetScript() ? manager->GetScript()->GetState() : nullptr;
}

// A name that is missing or is not a text window is ignored, so a layout may leave texts out.
void SetText(TWindow* parent, const TString& name, const TString& text) {
    TWindow* window = parent->FindChild(name, -1);
    if (window && window->IsKindOf(TText::ClassId()))
        static_cast<TText*>(window)->SetLabel(text);
}

void Hide(TWindow* parent, const TString& name) {
    // Clears the visible bit alone and keeps the window's other flags.
    if (TWindow* window = parent->FindChild(name, -1))
        window->SetFlags(window->GetFlags() & ~kWindowVisible);
}

}  // namespace

TXSellWindow::TXSellWindow() {
    if (lua_State* L = ScriptState()) {
        BindLuaMember(L, "SetupXSell", this, &TXSellWindow::SetupXSell);
        BindLuaMember(L, "LaunchGameLink", this, &TXSellWindow::LaunchGameLink);
    }
}

// The bound functions hold this object's address, so they must leave the script before the object
// does.
TXSellWindow::~TXSellWindow() {
    if (lua_State* L = ScriptState()) {
        UnbindLuaFunction(L, "SetupXSell");
        UnbindLuaFunction(L, "LaunchGameLink");
    }
}

// The new window is handed over as a raw pointer; the caller takes ownership.
TWindow* TXSellWindow::Create() { return new TXSellWindow(); }

void RegisterCrossSellWindow() { TWindowManager::SetCrossSellFactory(&TXSellWindow::Create); }

// Meant to run once per window: the centring at the end starts from the current position, so a
// second run would move button 1 from 480 on to 460.
void TXSellWindow::SetupXSell() {
    TXmlNode document;
    document.LoadFile("xsell/xsell.xml");
    int games = 0;
    if (TXmlNode* root = document.FindChild("xsell")) {
        bool siteLink = false;
        TString name;
        TXmlNode* child = nullptr;
        root->BeginChildren();
        while (root->NextChild(&name, &child)) {
            // Once seven slots are filled, further game entries match no branch and are skipped,
            // which keeps the index into mGameLinks in range.
            if (name == "gameinfo" && games < kCrossSellGames) {
                ++games;
                TString text = child->GetAttribute("description");
                const TString linkText = child->GetAttribute("linktext");
                if (!linkText.IsEmpty())
                    text += TString::Format(" <u><font color=\"003cff\"><a id='xsellbutton%d'>%s</a></font></u>", games,
                                            linkText.CStr());
                SetText(this, TString::Format("descrip%d", games), text);
                // Slots count from 1 and the array from 0, so game 1 is stored at index 0.
                mGameLinks[size_t(games - 1)] = child->GetAttribute("link");
            } else if (name == "sitelink") {
                mSiteLink = child->GetAttribute("link");
                siteLink = true;
            } else if (name == "centertext") {
                SetText(this, "centertext1", child->GetAttribute("text1"));
                SetText(this, "centertext2", child->GetAttribute("text2"));
            }
        }
        if (!siteLink)
            Hide(this, "gamesite");
    }
    // With three games this hides 4 to 8; without a file games is still 0 and it hides all eight.
    for (int n = games + 1; n <= kLayoutGames; ++n) {
        Hide(this, TString::Format("descrip%d", n));
        Hide(this, TString::Format("xsellbutton%d", n));
    }
    // The layout gives these windows' centres.
    std::vector<TString> centred = {"sitelogo", "quillbrooklogo", "gamesite"};
    for (int n = 1; n <= kCrossSellGames; ++n)
        centred.push_back(TString::Format("xsellbutton%d", n));
    for (const TString& name : centred) {
        if (TWindow* window = FindChild(name, -1)) {
            const TRect& rect = window->GetRect();
            // Halves are whole numbers, so a width of 41 moves the window by 20.
            window->MoveTo(rect.left - window->GetWidth() / 2, rect.top - window->GetHeight() / 2);
        }
    }
}

TString TXSellWindow::GetLink(int game) const {
    if (game == 0)
        return mSiteLink;
    // The range check comes before the index is used, so a number outside 1 to 7 gives an empty
    // link.
    return game >= 1 && game <= kCrossSellGames ? mGameLinks[size_t(game - 1)] : TString("");
}

void TXSellWindow::LaunchGameLink(double game) {
    // Not a bound int: a number no int holds opens nothing, where 0 would open the site.
    int index = 0;
    if (!ScriptNumberToInt(game, &index, "TXSellWindow::LaunchGameLink"))
        return;
    const TString link = GetLink(index);
    TApplication* application = TApplication::Get();
    // An unfilled slot and a number out of range both arrive here as an empty link and open
    // nothing.
    if (!link.IsEmpty() && application)
        application->OpenUrl(link.CStr());
}
