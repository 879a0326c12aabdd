// Sliders: rail drawing, thumb placement, dragging and the messages to the parent.
#include "engine/ui/slider.h"

#include "engine/graphics/render_facade.h"
#include "engine/graphics/texture.h"
#include "engine/graphics/vertex_array.h"
#include "engine/ui/image.h"
#include "engine/ui/message.h"
#include "engine/ui/window_manager.h"
#include "engine/ui/window_style.h"

#include <algorithm>
#include <cstdlib>

// Keeps a value from 0 to 1 and shows it as the place of a thumb image on a rail of up to three
// textures. Init reads the style and sets up the images; mouse handlers turn dragging into
// SetValue, which moves the thumb and tells the parent through Notify. The thumb is created at
// once, so it can be given an image before it becomes a child. UpdateSize derives the window's
// thickness from the images, while its length stays as it was set.
TSlider::TSlider() : mThumb(new TImage()) {}

TSlider::~TSlider() {
    // Once added, the thumb goes with the other children.
    if (mThumb->GetParent() != this)
        delete mThumb;
}

TWindow* TSlider::Create() { return new TSlider(); }

void TSlider::Init(TWindowStyle* style) {
    TWindow::Init(style);
    // The base class is initialised on each call, but the slider's own settings are read just
    // once.
    if (mInitialised)
        return;
    mInitialised = true;
    const double w = style->GetNumber("w", 0);
    const double h = style->GetNumber("h", 0);
    // -1 stands for a style that does not say. The shape then decides: 200 by 20 is horizontal,
    // and a square is vertical.
    const double hslider = style->GetNumber("hslider", -1);
    mHorizontal = hslider >= 0 ? style->GetBool("hslider", false) : h < w;
    const TString railTop = style->GetString("railtop", "");
    const TString railMid = style->GetString("railmid", "");
    const TString railBot = style->GetString("railbot", "");
    const TString thumb = style->GetString("sliderimage", "");
    const TString rollover = style->GetString("sliderrollimage", "");
    // Scale and offset must be known before SetRail and SetThumb, which work out the thickness
    // from them.
    mScale = static_cast<float>(style->GetNumber("scale", 1.0));
    mThumbOffset = style->GetInt("yoffset", 0);
    auto load = [](const TString& name) {
        // An empty name gives no texture, and that rail piece is not drawn.
        return name.IsEmpty() ? std::shared_ptr<TTexture>() : TTexture::Get(name, 0);
    };
    SetRail(load(railTop), load(railMid), load(railBot));
    SetThumb(load(thumb), load(rollover));
    // Comes after the images, since the thumb's travel depends on its size.
    PlaceThumb();
    if (!mThumb->GetParent()) {
        AddChild(mThumb, true);
        UpdateSize();
    }
}

void TSlider::SetRail(const std::shared_ptr<TTexture>& start, const std::shared_ptr<TTexture>& middle,
                      const std::shared_ptr<TTexture>& end) {
    mRailStart = start;
    mRailMiddle = middle;
    mRailEnd = end;
    UpdateSize();
}

void TSlider::SetThumb(const std::shared_ptr<TTexture>& image, const std::shared_ptr<TTexture>& rollover) {
    mThumbImage = image;
    mThumbRollover = rollover;
    mThumb->SetTexture(image, mScale);
    if (!mThumb->GetParent())
        AddChild(mThumb, true);
    UpdateSize();
}

// Rail images are stored upright, so their width is the thickness in both directions. A rail 20
// wide at scale 1.5 needs 30, a thumb 24 across with offset -4 needs 28, so the result is 30.
void TSlider::UpdateSize() {
    mThickness = 0;
    for (const auto* texture : {&mRailStart, &mRailMiddle, &mRailEnd})
        if (*texture)
            mThickness = std::max(mThickness, static_cast<int>(mScale * static_cast<float>((*texture)->GetWidth())));
    if (mThumb)
        mThickness =
            std::max(mThickness, std::abs(mThumbOffset) + (mHorizontal ? mThumb->GetHeight() : mThumb->GetWidth()));
    if (mHorizontal)
        SetSize(GetWidth(), mThickness);
    else
        SetSize(mThickness, GetHeight());
}

// The thumb travels the length less its own size: at 0.5 on a width of 200, a thumb 20 wide stands
// at 0.5 * 180 = 90.
void TSlider::PlaceThumb() {
    if (mHorizontal)
        mThumb->MoveTo(static_cast<int>(mValue * static_cast<float>(GetWidth() - mThumb->GetWidth())), mThumbOffset);
    else
        mThumb->MoveTo(mThumbOffset, static_cast<int>(mValue * static_cast<float>(GetHeight() - mThumb->GetHeight())));
}

// Out-of-range values are pulled to 0 or 1. Unless quiet, the parent is told even if the value did
// not change.
void TSlider::SetValue(float value, bool quiet) {
    mValue = std::clamp(value, 0.0f, 1.0f);
    PlaceThumb();
    if (!quiet)
        Notify(kSliderChanged);
}

// The message names the slider and the kind of event but does not carry the value. Without a
// manager or a parent it is not created.
void TSlider::Notify(int type) {
    TWindowManager* manager = TWindowManager::Get();
    if (!manager || !GetParent())
        return;
    manager->SendMessage(GetParent(), new TMessage(type, GetName(), nullptr));
}

void TSlider::ShowThumb(bool rollover) {
    // Without a rollover image the normal one stays in use.
    const std::shared_ptr<TTexture>& wanted = rollover && mThumbRollover ? mThumbRollover : mThumbImage;
    if (mThumb->GetTexture() != wanted)
        mThumb->SetTexture(wanted, mScale);
}

// The point is in the slider's own coordinates, as is the rectangle of the thumb, its child.
bool TSlider::InThumb(const TPoint* point) const { return mThumb->GetRect().Contains(*point); }

bool TSlider::OnMouseDown(const TPoint* point) {
    if (!mThumb)
        return false;
    if (InThumb(point)) {
        mDragging = 1;
        // Capture is taken so that the drag goes on when the pointer leaves the slider.
        if (TWindowManager* manager = TWindowManager::Get())
            manager->AddCapture(this);
        return true;
    }
    if (GetParent()) {
        // A press on the rail does not change the value; it tells the parent on which side of the
        // thumb it fell.
        const bool before = mHorizontal ? point->x < mThumb->GetRect().left : point->y < mThumb->GetRect().top;
        Notify(before ? kSliderBefore : kSliderAfter);
    }
    return true;
}

bool TSlider::OnMouseMove(const TPoint* point) {
    TWindowManager* manager = TWindowManager::Get();
    ShowThumb(InThumb(point) || mDragging == 1);
    // Capture is also taken while the pointer merely hovers, and given up once it is outside with
    // no drag under way.
    if (GetLocalRect().Contains(*point) || mDragging == 1) {
        if (manager)
            manager->AddCapture(this);
    } else {
        if (manager)
            manager->RemoveCapture(this);
        ShowThumb(false);
    }
    if (mDragging != 1)
        return false;
    // The pointer's share of the whole length: x = 50 of 200 gives 0.25. Positions past the ends
    // are clamped by SetValue, and max keeps a zero length from dividing.
    const float value = mHorizontal ? static_cast<float>(point->x) / static_cast<float>(std::max(1, GetWidth()))
                                    : static_cast<float>(point->y) / static_cast<float>(std::max(1, GetHeight()));
    SetValue(value, false);
    return true;
}

bool TSlider::OnMouseUp(const TPoint* point) {
    if (mDragging != 1)
        return false;
    // Cleared before ShowThumb, so the image depends on the pointer's place alone.
    mDragging = 0;
    ShowThumb(InThumb(point));
    // Released inside, the slider keeps its capture for hovering; released outside, it gives it up
    // here.
    if (!GetLocalRect().Contains(*point)) {
        if (TWindowManager* manager = TWindowManager::Get())
            manager->RemoveCapture(this);
        ShowThumb(false);
    }
    Notify(kSliderReleased);
    return true;
}

bool TSlider::OnMouseLeave() {
    // During a drag the pointer may leave without ending it; OnMouseUp does the tidying.
    if (mDragging == 1)
        return true;
    ShowThumb(false);
    if (TWindowManager* manager = TWindowManager::Get())
        manager->RemoveCapture(this);
    return true;
}

// Draws one piece as two triangles, centred across the thickness and stretched to length along the
// rail.
void TSlider::DrawRailPiece(const std::shared_ptr<TTexture>& texture, float along, float length) {
    if (!texture || length <= 0)
        return;
    const float width = static_cast<float>(texture->GetWidth());
    const float across = static_cast<float>((mThickness - texture->GetWidth()) / 2);
    const TPoint padded = texture->GetPaddedSize();
    // The image may fill only part of its padded texture: 48 pixels in 64 give a scale of 0.75, so
    // the padding is not shown.
    const float uScale = padded.x > 0 ? width / static_cast<float>(padded.x) : 0;
    const float vScale = padded.y > 0 ? static_cast<float>(texture->GetHeight()) / static_cast<float>(padded.y) : 0;
    static const float kCorners[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};
    TLitVertex vertices[6];
    for (int i = 0; i < 6; ++i) {
        const float cx = kCorners[i][0], cy = kCorners[i][1];
        TLitVertex& v = vertices[i];
        // A horizontal rail swaps the axes while the texture coordinates stay the same, which
        // turns the upright image on its side.
        if (mHorizontal) {
            v.x = along + cy * length;
            v.y = across + cx * width;
        } else {
            v.x = across + cx * width;
            v.y = along + cy * length;
        }
        v.z = 0.1f;
        v.reserved = 0;
        v.diffuse = 0xFFFFFFFFu;
        v.specular = 0;
        v.u = cx * uScale;
        v.v = cy * vScale;
    }
    TRenderFacade* facade = TRenderFacade::Get();
    facade->SetTexture(texture);
    facade->DrawVertices(kPrimitiveTriangleList, TVertexArray::CreateLit(vertices, 6));
}

void TSlider::Draw() {
    TDraw2dScope scope;
    if (!scope.IsOpen())
        return;
    TRenderFacade* facade = TRenderFacade::Get();
    facade->SetBlendMode(kBlendNormal);
    facade->SetCullMode(1);
    const float startLength = mRailStart ? static_cast<float>(mRailStart->GetHeight()) : 0;
    const float endLength = mRailEnd ? static_cast<float>(mRailEnd->GetHeight()) : 0;
    const float total = static_cast<float>(mHorizontal ? GetWidth() : GetHeight());
    // The middle takes what the ends leave: 200 with ends of 10 and 12 gives 178, and the end
    // piece starts at 188. If nothing is left, DrawRailPiece skips the middle. Without a middle
    // image the end piece follows directly after the start.
    const float middleLength = total - startLength - endLength;
    DrawRailPiece(mRailStart, 0, startLength);
    DrawRailPiece(mRailMiddle, startLength, mRailMiddle ? middleLength : 0);
    DrawRailPiece(mRailEnd, startLength + (mRailMiddle ? middleLength : 0), endLength);
}
