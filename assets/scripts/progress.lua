-- Written by tools/assets/gen_progress.py (bash tools/assets/make.sh): edit that, not this file.
-- The board between weeks: DisplayDialog { 'scripts/progress.lua', pass=..., msg=..., skipend=..., ... }
-- opens it. The window reads pass, msg and skipend; it runs the week changes itself and asks
-- ReplayPrompt before replaying an earlier week.

-- Asks before an earlier week is played again; a No or a close drops the replay first.
function ReplayPrompt()
    DoModal("scripts/replayprompt.lua")
end

-- A week that could not be saved: try again, or play on without saving. title, when given, is the
-- label of the prompt's own title.
function SaveFailedPrompt(body, title)
    DisplayDialog { 'scripts/savefailed.lua', body = body, title = title }
end

MakeDialog {
    ProgressWindow { name = "progress", x = 35, y = 61, w = 730, h = 477,
        pass = gDialogTable.pass, msg = gDialogTable.msg, skipend = gDialogTable.skipend },
}
