# strings.xml: every visible text of the screens made so far, as spreadsheet XML rows of
# (label, text). Markup in texts is written with entities, since the reader takes only the bytes
# between a "<Data" tag's ">" and the next "<".
import re
from twassets.text import write_text
import gen_menus
import gen_screens
import gen_screens_other
from gen_tutorials import tutorial_strings

STRINGS = [
    # Window and main menu.
    ("windowtitle", "Furrowdale"),
    ("version", "Version"),
    ("welcome", "Welcome,"),
    ("gamemode1", "Story Mode"),
    ("challengemain", "Challenge"),
    ("changemain", "Change Player"),
    ("helpmain", "How to Play"),
    ("scoresmain", "High Scores"),
    ("optionsmain", "Options"),
    ("quitmain", "Quit"),
    ("moregames", "More Games"),
    # Play screen.
    ("skiptutorial", "Skip Tutorial"),
    # Prompts: quit, pause, OK.
    ("quittitle", "Leave Furrowdale?"),
    ("quitbody", "Your shop will be waiting. Do you really want to quit?"),
    ("yes", "Yes"),
    ("no", "No"),
    ("ok", "OK"),
    ("paused", "Paused"),
    ("pausebody", "Take a breather. The pets will wait for you."),
    ("resume", "Continue"),
    ("quittomenu", "Main Menu"),
    # Options.
    ("optionstitle", "Options"),
    ("fullscreen", "Full screen"),
    ("mute", "Mute sound"),
    ("smoothscroll", "Smooth scrolling"),
    ("sfxvolume", "Effects volume"),
    ("musicvolume", "Music volume"),
    ("autopause", "Pause when away"),
    # Players.
    ("playerstitle", "Who's minding the shop?"),
    ("newplayer", "New Player"),
    ("renameplayer", "Rename"),
    ("deleteplayer", "Delete"),
    ("selectplayer", "Play"),
    ("entername", "Type your name:"),
    ("nameinuse", "That name is already taken."),
    ("noname", "Type a name first."),
    ("badname", "Names use letters, digits and spaces only."),
    ("deleteplayerbody", "Delete %1% and all of %1%'s progress?"),
    ("cancel", "Cancel"),
    # Shop HUD.
    # The clock's caption, small enough to keep clear of "Week 52" beside it.
    ("time", "<font size='13'>Time</font>"),
    # Under the balloon: the day's takings, from $0 each morning (the cash is the shop's, between weeks).
    ("cash", "Today"),
    ("goal", "Goal"),
    ("expert", "Expert"),
    ("new", "NEW!"),
    ("goalreached", "<b>Goal reached!</b>"),
    ("expertgoal", "<b>Expert goal!</b>"),
    ("earned", "Earned"),
    # The board between weeks.
    ("continue", "Continue"),
    ("retry", "Retry"),
    ("furrowsnews", "Furrowdale News"),
    ("customersserved", "Served:"),
    ("walkouts", "Walk-outs:"),
    ("messescleaned", "Cleaned up:"),
    ("biggestsale", "Biggest sale:"),
    ("lowest", "Lowest"),
    ("highest", "Highest"),
    ("score", "Score"),
    ("replaytitle", "Play this week again?"),
    ("replaybody", "Your shop goes back to how it was when this week began."),
    ("day53title", "The Year Is Done!"),
    ("day53start", "Fifty-two weeks of wagging tails and happy customers. Furrowdale thanks its favourite pet shop!"),
    ("expert1", "Expert week!"),
    ("expert2", "Super expert week!"),
    ("expert3", "Amazing week!"),
    ("expert4", "Spectacular week!"),
    ("expert5", "Legendary week!"),
    ("win1", "You made it!"),
    ("win2", "Goal reached!"),
    ("win3", "Nice work!"),
    ("win4", "Great week!"),
    ("win5", "Really great week!"),
    ("win6", "Almost expert!"),
    ("win7", "So close to expert!"),
    ("fail1", "A slow week..."),
    ("fail2", "Keep trying!"),
    ("fail3", "Not quite there."),
    ("fail4", "Getting closer!"),
    ("fail5", "Nearly made it!"),
    ("fail6", "So close!"),
    ("fail7", "Just a little short!"),
    # Refusals shown through the OK prompt.
    ("lowcash", "Not enough cash"),
    ("lowcashbody", "Save up a little more, then come back for this one."),
    ("fullcapacity", "No room"),
    ("fullcapacitybody", "Every place for this is taken. Sell some first."),
    ("purchaselimit", "That's plenty"),
    ("purchaselimitbody", "You already have as many of these as the shop can use."),
    ("outofstock", "Out of stock"),
    ("outofstockbody", "The supplier has none left this week."),
    ("unavailable", "Not yet"),
    ("unavailablebody", "This item isn't available yet. Keep playing to unlock it."),
    ("nopetstosell", "No pets to sell"),
    ("nopetstosellbody", "You have none of these pets in the shop right now."),
    # A game file the story cannot go on without, missing or damaged.
    ("filedamaged", "Game file damaged"),
    ("boarddamagedbody", "The board between weeks cannot be shown: %1% is missing or damaged. Reinstalling the game mends it."),
    # The player's saved data: what could not be saved or read, and what became of it.
    ("storynotsaved", "Not saved"),
    ("storynoplayer", "No player is chosen, so this story will not be saved. Choose one under Change Player to keep it."),
    ("storyunreadable", "Your saved players could not be read, so this story will not be saved."),
    ("playersunreadable", "Saved players"),
    ("playersunreadablebody", "Your saved players could not be read. Nothing is saved over them while the game runs."),
    ("savefailed", "Not saved"),
    ("savefailedbody", "%1% could not be saved: %2%."),
    ("savewhatprefs", "Your settings and players"),
    ("savewhatplayers", "The player list"),
    ("savewhatscores", "Your high scores"),
    ("savewhatdisplay", "The display setting"),
    ("savewhatstory", "Your story"),
    ("savewhatfile", "A file"),
    ("savewhydiskfull", "the disk is full"),
    ("savewhynopermission", "the game may not write to its folder"),
    ("savewhyfolder", "a folder stands in its place"),
    ("savewhyother", "%1%"),
    ("savewhysameweek", "another copy of the game saved this week first"),
    ("savewhystorychanged", "another copy of the game has saved this story meanwhile"),
    ("tutorialnotkept", "The tutorial's end could not be saved: %1%. Your saved story is whole, but the tutorial comes back if you play this week again."),
    ("weeknotsaved", "Week %1% could not be saved: %2%. Press Continue to try again."),
    ("weeknotsavedprompt", "Week %1% could not be saved: %2%. Try again, or play on without saving this story any more."),
    ("trysaveagain", "Try Again"),
    ("playonunsaved", "Play Unsaved"),
    ("weekunreadable", "Saved week damaged"),
    ("weekunreadablebody", "Week %1% of your story could not be read, so it goes on from the end of week %2%. The damaged file is kept."),
    ("weekunreadablestart", "Your saved story could not be read, so it starts again. The damaged files are kept."),
    ("weekmissing", "Saved week missing"),
    ("weekmissingbody", "Your progress file reaches week %1%, but no week after %2% is saved, so the story goes on from the end of week %2%."),
    ("weekmissingstart", "Your progress file reaches week %1%, but no week of your story is saved, so it starts again."),
    ("weekpast", "Saved progress behind"),
    ("weekpastbody", "Your progress file reaches week %1%, but week %2% is saved too, so the story goes on from the end of week %2%."),
    ("prefsdamaged", "Settings damaged"),
    ("prefsdamagednoplayer", "Your settings could not be read, so no player is chosen. Your saved players are listed under Change Player."),
    ("prefsdamagedbody", "Your settings could not be read whole: some of them are back to how they began."),
    ("progressdamaged", "Saved progress damaged"),
    ("progressunreadable", "Saved progress unreadable"),
    ("progressunreadablebody", "Your progress file may not be read (%2%), so nothing is saved over it. The story goes on from the end of week %1%."),
    ("progresslostweek", "Your progress file was damaged. The story goes on from the end of week %1%, but the result of week %2% is lost."),
    ("progresslostweeks", "Your progress file was damaged. The story goes on from the end of week %1%, but the results of weeks %2% are lost."),
    ("replayunreadablebody", "Week %1% of your story could not be read, so this week starts from the shop as it is now."),
    ("playersmendedbody", "Your player list was damaged and has been mended."),
    ("playerskeptbad", "The old one is kept as usermap.dat.bad."),
    ("playersstoryback", "%1%'s story was found again."),
    ("playerslisted", "Stories that may be %1%'s are listed under Change Player."),
    ("hiscorekeptbody", "Your saved high scores could not be read. Their file is kept as it is, and nothing is saved over it while the game runs."),
    ("hiscoredamagedbody", "Your saved high scores could not be read. Their file is kept as hiscore.dat.bad when a new score is saved."),
    ("hiscoreemptybody", "Your saved high scores could not be read: their file is empty."),
    ("hiscorekeptrowsbody", "Your saved high scores could not be read. Their file is kept as it is, so the scores shown here are not saved."),
    ("hiscorebadbody", "Your saved high scores could not be read. Their file is kept as hiscore.dat.bad."),
    ("hiscoreemptiedbody", "Your saved high scores could not be read: their file was empty."),
    ("savewhylaterweek", "another copy of the game saved a later week"),
    ("savewhybusy", "another copy of the game is saving this story"),
    ("storysavedmeanwhile", "Story saved meanwhile"),
    ("storybeingsaved", "Story being saved"),
    ("storysavedmeanwhilebody", "Another copy of the game saved this story while this one opened it, so it goes on from that copy's save, at the end of week %1%."),
    ("openingbusy", "Another copy of the game is saving this story. Press Continue to go on from its save once it is done."),
    ("openingbusyprompt", "Another copy of the game is saving this story. Try again to go on from its save once it is done, or play on without saving this story any more."),
]
STRINGS += gen_menus.STRINGS   # the store pet chooser, the comics and the help pages
STRINGS += gen_screens.STRINGS   # the shop's cards
STRINGS += gen_screens_other.STRINGS   # the player list


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def check(label, text):
    if not re.fullmatch(r"[a-z0-9_]+", label):
        raise ValueError("label %r is not lower-case plain" % label)
    # "%%" is a percent sign, "%1%".."%5%" arguments, "%label%" another text; anything else breaks.
    rest = re.sub(r"%%|%[1-5]%|%[a-z0-9_]+%", "", text)
    if "%" in rest:
        raise ValueError("label %s: a lone %% would break its lookup" % label)


def main():
    import gen_story  # the week titles and news texts
    seen = set()
    rows = []
    for label, text in STRINGS + tutorial_strings() + gen_story.week_strings():
        check(label, text)
        if label in seen:
            raise ValueError("label %s given twice" % label)
        seen.add(label)
        rows.append('  <Row><Cell><Data ss:Type="String">%s</Data></Cell>'
                    '<Cell><Data ss:Type="String">%s</Data></Cell></Row>' % (label, escape(text)))
    text = "\n".join(['<?xml version="1.0" encoding="UTF-8"?>',
                      '<Workbook xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">',
                      ' <Worksheet ss:Name="strings">', " <Table>"] + rows +
                     [" </Table>", " </Worksheet>", "</Workbook>"])
    write_text("strings.xml", text)


if __name__ == "__main__":
    main()
