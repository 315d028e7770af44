-- Shared by the wrk scripts of bench/server/run: one "bench KEY VALUE" line per figure, which
-- the runner reads. A script that also wants non-200 replies counted defines response() and
-- bumps the thread's global non200.
non200 = 0

local threads = {}
local next_id = 0

setup = function(thread)
  next_id = next_id + 1
  thread:set("id", next_id)
  table.insert(threads, thread)
end

done = function(summary, latency, requests)
  local non200_total = 0
  for _, t in ipairs(threads) do
    non200_total = non200_total + (t:get("non200") or 0)
  end
  local e = summary.errors
  local seconds = summary.duration / 1e6
  local out = {
    requests = summary.requests,
    seconds = seconds,
    rps = summary.requests / seconds,
    ok_rps = (summary.requests - non200_total) / seconds,
    p50_ms = latency:percentile(50) / 1000,
    p99_ms = latency:percentile(99) / 1000,
    max_ms = latency.max / 1000,
    non200 = non200_total,
    status_errors = e.status,
    socket_errors = e.connect + e.read + e.write + e.timeout,
  }
  for _, key in ipairs({"requests", "seconds", "rps", "ok_rps", "p50_ms", "p99_ms", "max_ms",
                        "non200", "status_errors", "socket_errors"}) do
    io.write(string.format("bench %s %s\n", key, tostring(out[key])))
  end
end
