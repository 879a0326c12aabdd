// The asset check: reads the manifest of every file the game opens, finds each name the way the
// engine does, loads what is present through the engine's own loaders and reports what breaks a
// stated limit. Missing files are counted, not failed.
#pragma once
#include <map>
#include <string>
#include <vector>

struct AssetEntry {
    std::string
        kind;  // image, anim, effect, music, strings, font, script, layout, waymap, events, tutorial, names, label
    std::string name;
    std::map<std::string, std::string>
        options;  // frames=N, mask=NAME, size=WxH, pot, loop, figure=NAME, feet=PERCENT, same=NAME (equal frame count)
};

struct AssetProblem {
    std::string name;
    std::string reason;
};

struct AssetReport {
    int files = 0, filesPresent = 0;
    int labels = 0, labelsPresent = 0;
    std::vector<std::string> missing;  // names of files and labels not made yet
    std::vector<AssetProblem> problems;
};

// Parses manifest text ("kind name [key=value | flag]..." lines, "#" comments); bad lines are problems.
std::vector<AssetEntry> ParseAssetManifest(const std::string& text, std::vector<AssetProblem>* problems);

// The file a name stands for, by the engine's rules ("" when none): the name itself, else the
// name with the first standard extension that exists; animations try ".xml", then ".anm".
std::string ResolveAssetName(const std::string& name, bool animation);

// Checks every entry against the asset tree the file system currently serves. The display, the
// asset manager and the folder map are the caller's to set up.
AssetReport CheckAssets(const std::vector<AssetEntry>& entries);

// The files under the folder `root` (names relative to it, sorted) that no entry stands for:
// neither an entry's own file nor the sheet or mask of an entry's animation. Such a file is never
// checked, and nothing says the game needs it: a page a generator draws that the inventory leaves
// out. Names are found as CheckAssets finds them, in the tree the file system serves.
std::vector<std::string> UnlistedAssetFiles(const std::vector<AssetEntry>& entries, const std::string& root);
