# Animation strips of the people and the pets: one PNG per figure with a row per animation (every
# facing, every frame, the feet line drawn in red where there is one), and a people sheet of each
# person's standing frame in all four facings at the game's 85 %.
#   /usr/bin/python3 tools/assets/figure_preview.py [folder]   (default build/previews/figures)
import os
import struct
import sys
import xml.etree.ElementTree as ET
from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from twassets.paths import ROOT, ASSETS  # noqa: E402
from twassets import inventory  # noqa: E402
from contact_sheet import checker, FONT  # noqa: E402


def frames_of(name):
    """(sheet picture, [(x, y, w, h)]) of an animation file of either form."""
    path = os.path.join(ASSETS, name)
    if name.endswith(".xml"):
        seq = ET.parse(path).getroot()
        sheet = seq.find("img").get("name")
        rects = [tuple(int(f.get(k)) for k in ("x", "y", "w", "h")) for f in seq.findall("framelist/frame")]
    else:
        data = open(path, "rb").read()
        sheet_at = data.index(b"IMGN") + 20
        n = struct.unpack_from("<I", data, sheet_at)[0]
        sheet = data[sheet_at + 4:sheet_at + 4 + n].decode("ascii")
        at = data.index(b"FRMS") + 4
        count = struct.unpack_from("<I", data, at)[0]
        at += 4
        rects = []
        for _ in range(count):
            _, _, x, y, w, h = struct.unpack_from("<6i", data, at)
            rects.append((x, y, w, h))
            at += 24 + 4 + 24
            n = struct.unpack_from("<I", data, at)[0]
            at += 4 + n + 4
    picture = Image.open(os.path.join(os.path.dirname(path), sheet)).convert("RGBA")
    return [picture.crop((x, y, x + w, y + h)) for (x, y, w, h) in rects]


def figure_entries():
    groups = {}
    for kind, name, options in inventory.entries():
        group = options.get("figure")
        if group is None and name.split("/")[0] in ("parrot", "bunny", "fish"):
            group = name.split("/")[0]
        if group is None:
            continue
        file = name
        if kind == "anim" and not (name.endswith(".anm") or name.endswith(".xml")):
            file = name + ".xml"
        if os.path.exists(os.path.join(ASSETS, file)):
            groups.setdefault(group, []).append((kind, file, float(options.get("feet", 0))))
    return groups


def strip(figure, entries, out):
    font = ImageFont.truetype(FONT, 11)
    rows = []
    stills = []
    for kind, file, feet in entries:
        if kind == "image":
            stills.append(Image.open(os.path.join(ASSETS, file)).convert("RGBA"))
        else:
            rows.append((file, frames_of(file), feet))
    if stills:
        rows.append(("stills", stills, entries[0][2]))
    fw = max(f.width for r in rows for f in r[1])
    fh = max(f.height for r in rows for f in r[1])
    label_w = 230
    width = label_w + max(len(r[1]) for r in rows) * (fw + 4)
    sheet = Image.new("RGBA", (width, len(rows) * (fh + 6)), (255, 255, 255, 255))
    d = ImageDraw.Draw(sheet)
    for r, (name, frames, feet) in enumerate(rows):
        y0 = r * (fh + 6)
        d.text((4, y0 + fh // 2), name, font=font, fill=(20, 20, 20, 255))
        for i, frame in enumerate(frames):
            x0 = label_w + i * (fw + 4)
            sheet.alpha_composite(checker(frame.width, frame.height), (x0, y0))
            sheet.alpha_composite(frame, (x0, y0))
            if feet:
                line = y0 + feet / 100.0 * frame.height
                d.line([(x0, line), (x0 + frame.width, line)], fill=(230, 30, 30, 255))
    sheet.convert("RGB").save(os.path.join(out, figure + ".png"))


def people_sheet(groups, out):
    """Standing frames of every figure side by side on a floor colour, at 85 %."""
    font = ImageFont.truetype(FONT, 11)
    cells = []
    for figure, entries in groups.items():
        if not entries[0][2] or figure == "sc":
            continue
        walks = [f for k, f, _ in entries if k == "anim" and ("carry" not in f and "idle" not in f and "imp" not in f)]
        for file in walks[:4]:
            frames = frames_of(file)
            cells.append((figure + " " + file.rsplit("_", 1)[-1].split(".")[0], frames[min(6, len(frames) - 1)]))
    columns = 8
    cw, ch = 100, 190
    sheet = Image.new("RGBA", (columns * cw, ((len(cells) + columns - 1) // columns) * ch), (222, 170, 112, 255))
    d = ImageDraw.Draw(sheet)
    for i, (label, frame) in enumerate(cells):
        x0, y0 = (i % columns) * cw, (i // columns) * ch
        small = frame.resize((int(frame.width * 0.85), int(frame.height * 0.85)), Image.LANCZOS)
        sheet.alpha_composite(small, (x0 + (cw - small.width) // 2, y0 + 4))
        d.text((x0 + 4, y0 + ch - 16), label, font=font, fill=(30, 20, 20, 255))
    sheet.convert("RGB").save(os.path.join(out, "people.png"))


def pets_sheet(groups, out):
    """Every pet's first walking frame in each facing, the birds, rabbits and fish, on the floor colour."""
    font = ImageFont.truetype(FONT, 10)
    cells = []
    for figure, entries in groups.items():
        if entries[0][2] and figure != "sc":
            continue
        for kind, file, _ in entries:
            if kind == "image" or "meow" in file or "bark" in file or "jump" in file:
                if kind == "image" and file.startswith("fish/"):
                    cells.append((file.split("/")[-1][:-4], Image.open(os.path.join(ASSETS, file)).convert("RGBA")))
                continue
            cells.append((file.split("/")[-1].split(".")[0], frames_of(file)[0]))
    columns, cw, ch = 12, 110, 116
    sheet = Image.new("RGBA", (columns * cw, ((len(cells) + columns - 1) // columns) * ch), (222, 170, 112, 255))
    d = ImageDraw.Draw(sheet)
    for i, (label, frame) in enumerate(cells):
        x0, y0 = (i % columns) * cw, (i // columns) * ch
        sheet.alpha_composite(frame, (x0 + (cw - frame.width) // 2, y0 + 2))
        d.text((x0 + 4, y0 + ch - 13), label, font=font, fill=(30, 20, 20, 255))
    sheet.convert("RGB").save(os.path.join(out, "pets.png"))


ICONS = ["images/alert_left", "images/alert_right", "images/bag", "images/box", "images/cash_icon", "images/catbox",
         "images/checkmark", "images/denial", "images/dirt", "images/newflag", "images/shadow", "images/snails",
         "images/speed", "images/speech_bubble", "images/tutorial_bubble", "images/vet_plus", "images/z",
         "buttons/catalog_hilite", "whites/question_mark00", "whites/fish_white", "whites/parrot_white",
         "whites/ham_white", "whites/rabbit_white", "whites/hedge_white", "whites/white_pup", "whites/white_kitten"]


FITTINGS = (["food/fishfood", "food/2xfishfood", "images/vacuumpump", "food/birdfood", "images/newspaper",
             "food/smallfeed", "food/dogfood", "food/catfood", "images/shavings", "images/kittylitter", "images/mop"] +
            ["accessories/" + a for a in ["bone", "collar_red", "collar_black", "diver", "collar_blue", "hamster_wheel",
                                          "accessory_stand", "accessory_stand_fg", "accessory_standaura"]] +
            ["counters/vet_station", "counters/vet_stationaura"] + ["timer/timer%d" % i for i in range(8)] +
            ["cleanbot/bot_" + f for f in ["ll", "lf", "ul", "ub"]] +
            ["fishbowls/" + b for b in ["bowl_round", "bowl_round_gravel", "bowl_round_water", "bowl_square",
                                        "bowl_square_gravel", "bowl_square_water", "smallcage", "smallcage_gravel",
                                        "smallcage_fg", "shine", "gravel_station", "water_station",
                                        "gravelwater_stationaura", "gravel_stationaura", "bowl_station_closedaura",
                                        "bowl_station_closedauraempty"]])


def icons_sheet(out, names=ICONS, file="icons.png"):
    font = ImageFont.truetype(FONT, 10)
    columns, cw, ch = 9, 150, 150
    pictures = [(n, Image.open(os.path.join(ASSETS, n + ".png")).convert("RGBA")) for n in names]
    if file == "fittings.png":
        pictures += [("bowl_counter %d" % i, f) for i, f in enumerate(frames_of("fishbowls/bowl_counter.xml"))]
    sheet = Image.new("RGBA", (columns * cw, ((len(pictures) + columns - 1) // columns) * ch), (150, 170, 190, 255))
    d = ImageDraw.Draw(sheet)
    for i, (name, pic) in enumerate(pictures):
        if pic.width > cw - 6 or pic.height > ch - 20:
            s = min((cw - 6) / pic.width, (ch - 20) / pic.height)
            pic = pic.resize((int(pic.width * s), int(pic.height * s)), Image.LANCZOS)
        x0, y0 = (i % columns) * cw, (i // columns) * ch
        sheet.alpha_composite(pic, (x0 + (cw - pic.width) // 2, y0 + (ch - 16 - pic.height) // 2))
        d.text((x0 + 4, y0 + ch - 14), name.split("/")[-1], font=font, fill=(20, 20, 20, 255))
    sheet.convert("RGB").save(os.path.join(out, file))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "previews", "figures")
    os.makedirs(out, exist_ok=True)
    groups = figure_entries()
    for figure, entries in groups.items():
        strip(figure, entries, out)
    people_sheet(groups, out)
    pets_sheet(groups, out)
    icons_sheet(out)
    icons_sheet(out, FITTINGS, "fittings.png")
    print("figure previews: %d figures -> %s" % (len(groups), out))


if __name__ == "__main__":
    main()
