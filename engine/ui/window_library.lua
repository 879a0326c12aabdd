-- The built-in window library: turns description tables into window trees, runs the message
-- loop in which screens wait, and implements modal dialogs, pauses and splash screens.
LUA_PATH = "?;../?;../../?"

kHAlignLeft = 0
kHAlignCenter = 1
kHAlignRight = 2
kVAlignTop = 0
kVAlignCenter = 4
kVAlignBottom = 8
kPush = 0
kToggle = 1
kRadio = 2
kPushButtonAlignment = kHAlignCenter + kVAlignCenter
kRadioButtonAlignment = kHAlignLeft + kVAlignCenter
kToggleButtonAlignment = kHAlignCenter + kVAlignCenter
kCloseWindow = 1
kDefaultAction = kCloseWindow + 1
kButtonPress = kDefaultAction + 1
kPressAnyKey = kButtonPress + 1
kQuitNow = kPressAnyKey + 1
kModalClosed = kQuitNow + 1
kTextChanged = kModalClosed + 1
kLuaCommand = kTextChanged + 1
kSliderChanged = kLuaCommand + 1
kSliderReleased = kSliderChanged + 1
kSliderBefore = kSliderReleased + 1
kSliderAfter = kSliderBefore + 1
kAllLayers = -1
kCenter = 80000
kMax = 160000
kDefault = 128

kCmdLine = "cmdline"
kLevel = "level"
kSubLevel = "sublevel"
kPause = "pause"
kMute = "mute"
kBreakNow = "breaknow"
kScore = "score"
kGameMode = "gamemode"
kGameOver = "gameover"
kRestartButton = "restartbutton"
kSystemMode = "systemmode"

kCheatMode = "cheatmode"
kComputerId = "computerid"
kInstallKey = "installkey"
kGameName = "gamename"
kGameVersion = "version"
kEncryptionKey = "encryptionkey"
kHiscoreLocalOnly = "hiscorelocal"
kHiscoreAnonymous = "hiscoreanon"

gReturnValue = nil
idtable = {}
gParent = {}
gCurrentDefaultStyle = {}
gClosedWindows = {}
gCommandQueue = {}
gMessageQueue = {}
gDialogTable = {}
gCurID = 100
gBeginGroup = 0
_CloseRequests = 0

-- Milliseconds since an earlier GetTimer value; the timer wraps at 2^32.
local function ElapsedSince(started)
    local elapsed = GetTimer() - started
    if elapsed < 0 then
        elapsed = elapsed + 4294967296
    end
    return elapsed
end

-- Window building ------------------------------------------------------------------------------

-- A type whose factory made nothing builds nothing: its contents and name would otherwise go to
-- the parent, and PopWindow would take the parent off the stack.
function DoWindow(t)
    t.beginGroup = gBeginGroup
    gBeginGroup = 0
    if GenericCreate(t) then
        MakeDialog(t)
        PopWindow()
    end
end

function DoDialogCommand(i, f)
    f()
end

function MakeDialog(t)
    local savedStyle = gCurrentDefaultStyle
    if type(t.name) == "string" and t.name ~= "" then
        SetWindowName(t.name)
    end
    table.foreachi(t, DoDialogCommand)
    typename = t.typename
    gCurrentDefaultStyle = savedStyle
    if typename then
        PostCreate(t, typename)
    end
end

function Creating(name, t)
end

function CustomCreator(t)
end

function Group(t)
    return function() MakeDialog(t) end
end

function SetStyle(s)
    return function() gCurrentDefaultStyle = s end
end

function AppendStyle(s)
    return function()
        s.parent = gCurrentDefaultStyle
        gCurrentDefaultStyle = s
    end
end

function SetDefaultStyle(s)
    gCurrentDefaultStyle = s
end

function GetTag(t, key, inner)
    local value = t[key]
    if value ~= nil and value ~= false then
        return value
    end
    if not inner then
        return GetTag(gCurrentDefaultStyle, key, true)
    end
    if t.parent then
        return GetTag(t.parent, key, true)
    end
    return nil
end

function SetBeginGroup()
    gBeginGroup = 1
end

function BeginGroup()
    return function() SetBeginGroup() end
end

function SelectLayer(n)
    return function() DoSelectLayer(n) end
end

function FitToChildren()
    return function() DoFitToChildren() end
end

function SetDefault(x)
    return function() end
end

function SetFocus(name)
    RealSetFocus(name)
end

function SetBitmap(name, image, scale)
    _SetBitmap(name, image, scale or 1)
end

function GetString(label, a1, a2, a3, a4, a5)
    return _GetString(label, a1 or "", a2 or "", a3 or "", a4 or "", a5 or "")
end

function Color(r, g, b, a)
    if a == nil then
        return { r / 255, g / 255, b / 255, 1 }
    end
    return { r / 255, g / 255, b / 255, a / 255 }
end

function FColor(r, g, b, a)
    return { r, g, b, a or 1 }
end

function DistributeX(n)
    local positions = {}
    divisor = n + 1
    for i = 1, n do
        d = i / divisor
        positions[i] = d * gDialogWidth
    end
    return positions
end

function DistributeY(n)
    local positions = {}
    local divisorY = n + 1
    for i = 1, n do
        positions[i] = i / divisorY * gDialogHeight
    end
    return positions
end

function Push(w)
    table.insert(gParent, 1, w)
end

function Pop()
    table.remove(gParent, 1)
end

function SetState(name, value)
    if type(value) == "boolean" then
        if value then value = 1 else value = 0 end
    end
    _SetState(tostring(name), tostring(value))
end

function ReadFile(name)
    return dofile("assets/" .. name)
end

function Yield()
    coroutine.yield()
end

-- Messages and the wait loop -------------------------------------------------------------------

-- The loops waiting now, the innermost last: each names its screen, and a dialog its modal's id.
local waits = {}

local function BeginWait(caller, script, id)
    table.insert(waits, { caller = caller, script = script, id = id })
end

local function EndWait()
    table.remove(waits)
end

-- A command that failed is logged with the screen of the loop that ran it (depth is the count of
-- waiting loops then), and a dialog's modal is closed, so that its wait ends and the screen below
-- goes on. Waits the command itself had begun end with it.
local function CommandFailed(problem, depth)
    while table.getn(waits) > depth do
        EndWait()
    end
    local wait = waits[depth]
    if not wait then
        _ALERT("WaitForMessage: a command failed: " .. tostring(problem))
        return
    end
    _ALERT(wait.caller .. ": " .. tostring(wait.script) .. " failed: " .. tostring(problem))
    if wait.id then
        gReturnValue = nil
        PopModal(wait.id)
    end
end

-- Runs a command in a coroutine of its own, so that an error ends the command and not the window
-- script's coroutine, in which every open screen waits (a pcall cannot hold a command that waits).
-- Each wait inside the command is passed up to the host, and the host's answer handed back down.
-- Answers the command's first result.
local function RunCommand(command)
    local depth = table.getn(waits)
    local co = coroutine.create(function() return command() end)
    local ok, value = coroutine.resume(co)
    while ok and coroutine.status(co) == "suspended" do
        ok, value = coroutine.resume(co, coroutine.yield(value))
    end
    if not ok then
        CommandFailed(value, depth)
        return nil
    end
    return value
end

function WaitForMessage(timeout, skipQueue)
    if skipQueue ~= true then
        local count = table.getn(gMessageQueue)
        if count > 0 then
            message = gMessageQueue[count]
            table.remove(gMessageQueue, count)
            return message
        end
    end
    local m, command = HandleGetMessage(timeout or 0)
    if command then
        gYieldResult = RunCommand(command)
    else
        local count = table.getn(gCommandQueue)
        if count > 0 then
            local queued = gCommandQueue[count]
            table.remove(gCommandQueue, count)
            gYieldResult = RunCommand(queued)
        end
    end
    return m
end

function FlushMessages()
    while HandleGetMessage(1) do
    end
    gCommandQueue = {}
    gMessageQueue = {}
end

function Pause(ms, abortOnKey)
    abortOnKey = abortOnKey or false
    local started = GetTimer()
    -- Elapsed time, so the clock's wrap neither ends the pause early nor stretches it.
    while ElapsedSince(started) < ms do
        local left = ms - ElapsedSince(started)
        local m = WaitForMessage(left, true)
        if m then
            if abortOnKey and m.type == kPressAnyKey then
                return
            end
            table.insert(gMessageQueue, m)
        end
    end
end

function WaitForCloseMessage(id)
    while true do
        local m = WaitForMessage()
        if m then
            gLastMessage = m
            if m.type == kModalClosed then
                if m.name == id then
                    return
                end
                gClosedWindows[m.name] = true
            end
        end
        if gClosedWindows[id] then
            gClosedWindows[id] = nil
            return
        end
    end
end

-- Modal dialogs --------------------------------------------------------------------------------

-- Compiles a screen script. One that cannot be read is logged with the caller and answers nil,
-- so the waiting screen goes on instead of its coroutine ending with the error.
local function LoadScreenScript(caller, script)
    local chunk, problem = loadfile("assets/" .. tostring(script))
    if not chunk then
        _ALERT(caller .. " could not open " .. tostring(script) .. ": " .. tostring(problem))
    end
    return chunk
end

-- Runs a screen script that was read. An error in it is logged with the script's name and
-- answers false, so it does not end the waiting screen's coroutine with it. (A screen script
-- builds windows; it cannot wait while it is read.)
local function RunScreenScript(caller, script, chunk)
    local ok, problem = pcall(chunk)
    if not ok then
        _ALERT(caller .. ": " .. tostring(script) .. " failed: " .. tostring(problem))
    end
    return ok
end

-- Builds a dialog in the modal just pushed. One whose script failed, or that built no window
-- (and did not close itself), could never be closed: it is popped again, and false lets the
-- screen below go on.
local function BuildDialog(caller, script, chunk, id)
    local closes = _CloseRequests
    if not RunScreenScript(caller, script, chunk) then
        PopModal(id)
        return false
    end
    if _CountModalWindows(id) == 0 and _CloseRequests == closes then
        _ALERT(caller .. ": " .. tostring(script) .. " built no window")
        PopModal(id)
        return false
    end
    return true
end

-- A dialog that could not be shown is handed to the game's DialogNotShown (script), when it has
-- one, so that the player can be told; answers nil, as the dialog would have.
local function NotShown(script)
    if DialogNotShown then
        DialogNotShown(script)
    end
    return nil
end

-- Waits while the dialog shows; answers the value it was closed with.
local function WaitForDialog(caller, script, id)
    BeginWait(caller, script, id)
    WaitForCloseMessage(id)
    EndWait()
    local value = gReturnValue
    gReturnValue = nil
    return value
end

function DoModal(script)
    local chunk = LoadScreenScript("DoModal", script)
    if not chunk then
        return NotShown(script)
    end
    local id = PushModal(script)
    if not BuildDialog("DoModal", script, chunk, id) then
        return NotShown(script)
    end
    DoFitToChildren()
    return WaitForDialog("DoModal", script, id)
end

function DisplayDialog(t)
    local script = t[1]
    if script == nil or script == "" then
        DebugOut("DisplayDialog called with empty script; aborting")
        return
    end
    local chunk = LoadScreenScript("DisplayDialog", script)
    if not chunk then
        return NotShown(script)
    end
    local id = PushModal(script)
    gDialogTable = t
    if not BuildDialog("DisplayDialog", script, chunk, id) then
        return NotShown(script)
    end
    return WaitForDialog("DisplayDialog", script, id)
end

-- The screen's modal stays and waits even when its script cannot be read or fails: the loop
-- that opens the main screen would otherwise open it again and again without ever waiting.
function DoMainWindow(script)
    PushModal(script)
    local depth = GetWindowDepth()
    local chunk = LoadScreenScript("DoMainWindow", script)
    if chunk then
        RunScreenScript("DoMainWindow", script, chunk)
    end
    DoFitToChildren()
    -- A command that fails here leaves the screen as it is.
    BeginWait("DoMainWindow", script, nil)
    while true do
        local m = WaitForMessage()
        if m then
            gLastMessage = m
            if GetWindowDepth() < depth then
                EndWait()
                return
            end
        end
    end
end

-- A script that cannot be read leaves the top modal's windows as they were.
function SwapToModal(script)
    local chunk = LoadScreenScript("SwapToModal", script)
    if not chunk then
        return nil
    end
    ClearModalChildren()
    RunScreenScript("SwapToModal", script, chunk)
    DoFitToChildren()
end

function PopModal(name)
    DoPopModal(name)
end

function ModalReturn(value)
    gReturnValue = value
end

function CloseWindow(value)
    _CloseRequests = _CloseRequests + 1
    PostMessage(CreateCloseMessage())
    if value ~= nil then
        ModalReturn(value)
    end
end

function DisplaySplash(movie, image, duration)
    local id = PushModal("DisplaySplash")
    local translate = GetTag({}, "translate") or false
    local allowInput = GetTag({}, "allowInput") or false
    inMovie = StartMovie(movie, translate, allowInput)
    local started = GetTimer()
    local disableAbort = GetTag({}, "disableAbort") or false
    local expired = function() return ElapsedSince(started) >= duration end
    if not inMovie then
        local overlay = GetTag({}, "splashoverlay") or Group({})
        if not image then
            PopModal(id)
            return
        end
        MakeDialog({ Bitmap { name = "splashimage", image = image, overlay } })
        UpdateWindow()
        Pause(50)
        UpdateWindow()
        Pause(50)
    end
    if inMovie or ImageLoaded("splashimage") == true then
        while true do
            local m = WaitForMessage(1)
            if not inMovie and expired() then
                break
            end
            if m then
                if m.type == kCloseWindow then
                    break
                end
                if m.type == kModalClosed then
                    if m.name == id then
                        break
                    end
                    gClosedWindows[m.name] = true
                end
                if not disableAbort and m.type == kPressAnyKey then
                    break
                end
            end
            if inMovie and not IsMoviePlaying() then
                break
            end
        end
    end
    if inMovie then
        StopMovie()
    end
    PopModal(id)
end
