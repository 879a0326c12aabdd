# The game's three fonts (".mvec", by the project's converter from Debian's font files) and the
# particles' soft star (by the star generator from tools/stargen/shiny.star). Both tools are built
# by make.sh, which names their folder in TW_ASSET_TOOLS.
import os
import subprocess

from twassets.paths import ROOT, asset_path

FONTS = {
    "fonts/default.mvec": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "fonts/arial.mvec": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "fonts/kidprint.mvec": "/usr/share/fonts/opentype/comic-neue/ComicNeue-Regular.otf",
}
STARS = {"particles/shiny.png": os.path.join(ROOT, "tools", "stargen", "shiny.star")}


def tool(name):
    folder = os.environ.get("TW_ASSET_TOOLS")
    if not folder:
        raise SystemExit("gen_fonts: TW_ASSET_TOOLS must name the folder of mvecconv and stargen (make.sh sets it)")
    return os.path.join(folder, name)


def main():
    for name, source in FONTS.items():
        subprocess.run([tool("mvecconv/mvecconv"), source, asset_path(name)], check=True, stdout=subprocess.DEVNULL)
    for name, source in STARS.items():
        subprocess.run([tool("stargen/stargen"), source, asset_path(name)], check=True, stdout=subprocess.DEVNULL)


if __name__ == "__main__":
    main()
