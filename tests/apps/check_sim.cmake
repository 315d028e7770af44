# Runs the simulator on a short invulnerable night and checks its summary and event log as a
# balance tool would read them.
file(REMOVE ${OUT})
execute_process(COMMAND ${SIM} --night 3 --seed 7 --seconds 125 --steer circle --invulnerable
                        --events ${OUT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "vantorel-sim exited with ${rc}: ${err}")
endif()
foreach(line "game seconds 125.00" "enemies spawned [1-9][0-9]*: .*Pig [1-9]" "Bat [1-9]"
             "hit points 240.0 / 240.0" "ended: time limit"
             "weapon damage [1-9][0-9]*: #")
  if(NOT out MATCHES "${line}")
    message(FATAL_ERROR "summary lacks '${line}':\n${out}")
  endif()
endforeach()
file(STRINGS ${OUT} lines)
list(LENGTH lines n)
if(n LESS 100)
  message(FATAL_ERROR "only ${n} event lines in ${OUT}")
endif()
# The run opens on a choice of three weapons, and the sim takes the leftmost.
list(GET lines 0 first)
if(NOT first MATCHES "^{\"t\":0\\.00,\"ev\":\"offer\",\"cards\":\\[([0-9]|1[01]),([0-9]|1[01]),([0-9]|1[01])\\]}$")
  message(FATAL_ERROR "first event is not an offer of three weapons: ${first}")
endif()
string(REGEX MATCH "\"cards\":\\[[0-9]+" left "${first}")
string(REGEX REPLACE ".*\\[" "" left "${left}")
list(GET lines 1 second)
if(NOT second MATCHES "^{\"t\":0\\.00,\"ev\":\"pick\",\"no\":${left},\"level\":0}$")
  message(FATAL_ERROR "the leftmost card (${left}) was not taken first: ${second}")
endif()
list(GET lines 2 third)
if(NOT third MATCHES "^{\"t\":0\\.00,\"ev\":\"sample\",\"hp\":240,\"hp_max\":240,\"enemies\":0,\"level\":0}$")
  message(FATAL_ERROR "third event is not the opening sample: ${third}")
endif()
string(REGEX MATCH "{[^;]*\"ev\":\"spawn\"[^;]*" spawn "${lines}")
if(NOT spawn MATCHES "^{\"t\":[0-9]+\\.[0-9][0-9],\"ev\":\"spawn\",\"kind\":\"Pig\",\"x\":[-0-9.e]+,\"y\":[-0-9.e]+,\"hp\":[0-9.e]+,\"speed\":[0-9.e]+}$")
  message(FATAL_ERROR "first spawn is not a pig's spawn line: ${spawn}")
endif()
foreach(ev "\"ev\":\"clock\",\"text\":\"7:59\"}" "\"ev\":\"hurt\",\"h\":[0-9.e]+,\"hp\":240}"
           "\"ev\":\"hit\",\"weapon\":([0-9]|1[01]),\"damage\":[0-9.e]+,\"target\":\"[A-Za-z]+\"}"
           "\"t\":60\\.00,\"ev\":\"sample\",\"hp\":240,\"hp_max\":240,\"enemies\":[1-9][0-9]*,\"level\":[0-9]+}")
  string(REGEX MATCH "${ev}" found "${lines}")
  if(NOT found)
    message(FATAL_ERROR "no event matching ${ev}")
  endif()
endforeach()

# Bad input is refused with a reason and status 2.
execute_process(COMMAND ${SIM} --screen NoSuchScene --seconds 1
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "no screen named 'NoSuchScene'")
  message(FATAL_ERROR "unknown screen: status ${rc}, '${err}'")
endif()
execute_process(COMMAND ${SIM} --steer sideways RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "bad argument '--steer'")
  message(FATAL_ERROR "bad steering: status ${rc}, '${err}'")
endif()
execute_process(COMMAND ${SIM} --pick best RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "bad argument '--pick'")
  message(FATAL_ERROR "bad card rule: status ${rc}, '${err}'")
endif()

execute_process(COMMAND ${SIM} --reroll sometimes RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "bad argument '--reroll'")
  message(FATAL_ERROR "bad re-roll rule: status ${rc}, '${err}'")
endif()

# Runs the sim with the arguments after `what`, which names the run in a failure; its summary
# is left in `out`.
function(sim_run what)
  execute_process(COMMAND ${SIM} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE summary
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what}: vantorel-sim exited with ${rc}: ${err}")
  endif()
  set(out "${summary}" PARENT_SCOPE)
endfunction()
# Fails, naming `what`, unless `text` matches every pattern after it.
function(expect_all what text)
  foreach(pattern ${ARGN})
    if(NOT text MATCHES "${pattern}")
      message(FATAL_ERROR "${what} lacks '${pattern}':\n${text}")
    endif()
  endforeach()
endfunction()

# The boss stage, idle and invulnerable: night 5, one boss at 360 s, the game over in mode 2
# at 480 s with the boss's damage as the score.
get_filename_component(stage_dir ${OUT} DIRECTORY)
set(boss_log ${stage_dir}/sim_boss.jsonl)
sim_run("boss stage" --screen BossScene --seconds 480 --steer idle --invulnerable --seed 7
        --events ${boss_log})
expect_all("boss stage summary" "${out}" "screen BossScene night 5" "game seconds 480.00"
           "Boss 1," "ended: time up \\(reward 0, boss damage [1-9][0-9]*\\)")
file(STRINGS ${boss_log} bosses REGEX "\"ev\":\"spawn\",\"kind\":\"Boss\"")
list(LENGTH bosses n)
if(NOT n EQUAL 1 OR NOT bosses MATCHES "^{\"t\":360\\.00,")
  message(FATAL_ERROR "boss stage: expected one boss spawned at 360 s, got ${n}: ${bosses}")
endif()
file(STRINGS ${boss_log} over REGEX "\"ev\":\"gameover\"")
if(NOT over MATCHES "^{\"t\":480\\.00,\"ev\":\"gameover\",\"mode\":2,\"reward\":0,\"boss_damage\":[1-9][0-9]*,\"endless_minutes\":0}$")
  message(FATAL_ERROR "boss stage: not one game over in mode 2 at 480 s: ${over}")
endif()

# The endless stage with the bot and the offer's extras: its own kinds, a clock counting up,
# re-rolls and a pick-two, and their video watched through the game's broker.
set(endless_log ${stage_dir}/sim_endless.jsonl)
sim_run("endless stage" --screen EndlessScene --seconds 90 --steer bot --invulnerable
        --pick greedy --reroll ads --pick-two ads --events ${endless_log})
expect_all("endless stage summary" "${out}" "screen EndlessScene" "game seconds 90.00"
           "ended: time limit"
           "re-rolls [1-9][0-9]*, pick-twos [1-9][0-9]*, suctions 0, videos watched 1")
file(STRINGS ${endless_log} melee REGEX "\"kind\":\"(Bug|Wolf|TiTan)\"")
if(melee)
  message(FATAL_ERROR "endless stage spawned a night kind: ${melee}")
endif()
file(STRINGS ${endless_log} lines)
expect_all("endless stage event log" "${lines}"
           "{\"t\":1\\.00,\"ev\":\"clock\",\"text\":\"0:1\"}"
           "\"ev\":\"spawn\",\"kind\":\"Pig\""
           "\"ev\":\"(reroll|picktwo)\",\"left\":0,\"ad\":true}"
           "\"ev\":\"ad\",\"no\":[12],\"rewarded\":true}")

# An event log that cannot be written out, here or on a full disk: status 2 and one line
# naming the file and the reason.
get_filename_component(out_dir ${OUT} DIRECTORY)
foreach(case "${out_dir}/no/such/dir/events.jsonl|No such file or directory"
             "/dev/full|No space left on device")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 path)
  list(GET case 1 reason)
  execute_process(COMMAND ${SIM} --night 3 --seconds 60 --steer circle --events ${path}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(STRIP "${err}" err)
  string(FIND "${err}" "\n" newline)
  string(FIND "${err}" "${path}: " named)
  string(FIND "${err}" "${reason}" said)
  if(NOT rc EQUAL 2 OR NOT newline EQUAL -1 OR named EQUAL -1 OR said EQUAL -1)
    message(FATAL_ERROR "--events ${path}: status ${rc}, expected 2 and one line naming the "
                        "file and '${reason}', got:\n${err}")
  endif()
endforeach()

# A small report, as a balance sweep runs it: child processes, both files, the charts inline.
get_filename_component(report_dir ${OUT} DIRECTORY)
set(report_dir ${report_dir}/sim_report)
file(REMOVE_RECURSE ${report_dir})
execute_process(COMMAND ${SIM} --report ${report_dir} --nights 0,3 --seeds 2 --seconds 20
                        --cultivation 5 --jobs 2
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "report exited with ${rc}: ${err}")
endif()
if(NOT err MATCHES "runs 4/4")
  message(FATAL_ERROR "no progress line reached 4/4: ${err}")
endif()
file(READ ${report_dir}/report.json json)
foreach(field "\"steer\": *\"bot\"" "\"pick\": *\"greedy\"" "\"cultivation\": *5"
              "\"survival_rate\"" "\"damage_share\"")
  if(NOT json MATCHES "${field}")
    message(FATAL_ERROR "report.json lacks ${field}")
  endif()
endforeach()
file(READ ${report_dir}/index.html html)
if(NOT html MATCHES "<svg" OR html MATCHES "<script")
  message(FATAL_ERROR "index.html is not a page of inline SVG without scripts")
endif()
foreach(n 0 3)
  foreach(s 1 2)
    if(NOT EXISTS ${report_dir}/runs/night-${n}-seed-${s}.jsonl)
      message(FATAL_ERROR "no event log for night ${n} seed ${s}")
    endif()
  endforeach()
endforeach()

# The disk fills while the children write their logs (a file-size limit stands in for it, and
# leaves room for report.json and index.html): every child stops with status 2, and the report
# counts them failed, not finished, and still writes both files.
set(full_dir ${report_dir}_full)
file(REMOVE_RECURSE ${full_dir})
execute_process(COMMAND sh -c "trap '' XFSZ; exec prlimit --fsize=49152 \"$@\"" sh
                        ${SIM} --report ${full_dir} --nights 3 --seeds 2 --seconds 120 --jobs 2
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "2 of 2 runs failed")
  message(FATAL_ERROR "report on a full disk: status ${rc}, expected 1 and 2 failed runs:\n${err}")
endif()
file(READ ${full_dir}/report.json json)
string(REGEX MATCHALL "\"outcome\": *\"failed\"" failed "${json}")
list(LENGTH failed n)
if(NOT n EQUAL 2 OR NOT json MATCHES "exit status 2" OR NOT json MATCHES "jsonl: cannot be written")
  message(FATAL_ERROR "report.json does not hold two runs failed on their logs:\n${json}")
endif()
if(NOT EXISTS ${full_dir}/index.html)
  message(FATAL_ERROR "no index.html from the report on a full disk")
endif()
