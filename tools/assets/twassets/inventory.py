# Every file the game opens, with the kind of check it gets and its limits: the source of
# tools/assets/manifest.txt, which the asset check in the test suite reads.
#
# Entry: (kind, name, options). Kinds: image, anim, effect, music, strings, font, script, layout,
# waymap, events, tutorial, names, label. Options: frames=N (least frame count), pot (a
# power-of-two square), mask=NAME (alpha from that picture's red channel), size=WxH (exact), loop
# (a sound played looped).

from twassets.help_pages import help_picture_names

SEASON_NAMES = ["spring", "summer", "fall", "winter"]
FACINGS = ["ll", "lf", "ul", "ub"]


def _images():
    out = []
    add = lambda name, **o: out.append(("image", name, o))
    # Cursors, HUD, main menu.
    for c in ["cursor_h", "click_h", "click2_h", "open_h", "grab_h"]:
        add("cursor/%s.png" % c)
    for g in ["guiboard_left", "guiboard_left_c", "guiboard_right", "clock", "clockhand", "pause_up", "pause_hilite",
              "pause_down", "cashballoon", "goal", "goal_1_ring", "goal_2_rings", "goal_3_rings", "expert",
              "expert_1_star", "expert_2_stars", "goal_reached"]:
        add("gui/%s.png" % g)
    add("images/closed.png")
    for t in ["logo", "normal", "highlight", "pressed", "pawprint"]:
        add("title/%s.png" % t)
    # Shop scene.
    for version in ["bare", "carpet", "paw"]:
        for half in ["01", "02"]:
            add("floors/floor_%s_%s.png" % (version, half), mask="floors/new_bg_mask_%s.png" % half, size="512x600")
    for half in ["01", "02"]:
        add("floors/new_bg_mask_%s.png" % half, size="512x600")
    for s in SEASON_NAMES:
        add("backgrounds/front_scene_%s.png" % s)
        add("backgrounds/scene_%s.png" % s)
        add("backgrounds/scene_%s_mask.png" % s)
    for b in ["door_multiseason", "door_winter", "door_layer", "doghouse0", "doghouse1", "doghouse2"]:
        add("backgrounds/%s.png" % b)
    add("doors/glass_door0000.png")
    for d in ["spring1", "summer1", "summer3", "fall1", "fall3", "fall4", "winter1", "winter3"]:
        add("decals/%s.png" % d)
    for c in ["counter", "back_counter", "back_counter_top", "parrot_counter", "parrot_counter_mid", "parrot_countertop"]:
        add("counters/%s.png" % c)
    add("cages/large_birdcage_shadow.png")
    # Cages and pens.
    for c in ["fishtank", "fishtankexotic", "ultra_tank", "birdcage", "large_birdcage", "hamster_cage", "puppypen",
              "kittykage", "hedge_cage", "bunny_pen"]:
        add("cages/%s.png" % c)
    for a in ["fishtankaura", "ultra_tankaura", "birdcageaura", "large_birdcageaura", "ham_hedge_cageaura",
              "puppypenaura", "kittykageaura", "bunny_penaura"]:
        add("cages/%s.png" % a)
    for c in ["fishtank", "ultra_tank", "birdcage", "large_birdcage", "hedge_cage", "puppypen", "kittykage", "bunny_pen"]:
        add("cages/%s_fg.png" % c)
        add("cages/%s_mess.png" % c)
    for c in ["hedge_cage", "puppypen", "kittykage"]:
        add("cages/%s_clean.png" % c)
    for word in ["fish", "bird", "hamster", "puppy", "kitty", "hedgehog", "bunny"]:
        for state in ["feed", "clean", "both"]:
            add("feedclean/%s%s.png" % (word, state))
    for gauge in ["fishfeeder_", "bird_feeder_", "bird_bowl_", "cat_feeder", "catbowl_", "dog_feeder", "dogbowl_",
                  "sa_feeder", "sa_bowl_"]:
        for level in range(4):
            add("food/%s%02d.png" % (gauge, level))
    for ultra in ["bird_feeder_04", "cat_feeder04", "dog_feeder04", "sa_feeder04"]:
        add("food/%s.png" % ultra)
    # Bowls and stations.
    for b in ["bowl_round", "bowl_square", "smallcage", "bowl_round_gravel", "bowl_square_gravel", "smallcage_gravel",
              "bowl_round_water", "bowl_square_water", "smallcage_fg", "shine", "gravel_station", "water_station",
              "gravelwater_stationaura", "gravel_stationaura", "bowl_station_closedaura",
              "bowl_station_closedauraempty"]:
        add("fishbowls/%s.png" % b)
    # Supplies, mop, accessories, vet station, cleanbot.
    for s in ["food/fishfood", "food/2xfishfood", "images/vacuumpump", "food/birdfood", "images/newspaper",
              "food/smallfeed", "food/dogfood", "food/catfood", "images/shavings", "images/kittylitter", "images/mop"]:
        add(s + ".png")
    for a in ["bone", "collar_red", "collar_black", "diver", "collar_blue", "hamster_wheel", "accessory_stand",
              "accessory_stand_fg", "accessory_standaura"]:
        add("accessories/%s.png" % a)
    add("counters/vet_station.png")
    add("counters/vet_stationaura.png")
    for t in range(8):
        add("timer/timer%d.png" % t)
    for b in ["bot_ul", "bot_lf", "bot_ll", "bot_ub"]:
        add("cleanbot/%s.png" % b)
    # Overlays and icons.
    for i in ["alert_left", "alert_right", "bag", "box", "cash_icon", "catbox", "checkmark", "denial", "dirt",
              "newflag", "shadow", "snails", "speed", "speech_bubble", "tutorial_bubble", "vet_plus", "z"]:
        add("images/%s.png" % i)
    for w in ["question_mark00", "fish_white", "parrot_white", "ham_white", "rabbit_white", "hedge_white", "white_pup",
              "white_kitten"]:
        add("whites/%s.png" % w)
    add("buttons/catalog_hilite.png")
    # Fallbacks for an unknown kind (lookups lower-case "NONE").
    for f in ["images/question_mark", "fish/fish_white", "parrot/parrot", "kittens/kitten", "puppies/puppy",
              "hamster/none", "bunny/none", "hedgehogs/none", "accessories/none", "fishbowls/none"]:
        add(f + ".png")
    # Fish.
    for colour in ["red", "yellow", "green", "blue", "rainbow"]:
        add("fish/fish_%s.png" % colour)
        add("fish/fish_%s_aura.png" % colour)
    # Shopkeeper stills.
    for pose, count in [("akimbo", 4), ("idle", 3), ("blink", 2), ("phew", 4), ("armjump", 5)]:
        for i in range(count):
            add("brisle/animations/%s%d.png" % (pose, i), figure="keeper", feet=90)
    # Progress screen and calendar.
    for b in ["sow", "eow", "eow_normal", "eow_expert", "dollarsign1", "dollarsign2", "dollarsign3", "dollarsign4",
              "arrow1", "arrow2"]:
        add("backgrounds/%s.png" % b)
    for i in range(1, 7):
        add("whiteboard/wipe%d.png" % i)
    for state in ["n", "m", "d"]:
        add("buttons/continue2_%s.png" % state)
    for mark, count in [("circle", 4), ("checkmark", 3), ("star", 6)]:
        for i in range(count):
            add("calendar/%s%d.png" % (mark, i))
    add("calendar/failed4.png")
    add("calendar/calendarhighlight.png")
    # Shopping screen.
    add("backgrounds/shopping.png")
    add("backgrounds/shopping_card.png")
    add("backgrounds/shopping_bars.png")
    for tab in ["fishtab", "rabbittab", "puppytab", "kittentab", "birdtab", "hedgehogtab", "hamstertab", "accessorytab",
                "upgradestab"]:
        for state in ["off", "on", "over"]:
            add("tabs/%s_%s.png" % (tab, state))
    for b in ["buy", "sell"]:
        for state in ["normal", "hilite", "depress"]:
            add("buttons/%s_%s.png" % (b, state))
    # Particle textures: stretched over their padded surface, so power-of-two squares.
    for p in ["angry", "bubble", "coin", "drop", "heart", "leaf", "shiny", "smiley", "sphere"]:
        add("particles/%s.png" % p, pot=True)
    # Art of our own screens, named by our scripts.
    add("title/background.png", size="800x600")
    add("screens/adopt_board.png")
    add("screens/slider_rail.png")
    add("screens/help_board.png")
    add("screens/players_board.png")
    add("screens/credits_back.png")
    add("screens/credits_band.png")
    add("screens/hiscore_back.png", size="800x600")
    for name in ["hiscore_panel", "hiscore_side", "hiscore_side_small", "hiscore_marker", "submit_dialog"]:
        add("screens/%s.png" % name)
    for direction in ["left", "right", "up", "down"]:
        for state in ["normal", "hilite", "pressed"]:
            add("screens/arrow_%s_%s.png" % (direction, state))
    for name in help_picture_names():
        add(name + ".png")
    add("comics/comic_back.png", size="800x600")
    for comic, panels in [("intro", 4), ("summer", 3), ("fall", 3), ("winter", 3), ("finale", 3)]:
        for panel in range(1, panels + 1):
            add("comics/comic_%s%d.png" % (comic, panel))
    for d in ["dialog_small", "dialog_large", "button_normal", "button_hilite", "button_pressed", "slider_track",
              "slider_thumb", "toggle_off", "toggle_on", "entry_field", "player_normal", "player_hilite",
              "player_selected"]:
        add("screens/%s.png" % d)
    return out


def _anims():
    out = []
    add = lambda name, frames: out.append(("anim", name, {"frames": frames}))
    for kind in ["kw_", "kb_", "kt_"]:
        for f in FACINGS:
            add("kittens/%s%s.anm" % (kind, f), 10)
            add("meow/%s%s_meow.anm" % (kind, f), 9)
        add("jumping_kitty/%sjump_up.anm" % kind, 11)
        add("jumping_kitty/%sjump_down.anm" % kind, 11)
    for kind in ["pup_b_", "pup_l_", "pup_s_"]:
        for f in FACINGS:
            add("puppies/%s%s.anm" % (kind, f), 10)
            add("bark/%sbark_%s.anm" % (kind, f), 9)
    for kind in ["hamo_", "hamb_", "hamblue_"]:
        for f in FACINGS:
            add("hamster/%s%s.anm" % (kind, f), 10)
    for kind in ["hh_", "hhb_", "hhp_"]:
        for f in FACINGS:
            add("hedgehogs/%s%s.anm" % (kind, f), 10)
    for f in FACINGS:
        add("shop_cat/sc_%s" % f, 10)
    for c in ["r", "y", "b", "m"]:
        add("parrot/parrot_%s" % c, 2)
    for c in ["wht", "brn", "blk"]:
        add("bunny/bunny_%s_ll" % c, 2)
    for f in FACINGS:
        add("brisle/purple/brisle_%s" % f, 1)
        add("brisle/brisle_carry_1hand/brisle_carry_1h_%s" % f, 1)
        add("brisle/brisle_carry_2hand/brisle_carry_2h_%s" % f, 1)
    walkers = [("dad", "dad"), ("female_customer", "fc"), ("businessman", "bman"), ("girl", "g"), ("western", "bs"),
               ("granny", "gran"), ("secret_agent", "bm"), ("dude", "dude")]
    for folder, prefix in walkers:
        for f in FACINGS:
            add("customers/%s/%s_%s.anm" % (folder, prefix, f), 7 if f == "ll" else 1)
    for name, frames in [("dad_idle/dad_idle", 9), ("fc_idle/fc_idle", 9), ("western_idle/bs_idle", 9),
                         ("dude_impatient/dude_impatient", 9), ("bman_impatient/bman_imp", 6)]:
        add("customers/%s.anm" % name, frames)
    for folder, prefix in [("dad_carry", "dad_carry"), ("fc_carry", "fc_carry"), ("bman_carry", "bman_carry"),
                           ("g_carry", "g_carry"), ("western_carry", "bs_carry"), ("gran_carry", "gran_carry"),
                           ("sa_carry", "bm_carry"), ("dude_carry", "dude_carry")]:
        add("customers/%s/%s_ul.anm" % (folder, prefix), 1)
        add("customers/%s/%s_ll.anm" % (folder, prefix), 7)
    for who in ["msvask/evil_", "zel/zel_"]:
        for f in FACINGS:
            add("%s%s" % (who, f), 7 if f == "ll" else 1)
    add("doors/door.anm", 2)
    add("doors/glass_door.anm", 2)
    add("fishbowls/bowl_counter", 1)
    for _, name, options in out:
        options.update(_figure_options(name))
        if name.endswith("_jump_up.anm"):
            options["same"] = name.replace("_jump_up.anm", "_jump_down.anm")
    return out


# Figures: all facings of one figure share a frame size, and standing frames put the soles on the
# row the game lifts to the floor (a percentage of the frame height).
_FIGURE_FOLDERS = [("brisle/", "keeper", 90), ("msvask/", "rival", 90), ("zel/", "celebrity", 90)]
_CUSTOMER_PREFIXES = {"dad": "dad", "female_customer": "fc", "fc": "fc", "businessman": "bman", "bman": "bman",
                      "girl": "g", "g": "g", "western": "bs", "bs": "bs", "granny": "gran", "gran": "gran",
                      "secret_agent": "bm", "sa": "bm", "dude": "dude"}


def _figure_options(name):
    for folder, figure, feet in _FIGURE_FOLDERS:
        if name.startswith(folder):
            return {"figure": figure, "feet": feet}
    folder, _, base = name.rpartition("/")
    if folder == "shop_cat":
        return {"figure": "sc", "feet": 87.5}
    if folder in ("kittens", "meow", "jumping_kitty", "hamster", "hedgehogs"):
        return {"figure": base.split("_")[0]}
    if folder in ("puppies", "bark"):
        return {"figure": "_".join(base.split("_")[:2])}
    if name.startswith("customers/"):
        key = name.split("/")[1].split("_")[0]
        if key in ("female", "secret"):
            key = {"female": "fc", "secret": "sa"}[key]
        figure = _CUSTOMER_PREFIXES[key]
        return {"figure": figure, "feet": 100 if figure == "g" else 90}
    return {}


EFFECTS = (["cash_register", "sale_success", "sale_success_x2", "sale_success_x3", "sale_success_x4",
            "customer_enters_shop", "end_of_shift", "week_passed", "week_expert", "week_failed",
            "end_of_day_requirements_are_met", "click1", "click2", "click3", "click4", "cage_is_fed",
            "cage_is_cleaned", "food_pickup", "food_replace", "general_pickup", "general_replace", "newspaper_pickup",
            "newspaper_replace", "shavings_pickup", "shavings_replace", "faucet", "shavings_fill", "fish_bubbles",
            "floor_mop1_loop", "floor_mop2_loop", "mess_on_floor", "fish_pickup", "fish_replace", "fish_happy",
            "bird_pickup", "bird_replace", "bird_happy", "bird_cry", "kitten_pickup", "kitten_replace",
            "kitten_happy", "kitten_cry", "kitten_meow", "puppy_pickup", "puppy_replace", "puppy_happy", "puppy_cry",
            "hamster_pickup", "hamster_replace", "hamster_cry", "rabbit_pickup", "rabbit_bounce", "hedgehog_pickup",
            "hedgehog_replace", "hedgehog_happy", "hedgehog_cry", "pen_scribble1", "pen_scribble2", "pen_scribble3",
            "arrow_hit", "cashregister", "ta_da", "sfx_typing_01", "sfx_typing_02", "sfx_typing_03",
            "sfx_typing_04", "crab_cry", "crab_happy", "crab_pickup", "crab_replace", "guinea_pig_cry",
            "guinea_pig_happy", "guinea_pig_pickup", "guinea_pig_replace"])

# voice folder/prefix: kinds with their numbers; the walk-out line is one of these files.
VOICES = {
    "bman/businessman_": {"denial": [1, 2, 3], "impressed": [1, 2, 3], "ready": [1, 2, 4, 5], "unhappy": [1, 2]},
    "girl/girl_": {"denial": [3, 5], "impressed": [1, 2, 3, 5, 6], "ready": [1, 2, 4, 5], "unhappy": [1, 2, 3, 5]},
    "granny/granny_": {"denial": [1, 2, 4], "impressed": [1, 2, 5, 6], "ready": [1, 2, 3], "unhappy": [1, 2, 5]},
    "man/man_": {"denial": [1, 2, 3, 4, 5], "impressed": list(range(1, 9)), "ready": [1, 2, 3, 4, 5],
                 "unhappy": [1, 2, 3, 4, 7]},
    "suitman/suitman_": {"denial": [1, 2, 3, 4, 5], "impressed": list(range(1, 7)), "ready": [1, 2, 3],
                         "unhappy": [1, 2, 4, 5]},
    "western/western_": {"denial": list(range(1, 7)), "impressed": list(range(1, 8)), "ready": [1, 2, 3, 4, 5],
                         "unhappy": [1, 2, 3]},
    "woman/woman_": {"denial": [1, 2, 3, 4], "impressed": [1, 2, 3, 4, 7], "ready": [1, 2, 3, 6],
                     "unhappy": [1, 2, 3, 4, 5]},
}
KEEPER_LINES = {"humming": range(1, 6), "pleased": range(1, 7), "negative": [8], "whew": range(1, 6)}
MUSIC = ["spring", "summer", "fall", "winter", "credits", "mainmenu", "shopping", "eow_pass", "eow_fail", "startofweek"]


# Sounds the game plays looped: their last sample must run on into the first.
LOOPED = {"faucet", "shavings_fill", "floor_mop1_loop", "floor_mop2_loop", "spring", "summer", "fall", "winter",
          "credits", "mainmenu", "shopping"}


def _sounds():
    looped = lambda name: {"loop": True} if name in LOOPED else {}
    out = [("effect", "audio/sfx/%s.ogg" % e, looped(e)) for e in EFFECTS]
    for voice, kinds in VOICES.items():
        for kind, numbers in kinds.items():
            for n in numbers:
                out.append(("effect", "audio/sfx/%s%s_%d.ogg" % (voice, kind, n), {}))
    for kind, numbers in KEEPER_LINES.items():
        for n in numbers:
            out.append(("effect", "audio/sfx/brisle/brisle_%s_%d.ogg" % (kind, n), {}))
    out += [("music", "audio/music/%s.ogg" % m, looped(m)) for m in MUSIC]
    return out


SCRIPTS = ["mainloop", "title", "quitprompt", "quitdialog", "pause", "ok", "progress", "play", "shopping", "choosepet", "comic_intro", "comic_summer",
           "comic_fall", "comic_winter", "comic_finale", "chooseplayer", "options", "help", "hiscore", "hiscoresubmit", "replayprompt", "savefailed",
           "credits"]
PARTICLE_SCRIPTS = ["sparkles", "bubbles", "smileys", "hearts", "angry", "coin", "water", "gravel_brown",
                    "gravel_purple", "gravel_green", "gravel_straw", "leaves"]
TUTORIALS = ["base", "shopping", "bowls", "gravel", "vet", "mop"]


def _data():
    out = [("strings", "strings.xml", {}), ("names", "pet_names.txt", {}), ("credits", "credits.txt", {})]
    out += [("font", "fonts/%s.mvec" % f, {}) for f in ["kidprint", "kidprint_narrow", "kidprint_bold_narrow", "arial", "default"]]
    out += [("script", "scripts/%s.lua" % s, {}) for s in SCRIPTS]
    out += [("script", "particles/ptcl_%s.lua" % p, {}) for p in PARTICLE_SCRIPTS]
    out += [("events", "events/events%02d.dat" % w, {}) for w in range(1, 53)]
    out += [("tutorial", "tutorials/%s.tut" % t, {}) for t in TUTORIALS]
    out += [("layout", "layouts/shop01.lay", {}), ("layout", "layouts/obstacle_base.lay", {})]
    out += [("waymap", "cages/%s.way" % c, {}) for c in ["puppypen", "kittykage", "hedge_cage"]]
    return out


def _labels():
    labels = ["windowtitle", "version", "gamemode1", "challengemain", "changemain", "helpmain", "scoresmain",
              "optionsmain", "quitmain", "skiptutorial", "moregames", "welcome", "time", "cash", "goal", "expert", "new",
              "goalreached", "expertgoal", "earned", "continue", "retry", "furrowsnews", "customersserved",
              "walkouts", "messescleaned", "biggestsale", "challengemode", "lowest", "highest", "score",
              "chooseyourpet", "storepuppyname", "storekittenname", "storehedgehogname", "easy", "medium", "hard",
              "bluepuppytitle", "bluekittentitle", "bluehedgehogtitle", "gamemode2", "gamemode3", "gamemode4",
              "yourrank", "adoptablebody", "nothingtosubmit"]
    labels += ["expert%d" % i for i in range(1, 6)] + ["win%d" % i for i in range(1, 8)] + \
              ["fail%d" % i for i in range(1, 8)]
    labels += ["day%02dtitle" % w for w in range(1, 53)] + ["day%02dstart" % w for w in range(1, 53)]
    for refusal in ["lowcash", "fullcapacity", "purchaselimit", "outofstock", "unavailable", "nopetstosell"]:
        labels += [refusal, refusal + "body"]
    kinds = [(c, "fish") for c in ["red", "yellow", "green", "blue", "rainbow"]] + \
            [(c, "bird") for c in ["red", "yellow", "blue", "rainbow"]] + \
            [(c, s) for s in ["kitten", "puppy", "hamster", "rabbit", "hedgehog"] for c in ["red", "green", "blue"]]
    labels += ["%s%stitle" % k for k in kinds]
    labels += ["%sinfo" % i for i in ["fish", "bird", "kitten", "puppy", "hamster", "rabbit", "hedgehog", "yellow",
                                      "exotic"]]
    cards = ["tidytank", "birdseed", "newspaper", "smallanimalfeed", "puppyfood", "catfood", "shavings", "kittylitter",
             "superfishfood", "bone", "redcollar", "blackcollar", "diver", "bluecollar", "hamsterwheel",
             "exoticfishtank", "birdcage", "largebirdcage", "hamstercage", "puppypen", "kittypen", "hedgehogcage",
             "rabbitcage", "snails", "shoes1", "birdautofeed", "puppyautofeed", "kittenautofeed", "hamsterautofeed",
             "rabbitautofeed", "hedgehogautofeed", "cleanbot", "ultratank", "fishbreeder", "selfcleanlitter",
             "pegboard", "springdecor", "summerdecor", "falldecor", "winterdecor", "bowlstation", "slidingdoor",
             "vetstation", "gravelstation", "carpet", "carpet2", "birdultrafeed", "puppyultrafeed",
             "kittenultrafeed", "hamsterultrafeed", "rabbitultrafeed", "hedgehogultrafeed"]
    for card in cards:
        labels += [card + "title", card + "info"]
    seen, unique = set(), []
    for label in labels:
        if label not in seen:
            seen.add(label)
            unique.append(label)
    return [("label", label, {}) for label in unique]


def entries():
    return _images() + _anims() + _sounds() + _data() + _labels()


def manifest_text():
    lines = ["# Every file the game opens and the limits the asset check applies; made by tools/assets/make.sh.",
             "# kind name [option=value | flag ...]"]
    for kind, name, options in entries():
        words = [kind, name]
        for key in sorted(options):
            value = options[key]
            words.append(key if value is True else "%s=%s" % (key, value))
        lines.append(" ".join(words))
    return "\n".join(lines) + "\n"
