-- Makes and saves an Ardour session with one MIDI track on the dummy backend:
--   ardour7-lua make-session.lua <dir> <name> <instrument> [program [index=value ...]]
-- <instrument> is "quarn" (the VST 3 module), "ace" (Ardour's bundled ACE Reasonable
-- Synth) or "none". A program (0-based, Quarn only) is chosen as a host's program
-- list does, and each index=value then sets a parameter (Ardour's own numbering,
-- normalized value) after it, as a user's edits.
local dir, name, instrument, program = arg[1], arg[2], arg[3], tonumber (arg[4] or "")

AudioEngine:set_backend ("None (Dummy)", "", "")
local s = create_session (dir, name, 44100)
assert (s, "no session")

local info = ARDOUR.PluginInfo ()
if instrument == "quarn" then
	info = ARDOUR.LuaAPI.new_plugin_info ("Quarn", ARDOUR.PluginType.VST3)
elseif instrument == "ace" then
	info = ARDOUR.LuaAPI.new_plugin_info ("ACE Reasonable Synth", ARDOUR.PluginType.LV2)
end
assert (instrument == "none" or not info:isnil (), "instrument not found: " .. instrument)

local tracks = s:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
	ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), false, info, nil, nil, 1, "synth",
	ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
assert (tracks:size () == 1, "no track")

if program then
	local insert = tracks:front ():to_route ():nth_plugin (0):to_insert ()
	local plugin = insert:plugin (0)
	-- Ardour lists a VST 3 module's programs as presets "VST3-P:<uid>:<4 digits>".
	local preset = plugin:preset_by_uri (string.format ("VST3-P:%s:%04d", plugin:unique_id (), program))
	assert (preset and preset.valid, "no program " .. program)
	assert (plugin:load_preset (preset), "program not loaded")
	-- Some blocks, for the program's values to reach Ardour.
	ARDOUR.LuaAPI.usleep (300000)
	for i = 5, #arg do
		local index, value = string.match (arg[i], "^(%d+)=([%d%.]+)$")
		assert (index, "not index=value: " .. arg[i])
		ARDOUR.LuaAPI.set_processor_param (insert, tonumber (index), tonumber (value))
	end
	ARDOUR.LuaAPI.usleep (300000)
end

-- Ardour connects the new track's ports on a thread of its own.
ARDOUR.LuaAPI.usleep (1000000)
s:save_state ("", false, false, false, false, false)
close_session ()
