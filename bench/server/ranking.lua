-- The same GET on every request; only the closing figures are added (no per-reply Lua, which
-- would slow wrk down for both servers alike).
local here = debug.getinfo(1, "S").source:match("^@(.*/)") or "./"
dofile(here .. "report.lua")
