// The committed way maps of the pens: whole files of numbers, enough nodes for a full pen, a route
// from every node to every other, hops only where kittens jump, every node and every walk between
// two nodes on the bedding drawn on the pen's floor (under the pets' paws) and clear of its rims,
// and in the kitten and puppy pens no two places so near that one pet would hide another.
#include "engine/graphics/image_file_decode.h"
#include "engine/graphics/tests/graphics_fixture.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct WayFile {
    int nodes = 0;
    std::vector<std::pair<float, float>> points;
    std::vector<int> route;
    std::vector<std::vector<int>> hops;  // from, to, kind
    std::string fault;                   // empty when the file reads whole
};

bool IsInt(const std::string& w) {
    char* end = nullptr;
    std::strtol(w.c_str(), &end, 10);
    return !w.empty() && *end == '\0';
}

bool IsFloat(const std::string& w) {
    char* end = nullptr;
    std::strtod(w.c_str(), &end);
    return !w.empty() && *end == '\0';
}

// Node count, points, route table, hop triples: white-space separated, read in that order.
WayFile ParseWay(const std::string& text) {
    WayFile way;
    const auto fail = [&way](const std::string& fault) {
        way.fault = fault;
        return way;
    };
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    if (words.empty() || !IsInt(words[0]))
        return fail("no node count");
    way.nodes = std::atoi(words[0].c_str());
    const size_t n = size_t(way.nodes), routesAt = 1 + 2 * n, hopsAt = routesAt + n * n;
    if (way.nodes < 1 || way.nodes > 64 || words.size() < hopsAt)
        return fail("node count or length wrong");
    for (size_t i = 0; i < n; ++i) {
        if (!IsFloat(words[1 + 2 * i]) || !IsFloat(words[2 + 2 * i]))
            return fail("point " + std::to_string(i) + " is not two numbers");
        way.points.push_back({std::strtof(words[1 + 2 * i].c_str(), nullptr),
                              std::strtof(words[2 + 2 * i].c_str(), nullptr)});
    }
    for (size_t k = routesAt; k < hopsAt; ++k) {
        if (!IsInt(words[k]) || std::atoi(words[k].c_str()) < 0 || std::atoi(words[k].c_str()) >= way.nodes)
            return fail("route entry " + std::to_string(k - routesAt) + " is not a node");
        way.route.push_back(std::atoi(words[k].c_str()));
    }
    if ((words.size() - hopsAt) % 3 != 0)
        return fail("hop list is not made of triples");
    for (size_t k = hopsAt; k < words.size(); k += 3) {
        std::vector<int> hop;
        for (size_t j = 0; j < 3; ++j) {
            if (!IsInt(words[k + j]))
                return fail("hop word " + std::to_string(k + j) + " is not a number");
            hop.push_back(std::atoi(words[k + j].c_str()));
        }
        way.hops.push_back(hop);
    }
    return way;
}

// The steps taken from `from` toward `to`, or empty when the table loops or stalls.
std::vector<int> Walk(const WayFile& way, int from, int to) {
    std::vector<int> steps;
    for (int at = from; at != to;) {
        at = way.route[size_t(at * way.nodes + to)];
        steps.push_back(at);
        if (int(steps.size()) >= way.nodes)
            return {};
    }
    return steps;
}

struct Picture {
    unsigned width = 0, height = 0, side = 0;
    std::vector<uint8_t> bgra;
    int Alpha(float x, float y) const {
        const int px = int(std::floor(x)), py = int(std::floor(y));
        if (px < 0 || py < 0 || px >= int(width) || py >= int(height))
            return 0;
        return bgra[(size_t(py) * side + size_t(px)) * 4 + 3];
    }
};

std::string ReadText(const std::string& name) {
    std::ifstream in(std::string(TW_SOURCE_DIR) + "/assets/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

class CageWayDataTest : public GraphicsTest {
protected:
    Picture Load(const std::string& name) {
        Picture p;
        uint8_t* pixels = nullptr;
        bool alpha = false;
        const std::string path = "::" + std::string(TW_SOURCE_DIR) + "/assets/" + name;
        if (!DecodePng(path.c_str(), &pixels, &p.width, &p.height, &p.side, &alpha)) {
            ADD_FAILURE() << name << " does not decode";
            return p;
        }
        p.bgra.assign(pixels, pixels + size_t(p.side) * p.side * 4);
        FreeDecodedImage(pixels);
        return p;
    }
};

TEST_F(CageWayDataTest, TheParserRefusesWhatTheGameCouldNotWalk) {
    const struct {
        const char* text;
        const char* fault;
    } cases[] = {
        {"", "no node count"},
        {"0", "node count or length wrong"},
        {"2 0 0 1 1 0 1 1", "node count or length wrong"},  // a route entry short
        {"2 0 0 1 x 0 1 0 1", "point 1 is not two numbers"},
        {"2 0 0 1 1 0 2 0 1", "route entry 1 is not a node"},
        {"2 0 0 1 1 0 1 0 1 0 1", "hop list is not made of triples"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseWay(c.text).fault, c.fault) << c.text;
    const WayFile looping = ParseWay("3 0 0 1 1 2 2  0 1 1  0 1 0  1 1 2");  // 0 heading for 2 never gets there
    ASSERT_EQ(looping.fault, "");
    EXPECT_TRUE(Walk(looping, 0, 2).empty());
    EXPECT_EQ(Walk(looping, 2, 0), std::vector<int>({1, 0}));
}

TEST_F(CageWayDataTest, EveryPenWalksFromEachNodeToEveryOtherOnItsFloor) {
    const struct {
        const char* way;
        const char* picture;  // a pen that walks this map; its bedding is the floor
        const char* bedding;
        int leastNodes;  // one more than the pets the pen holds
        bool hops;
        float paws;     // pets are drawn centred on a node: their paws rest this far below it
        float spacing;  // least distance between two places, so that one pet hides little of another
    } pens[] = {
        {"cages/puppypen.way", "cages/puppypen.png", "cages/puppypen_clean.png", 6, false, 36, 32},
        {"cages/kittykage.way", "cages/kittykage.png", "cages/kittykage_clean.png", 6, true, 31, 40},
        {"cages/hedge_cage.way", "cages/hedge_cage.png", "cages/hedge_cage_clean.png", 4, false, 19, 0},
        {"cages/hedge_cage.way", "cages/hamster_cage.png", "cages/hedge_cage_clean.png", 4, false, 19, 0},
    };
    // The pen's picture also lies this far above the paws: a pet whose paws stood nearer a back
    // fence would stand on its rim, the shop seen between its feet.
    constexpr float kRimClearance = 14.0f;
    for (const auto& pen : pens) {
        SCOPED_TRACE(pen.picture);
        const WayFile way = ParseWay(ReadText(pen.way));
        ASSERT_EQ(way.fault, "");
        EXPECT_GE(way.nodes, pen.leastNodes);

        std::set<std::pair<int, int>> steps;
        for (int from = 0; from < way.nodes; ++from)
            for (int to = 0; to < way.nodes; ++to) {
                const std::vector<int> walk = Walk(way, from, to);
                ASSERT_TRUE(from == to || !walk.empty()) << "no route from " << from << " to " << to;
                for (size_t k = 0, at = size_t(from); k < walk.size(); at = size_t(walk[k++]))
                    steps.insert({int(at), walk[k]});
            }

        std::set<std::pair<int, int>> hops;
        for (const std::vector<int>& hop : way.hops) {
            EXPECT_TRUE(pen.hops) << "a hop in a pen whose pets cannot jump";
            EXPECT_TRUE(hop[2] >= 0 && hop[2] <= 3) << "hop kind " << hop[2];
            EXPECT_TRUE(steps.count({hop[0], hop[1]})) << "hop " << hop[0] << "-" << hop[1] << " is never taken";
            hops.insert({hop[0], hop[1]});
        }
        EXPECT_EQ(pen.hops, !hops.empty());

        // Points are measured from the pen's position, the top middle of its picture.
        const Picture body = Load(pen.picture), bedding = Load(pen.bedding);
        ASSERT_EQ(body.width, bedding.width);
        ASSERT_EQ(body.height, bedding.height);
        const float left = float(body.width) / 2.0f;
        for (int i = 0; i < way.nodes; ++i) {
            const auto [x, y] = way.points[size_t(i)];
            EXPECT_GE(bedding.Alpha(left + x, y + pen.paws), 128)
                << "node " << i << " at " << x << "," << y << " stands off the floor";
            EXPECT_GE(body.Alpha(left + x, y + pen.paws - kRimClearance), 128)
                << "node " << i << " at " << x << "," << y << " stands on the rim";
            for (int j = i + 1; j < way.nodes; ++j) {
                const auto [jx, jy] = way.points[size_t(j)];
                EXPECT_GE(std::hypot(jx - x, jy - y), pen.spacing) << "nodes " << i << " and " << j;
            }
        }
        // A walk is a straight line: all of it stays on the floor (a hop flies over whatever lies between).
        for (const auto& [a, b] : steps) {
            if (hops.count({a, b}))
                continue;
            const auto [ax, ay] = way.points[size_t(a)];
            const auto [bx, by] = way.points[size_t(b)];
            const int samples = int(std::hypot(bx - ax, by - ay)) + 1;
            int off = 0, rim = 0;
            for (int s = 0; s <= samples; ++s) {
                const float t = float(s) / float(samples);
                const float x = left + ax + (bx - ax) * t, y = ay + (by - ay) * t + pen.paws;
                off += bedding.Alpha(x, y) < 128;
                rim += body.Alpha(x, y - kRimClearance) < 128;
            }
            EXPECT_EQ(off, 0) << "the walk " << a << "-" << b << " leaves the floor";
            EXPECT_EQ(rim, 0) << "the walk " << a << "-" << b << " crosses the rim";
        }
    }
}
