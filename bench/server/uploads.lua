-- Night records from devices never seen before: the device id is this wrk thread's number and
-- a counter, so every request is a new row, as a crowd of players finishing nights would be.
local here = debug.getinfo(1, "S").source:match("^@(.*/)") or "./"
dofile(here .. "report.lua")

-- "夜行者", percent-encoded.
local name = "%E5%A4%9C%E8%A1%8C%E8%80%85"
local counter = 0

request = function()
  counter = counter + 1
  local path = string.format("/vantorelnight/bench_%d_%d-%s-%d", id, counter, name,
                             counter % 997 + 1)
  return wrk.format("GET", path)
end

response = function(status, headers, body)
  if status ~= 200 then non200 = non200 + 1 end
end
