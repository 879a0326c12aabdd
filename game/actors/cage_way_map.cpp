// Way files, walkers on their nodes and perch lines.
#include "game/actors/cage_way_map.h"
#include "engine/core/file.h"
#include "engine/core/log.h"
#include "game/actors/floor_walker.h"
#include "platform/random/crt_random.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>

namespace {

// Reads way files into a node graph and moves pets over it. The text is split at white space into
// a node count n, n coordinate pairs, an n by n table of next nodes, and hop triples. Walkers
// share the map: each claims its destination when a move begins, which keeps the others from
// choosing it, and Advance then runs the clock until the position settles there. ChooseNext starts
// the next move from the table. PerchLine stands apart and only holds a point to a line.
std::vector<std::string> Tokens(const std::string& text) {
    std::vector<std::string> tokens;
    std::string token;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!token.empty())
                tokens.push_back(std::move(token));
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.empty())
        tokens.push_back(std::move(token));
    return tokens;
}

// A node lies inside its cage's picture: no cage is near this size.
constexpr float kMaxPointOffset = 1024.0f;

// Why a node coordinate is refused, or null with the value read.
const char* RefusePointToken(const std::string& token, float& value) {
    char* end = nullptr;
    const float read = std::strtof(token.c_str(), &end);
    // Both tests are needed: the first catches a token with no number at all, the second one with
    // text after it, such as 12x.
    if (end == token.c_str() || *end != 0)
        return "is not a number";
    // strtof also reads nan and inf. A NaN would slip through the range test below, since
    // comparing it gives false.
    if (!std::isfinite(read))
        return "is not a finite number";
    if (std::fabs(read) > kMaxPointOffset)
        return "is out of range";
    value = read;
    return nullptr;
}

// One line per bad file name for the whole run: the three pens that share a file, and every day's
// rebuilt shop, would otherwise repeat it.
void LogOnce(const char* name, const char* why) {
    static std::set<std::string> reported;
    if (reported.insert(name).second)
        LogPrintf("CageWayMap::Load: %s %s; its pets stand still", name, why);
}

}  // namespace

bool CageWayMap::Load(const TString& name, bool hops, bool required) {
    Clear();
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(name, &bytes, 1 << 20)) {
        if (required) {
            const TString why = DescribeReadFailure(name);
            LogOnce(name.CStr(), why.IsEmpty() ? "cannot be read" : why.CStr());
        }
        return false;
    }
    return LoadText(std::string(bytes.begin(), bytes.end()), name.CStr(), hops);
}

bool CageWayMap::LoadText(const std::string& text, const char* name, bool hops) {
    Clear();
    const std::vector<std::string> tokens = Tokens(text);
    // atoi gives 0 for text that is no number, so such a file fails the range test just as an
    // empty one does.
    const int n = tokens.empty() ? 0 : std::atoi(tokens[0].c_str());
    if (n < 1 || n > kMaxNodes) {
        LogOnce(name, "has no usable node count");
        return false;
    }
    // With n = 3 the count is token 0, the coordinates are tokens 1 to 6, the table is 7 to 15 and
    // the hops start at 16.
    const size_t routeStart = 1 + size_t(n) * 2;
    const size_t hopStart = routeStart + size_t(n) * size_t(n);
    if (tokens.size() < hopStart) {
        LogOnce(name, "is cut short");
        return false;
    }
    std::vector<int> route(size_t(n) * size_t(n));
    for (size_t i = 0; i < route.size(); ++i) {
        route[i] = std::atoi(tokens[routeStart + i].c_str());
        // Checked for the whole table here, so RouteNext can hand out an entry as a node without
        // testing it.
        if (route[i] < 0 || route[i] >= n) {
            LogOnce(name, "routes to a node it does not have");
            return false;
        }
    }
    std::vector<TVec2> points(static_cast<size_t>(n));
    for (size_t i = 0; i < points.size(); ++i) {
        float xy[2] = {0, 0};
        for (size_t k = 0; k < 2; ++k) {
            const std::string& token = tokens[1 + i * 2 + k];
            if (const char* why = RefusePointToken(token, xy[k])) {
                LogOnce(name, TString::Format("node %zu: \"%s\" %s", i, token.c_str(), why).CStr());
                return false;
            }
        }
        points[i] = TVec2(xy[0], xy[1]);
    }
    // The members are filled only after every check has passed, so a refused file leaves the map
    // empty rather than half loaded.
    mPoints = std::move(points);
    mOccupants.assign(size_t(n), nullptr);
    mRoute = std::move(route);
    // A partial last triple is dropped; a kind that names no jump is a plain move.
    for (size_t i = hopStart; hops && i + 3 <= tokens.size(); i += 3) {
        const int kind = std::atoi(tokens[i + 2].c_str());
        if (kind >= int(HopKind::kUp) && kind <= int(HopKind::kDownMirrored))
            mHops.push_back({std::atoi(tokens[i].c_str()), std::atoi(tokens[i + 1].c_str()), HopKind(kind)});
    }
    return true;
}

void CageWayMap::Clear() {
    mPoints.clear();
    mOccupants.clear();
    mRoute.clear();
    mHops.clear();
}

// Direction counts: a hop from 2 to 5 says nothing about 5 to 2. If a pair is listed twice, the
// first entry wins.
HopKind CageWayMap::FindHop(int from, int to) const {
    for (const CageHop& hop : mHops)
        if (hop.from == from && hop.to == to)
            return hop.kind;
    return HopKind::kNone;
}

int CageWayMap::RouteNext(int row, int column) const {
    if (!IsNode(row) || !IsNode(column))
        return -1;
    // The table lies row by row: with 3 nodes, row 1 and column 2 give entry 5.
    return mRoute[size_t(row) * mPoints.size() + size_t(column)];
}

void CageWayMap::Occupy(int i, CageWalker* walker) {
    if (IsNode(i))
        mOccupants[size_t(i)] = walker;
}

void CageWayMap::Free(int i, const CageWalker* walker) {
    if (IsNode(i) && mOccupants[size_t(i)] == walker)
        mOccupants[size_t(i)] = nullptr;
}

void CageWalker::Init(CageWayMap* map, float speed, int start) {
    mMap = map;
    mSpeed = speed;
    const int count = map ? map->GetCount() : 0;
    // A start past the last node wraps round: 7 on a map of 5 nodes becomes 2. The node is not
    // claimed here; that happens in MoveTo or PlaceAt.
    mCurrent = mTarget = (start < 0 || count == 0) ? 0 : start % count;
    mPosition = map ? map->GetPoint(mCurrent) : TVec2();
    mDelta = TVec2();
    mElapsed = mDuration = mDistance = 0;
    mHop = false;
    mHopHalfTime = mHopBase = mHopHeight = 0;
}

bool CageWalker::MoveTo(int node) {
    if (!mMap || !mMap->IsNode(node))
        return false;
    if (node != mCurrent && mMap->IsOccupied(node))
        return false;
    // The node behind is given up as the move starts and the one ahead is held throughout, so
    // another pet may follow closely but not meet this one at its goal.
    mMap->Free(mCurrent, this);
    mMap->Occupy(node, this);
    mTarget = node;
    mHop = mMap->FindHop(mCurrent, node) != HopKind::kNone;
    mDelta = mMap->GetPoint(node) - mMap->GetPoint(mCurrent);
    mElapsed = 0;
    const float speed = mSpeed * (mHop ? 3.0f : 1.0f);
    // A hop goes at three times the speed: 60 units at speed 2 last 30 as a walk and 10 as a hop.
    mDuration = speed > 0 ? mDelta.Length() / speed : 0.0f;
    mPosition = mMap->GetPoint(mCurrent);
    mHopHalfTime = mHop ? mDuration * 0.5f : 0.0f;
    // Chosen so that the arc is zero at both ends: a hop lasting 10 has a half time of 5 and a
    // base of -7.5, which is the height offset halfway.
    mHopBase = mHop ? -0.3f * mHopHalfTime * mHopHalfTime : 0.0f;
    mHopHeight = 0;
    return true;
}

void CageWalker::Advance(float dt) {
    // This also keeps a move of zero duration away from the division below.
    if (mDuration <= mElapsed) {
        mDistance = 0;
        return;
    }
    mElapsed += dt;
    mDistance += dt * mDelta.Length() / mDuration;
    if (mHop) {
        const float t = mElapsed - mHopHalfTime;
        mHopHeight = 0.3f * t * t + mHopBase;
    } else {
        mHopHeight = 0;
    }
    if (mElapsed >= mDuration) {
        mCurrent = mTarget;
        mPosition = mMap ? mMap->GetPoint(mTarget) : TVec2();
    }
}

void CageWalker::Finish() {
    mElapsed = mDuration;
    mCurrent = mTarget;
    mPosition = mMap ? mMap->GetPoint(mTarget) : TVec2();
}

// Either end may still be held by this walker, so both are freed before the new node is taken.
// mDelta stays, so the pet keeps facing the way it last moved.
void CageWalker::PlaceAt(int node) {
    if (mMap) {
        mMap->Free(mCurrent, this);
        mMap->Free(mTarget, this);
        mMap->Occupy(node, this);
    }
    mTarget = node;
    Finish();
}

void CageWalker::Release() {
    if (mMap)
        mMap->Free(mTarget, this);
}

// A random column serves as the goal and the table gives the step towards it. If that step is
// taken, the following columns are tried in a circle, each once at most. A walker's own claimed
// node counts as taken too, so steps that lead nowhere are passed over.
void CageWalker::ChooseNext(tw::platform::RandGenerator& random) {
    const int count = mMap ? mMap->GetCount() : 0;
    if (count == 0)
        return;
    const int start = random.Next() % count;
    int column = start;
    int next = -1;
    for (;;) {
        next = mMap->RouteNext(mCurrent, column);
        if (!mMap->IsNode(next) || !mMap->IsOccupied(next))
            break;
        column = (column + 1) % count;
        if (column == start) {
            PlaceAt(mCurrent);
            mDuration = 10.0f;
            return;
        }
    }
    MoveTo(next);
}

TVec2 CageWalker::GetPosition() const {
    // Elapsed time may run past the duration, which would carry the sum below beyond the target; a
    // finished move therefore uses the settled position.
    if (IsDone())
        return mPosition;
    TVec2 point = mPosition + mDelta * GetProgress();
    if (mHop)
        point.y += mHopHeight;
    return point;
}

Facing CageWalker::GetFacing() const { return FacingOf(mDelta); }

void PerchLine::Set(float x0, float y0, float x1, float y1) {
    mLeft = x0;
    mRight = x1;
    mMidpoint = TVec2((x0 + x1) * 0.5f, (y0 + y1) * 0.5f);
    // A perch with equal ends would divide by zero. The tiny width avoids that, and as both
    // heights are equal the slope comes out as 0.
    mSlope = (y1 - y0) / (x1 == x0 ? 0.0001f : x1 - x0);
    mIntercept = y1 - x1 * mSlope;
}

// Only x of the point matters; y is taken from the line. On a line from (0, 10) to (100, 30), x =
// 150 is held to 100 and gives y = 30. Set does not sort its ends, so the left one must be passed
// first.
TVec2 PerchLine::Clamp(const TVec2& point) const {
    float x = point.x;
    if (x < mLeft)
        x = mLeft;
    else if (x > mRight)
        x = mRight;
    return TVec2(x, mSlope * x + mIntercept);
}
