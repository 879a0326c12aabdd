# The pets from the emoji font, moved by transforms (figures/pets.py): kittens (walk, meow, jumps),
# puppies (walk, bark), hamsters, hedgehogs, the store kitten, birds and rabbits (idle loops), and
# the fish with their glows.
from figures import pets
from figures.motion import FACINGS
from twassets.anim import write_animation
from twassets.png import save_png


def kittens():
    for kind, beast in pets.KITTENS.items():
        for facing in FACINGS:
            write_animation("kittens/%s_%s.anm" % (kind, facing), pets.walk(beast, facing))
            write_animation("meow/%s_%s_meow.anm" % (kind, facing), pets.call(beast, facing))
        write_animation("jumping_kitty/%s_jump_up.anm" % kind, pets.jump(beast, down=False))
        write_animation("jumping_kitty/%s_jump_down.anm" % kind, pets.jump(beast, down=True))
    for facing in FACINGS:
        write_animation("shop_cat/sc_%s.xml" % facing, pets.walk(pets.STORE_KITTEN, facing))


def puppies():
    for kind, beast in pets.PUPPIES.items():
        for facing in FACINGS:
            write_animation("puppies/%s_%s.anm" % (kind, facing), pets.walk(beast, facing))
            write_animation("bark/%s_bark_%s.anm" % (kind, facing), pets.call(beast, facing))


def small_pets():
    for folder, group in (("hamster", pets.HAMSTERS), ("hedgehogs", pets.HEDGEHOGS)):
        for kind, beast in group.items():
            for facing in FACINGS:
                write_animation("%s/%s_%s.anm" % (folder, kind, facing), pets.walk(beast, facing))


def idlers_and_fish():
    for colour, paint in pets.BIRDS.items():
        write_animation("parrot/parrot_%s.xml" % colour, pets.idle(pets.PARROT, paint, pets.BIRD_SIZE, hop=False))
    for colour, paint in pets.RABBITS.items():
        write_animation("bunny/bunny_%s_ll.xml" % colour, pets.idle(pets.RABBIT, paint, pets.RABBIT_SIZE, hop=True))
    for colour, paint in pets.FISH_COLOURS.items():
        picture, glow = pets.fish(paint)
        save_png("fish/fish_%s.png" % colour, picture)
        save_png("fish/fish_%s_aura.png" % colour, glow)


def main():
    kittens()
    puppies()
    small_pets()
    idlers_and_fish()


if __name__ == "__main__":
    main()
