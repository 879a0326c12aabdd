# The pets from the emoji font, moved by transforms (figures/pets.py): kittens (walk, meow, jumps),
# puppies (walk, bark), hamsters, hedgehogs, the store kitten, birds and rabbits (idle loops), and
# the fish with their glows.
from figures import pets
from figures.motion import FACINGS
from twassets.anim import write_animation
from twassets.parallel import run_all
from twassets.png import save_png


def _animate(name, make, *args, **kw):
    write_animation(name, make(*args, **kw))


def _fish(colour, paint):
    picture, glow = pets.fish(paint)
    save_png("fish/fish_%s.png" % colour, picture)
    save_png("fish/fish_%s_aura.png" % colour, glow)


def jobs():
    out = []
    add = lambda name, make, *args: out.append((_animate, (name, make) + args))
    for kind, beast in pets.KITTENS.items():
        for facing in FACINGS:
            add("kittens/%s_%s.anm" % (kind, facing), pets.walk, beast, facing)
            add("meow/%s_%s_meow.anm" % (kind, facing), pets.call, beast, facing)
        add("jumping_kitty/%s_jump_up.anm" % kind, pets.jump, beast, False)
        add("jumping_kitty/%s_jump_down.anm" % kind, pets.jump, beast, True)
    for facing in FACINGS:
        add("shop_cat/sc_%s.xml" % facing, pets.walk, pets.STORE_KITTEN, facing)
    for kind, beast in pets.PUPPIES.items():
        for facing in FACINGS:
            add("puppies/%s_%s.anm" % (kind, facing), pets.walk, beast, facing)
            add("bark/%s_bark_%s.anm" % (kind, facing), pets.call, beast, facing)
    for folder, group in (("hamster", pets.HAMSTERS), ("hedgehogs", pets.HEDGEHOGS)):
        for kind, beast in group.items():
            for facing in FACINGS:
                add("%s/%s_%s.anm" % (folder, kind, facing), pets.walk, beast, facing)
    for colour, paint in pets.BIRDS.items():
        add("parrot/parrot_%s.xml" % colour, pets.idle, pets.PARROT, paint, pets.BIRD_SIZE, False)
    for colour, paint in pets.RABBITS.items():
        add("bunny/bunny_%s_ll.xml" % colour, pets.idle, pets.RABBIT, paint, pets.RABBIT_SIZE, True)
    for colour, paint in pets.FISH_COLOURS.items():
        out.append((_fish, (colour, paint)))
    return out


def main():
    run_all(jobs())


if __name__ == "__main__":
    main()
