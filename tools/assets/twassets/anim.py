# Frame animations: frames packed into one grid sheet (at most 1024 x 1024) and the description
# written as the binary ".anm" form or the ".xml" form, both as the engine reads them.
import math
import struct
from PIL import Image
from .png import save_png, MAX_SIDE
from .paths import asset_path

NO_XFORM = -10000000.0
ANM_VERSION = 2


def pack_grid(frames, columns=None):
    """Frames of one size in a near-square grid (or `columns` across); returns the sheet and each
    frame's (x, y, w, h)."""
    if not frames:
        raise ValueError("an animation needs at least one frame")
    w, h = frames[0].size
    if any(f.size != (w, h) for f in frames):
        raise ValueError("every frame of an animation has one size")
    count = len(frames)
    if columns is None:
        columns = max(1, min(count, MAX_SIDE // w))
        # Prefer the fewest rows that fit, then the narrowest sheet for that row count.
        rows = math.ceil(count / columns)
        columns = math.ceil(count / rows)
    else:
        rows = math.ceil(count / columns)
    if columns * w > MAX_SIDE or rows * h > MAX_SIDE:
        raise ValueError("%d frames of %dx%d do not fit a 1024 x 1024 sheet" % (count, w, h))
    sheet = Image.new("RGBA", (columns * w, rows * h), (0, 0, 0, 0))
    rects = []
    for i, frame in enumerate(frames):
        x, y = (i % columns) * w, (i // columns) * h
        sheet.paste(frame.convert("RGBA"), (x, y))
        rects.append((x, y, w, h))
    return sheet, rects


def pack_columns(frames, height):
    """Frames of any size stacked top to bottom in columns at most `height` high, a column as wide
    as its widest frame; returns the sheet and each frame's (x, y, w, h)."""
    if not frames:
        raise ValueError("an animation needs at least one frame")
    columns, column = [], []
    for f in frames:
        if f.size[1] > height:
            raise ValueError("a %dx%d frame is higher than %d" % (f.size[0], f.size[1], height))
        if column and sum(g.size[1] for g in column) + f.size[1] > height:
            columns.append(column)
            column = []
        column.append(f)
    columns.append(column)
    width = sum(max(g.size[0] for g in c) for c in columns)
    if width > MAX_SIDE:
        raise ValueError("%d frames do not fit a %d high sheet 1024 wide" % (len(frames), height))
    sheet = Image.new("RGBA", (width, max(sum(g.size[1] for g in c) for c in columns)), (0, 0, 0, 0))
    rects, x = [], 0
    for c in columns:
        y = 0
        for f in c:
            sheet.paste(f.convert("RGBA"), (x, y))
            rects.append((x, y) + f.size)
            y += f.size[1]
        x += max(g.size[0] for g in c)
    return sheet, rects


def _string(text):
    data = text.encode("ascii")
    return struct.pack("<I", len(data)) + data


def anm_bytes(sequence, sheet_name, sheet_size, rects, regs):
    out = b"ANIM" + struct.pack("<II", 0, ANM_VERSION) + _string(sequence) + _string("")
    out += b"IMGN" + struct.pack("<iiii", 0, 0, sheet_size[0], sheet_size[1])
    out += _string(sheet_name) + _string("")
    out += b"FRMS" + struct.pack("<I", len(rects))
    for i, ((x, y, w, h), (rx, ry)) in enumerate(zip(rects, regs)):
        out += struct.pack("<iiiiii", rx, ry, x, y, w, h)
        out += struct.pack("<f", 1.0)
        out += struct.pack("<6f", NO_XFORM, 0, 0, 0, 0, 0)
        out += _string("%s%04d" % (sequence, i))
        out += struct.pack("<I", 0)
    return out


def xml_text(sequence, sheet_name, sheet_size, rects, regs):
    lines = ['<sequence name="%s" source="">' % sequence,
             '  <img name="%s" w="%d" h="%d"/>' % (sheet_name, sheet_size[0], sheet_size[1]),
             "  <framelist>"]
    for i, ((x, y, w, h), (rx, ry)) in enumerate(zip(rects, regs)):
        lines.append('    <frame name="%s%04d" x="%d" y="%d" w="%d" h="%d" regx="%d" regy="%d"/>'
                     % (sequence, i, x, y, w, h, rx, ry))
    lines += ["  </framelist>", "</sequence>", ""]
    return "\n".join(lines)


def write_animation(name, frames, regs=None, columns=None, stack_height=None):
    """Writes name (ending ".anm" or ".xml") and its sheet "<stem>_sheet.png" beside it.

    Registration points default to the frame centre; `columns` fixes the grid's width;
    `stack_height` packs frames of any size in columns that high instead of a grid."""
    if name.endswith(".anm"):
        form = "anm"
    elif name.endswith(".xml"):
        form = "xml"
    else:
        raise ValueError("%s: an animation file ends in .anm or .xml" % name)
    stem = name[:-4]
    folder, _, base = stem.rpartition("/")
    sheet_name = base + "_sheet.png"
    sheet, rects = pack_columns(frames, stack_height) if stack_height else pack_grid(frames, columns)
    if regs is None:
        regs = [(w // 2, h // 2) for (_, _, w, h) in rects]
    save_png((folder + "/" if folder else "") + sheet_name, sheet)
    if form == "anm":
        data = anm_bytes(base, sheet_name, sheet.size, rects, regs)
        with open(asset_path(name), "wb") as out:
            out.write(data)
    else:
        with open(asset_path(name), "wb") as out:
            out.write(xml_text(base, sheet_name, sheet.size, rects, regs).encode("ascii"))
