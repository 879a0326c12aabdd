// The credits window.
#include "game/screens/credits_window.h"

#include "engine/core/application.h"
#include "engine/core/file.h"
#include "engine/core/global_settings.h"
#include "engine/core/log.h"
#include "engine/core/string_table.h"
#include "engine/graphics/render_facade.h"
#include "engine/script/script_number.h"
#include "engine/ui/text.h"
#include "engine/ui/text_block.h"
#include "engine/ui/window_manager.h"
#include "engine/ui/window_style.h"
#include "game/core/usage_metrics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Turns a text file into three columns and scrolls them in a loop. Init reads the style and the
// file, gives each line a row in all three columns so that they stay level, and builds each block
// from its column written twice. Half the first block's measured height is the length of one loop.
// Draw turns the time since the first draw into a pixel offset within that loop, so the motion
// follows the clock and not the number of ticks; OnTick only asks for a redraw.
constexpr int kFrameMs = 16;
constexpr int kDefaultFontSize = 16;
constexpr size_t kMaxFileBytes = 1 << 20;

uint32_t Now() {
    TWindowManager* manager = TWindowManager::Get();
    return manager ? manager->Now() : 0;
}

// Eight hex digits in the order red, green, blue, alpha, each channel times 255 with the fraction
// dropped: (1, 0.5, 0, 1) gives 255, 127, 0, 255 and so "ff7f00ff". The mask holds each channel to
// two digits.
std::string MarkupColor(const TVec4& c) {
    char text[16];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x", unsigned(c.r * 255) & 0xff, unsigned(c.g * 255) & 0xff,
                  unsigned(c.b * 255) & 0xff, unsigned(c.a * 255) & 0xff);
    return text;
}

}  // namespace

// With the header colour "ff7f00ff", the entry " [Art] " becomes "<font
// color='ff7f00ff'>Art</font>" and a line break. An entry of blanks alone still yields the line
// break, so its row is kept.
std::string FormatCreditsLine(const std::string& entry, const std::string& headerColor) {
    size_t begin = 0;
    size_t end = entry.size();
    while (begin < end && (entry[begin] == ' ' || entry[begin] == '\t'))
        ++begin;
    while (end > begin && (entry[end - 1] == ' ' || entry[end - 1] == '\t'))
        --end;
    std::string out;
    for (size_t i = begin; i < end; ++i) {
        if (entry[i] == '[')
            out += "<font color='" + headerColor + "'>";
        else if (entry[i] == ']')
            out += "</font>";
        else
            out += entry[i];
    }
    return out + "\n";
}

TCredits::TCredits() : mFontColor(1, 1, 1, 1) {
    if (UsageMetrics* metrics = UsageMetrics::Active())
        metrics->SetSection(kUsageMisc);
}

TCredits::~TCredits() {
    for (TTextBlock*& block : mBlocks) {
        if (block)
            TTextBlock::Destroy(block);
        block = nullptr;
    }
}

void TCredits::Init(TWindowStyle* style) {
    TWindow::Init(style);
    mTimeMs = style->GetInt("time", 0);
    mIntroPauseMs = style->GetInt("intropause", 0);
    mColumnGap = style->GetInt("columngap", 0);
    mColumnWidth = style->GetInt("columnwidth", 0);
    mFont = style->GetString("font", "");
    // Rounded, not truncated; a size no int holds reads as the default.
    mFontSize = kDefaultFontSize;
    ScriptNumberToInt(std::round(style->GetNumber("fontsize", kDefaultFontSize)), &mFontSize, "TCredits::Init");
    // The size divides the height and the scroll: a size below 1 reads as the default.
    if (mFontSize < 1)
        mFontSize = kDefaultFontSize;
    mFontColor = style->GetColor("fontcolor", TVec4(1, 1, 1, 1));
    mHeaderColor = MarkupColor(style->GetColor("headercolor", TVec4(1, 1, 1, 1)));
    mFile = style->GetString("file", "");

    std::string columns[3] = {"\n", "\n", "\n"};
    std::vector<uint8_t> bytes;
    if (!mFile.IsEmpty() && ReadWholeFile(mFile, &bytes, kMaxFileBytes, kFileReadText)) {
        const std::string text(bytes.begin(), bytes.end());
        size_t start = 0;
        while (start < text.size()) {
            // A last line without a line break runs to the end of the text; a break at the very
            // end adds no empty line.
            size_t stop = text.find('\n', start);
            if (stop == std::string::npos)
                stop = text.size();
            std::string line = text.substr(start, stop - start);
            start = stop + 1;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // A longer line would wrap into a second entry: it is cut instead.
            if (line.size() > size_t(kMaxLineBytes)) {
                LogPrintf("TCredits::Init: a line of %s is longer than %d bytes; cut", mFile.CStr(), kMaxLineBytes);
                line.resize(kMaxLineBytes);
            }
            // Only the first bar splits: "a|b|c" puts "a" on the left and "b|c" on the right. The
            // search comes after the cut, so a line whose first bar lay beyond the limit goes to
            // the middle column whole.
            const size_t bar = line.find('|');
            if (bar != std::string::npos) {
                columns[0] += FormatCreditsLine(line.substr(0, bar), mHeaderColor);
                columns[1] += FormatCreditsLine(line.substr(bar + 1), mHeaderColor);
                columns[2] += "\n";
            } else {
                columns[0] += "\n";
                columns[1] += "\n";
                columns[2] += FormatCreditsLine(line, mHeaderColor);
            }
        }
    }
    // Blank lines for about one window height follow each copy: a height of 160 at size 16 gives
    // 10.
    const std::string tail(size_t(std::max(0, GetHeight() / mFontSize)), '\n');
    const int widths[3] = {mColumnWidth, mColumnWidth, mColumnGap + 2 * mColumnWidth};
    for (int i = 0; i < 3; ++i) {
        columns[i] += tail;
        // The second copy repeats the first, so the view at half the height matches the view at
        // the top and the jump back does not show.
        const std::string twice = columns[i] + columns[i];
        mBlocks[i] = TTextBlock::Create(TString(twice.c_str()), widths[i], GetHeight(), 1, mFont, mFontSize,
                                        mFontColor);
    }
    // Each file line adds one line break to all three columns, which lets the first block's height
    // stand for the others. A row added to one column must be added to the rest.
    TRect extent;
    if (mBlocks[0])
        mBlocks[0]->Measure(&extent, 1.0f);
    mHalfHeight = extent.Height() / 2;
    // 0 means not drawn yet: the clock starts at the first draw, so loading time does not eat into
    // the opening pause.
    mStartTime = 0;
    StartAnimation(kFrameMs, true, true, false);
}

void TCredits::PostInit(TWindowStyle* style) {
    TWindow::PostInit(style);
    TWindow* window = FindChild("version", -1);
    if (!window || !window->IsKindOf(TText::ClassId()))
        return;
    TApplication* application = TApplication::Get();
    TStringTable* strings = application ? application->GetStringTable() : nullptr;
    const TString label = strings ? strings->GetString("version", "", "", "", "", "") : TString("version");
    static_cast<TText*>(window)->SetLabel(label + " " + GetGlobalSetting("version"));
}

bool TCredits::OnTick() {
    RequestRedraw();
    return true;
}

float TCredits::ScrollOffset(uint32_t elapsedMs) const {
    // A pass of no time would divide by zero: the text stands still.
    if (mTimeMs <= 0)
        return 0.0f;
    // Widened to 64 bits so that a time inside the pause goes negative and is held at 0. The pause
    // is taken off before the remainder, so it happens once and not on each pass. With a time of
    // 60000, a pause of 500 and a half height of 320, 30500 ms gives 160 pixels and 60500 ms gives
    // 0 again.
    const int64_t t = std::max<int64_t>(0, int64_t(elapsedMs) - mIntroPauseMs);
    return float(double(t % mTimeMs) * mHalfHeight / mTimeMs);
}

void TCredits::Draw() {
    const uint32_t now = Now();
    if (mStartTime == 0)
        mStartTime = now;
    // Unsigned difference: a clock that wraps keeps counting forward.
    const float offset = ScrollOffset(now - mStartTime);
    TDraw2dScope scope;
    if (!scope.IsOpen())
        return;
    const int w = GetWidth();
    const int h = GetHeight();
    // At a width of 400 and a gap of 20 the left column spans 20 to 190, the right 210 to 380 and
    // the middle 20 to 380. All three reach past the window's top and bottom, leaving room for
    // lines that are partly scrolled out.
    const TRect rects[3] = {
        TRect(mColumnGap, -mFontSize, w / 2 - mColumnGap / 2, h + 2 * mFontSize),
        TRect(w / 2 + mColumnGap / 2, -mFontSize, w - mColumnGap, h + 2 * mFontSize),
        TRect(mColumnGap, -mFontSize, w - mColumnGap, h + 2 * mFontSize),
    };
    for (int i = 0; i < 3; ++i) {
        if (!mBlocks[i])
            continue;
        // The block counts in lines, not pixels: 40 pixels at size 16 are 2.5 lines.
        mBlocks[i]->mFirstLine = offset / float(mFontSize);
        mBlocks[i]->Draw(rects[i], 1.0f, 0.0f, 1.0f);
    }
}
