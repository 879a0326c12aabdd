// The text layer: font cache, drawer and the overlay's text.
#include "engine/ui/font_layer.h"
#include "engine/graphics/render_facade.h"
#include "engine/ui/text_block.h"

namespace {
// Tracks the newest text layer in gCurrent; each layer remembers the one before it and restores it
// on destruction. ProbeDevice gives the renderer a callback into DrawOverlayText, which creates
// its text block on first use and then reuses it.
TFontLayer* gCurrent = nullptr;
}

TFontLayer::TFontLayer() : mDrawer(std::make_unique<TQmMiniVecDraw>()), mPrevious(gCurrent) { gCurrent = this; }

TFontLayer::~TFontLayer() {
    // The callback captures this layer, so it is withdrawn before the text block, drawer and cache
    // it draws with are destroyed.
    if (TRenderFacade* facade = TRenderFacade::Find())
        facade->SetOverlayTextDrawer(nullptr);
    TTextBlock::Destroy(mOverlayText);
    mDrawer.reset();
    mCache.Clear();
    if (gCurrent == this)
        gCurrent = mPrevious;
}

TFontLayer* TFontLayer::Current() { return gCurrent; }

void TFontLayer::ProbeDevice() {
    mDrawer = std::make_unique<TQmMiniVecDraw>();
    mDrawer->ProbeDevice();
    if (TRenderFacade* facade = TRenderFacade::Find())
        facade->SetOverlayTextDrawer([this](const TString& markup) { DrawOverlayText(markup); });
}

void TFontLayer::DrawOverlayText(const TString& markup) {
    if (!mOverlayText)
        mOverlayText = TTextBlock::Create(TString(), 512, 512, 0, TString(), 16, TVec4(1, 0, 0, 1));
    mOverlayText->SetText(markup);
    TTextDrawParams params;
    params.rect = TRect(0, 0, 512, 512);
    mOverlayText->Draw(params);
}

void RegisterTextLayer(TEngineLayers& layers) {
    layers.fontDrawer = [] { return std::make_unique<TFontLayer>(); };
}
