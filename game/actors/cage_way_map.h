// How pets move inside a cage: the node graph of a way file that walking pets share, the walker
// each such pet carries, and the perch line of a swimming or sitting pet.
#pragma once
#include "engine/core/string.h"
#include "engine/core/vec.h"
#include "game/actors/facing_table.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tw::platform {
class RandGenerator;
}
class CageWalker;

// A hop's kind, numbered as the way file gives it; kNone is a plain move.
enum class HopKind { kNone = -1, kUp, kUpMirrored, kDown, kDownMirrored };

struct CageHop {
    int from = 0;
    int to = 0;
    HopKind kind = HopKind::kUp;
};

// Nodes, the next-node table between them, which walker holds each node, and the hops.
// A file that is missing or malformed leaves the map without nodes: its pets stand still.
class CageWayMap {
public:
    static constexpr int kMaxNodes = 64;

    // Reads a way file; false (logged once per name) when it is malformed, or missing while
    // `required`. Without hops the file's hop list is ignored (pens whose pets cannot jump).
    bool Load(const TString& name, bool hops = true, bool required = true);
    // The same from the file's text; `name` is only for the log.
    bool LoadText(const std::string& text, const char* name, bool hops = true);
    void Clear();

    int GetCount() const { return int(mPoints.size()); }
    bool IsNode(int i) const { return i >= 0 && i < GetCount(); }
    TVec2 GetPoint(int i) const { return IsNode(i) ? mPoints[size_t(i)] : TVec2(); }
    HopKind FindHop(int from, int to) const;
    bool IsOccupied(int i) const { return IsNode(i) && mOccupants[size_t(i)] != nullptr; }
    CageWalker* GetOccupant(int i) const { return IsNode(i) ? mOccupants[size_t(i)] : nullptr; }
    // The next node from `row` towards `column`, -1 when either is not a node.
    int RouteNext(int row, int column) const;
    const std::vector<CageHop>& GetHops() const { return mHops; }

    // Walkers take and free nodes; both ignore a node that does not exist.
    void Occupy(int i, CageWalker* walker);
    // Frees node i only while `walker` holds it (a copied walker must not free the original's).
    void Free(int i, const CageWalker* walker);

private:
    std::vector<TVec2> mPoints;
    std::vector<CageWalker*> mOccupants;
    std::vector<int> mRoute;
    std::vector<CageHop> mHops;
};

// One pet's move between two nodes of a way map, with the arc of a hop.
class CageWalker {
public:
    void Init(CageWayMap* map, float speed, int start);
    bool MoveTo(int node);
    void Advance(float dt);
    void Finish();
    void PlaceAt(int node);
    void Release();
    // Heads for a random next node; settles on its node with a 10-update move when every
    // choice is taken. A map without nodes keeps the walker where it is.
    void ChooseNext(tw::platform::RandGenerator& random);

    bool IsDone() const { return mDuration <= mElapsed; }
    float GetProgress() const { return mDuration == 0 ? 0.0f : mElapsed / mDuration; }
    TVec2 GetPosition() const;
    Facing GetFacing() const;
    int GetCurrent() const { return mCurrent; }
    int GetTarget() const { return mTarget; }
    bool IsHopping() const { return mHop; }
    float GetHopHeight() const { return mHopHeight; }
    float GetDuration() const { return mDuration; }
    float GetDistance() const { return mDistance; }
    CageWayMap* GetMap() const { return mMap; }

private:
    CageWayMap* mMap = nullptr;
    float mSpeed = 1.0f;
    int mCurrent = 0;
    int mTarget = 0;
    TVec2 mPosition;
    TVec2 mDelta;
    float mElapsed = 0;
    float mDuration = 0;
    float mDistance = 0;
    bool mHop = false;
    float mHopHalfTime = 0;
    float mHopBase = 0;
    float mHopHeight = 0;
};

// A line a fish swims along, or the point a bird or rabbit sits on (both ends equal).
class PerchLine {
public:
    void Set(float x0, float y0, float x1, float y1);
    void FromInts(int x0, int y0, int x1, int y1) { Set(float(x0), float(y0), float(x1), float(y1)); }
    TVec2 Clamp(const TVec2& point) const;
    bool IsLeftOf(float x) const { return mLeft > x; }
    bool IsRightOf(float x) const { return mRight < x; }
    float GetSlope() const { return mSlope; }
    float GetLeft() const { return mLeft; }
    float GetRight() const { return mRight; }
    const TVec2& GetMidpoint() const { return mMidpoint; }

private:
    float mSlope = 0;
    float mIntercept = 0;
    float mLeft = 0;
    float mRight = 0;
    TVec2 mMidpoint;
};
