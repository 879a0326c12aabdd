# Writes one PNG of every picture under assets/ and the first frame of every animation, each
# labelled with its name, on a checkerboard that shows transparency.
#   /usr/bin/python3 tools/assets/contact_sheet.py [output.png]   (default build/previews/contact_sheet.png)
import os
import struct
import sys
import xml.etree.ElementTree as ET
from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from twassets.paths import ROOT, ASSETS  # noqa: E402

CELL_W, CELL_H, THUMB_H, COLUMNS = 170, 160, 128, 10
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def read_anm(path):
    """(sheet file, first frame rectangle) of a binary animation."""
    data = open(path, "rb").read()
    pos = [12]

    def string():
        n = struct.unpack_from("<I", data, pos[0])[0]
        text = data[pos[0] + 4:pos[0] + 4 + n].decode("latin-1")
        pos[0] += 4 + n
        return text

    version = struct.unpack_from("<I", data, 8)[0]
    string(), string()
    pos[0] += 4 + 16 + (16 if version == 1 else 0)
    image = string()
    string()
    pos[0] += 4
    count = struct.unpack_from("<I", data, pos[0])[0]
    if count == 0:
        return image, None
    _, _, x, y, w, h = struct.unpack_from("<6i", data, pos[0] + 4)
    return image, (x, y, w, h)


def read_xml(path):
    seq = ET.parse(path).getroot()
    if seq.tag != "sequence":
        seq = seq.find("sequence")
    frame = seq.find("framelist/frame")
    rect = tuple(int(frame.get(k, "0")) for k in ("x", "y", "w", "h")) if frame is not None else None
    return seq.find("img").get("name"), rect


def collect():
    pictures, sheets = [], set()
    for folder, _, files in sorted(os.walk(ASSETS)):
        for f in sorted(files):
            path = os.path.join(folder, f)
            rel = os.path.relpath(path, ASSETS)
            if f.endswith(".anm") or (f.endswith(".xml") and rel != "strings.xml"):
                try:
                    image, rect = read_anm(path) if f.endswith(".anm") else read_xml(path)
                except Exception:   # a broken file shows as an empty cell
                    pictures.append((rel, None))
                    continue
                sheet = os.path.join(folder, image)
                sheets.add(os.path.normpath(sheet))
                if rect and os.path.exists(sheet):
                    pictures.append((rel, Image.open(sheet).convert("RGBA").crop((rect[0], rect[1],
                                                                                 rect[0] + rect[2],
                                                                                 rect[1] + rect[3]))))
                else:
                    pictures.append((rel, None))
    for folder, _, files in sorted(os.walk(ASSETS)):
        for f in sorted(files):
            path = os.path.normpath(os.path.join(folder, f))
            if f.endswith(".png") and path not in sheets:
                pictures.append((os.path.relpath(path, ASSETS), Image.open(path).convert("RGBA")))
    return sorted(pictures, key=lambda p: p[0])


def checker(w, h, size=8):
    board = Image.new("RGBA", (w, h), (236, 236, 236, 255))
    d = ImageDraw.Draw(board)
    for y in range(0, h, size):
        for x in range((y // size % 2) * size, w, size * 2):
            d.rectangle((x, y, x + size - 1, y + size - 1), fill=(206, 206, 206, 255))
    return board


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "previews", "contact_sheet.png")
    pictures = collect()
    rows = (len(pictures) + COLUMNS - 1) // COLUMNS
    sheet = Image.new("RGBA", (COLUMNS * CELL_W, max(1, rows) * CELL_H), (255, 255, 255, 255))
    font = ImageFont.truetype(FONT, 10)
    d = ImageDraw.Draw(sheet)
    for i, (name, pic) in enumerate(pictures):
        x0, y0 = (i % COLUMNS) * CELL_W, (i // COLUMNS) * CELL_H
        sheet.paste(checker(CELL_W - 10, THUMB_H), (x0 + 5, y0 + 4))
        if pic is not None:
            scale = min((CELL_W - 10) / pic.width, THUMB_H / pic.height, 2.0)
            thumb = pic.resize((max(1, int(pic.width * scale)), max(1, int(pic.height * scale))), Image.LANCZOS)
            sheet.alpha_composite(thumb, (x0 + 5 + (CELL_W - 10 - thumb.width) // 2,
                                          y0 + 4 + (THUMB_H - thumb.height) // 2))
            label2 = "%dx%d" % pic.size
        else:
            label2 = "(does not read)"
        d.text((x0 + 5, y0 + THUMB_H + 6), name[-30:], font=font, fill=(20, 20, 20, 255))
        d.text((x0 + 5, y0 + THUMB_H + 18), label2, font=font, fill=(90, 90, 90, 255))
    os.makedirs(os.path.dirname(out), exist_ok=True)
    sheet.convert("RGB").save(out)
    print("contact sheet: %d pictures -> %s" % (len(pictures), out))


if __name__ == "__main__":
    main()
