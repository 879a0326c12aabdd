# tools/assets/manifest.txt: the inventory the asset check reads.
import os
from twassets import inventory

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    with open(os.path.join(HERE, "manifest.txt"), "wb") as out:
        out.write(inventory.manifest_text().encode("ascii"))


if __name__ == "__main__":
    main()
