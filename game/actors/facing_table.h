// Which of a walker's four walk pictures a facing shows: lower left (ll), lower front (lf),
// upper left (ul) and upper back (ub); the right-hand facings mirror the left-hand pictures.
#pragma once
#include <memory>
#include <optional>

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

// A walker's facing, numbered as the floor walker keeps it (0..5).
enum class Facing { kRightDown, kDown, kLeftDown, kLeftUp, kUp, kRightUp };

// A walker's number as a facing; none outside 0..5.
constexpr std::optional<Facing> FacingFromNumber(int number) {
    if (number < int(Facing::kRightDown) || number > int(Facing::kRightUp))
        return std::nullopt;
    return static_cast<Facing>(number);
}

FacingImage FacingImageOf(Facing facing);
// A walker's facing number; a number that is no facing shows lf.
FacingImage FacingImageOf(int facing);

// A walk frame within the animation: the frame wraps into the frame count, and an animation
// without frames (short of art, or missing) gives -1, which shows nothing.
int WalkFrame(int frame, const std::shared_ptr<TAnimatedTexture>& animation);

// Shows the facing's picture of the four at a frame (wrapped by WalkFrame), flipped where the
// table says; the flip flag is cleared first.
void ShowWalkFacing(TAnimatedSprite& sprite, const std::shared_ptr<TAnimatedTexture> (&pictures)[4], int facing,
                    int frame);
