// The asset check: broken files, event scripts, figures, sounds and name resolution.
#include "tools/assets/check/asset_check.h"
#include "tools/assets/check/event_check.h"
#include "engine/core/path_map.h"
#include "engine/graphics/animation_record.h"
#include "engine/graphics/lua_particle_system.h"
#include "engine/graphics/particle_renderer.h"
#include "engine/graphics/tests/anim_fixtures.h"
#include "engine/graphics/tests/graphics_fixture.h"
#include "engine/script/script.h"
#include "engine/sound/tests/ogg_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::vector<uint8_t> Png(int width, int height) {
    PngFixture f;
    f.width = width;
    f.height = height;
    f.colourType = 6;
    f.samples.assign(size_t(width * height * 4), 0x80);
    return MakePng(f);
}

std::vector<uint8_t> Anm(int frames) {
    AnmBytes anm;
    anm.Header(2, "sheet.png", "", uint32_t(frames));
    for (int i = 0; i < frames; ++i)
        anm.Frame(2, 4, 4, i * 8, 0, 8, 8, 1.0f, {}, "f");
    return anm.bytes;
}

// A sheet of frames side by side, each w x h, opaque from the top down to its sole row.
std::vector<uint8_t> FigureSheet(int w, int h, std::initializer_list<int> soleRows) {
    PngFixture f;
    f.width = w * int(soleRows.size());
    f.height = h;
    f.colourType = 6;
    f.samples.assign(size_t(f.width * h * 4), 0);
    int frame = 0;
    for (int sole : soleRows) {
        for (int y = 0; y <= sole; ++y)
            for (int x = frame * w + 2; x < frame * w + w - 2; ++x)
                f.samples[size_t(y * f.width + x) * 4 + 3] = 0xff;
        ++frame;
    }
    return MakePng(f);
}

std::vector<uint8_t> FigureAnm(const std::string& sheet, int w, int h, int frames) {
    AnmBytes anm;
    anm.Header(2, sheet, "", uint32_t(frames));
    for (int i = 0; i < frames; ++i)
        anm.Frame(2, w / 2, h / 2, i * w, 0, w, h, 1.0f, {}, "f");
    return anm.bytes;
}

// Mono Ogg Vorbis at 22,050 Hz of the samples wave(t) gives for t in seconds.
std::vector<uint8_t> EncodeWave(double seconds, const std::function<double(double)>& wave) {
    constexpr int kRate = 22050;
    return ::EncodeWave(seconds, kRate, 1, 7, 0.5f, [&wave](long frame, int) { return wave(double(frame) / kRate); });
}

// A 100 Hz tone: whole cycles in a second make a seamless loop; half a cycle more does not.
double Tone(double t, double level = 0.5) { return level * std::cos(2 * M_PI * 100 * t); }

// A 19 x 17 floor, column by column, free except the cells listed.
std::string Floor(std::initializer_list<std::pair<int, int>> blocked) {
    std::string text;
    for (int x = 0; x < 19; ++x) {
        for (int y = 0; y < 17; ++y) {
            bool b = false;
            for (auto [bx, by] : blocked)
                b = b || (bx == x && by == y);
            text += b ? "1 " : "0 ";
        }
        text += "\n";
    }
    return text;
}

// Six nodes on a line, each route stepping toward its goal, unless `loop` sends 0 -> 5 back and forth.
std::string WayMap(bool loop) {
    std::string text = "6\n";
    for (int i = 0; i < 6; ++i)
        text += std::to_string(i * 10) + " 5\n";
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 6; ++column) {
            int next = row == column ? row : (column > row ? row + 1 : row - 1);
            if (loop && row == 1 && column == 5)
                next = 0;
            text += std::to_string(next) + " ";
        }
        text += "\n";
    }
    return text + "0 1 0\n";
}

const char kStrings[] =
    "<Workbook><Table>\n"
    "<Row><Cell><Data ss:Type=\"String\">windowtitle</Data></Cell><Cell><Data "
    "ss:Type=\"String\">Shop</Data></Cell></Row>\n"
    "<Row><Cell><Data ss:Type=\"String\">broken</Data></Cell><Cell><Data ss:Type=\"String\">50% "
    "off</Data></Cell></Row>\n"
    "</Table></Workbook>\n";

// A file to write, its manifest line ("" = none) and the reason it must fail with ("" = passes).
struct FileCase {
    const char* file;
    std::vector<uint8_t> bytes;
    const char* manifest;
    const char* reason;
};

class AssetCheckTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        ASSERT_TRUE(OpenDisplay(false));
    }
    AssetReport Check(const std::string& manifest) {
        std::vector<AssetProblem> problems;
        const std::vector<AssetEntry> entries = ParseAssetManifest(manifest, &problems);
        EXPECT_TRUE(problems.empty());
        return CheckAssets(entries);
    }
    // Writes each file, checks the manifest lines together and expects each line's reason.
    void ExpectReasons(const std::vector<FileCase>& cases) {
        std::string manifest;
        for (const FileCase& c : cases) {
            WriteAsset(c.file, c.bytes);
            manifest += std::string(c.manifest) + "\n";
        }
        const AssetReport report = Check(manifest);
        for (const FileCase& c : cases) {
            if (*c.manifest == '\0')
                continue;
            const std::string name = std::string(c.manifest).substr(std::string(c.manifest).find(' ') + 1);
            const std::string found = ProblemOf(report, name.substr(0, name.find(' ')));
            if (*c.reason == '\0')
                EXPECT_EQ(found, "") << c.file;
            else
                EXPECT_NE(found.find(c.reason), std::string::npos) << c.file << " reported: " << found;
        }
    }
    static std::string ProblemOf(const AssetReport& report, const std::string& name) {
        std::string all;
        for (const AssetProblem& p : report.problems)
            if (p.name == name)
                all += p.reason + ";";
        return all;
    }
};

}  // namespace

// Each broken file is reported with its name and why; sound files of each kind pass.
TEST_F(AssetCheckTest, BrokenFilesFailWithTheirReason) {
    const std::vector<FileCase> cases = {
        {"images/good.png", Png(20, 10), "image images/good.png size=20x10", ""},
        {"images/garbage.png", Bytes("not a png"), "image images/garbage.png", "does not load as a picture"},
        {"images/huge.png", Png(1100, 2), "image images/huge.png", "does not load as a picture"},
        {"images/small.png", Png(20, 10), "image images/small.png size=30x10", "is 20x10, must be 30x10"},
        {"particles/odd.png", Png(32, 16), "image particles/odd.png pot", "not a power-of-two square"},
        // A sibling animation of the same stem is what the game would read.
        {"images/shadowed.xml", Bytes("<sequence/>"), "", ""},
        {"images/shadowed.png", Png(8, 8), "image images/shadowed.png", "finds images/shadowed.xml instead"},
        {"anims/sheet.png", Png(32, 8), "", ""},
        {"anims/walk.anm", Anm(4), "anim anims/walk.anm frames=4", ""},
        {"anims/few.anm", Anm(2), "anim anims/few.anm frames=3", "2 frames, needs at least 3"},
        // The engine itself refuses a frame outside the sheet.
        {"anims/past.anm", Anm(5), "anim anims/past.anm", "does not load as an animation"},
        {"anims/text.anm", Bytes("<sequence/>"), "anim anims/text.anm", "does not load as an animation"},
        {"audio/sfx/short.ogg", EncodeTone(1.5, 22050, 1, 1), "effect audio/sfx/short.ogg", ""},
        {"audio/sfx/long.ogg", EncodeTone(2.5, 22050, 1, 2), "effect audio/sfx/long.ogg", "keep to 2.0 s"},
        {"audio/music/song.ogg", EncodeTone(2.5, 22050, 2, 3), "music audio/music/song.ogg", ""},
        {"scripts/bad.lua", Bytes("x = = 1\n"), "script scripts/bad.lua", "does not compile"},
        {"scripts/menu.lua", Bytes("t = { label='windowtitle' }\nu = { label='nolabel' }\n"), "script scripts/menu.lua",
         "\"nolabel\", which strings.xml lacks"},
        {"strings.xml", Bytes(kStrings), "strings strings.xml", ""},
        {"events/events01.dat", Bytes("! setshiftlength 45\r\n"), "events events/events01.dat", "carriage return"},
        {"events/events02.dat", Bytes("# week two\n170 spawnpet\n"), "events events/events02.dat",
         "line 2: unknown command \"spawnpet\""},
        {"events/events03.dat", Bytes("! setshiftlength 90\n-1 spawncustomer random\n"), "events events/events03.dat",
         ""},
        {"tutorials/base.tut", Bytes("showmessage 10 10 windowtitle\nwaitfor click\nend\nnonsense\n"),
         "tutorial tutorials/base.tut", ""},
        {"tutorials/mop.tut", Bytes("showmessage 10 10 mopping\n"), "tutorial tutorials/mop.tut",
         "\"mopping\", which strings.xml lacks"},
        {"layouts/obstacle_base.lay", Bytes(Floor({{1, 7}})), "layout layouts/obstacle_base.lay",
         "cell (1, 7) must stay free"},
        {"layouts/shop01.lay", Bytes("1 2 3\n"), "layout layouts/shop01.lay", "3 words"},
        {"cages/puppypen.way", Bytes(WayMap(true)), "waymap cages/puppypen.way", "no route from node 0 to 5"},
        {"cages/kittykage.way", Bytes(WayMap(false)), "waymap cages/kittykage.way", ""},
        {"cages/hedge_cage.way", Bytes("3 0 0 1 1 2 2\n"), "waymap cages/hedge_cage.way", "needs at least 4"},
        {"pet_names.txt", Bytes("Rex\nMax Power\n"), "names pet_names.txt", "\"Max Power\" is more than one word"},
        {"credits.txt", Bytes("[Art]|Jo\nThanks\n"), "credits credits.txt", ""},
        {"credits/long.txt", Bytes("ok\n" + std::string(1024, 'x') + "\n"), "credits credits/long.txt",
         "line 2 is longer than 1023 bytes"},
        {"credits/open.txt", Bytes("[Art|Jo\n"), "credits credits/open.txt", "line 1: a \"[\" is never closed"},
        {"credits/crlf.txt", Bytes("Art\r\n"), "credits credits/crlf.txt", "carriage return"},
        {"credits/empty.txt", Bytes("\n  \n"), "credits credits/empty.txt", "no credits in it"},
        {"fonts/kidprint.mvec", Bytes(std::string("MVC4\x05\0\0\0\0\0\0\0", 12)), "font fonts/kidprint.mvec",
         "glyph table runs past"},
    };
    ExpectReasons(cases);
}

// Each line of an event script is held to its command's arguments, the names the game resolves and
// what its week may use by then.
TEST(EventScriptCheck, LinesAreHeldToTheirCommandsAndTheirWeek) {
    const struct {
        const char* file;
        const char* line;
        const char* problem;  // "" when sound
    } cases[] = {
        {"events/events01.dat", "40 spawnspecificcustomer man red any fish no no no no", ""},
        {"events/events01.dat", "40 spawnspecificcustomer random random random random", ""},
        {"events/events01.dat", "40 spawncustomer western", ""},
        {"events/events01.dat", "-1 spawncustomer random", ""},
        {"events/events01.dat", "0 spawncustomer man", "time 0 never comes"},
        {"events/events01.dat", "inf spawncustomer man", "does not start with a time"},
        {"events/events01.dat", "40 spawncustomer girl", "a girl before week 7"},
        {"events/events01.dat", "40 spawncustomer butcher", "no customer type \"butcher\""},
        {"events/events01.dat", "40 spawnspecificcustomer man red any rabbit", "red rabbit before week 3"},
        {"events/events01.dat", "40 spawnspecificcustomer man random any kitten", "a kitten before week 15"},
        {"events/events01.dat", "40 spawnspecificcustomer man green any bird", "no green bird exists"},
        {"events/events01.dat", "40 spawnspecificcustomer man red any", "takes type, colour, colour2, species"},
        {"events/events04.dat", "40 spawnspecificcustomer man red any fish no bowl", "a bowl wish before week 5"},
        {"events/events05.dat", "40 spawnspecificcustomer man red any fish no bowl", ""},
        {"events/events05.dat", "40 spawnspecificcustomer man red any fish no no no vet", "a vet wish before week 6"},
        {"events/events19.dat", "40 spawnspecificcustomer man red any fish no yes yes", "gravel wish before week 20"},
        {"events/events22.dat", "40 spawnspecificcustomer man red any fish yes", "accessory wish before week 23"},
        {"events/events09.dat", "! setescapetimer 40 20", "escapes before week 10"},
        {"events/events10.dat", "! setescapetimer 40 20", ""},
        {"events/events10.dat", "! setescapetimer 40", "takes a base and a range"},
        {"events/events09.dat", "30 escapewalk 0 3 4", "a loose pet before week 10"},
        {"events/events12.dat", "30 escapewalk 0 3", "takes n, or n x y"},
        {"events/events03.dat", "! addpet 2 red rabbit", ""},
        {"events/events03.dat", "! addpet 2 red puppy", "\"red puppy\" names no pet for sale"},
        {"events/events03.dat", "! addpet two red rabbit", "takes a count, a colour and a species"},
        {"events/events03.dat", "! addpet -100 red rabbit", "addpet -100 is not -20..20 without 0"},
        {"events/events03.dat", "! addpet 2147483647 red rabbit", "addpet 2147483647 is not -20..20"},
        {"events/events03.dat", "! addpet 0 red rabbit", "addpet 0 is not -20..20"},
        {"events/events03.dat", "! addpet -20 red rabbit", ""},
        {"events/events03.dat", "! setshiftlength 3601", "is not 0..3600 s"},
        {"events/events03.dat", "! setshiftlength", "setshiftlength takes seconds, not 0 words"},
        {"events/events03.dat", "10 setmess 0.5 fish tank", ""},
        {"events/events03.dat", "10 setfood 0.5 mop", "\"mop\" names no cage"},
        {"events/events03.dat", "10 setcustomermood 0 1.5", "mood 1.5 is not 0..1"},
        {"events/events03.dat", "10 setcustomerstate 0 dance", "no state \"dance\""},
        {"events/events03.dat", "10 setcustomerdesire 0 red bird", "a wish for red bird before week 19"},
        {"events/events03.dat", "10 spawnantagonist now", "takes no words"},
        {"events/events03.dat", "10 showmessage 10 10 windowtitle", "\"showmessage\" belongs in tutorials"},
        {"events/events03.dat", "10 waitfor click", "\"waitfor\" belongs in tutorials"},
        {"events/events03.dat", "10 pointat fish tank", "the pointer is shown and never hidden"},
        {"events/events03.dat", "10 pointat fish tank\n5 pointat nothing", ""},
        {"events/events03.dat", "10 pointat red dragon", "\"red dragon\" names no pet for sale"},
        {"events/events03.dat", "10 frobnicate", "unknown command \"frobnicate\""},
        {"tutorials/base.tut", "settarget bowl water station", ""},
        {"tutorials/base.tut", "settarget anyfish", ""},
        {"tutorials/base.tut", "pointat customer x", "customer takes an index"},
        {"tutorials/base.tut", "waitfor completion vet station", ""},
        {"tutorials/base.tut", "waitfor 3001", "waitfor 3001 is not 0..3000 ticks"},
        {"tutorials/base.tut", "waitfor soon", "neither an event nor a number"},
        {"tutorials/base.tut", "setshoptarget tab 1", "belongs in the shopping tutorial"},
        {"tutorials/shopping.tut", "setshoptarget tab 8", ""},
        {"tutorials/shopping.tut", "setshoptarget tab 9", "tab 9 is not 0..8"},
        {"tutorials/shopping.tut", "setshoptarget sell -1", "card -1 is below 0"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> labels;
        const bool tutorial = std::string(c.file).find(".tut") != std::string::npos;
        const std::string problem = CheckEventScript(c.file, std::string(c.line) + "\n", tutorial, &labels);
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "") << c.file << ": " << c.line;
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.file << ": " << c.line << " gave " << problem;
        }
    }
}

// A figure keeps one frame size over all its facings and poses, and every frame's lowest opaque row
// ends on its feet line (a share of the frame height) give or take 2 px; paired jumps match.
TEST_F(AssetCheckTest, FiguresKeepOneSizeTheirFeetOnTheLineAndJumpsPaired) {
    const std::vector<FileCase> cases = {
        {"fig/ll.png", FigureSheet(10, 20, {17, 16, 19}), "", ""},
        {"fig/a_ll.anm", FigureAnm("ll.png", 10, 20, 3), "anim fig/a_ll.anm figure=a feet=90", ""},
        {"fig/a_still.png", FigureSheet(10, 20, {19}), "image fig/a_still.png figure=a feet=100", ""},
        {"fig/lf.png", FigureSheet(10, 22, {19}), "", ""},
        {"fig/a_lf.anm", FigureAnm("lf.png", 10, 22, 1), "anim fig/a_lf.anm figure=a feet=90",
         "frame 0 is 10x22, but fig/a_ll.anm of figure a is 10x20"},
        {"fig/high.png", FigureSheet(10, 20, {17, 12}), "", ""},
        {"fig/b_ll.anm", FigureAnm("high.png", 10, 20, 2), "anim fig/b_ll.anm figure=b feet=90",
         "frame 1: lowest opaque row 12, the feet line of 90 % is row 18"},
        {"fig/b_low.png", FigureSheet(10, 20, {19}), "image fig/b_low.png figure=b feet=80",
         "lowest opaque row 19"},
        {"fig/c_empty.png", FigureSheet(10, 20, {-1}), "image fig/c_empty.png feet=90", "lowest opaque row -1"},
        {"jump/up.anm", FigureAnm("fig/ll.png", 10, 20, 3), "anim jump/up.anm same=jump/down.anm",
         "3 frames, but jump/down.anm has 2"},
        {"jump/down.anm", FigureAnm("fig/ll.png", 10, 20, 2), "anim jump/down.anm", ""},
        {"jump/even_up.anm", FigureAnm("fig/ll.png", 10, 20, 2), "anim jump/even_up.anm same=jump/down.anm", ""},
    };
    ExpectReasons(cases);
}

// Sounds: a level that clips or sits off centre, a loop that jumps at its join and a voice list
// whose lines differ more than twice in length each fail with the file's name.
TEST_F(AssetCheckTest, SoundsKeepTheirLevelsLoopsAndListLengths) {
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
        const char* manifest;
        const char* reason;  // "" = passes
    };
    const Case cases[] = {
        {"audio/sfx/loud.ogg", EncodeWave(0.5, [](double t) { return Tone(t, 1.0); }), "effect audio/sfx/loud.ogg",
         "must stay below -0.5 dBFS"},
        {"audio/sfx/quiet.ogg", EncodeWave(0.5, [](double t) { return Tone(t, 0.9); }), "effect audio/sfx/quiet.ogg",
         ""},
        {"audio/sfx/offset.ogg", EncodeWave(0.5, [](double t) { return 0.2 + Tone(t, 0.3); }),
         "effect audio/sfx/offset.ogg", "DC offset"},
        {"audio/sfx/mop_loop.ogg", EncodeWave(1.0, [](double t) { return Tone(t); }), "effect audio/sfx/mop_loop.ogg",
         ""},
        // Named as a loop, or marked as one in the manifest.
        {"audio/sfx/jump_loop.ogg", EncodeWave(1.005, [](double t) { return Tone(t); }),
         "effect audio/sfx/jump_loop.ogg", "loop jumps by"},
        {"audio/music/season.ogg", EncodeWave(3.005, [](double t) { return Tone(t); }),
         "music audio/music/season.ogg loop", "loop jumps by"},
        {"audio/music/jingle.ogg", EncodeWave(3.005, [](double t) { return Tone(t); }), "music audio/music/jingle.ogg",
         ""},
        // Lines of one voice and kind: 0.5 s beside 1.2 s is too unlike; 0.5 s beside 0.9 s is fine.
        {"audio/sfx/man/man_ready_1.ogg", EncodeWave(0.5, [](double t) { return Tone(t); }),
         "effect audio/sfx/man/man_ready_1.ogg", ""},
        {"audio/sfx/man/man_ready_2.ogg", EncodeWave(1.2, [](double t) { return Tone(t); }),
         "effect audio/sfx/man/man_ready_2.ogg",
         "more than twice the shortest line of its list (audio/sfx/man/man_ready_1"},
        {"audio/sfx/man/man_denial_1.ogg", EncodeWave(0.5, [](double t) { return Tone(t); }),
         "effect audio/sfx/man/man_denial_1.ogg", ""},
        {"audio/sfx/man/man_denial_2.ogg", EncodeWave(0.9, [](double t) { return Tone(t); }),
         "effect audio/sfx/man/man_denial_2.ogg", ""},
    };
    std::string manifest;
    for (const Case& c : cases) {
        WriteAsset(c.file, c.bytes);
        manifest += std::string(c.manifest) + "\n";
    }
    const AssetReport report = Check(manifest);
    for (const Case& c : cases) {
        const std::string found = ProblemOf(report, c.file);
        if (*c.reason == '\0')
            EXPECT_EQ(found, "") << c.file;
        else
            EXPECT_NE(found.find(c.reason), std::string::npos) << c.file << " reported: " << found;
    }
}

TEST_F(AssetCheckTest, MissingFilesAndLabelsAreCountedNotFailed) {
    WriteAsset("strings.xml", Bytes(kStrings));
    WriteAsset("cursor/cursor_h.png", Png(32, 32));
    WriteAsset("doors/door.anm", Anm(2));  // its sheet is missing: present but broken
    const AssetReport report = Check(
        "strings strings.xml\n"
        "image cursor/cursor_h.png\nimage cursor/grab_h.png\n"
        "anim doors/door.anm frames=2\nanim shop_cat/sc_ll frames=10\n"
        "label windowtitle\nlabel quitmain\nlabel broken\n");
    EXPECT_EQ(report.files, 5);
    EXPECT_EQ(report.filesPresent, 3);
    EXPECT_EQ(report.labels, 3);
    EXPECT_EQ(report.labelsPresent, 1);  // a lone "%" breaks "broken" as surely as a missing row
    EXPECT_EQ(report.missing,
              (std::vector<std::string>{"cursor/grab_h.png", "shop_cat/sc_ll", "label quitmain", "label broken"}));
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_EQ(report.problems[0].name, "doors/door.anm");
}

// A file that no entry stands for is named: a drawn page the inventory left out, an old sheet. An
// entry's file, found with or without its extension, and its animation's sheet are listed.
TEST_F(AssetCheckTest, FilesNoEntryStandsForAreNamed) {
    WriteAsset("screens/help1.png", Png(4, 4));
    WriteAsset("screens/help2.png", Png(4, 4));
    WriteAsset("doors/door.anm", Anm(2));
    WriteAsset("doors/sheet.png", Png(16, 8));
    WriteAsset("doors/old_sheet.png", Png(16, 8));
    WriteAsset("scripts/help.lua", Bytes("page = 1\n"));
    std::vector<AssetProblem> problems;
    const std::vector<AssetEntry> entries = ParseAssetManifest(
        "image screens/help1.png\nimage screens/help3.png\nanim doors/door\nscript scripts/help\nlabel help2\n",
        &problems);
    ASSERT_TRUE(problems.empty());
    EXPECT_EQ(UnlistedAssetFiles(entries, mRoot + "/assets"),
              (std::vector<std::string>{"doors/old_sheet.png", "screens/help2.png"}));
}

// Names are completed as the engine completes them: ".xml" before ".anm" before ".png".
TEST_F(AssetCheckTest, NamesResolveInTheEngineOrder) {
    WriteAsset("a/pic.png", Png(4, 4));
    WriteAsset("a/both.anm", Anm(1));
    WriteAsset("a/both.xml", Bytes("<sequence/>"));
    WriteAsset("a/sheet.png", Png(8, 8));
    WriteAsset("a/Upper.png", Png(4, 4));
    EXPECT_EQ(ResolveAssetName("a/pic", false), "a/pic.png");
    EXPECT_EQ(ResolveAssetName("a/pic", true), "");
    EXPECT_EQ(ResolveAssetName("a/both", true), "a/both.xml");
    EXPECT_EQ(ResolveAssetName("A/PIC.PNG", false), "A/PIC.PNG");  // lookups ignore letter case
    EXPECT_EQ(ResolveAssetName("a/upper", false), "a/upper.png");
}

// The game's own tree: every file the manifest names that exists loads and keeps its limits.
class GameAssetsTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        ASSERT_TRUE(OpenDisplay(false));
        ClearAssetNameMap();
        SetAssetFolder(TString(TW_SOURCE_DIR "/assets"));
        ScanAssetFolder(TString(TW_SOURCE_DIR "/assets"), "");
    }
};

TEST_F(GameAssetsTest, EveryPresentFileLoadsWithinItsLimits) {
    std::vector<AssetProblem> problems;
    const std::vector<AssetEntry> entries =
        ParseAssetManifest(ReadAll(TW_SOURCE_DIR "/tools/assets/manifest.txt"), &problems);
    ASSERT_GT(entries.size(), 1000u);
    EXPECT_TRUE(problems.empty());
    const AssetReport report = CheckAssets(entries);
    for (const AssetProblem& p : report.problems)
        ADD_FAILURE() << p.name << ": " << p.reason;
    std::printf("assets: %d of %d present (labels: %d of %d)\n", report.filesPresent, report.files,
                report.labelsPresent, report.labels);
    std::ofstream missing(TW_ASSET_MISSING_LIST, std::ios::trunc);
    for (const std::string& name : report.missing)
        missing << name << "\n";
    std::printf("missing names listed in %s\n", TW_ASSET_MISSING_LIST);
}

// A file the inventory leaves out would never be checked, nor known to be needed (a fifth help
// page drawn but not listed): every file of the tree is listed, but for the few the game never
// opens.
TEST_F(GameAssetsTest, EveryFileIsInTheManifest) {
    std::vector<AssetProblem> problems;
    const std::vector<AssetEntry> entries =
        ParseAssetManifest(ReadAll(TW_SOURCE_DIR "/tools/assets/manifest.txt"), &problems);
    ASSERT_TRUE(problems.empty());
    // The folder's description, the art's licences, and the cross-sell screen with its pictures,
    // opened only beside an "xsell/xsell.xml" that the data does not hold.
    const auto unopened = [](const std::string& name) {
        for (const char* folder : {"licenses/", "xsell/", "images/ui/"})
            if (name.rfind(folder, 0) == 0)
                return true;
        return name == "README.md";
    };
    for (const std::string& name : UnlistedAssetFiles(entries, TW_SOURCE_DIR "/assets"))
        if (!unopened(name))
            ADD_FAILURE() << name << " is missing from tools/assets/twassets/inventory.py";
}

// Rules of the whole tree: lower-case names (lookups lower-case them, so "X.png" is never found on
// disk), and LF-only text.
TEST_F(GameAssetsTest, FileNamesAreLowerCaseAndTextHasNoCarriageReturns) {
    const fs::path root(TW_SOURCE_DIR "/assets");
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = fs::relative(entry.path(), root).generic_string();
        if (relative == "README.md")  // the folder's own description, not game data
            continue;
        for (char c : relative)
            if (c >= 'A' && c <= 'Z') {
                ADD_FAILURE() << relative << ": upper-case letter in an asset name";
                break;
            }
        if (!entry.is_regular_file())
            continue;
        const std::string extension = entry.path().extension().string();
        for (const char* text : {".lua", ".xml", ".lay", ".way", ".dat", ".tut", ".txt"})
            if (extension == text && ReadAll(entry.path().string()).find('\r') != std::string::npos)
                ADD_FAILURE() << relative << ": carriage return in a text file";
    }
}

// The packer writes both animation forms from one frame list: read back through the engine's two
// readers they give the same frames, and the same frames as the walk the game ships.
TEST_F(GameAssetsTest, BothAnimationFormsReadBackTheSameFrames) {
    const std::string data = "::" TW_SOURCE_DIR "/tools/assets/check/tests/data/walk_both_forms";
    TAnimationRecord binary, xml, shipped;
    ASSERT_TRUE(ReadAnimationBinary(TString((data + ".anm").c_str()), &binary));
    ASSERT_TRUE(ReadAnimationXml(TString((data + ".xml").c_str()), &xml));
    ASSERT_TRUE(ReadAnimationBinary(TString("customers/dad/dad_ll.anm"), &shipped));
    ASSERT_EQ(binary.mFrameCount, xml.mFrameCount);
    ASSERT_EQ(shipped.mFrameCount, binary.mFrameCount);
    EXPECT_GE(binary.mFrameCount, 7);
    EXPECT_TRUE(binary.mImageName == xml.mImageName);
    EXPECT_EQ(binary.mImageW, xml.mImageW);
    EXPECT_EQ(binary.mImageH, xml.mImageH);
    for (size_t i = 0; i < binary.mFrames.size(); ++i) {
        const TAnimFrame& b = binary.mFrames[i];
        for (const TAnimFrame* other : {&xml.mFrames[i], &shipped.mFrames[i]}) {
            EXPECT_EQ(b.mX, other->mX) << "frame " << i;
            EXPECT_EQ(b.mY, other->mY) << "frame " << i;
            EXPECT_EQ(b.mW, other->mW) << "frame " << i;
            EXPECT_EQ(b.mH, other->mH) << "frame " << i;
            EXPECT_EQ(b.mRegX, other->mRegX) << "frame " << i;
            EXPECT_EQ(b.mRegY, other->mRegY) << "frame " << i;
        }
        EXPECT_TRUE(b.mName == xml.mFrames[i].mName) << "frame " << i;
    }
}

// Each effect as its owners run it: nothing until switched on, particles while on, and none left
// once it has been off for the time the owner keeps drawing it (alive past that, they would vanish
// in mid-flight). The scripts are plain ASCII text, as the game reads them bytewise.
TEST_F(GameAssetsTest, ParticleEffectsEmitOnlyWhileOnAndEndWithinTheirFade) {
    struct Case {
        const char* name;
        int emitTicks;  // 20 ms each
        int fadeTicks;
    };
    const Case cases[] = {{"sparkles", 50, 60}, {"bubbles", 5, 80},       {"smileys", 50, 80},
                          {"hearts", 50, 80},   {"angry", 50, 80},        {"coin", 50, 80},
                          {"water", 220, 20},   {"gravel_brown", 220, 20}, {"gravel_purple", 220, 20},
                          {"gravel_green", 220, 20}, {"gravel_straw", 220, 20},
                          {"leaves", 500, 750}};  // leaves: a whole fall, then at most 15 s to land
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string("particles/ptcl_") + c.name + ".lua";
        const std::string text = ReadAll(TW_SOURCE_DIR "/assets/" + name);
        for (unsigned char ch : text)
            ASSERT_TRUE(ch != '\r' && ch < 128) << "byte " << int(ch);
        TLuaParticleSystem::SeedRandom(7);
        TLuaParticleSystem system;
        ASSERT_TRUE(system.Load(TString(name.c_str())));
        auto* renderer = dynamic_cast<T2dParticleRenderer*>(system.GetRenderer());
        ASSERT_NE(renderer, nullptr);
        EXPECT_NE(renderer->GetTexture(), nullptr) << "no texture";
        for (int i = 0; i < 10; i++)
            system.Update(20);
        EXPECT_EQ(system.GetLiveCount(), 0) << "emits while off";
        system.GetScript()->DoLuaString("kActive = 1;");
        for (int i = 0; i < c.emitTicks; i++)
            system.Update(20);
        EXPECT_GT(system.GetLiveCount(), 0) << "nothing while on";
        system.GetScript()->DoLuaString("kActive = 0;");
        for (int i = 0; i < c.fadeTicks; i++)
            system.Update(20);
        EXPECT_EQ(system.GetLiveCount(), 0) << "particles outlive the fade";
    }
    EXPECT_EQ(CountLogged("Lua error"), 0);
}
