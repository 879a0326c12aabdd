# Runs every generator in order; each writes its files under assets/ (or tools/assets/).
import importlib
import os
import runpy
import sys
import time

GENERATORS = ["gen_manifest", "gen_strings", "gen_ui", "gen_menus", "gen_sounds", "gen_shop", "gen_figures", "gen_animals", "gen_overlays", "gen_fittings", "gen_cages", "gen_decor", "gen_particles", "gen_licenses", "gen_fonts",
              "make_layouts", "make_ui_art"]
GENERATORS += ["gen_sfx", "gen_voices", "gen_music"]   # the shop's effects, voice lines and music
GENERATORS += ["gen_story"]   # the story's week event files and tutorials
GENERATORS += ["gen_progress"]   # the board between weeks and the calendar
GENERATORS += ["gen_screens"]   # the shop between weeks
GENERATORS += ["gen_screens_other"]   # the player list
# Generators that live beside the code they serve, run as scripts.
SCRIPTS = {
    "make_layouts": os.path.join("..", "layouts", "make_layouts.py"),
    "make_ui_art": os.path.join("..", "uiart", "make_ui_art.py"),
}


def main():
    only = set(sys.argv[1:])
    for name in GENERATORS:
        if only and name not in only:
            continue
        started = time.time()
        if name in SCRIPTS:
            runpy.run_path(os.path.join(os.path.dirname(os.path.abspath(__file__)), SCRIPTS[name]), run_name="__main__")
        else:
            importlib.import_module(name).main()
        print("  %-16s %.1f s" % (name, time.time() - started))


if __name__ == "__main__":
    main()
