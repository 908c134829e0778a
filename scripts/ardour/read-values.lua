-- Loads a saved session and prints the values Ardour reports for the instrument on
-- the track "synth", one "<label>\t<normalized value>" line each:
--   ardour7-lua read-values.lua <dir> <name>
local dir, name = arg[1], arg[2]
AudioEngine:set_backend ("None (Dummy)", "", "")
local s = load_session (dir, name)
assert (s, "no session")
-- Some blocks, as a user would let pass before looking.
ARDOUR.LuaAPI.usleep (300000)
local insert = s:route_by_name ("synth"):nth_plugin (0):to_insert ()
local plugin = insert:plugin (0)
local out = {}
for i = 0, plugin:parameter_count () - 1 do
	local value = ARDOUR.LuaAPI.get_processor_param (insert, i)
	out[#out + 1] = string.format ("%s\t%.6f", plugin:parameter_label (i), value)
end
close_session ()
io.stdout:write ("VALUES\n" .. table.concat (out, "\n") .. "\n")
