# Replays across programs.
#   MODE=desktop: the real window (Xvfb) plays a few seconds of night 1 with its cards taken
#     by the sim's hand (and, with xdotool, a held arrow key); the replay it wrote in its data
#     directory, played by the simulator and then in the window, must give the window's event
#     log byte for byte.
#   MODE=crash: a recording simulator killed (SIGKILL) in the middle of its run leaves a replay
#     that plays to the cut, its log the start of the whole run's.
#   MODE=compilers: one recorded bot run replayed by the GCC-built and the Clang-built
#     simulator must give one event log, the live run's.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})

function(run_or_fail what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} exited with ${rc}:\n${out}\n${err}")
  endif()
  set(last_out "${out}" PARENT_SCOPE)
endfunction()

function(same_log a b what)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${a} ${b} RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${what}: ${b} differs from ${a}")
  endif()
endfunction()

if(MODE STREQUAL "desktop")
  set(ENV{VANTOREL_DATA_DIR} ${OUT}/root)
  set(app ${APP} --night 1 --seed 5 --auto-cards --frames 420 --renderer software
          --events ${OUT}/live.jsonl)
  find_program(XDOTOOL xdotool)
  if(XDOTOOL)
    # Steer with the keyboard while the window runs: Right held for a second, then Up.
    execute_process(COMMAND sh -c "\"$0\" \"$@\" & app=$!; \
        sleep 1.5; xdotool search --sync --name Vantorel windowfocus --sync >/dev/null 2>&1; \
        xdotool keydown Right; sleep 1; xdotool keyup Right keydown Up; sleep 0.5; \
        xdotool keyup Up; wait $app" ${app}
      RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "vantorel exited with ${rc}: ${err}")
    endif()
  else()
    run_or_fail(vantorel ${app})
  endif()
  file(GLOB replays ${OUT}/root/data/replays/run-*.vrp)
  list(LENGTH replays n)
  if(NOT n EQUAL 1)
    message(FATAL_ERROR "the window wrote ${n} replays in ${OUT}/root/data/replays, not 1")
  endif()
  file(SIZE ${OUT}/live.jsonl live_size)
  if(live_size LESS 1000)
    message(FATAL_ERROR "the window's event log holds only ${live_size} bytes")
  endif()
  run_or_fail(vantorel-sim ${SIM} --replay ${replays} --events ${OUT}/replayed.jsonl)
  if(NOT last_out MATCHES "replay frames 420\n")
    message(FATAL_ERROR "the simulator did not play the 420 frames:\n${last_out}")
  endif()
  same_log(${OUT}/live.jsonl ${OUT}/replayed.jsonl "the window's run replayed by the simulator")
  # Played in the window too; nothing of the player's is read or written, no replay made.
  run_or_fail("vantorel --replay" ${APP} --replay ${replays} --events ${OUT}/window.jsonl
              --renderer software --no-pace)
  same_log(${OUT}/live.jsonl ${OUT}/window.jsonl "the window's run replayed in the window")
  file(GLOB replays_after ${OUT}/root/data/replays/run-*.vrp)
  if(NOT replays_after STREQUAL replays)
    message(FATAL_ERROR "playing a replay recorded another: ${replays_after}")
  endif()
elseif(MODE STREQUAL "crash")
  set(run --night 14 --seed 7 --steer bot --pick greedy --invulnerable)
  run_or_fail(vantorel-sim ${SIM} ${run} --events ${OUT}/whole.jsonl)
  execute_process(COMMAND timeout -s KILL 2 ${SIM} ${run} --record ${OUT}/killed.vrp
                  RESULT_VARIABLE rc)
  if(rc EQUAL 0)
    message(FATAL_ERROR "the simulator finished before it was killed: kill it sooner")
  endif()
  run_or_fail("vantorel-sim --replay" ${SIM} --replay ${OUT}/killed.vrp
              --events ${OUT}/cut.jsonl)
  if(NOT last_out MATCHES "cut short: played to the cut")
    message(FATAL_ERROR "the killed run's replay is not told as cut short:\n${last_out}")
  endif()
  file(READ ${OUT}/whole.jsonl whole)
  file(READ ${OUT}/cut.jsonl cut)
  string(LENGTH "${cut}" n)
  string(SUBSTRING "${whole}" 0 ${n} start)
  if(NOT start STREQUAL cut)
    message(FATAL_ERROR "the killed run's replay is not the start of the whole run")
  endif()
  # Two seconds of a run that takes several: blocks written as it went, not only at its end.
  if(NOT cut MATCHES "\"t\":[1-9][0-9]+\\.")
    message(FATAL_ERROR "the killed run's replay plays not even ten seconds: was it written "
                        "as the run went?")
  endif()
elseif(MODE STREQUAL "compilers")
  if(NOT EXISTS ${CLANG_SIM})
    message(FATAL_ERROR "no Clang-built simulator at ${CLANG_SIM}: build it first with "
                        "'cmake --preset clang && cmake --build --preset clang' (scripts/test "
                        "does)")
  endif()
  run_or_fail(vantorel-sim ${SIM} --night 7 --seed 12 --steer bot --pick greedy --reroll free
              --pick-two free --events ${OUT}/live.jsonl --record ${OUT}/run.vrp)
  run_or_fail("GCC's vantorel-sim" ${SIM} --replay ${OUT}/run.vrp --events ${OUT}/gcc.jsonl)
  run_or_fail("Clang's vantorel-sim" ${CLANG_SIM} --replay ${OUT}/run.vrp
              --events ${OUT}/clang.jsonl)
  same_log(${OUT}/live.jsonl ${OUT}/gcc.jsonl "the GCC build's replay")
  same_log(${OUT}/gcc.jsonl ${OUT}/clang.jsonl "the Clang build's replay of the GCC build's run")
else()
  message(FATAL_ERROR "MODE must be desktop, crash or compilers")
endif()
