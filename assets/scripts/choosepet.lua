-- Written by tools/assets/gen_menus.py (bash tools/assets/make.sh): edit that, not this file.
-- The store pet (story) or difficulty (challenge) chooser: a modal named 'adoptmenu' that the
-- chooser pops itself once a panel is clicked.
MakeDialog {
    name = "adoptmenu",
    Bitmap { name = "adoptboard", x = 35, y = 100, image = "screens/adopt_board" },
    AdoptWindow { name = "adopt", x = 35, y = 100, w = 730, h = 330 },
}
