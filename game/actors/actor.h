// Every object and figure on the shop floor: its sprite, aura and sparkles, draw offset and
// depth, the cell a walker goes to in order to use it, and its obstacle footprint.
#pragma once
#include "engine/core/rect.h"
#include "engine/core/string.h"
#include "engine/core/vec.h"
#include "engine/graphics/draw_params.h"
#include "game/actors/actor_kind.h"
#include "game/actors/cell_pos.h"
#include "game/core/effect_pool.h"

#include <cstdint>
#include <memory>
#include <vector>

class ActorSparkles;
class FloorGrid;
class ShopWorld;
class TAnimatedSprite;
class TSprite;
class TTexture;

class FRActor {
public:
    FRActor();
    FRActor(ShopWorld* world, const TString& imageName, bool aura);
    FRActor(const FRActor& other);
    FRActor& operator=(const FRActor& other);
    virtual ~FRActor();

    virtual void RefreshDepth();
    virtual void GetAnchorPoint(TVec2& point, int horizontal, const TString& hotspot);
    virtual void GetScreenPosition(TVec2& point, int x, int y);
    virtual void Draw();
    virtual void GetBounds(TRect& rect);
    virtual bool HitTest(const TVec2& point, const DrawParams& params, int threshold);
    virtual TString GetHotspotAt(const TVec2& point);
    // At the end of a walk to act on `target`; x and y are the floor point that was clicked.
    virtual void OnArrive(FRActor* target, int x, int y);
    virtual void SetDimmed(bool dimmed);
    virtual int GetPrice();
    virtual bool IsEnabled();
    virtual bool CanInteract();
    virtual CellPos GetCell();

    // Position of the sprite less the draw offset.
    void SetPosition(float x, float y);
    TVec2 GetPosition() const;
    TVec3 GetPosition3D() const;
    float GetX() const { return GetPosition().x; }
    float GetY() const { return GetPosition().y; }
    TVec2 GetTopCenter() const;
    void SetOffset(const TVec2& offset);
    const TVec2& GetOffset() const { return mDrawOffset; }
    void CenterOnSprite();
    void TiltSprite(float angle);
    // The sprite's position and the cell the keeper uses it from.
    void SetPlacement(float x, float y, int useX, int useY);
    // A fitting's layout: the sprite's position and the first cell of its footprint.
    void SetFootprintPlacement(float x, float y, int cellX, int cellY);
    void SetCell(int x, int y);
    float GetDepth() const { return mDepth; }
    bool IsBlinking() const { return mBlinkCounter > 0; }
    bool IsSparkling() const { return mEffectOn; }
    const std::shared_ptr<TTexture>& GetTexture() const;
    ActorKind GetKind() const { return mKind; }
    ShopWorld* GetWorld() const { return mWorld; }
    const std::shared_ptr<TAnimatedSprite>& GetSprite() const { return mSprite; }
    const std::shared_ptr<TSprite>& GetAura() const { return mAura; }
    const std::shared_ptr<ActorSparkles>& GetSparkles() const { return mEffect; }
    int GetBlinkCounter() const { return mBlinkCounter; }

    void ShowAura(bool show);
    void SetAuraColor(float r, float g, float b, float a);
    void ApplyOffset();

    void SetFootprintSize(int extentX, int extentY);
    void SetFootprintCell(int dx, int dy, bool on);
    void SetFootprintOrigin(int x, int y);
    CellPos GetFootprintCell() const { return mFootprintCell; }
    void StampFootprint(FloorGrid& grid, int behindDepth) const;

    // The announcement's sparkles with the blink, and both stopped.
    void StartSparkles();
    void StopSparkles();
    // Turns the effect's emitter off and clears what would run it on. Let fade, what it has sent
    // out flies on until it dies; else the effect ends at once.
    void StopEffect(bool letFade = false);
    void PreloadSparkles();
    // The effect holds the script, loaded only when it holds another (a load costs more than a tick).
    void HoldEffect(const char* script);
    // Switches the effect on for a burst: emitting for the timing's ticks, then fading.
    void BeginEffect(EffectTiming timing);
    // A burst of the script's effect over the actor's head, at the script's own timing.
    void BurstOverHead(const char* script);

    void DrawBlinking();
    void DrawHighlighted();
    void DrawSprites();
    // A fitting's body: blinking while its blink counter runs (answers false: nothing goes on top),
    // else its sprites (answers true: the caller draws its own parts over them).
    bool DrawBodyOrBlink();
    void DrawParticles();
    void ComputeAnchor(TVec2& point, int horizontal, int vertical);
    // Alpha of the blinking draw for a blink counter; negative values are drawn as they are.
    static float BlinkAlpha(int counter) { return float(20 - (counter - 1) % 30) / 20.0f; }

    void Update();
    void UpdateBlink();
    // Runs the actor's particle effect one tick on, its emission and fade counting down.
    void UpdateEffect();

protected:
    TVec2 SpritePosition() const;
    void SetSpritePosition(const TVec2& position);
    DrawParams ViewParams() const;
    void LoadEffect();

    ShopWorld* mWorld = nullptr;
    CellPos mUseCell;
    int32_t mBlinkCounter = 0;
    std::shared_ptr<ActorSparkles> mEffect;
    bool mEffectOn = false;
    EffectLife mEffectLife;
    int32_t mEffectAlignX = 0;
    int32_t mEffectAlignY = 0;
    TVec2 mDrawOffset;
    float mDepth = 0;
    bool mDepthDirty = false;
    ActorKind mKind = ActorKind::None;
    std::shared_ptr<TAnimatedSprite> mSprite;
    TVec3 mDrift;
    std::shared_ptr<TSprite> mAura;
    int32_t mFootprintExtentY = 0;
    int32_t mFootprintExtentX = 0;
    std::vector<bool> mFootprintMask;
    CellPos mFootprintCell;
};
