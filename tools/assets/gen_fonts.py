# The game's fonts (".mvec", by the project's converter from Debian's font files; the narrow
# kidprint writes the week board's four-digit amounts inside their cells, the bold narrow one its
# five) and the particles' soft star (by the star generator from tools/stargen/shiny.star). Both tools are built
# by make.sh, which names their folder in TW_ASSET_TOOLS.
import os
import subprocess

from twassets.paths import ROOT, asset_path

COMIC_NEUE = "/usr/share/fonts/opentype/comic-neue/ComicNeue-Regular.otf"
COMIC_NEUE_BOLD = "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf"
# Name: the source and the width kept, in percent.
FONTS = {
    "fonts/default.mvec": ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 100),
    "fonts/arial.mvec": ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 100),
    "fonts/kidprint.mvec": (COMIC_NEUE, 100),
    "fonts/kidprint_narrow.mvec": (COMIC_NEUE, 70),
    "fonts/kidprint_bold_narrow.mvec": (COMIC_NEUE_BOLD, 55),
}
STARS = {"particles/shiny.png": os.path.join(ROOT, "tools", "stargen", "shiny.star")}


def tool(name):
    folder = os.environ.get("TW_ASSET_TOOLS")
    if not folder:
        raise SystemExit("gen_fonts: TW_ASSET_TOOLS must name the folder of mvecconv and stargen (make.sh sets it)")
    return os.path.join(folder, name)


def main():
    for name, (source, width) in FONTS.items():
        subprocess.run([tool("mvecconv/mvecconv"), source, asset_path(name), str(width)], check=True,
                       stdout=subprocess.DEVNULL)
    for name, source in STARS.items():
        subprocess.run([tool("stargen/stargen"), source, asset_path(name)], check=True, stdout=subprocess.DEVNULL)


if __name__ == "__main__":
    main()
