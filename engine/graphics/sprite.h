// A node of a drawing tree: an optional texture under its own DrawParams, a visible flag, a layer
// and children sorted by layer (negative layers draw behind the picture). Answers its screen
// bounds and a pixel-exact alpha hit test.
#pragma once
#include "engine/core/rect.h"
#include "engine/core/vec.h"
#include "engine/graphics/draw_params.h"
#include <cstdint>
#include <memory>
#include <vector>

class TTexture;

using TSpriteClassId = void (*)();

class TSprite : public std::enable_shared_from_this<TSprite> {
public:
    static void ClassId();
    virtual const char* ClassName() const;
    virtual bool IsKindOf(TSpriteClassId id) const;
    virtual ~TSprite();
    // Depth: child levels below this sprite; 0 the sprite alone, negative the whole tree.
    virtual void Draw(const DrawParams& parent, int depth);
    virtual bool RemoveChild(const std::shared_ptr<TSprite>& child);
    virtual TRect GetBounds(const DrawParams& parent, int depth);
    virtual void SetImage(const std::shared_ptr<TTexture>& texture);
    virtual void SortChildren();

    static std::shared_ptr<TSprite> Create(int layer, const std::shared_ptr<TTexture>& texture = nullptr);

    void AddChild(const std::shared_ptr<TSprite>& child);
    // True when the point lies on a texel whose alpha reaches the threshold; a negative
    // threshold tests the bounds alone.
    bool HitTest(const TVec2& point, const DrawParams& parent, int threshold, int depth);

    void SetVisible(bool visible) { mVisible = visible; }
    bool IsVisible() const { return mVisible; }
    const std::shared_ptr<TTexture>& GetTexture() const { return mTexture; }
    TSprite* GetParent() const { return mParent; }
    const std::vector<std::shared_ptr<TSprite>>& GetChildren() const { return mChildren; }

    DrawParams mParams;  // own placement, read and written by the owners

    static int GetLiveCount();

protected:
    explicit TSprite(int layer);

private:
    // The children behind (negative layers), then own(), then the children in front.
    template <typename Child, typename Own>
    void InDrawOrder(int depth, const Child& child, const Own& own);
    // Draws only the pictures that can reach the pixel at (1, 1): what a hit test reads.
    void DrawNearHitPixel(const DrawParams& parent, int depth);

    TSprite* mParent = nullptr;
    bool mVisible = true;
    int mLayer = 0;
    std::shared_ptr<TTexture> mTexture;
    std::vector<std::shared_ptr<TSprite>> mChildren;
};
