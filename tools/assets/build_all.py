# Runs every generator in order; each writes its files under assets/ (or tools/assets/).
import importlib
import sys
import time

GENERATORS = ["gen_manifest", "gen_strings", "gen_ui", "gen_sounds", "gen_shop", "gen_licenses"]


def main():
    only = set(sys.argv[1:])
    for name in GENERATORS:
        if only and name not in only:
            continue
        started = time.time()
        importlib.import_module(name).main()
        print("  %-16s %.1f s" % (name, time.time() - started))


if __name__ == "__main__":
    main()
