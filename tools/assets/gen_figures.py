# The people of the shop, drawn by the paper doll in figures/: the shopkeeper's walk, carry sets and
# standing pictures, every customer type's walk, box-carrying walk and impatient loop, the rival and
# the celebrity. Names asked for with ".anm" get the binary form, names without extension the XML one.
# Also writes the frame list of one walk in both forms under check/tests/data, where a test reads
# them back through the engine's two readers.
import os

from figures import motion, people
from figures.motion import FACINGS
from twassets.anim import anm_bytes, pack_grid, write_animation, xml_text
from twassets.parallel import run_all
from twassets.png import save_png

HERE = os.path.dirname(os.path.abspath(__file__))
IMPATIENT_FRAMES = {"bman": 6}
DEFAULT_IMPATIENT_FRAMES = 9


def _animate(name, make, *args):
    write_animation(name, make(*args))


def _stills(figure):
    for name, picture in motion.keeper_stills(figure).items():
        save_png("brisle/animations/%s.png" % name, picture)


def jobs():
    k = people.KEEPER
    out = [(_stills, (k,))]
    for facing in FACINGS:
        out.append((_animate, ("brisle/purple/brisle_%s.xml" % facing, motion.walk, k, facing)))
        out.append((_animate, ("brisle/brisle_carry_1hand/brisle_carry_1h_%s.xml" % facing, motion.keeper_carry, k,
                               facing, 1)))
        out.append((_animate, ("brisle/brisle_carry_2hand/brisle_carry_2h_%s.xml" % facing, motion.keeper_carry, k,
                               facing, 2)))
    for kind, figure in people.CUSTOMERS.items():
        folder, prefix, carry_folder, carry_prefix, idle = people.CUSTOMER_FILES[kind]
        for facing in FACINGS:
            out.append((_animate, ("customers/%s/%s_%s.anm" % (folder, prefix, facing), motion.walk, figure, facing)))
        for facing in ("ul", "ll"):
            out.append((_animate, ("customers/%s/%s_%s.anm" % (carry_folder, carry_prefix, facing), motion.box_carry,
                                   figure, facing)))
        if idle:
            frames = IMPATIENT_FRAMES.get(kind, DEFAULT_IMPATIENT_FRAMES)
            out.append((_animate, ("customers/%s.anm" % idle, motion.impatient, figure, kind, frames)))
    for folder, prefix, figure in [("msvask", "evil", people.RIVAL), ("zel", "zel", people.CELEBRITY)]:
        for facing in FACINGS:
            out.append((_animate, ("%s/%s_%s.xml" % (folder, prefix, facing), motion.walk, figure, facing)))
    return out


def both_forms_fixture():
    """The dad's ll walk as both forms from one frame list (no sheet: only the descriptions are compared)."""
    frames = motion.walk(people.CUSTOMERS["dad"], "ll")
    sheet, rects = pack_grid(frames)
    regs = [(w // 2, h // 2) for (_, _, w, h) in rects]
    folder = os.path.join(HERE, "check", "tests", "data")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "walk_both_forms.anm"), "wb") as out:
        out.write(anm_bytes("walk_both_forms", "dad_ll_sheet.png", sheet.size, rects, regs))
    with open(os.path.join(folder, "walk_both_forms.xml"), "wb") as out:
        out.write(xml_text("walk_both_forms", "dad_ll_sheet.png", sheet.size, rects, regs).encode("ascii"))


def main():
    run_all(jobs() + [(both_forms_fixture, ())])


if __name__ == "__main__":
    main()
