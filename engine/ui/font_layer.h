// The text layer as the engine core sees it: owns the font cache (fonts live until teardown),
// the outline drawer (rebuilt and probed at every display mode) and the statistics overlay's text.
#pragma once
#include "engine/core/engine_layers.h"
#include "engine/ui/qm_mini_vec_draw.h"
#include "engine/ui/vec_font.h"
#include <memory>

class TTextBlock;

class TFontLayer : public TFontDrawerLink {
public:
    TFontLayer();
    ~TFontLayer() override;
    TFontLayer(const TFontLayer&) = delete;
    TFontLayer& operator=(const TFontLayer&) = delete;

    // The layer text blocks use; null when none exists.
    static TFontLayer* Current();

    // A new display mode: a fresh drawer measures the device; the overlay text is handed to the
    // renderer.
    void ProbeDevice() override;

    TFontCache& GetCache() { return mCache; }
    TQmMiniVecDraw& GetDrawer() { return *mDrawer; }

private:
    void DrawOverlayText(const TString& markup);

    TFontCache mCache;
    std::unique_ptr<TQmMiniVecDraw> mDrawer;
    TTextBlock* mOverlayText = nullptr;
    TFontLayer* mPrevious = nullptr;
};

// Registers the text layer's factory with the engine; called before the engine entry.
void RegisterTextLayer(TEngineLayers& layers);
