// The interim main's text panel and frame.
#include "game/core/text_panel.h"
#include "engine/graphics/render_facade.h"
#include "engine/ui/text_block.h"

namespace {

// Builds a text block from one fixed marked-up string when the panel is constructed, then redraws
// that block in each frame that passes the time gate. The caller owns the panel and the last-frame
// time, so the frame function keeps no state itself.
constexpr const char* kPanelText =
    "<font size='28'>Furrowdale</font><br pad='6'>"
    "<font face='fonts/default.mvec'>The default font,</font> "
    "<font face='fonts/arial.mvec'>arial.mvec,</font> "
    "<font face='fonts/kidprint.mvec' size='24'>kidprint.mvec</font><br>"
    "<b>Bold</b>, <i>italic</i>, <u>underlined</u>, "
    "<outline color='ff8000' size='2'>outlined</outline> and "
    "<font color='40c0ff80'>half-transparent blue</font><br pad='4'>"
    "<center>A centred line</center>"
    "<right>A right-aligned line</right>"
    "Tab<tab pos='160'>to 160 pixels<tab pos='360'>and to 360<br>"
    "A caret ends this line<cursor>";

constexpr unsigned kFrameMs = 16;

}  // namespace

TTextPanel::TTextPanel()
    : mBlock(TTextBlock::Create(kPanelText, 560, 320, 0, "fonts/arial.mvec", 20, TVec4(1, 1, 1, 1)))
{
}

TTextPanel::~TTextPanel()
{
    TTextBlock::Destroy(mBlock);
}

void TTextPanel::Draw()
{
    TTextDrawParams params;
    params.rect = TRect(120, 120, 680, 440);
    params.spacing = 4;
    mBlock->Draw(params);
}

void DrawInterimFrame(TTextPanel& panel, unsigned now, unsigned* lastFrame)
{
    // Zero means no frame yet. Unsigned subtraction survives clock wrap; after a frame at 1000,
    // 1015 returns and 1016 goes on.
    if (*lastFrame != 0 && now - *lastFrame < kFrameMs)
        return;
    TRenderFacade* facade = TRenderFacade::Get();
    // A refused begin leaves lastFrame unchanged, so the next call may try again at once.
    if (!facade->BeginDraw(false))
        return;
    *lastFrame = now ? now : 1;
    {
        // The inner block ends this scope before EndDraw.
        TDraw2dScope scope;
        facade->FillRect(TRect(0, 0, 800, 600), TVec4(0.08f, 0.1f, 0.16f, 1.0f));
        panel.Draw();
    }
    facade->EndDraw(true);
}
