// Which of a walker's four walk pictures a facing shows: lower left (ll), lower front (lf),
// upper left (ul) and upper back (ub); the right-hand facings mirror the left-hand pictures.
#pragma once
#include <cstddef>
#include <memory>

class TAnimatedSprite;
class TAnimatedTexture;

// A walk picture; each walker keeps its four in arrays indexed by it, hence a plain enum.
enum WalkPicture { kWalkLl, kWalkLf, kWalkUl, kWalkUb };
// The four pictures' name endings, by kWalkLl .. kWalkUb.
inline constexpr const char* kFacingSuffixes[4] = {"ll", "lf", "ul", "ub"};

struct FacingImage {
    WalkPicture picture;
    bool mirrored;  // the sprite's horizontal flip
};

// A walker's facing in screen directions, in clockwise order.
enum class Facing { kRightDown, kDown, kLeftDown, kLeftUp, kUp, kRightUp };
constexpr int kFacingCount = 6;
constexpr int Number(Facing facing) { return static_cast<int>(facing); }
// A table's row for a facing.
constexpr size_t Index(Facing facing) { return static_cast<size_t>(facing); }

// The next facing round, clockwise (up-right turns to right-down) and counter-clockwise.
constexpr Facing TurnedClockwise(Facing facing) { return static_cast<Facing>((Number(facing) + 1) % kFacingCount); }
constexpr Facing TurnedCounterClockwise(Facing facing) {
    return static_cast<Facing>((Number(facing) + kFacingCount - 1) % kFacingCount);
}

FacingImage FacingImageOf(Facing facing);

// A walk frame within the animation: the frame wraps into the frame count, and an animation
// without frames (short of art, or missing) gives -1, which shows nothing.
int WalkFrame(int frame, const std::shared_ptr<TAnimatedTexture>& animation);

// Shows the facing's picture of the four at a frame (wrapped by WalkFrame), flipped where the
// table says; the flip flag is cleared first.
void ShowWalkFacing(TAnimatedSprite& sprite, const std::shared_ptr<TAnimatedTexture> (&pictures)[4], Facing facing,
                    int frame);
