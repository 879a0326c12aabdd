# Licence texts of the fonts whose outlines and pictures the generated art uses, and of the speech
# synthesiser whose output the voice lines are made from, copied from the Debian packages that ship them.
import shutil
from twassets.paths import asset_path

SOURCES = {
    "licenses/noto-color-emoji.txt": "/usr/share/doc/fonts-noto-color-emoji/copyright",   # emoji pictures
    "licenses/comic-neue.txt": "/usr/share/doc/fonts-comic-neue/copyright",               # lettering, kidprint font
    "licenses/dejavu-fonts.txt": "/usr/share/doc/fonts-dejavu-core/copyright",            # default and arial fonts
    "licenses/espeak-ng.txt": "/usr/share/doc/espeak-ng-data/copyright",                  # voice lines' babble
}


def main():
    for name, source in SOURCES.items():
        shutil.copyfile(source, asset_path(name))


if __name__ == "__main__":
    main()
