# The help's pages, in order: each page's picture (an emoji drawn on a disc) and its text. The
# page count is theirs alone: the pictures, the strings, the help script, the manifest and the
# screen previews all follow this list.
HELP_PAGES = [
    ("\U0001F9D1", "Click a pet, a bowl or a customer and the keeper walks over. Bring each customer the pet "
                   "they ask for and collect the money at the counter."),
    ("\U0001F96B", "Pets get hungry and thirsty. Fill their bowls, clean up messes with the mop, and keep the "
                   "shop tidy or customers walk out."),
    ("\U0001F4C5", "Each week has a goal. Meet it to move on to the next week, beat the expert goal for a "
                   "bonus, and spend your takings on upgrades between weeks."),
    ("\U0001F41F", "A hungry or dirty tank cannot sell its pets: the fish stay put until it is fed and clean. "
                   "Drag food and the vacuum pump onto it. Cages and pens work the same way."),
]


def help_picture_names():
    """The help pages' picture names, without extension, in page order."""
    return ["screens/help%d" % (i + 1) for i in range(len(HELP_PAGES))]


def help_text_labels():
    """The help pages' string-table labels, in page order."""
    return ["help%d" % (i + 1) for i in range(len(HELP_PAGES))]
