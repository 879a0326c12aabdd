# PNG writer: 8-bit RGBA, no time stamps or text chunks, optimised losslessly without changing
# the colour type, and never more than 1024 pixels a side.
import subprocess
from PIL import Image
from .paths import asset_path

MAX_SIDE = 1024


def save_png(name, image):
    if not name.endswith(".png"):
        raise ValueError("%s: a picture name ends in .png" % name)
    image = image.convert("RGBA")
    if max(image.size) > MAX_SIDE:
        raise ValueError("%s: %dx%d is over %d pixels a side" % (name, image.width, image.height, MAX_SIDE))
    path = asset_path(name)
    # Pillow writes no tIME chunk; optipng keeps RGBA 8-bit (-nc -nb -np) and strips metadata.
    image.save(path, format="PNG", compress_level=9)
    subprocess.run(["optipng", "-quiet", "-o2", "-nc", "-nb", "-np", "-strip", "all", path], check=True)
    return path
