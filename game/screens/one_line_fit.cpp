// Shrinking a text window's font until its text stands on one line inside the window.
#include "game/screens/one_line_fit.h"

#include "engine/ui/text.h"
#include "engine/ui/text_block.h"
#include "engine/ui/window.h"

void FitOnOneLine(TText& text, int largest, int smallest) {
    TTextBlock* block = text.GetBlock();
    if (!block || largest <= 0)
        return;
    if (block->GetFontSize() != largest)
        block->SetFontSize(largest);
    for (int size = largest; size > smallest; block->SetFontSize(--size)) {
        const TRect extent = text.GetTextExtent();
        if (block->LineCount() <= 1 && extent.Width() <= text.GetWidth() && extent.top >= 0 &&
            extent.bottom <= text.GetHeight())
            break;
    }
    RequestRedraw();
}
