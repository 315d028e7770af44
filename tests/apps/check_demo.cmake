# Runs the game binary in one mode and checks what a player or reviewer would see.
if(MODE STREQUAL "screenshot")
  file(REMOVE ${OUT})
  execute_process(COMMAND ${APP} --demo --renderer software --no-pace --screenshot ${OUT} --frames 10
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "vantorel exited with ${rc}: ${err}")
  endif()
  file(SIZE ${OUT} size)
  # A blank 1080 x 1920 PNG compresses to a few KB; the demo's field of sprites does not.
  if(size LESS 50000)
    message(FATAL_ERROR "screenshot ${OUT} is only ${size} bytes: blank frame?")
  endif()
elseif(MODE STREQUAL "battle")
  # The next night's battle opened directly, with its own throw-away saved progress.
  file(REMOVE ${OUT})
  file(REMOVE_RECURSE ${OUT}.data)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env VANTOREL_DATA_DIR=${OUT}.data
                          ${APP} --screen FirstScene --renderer software --no-pace
                          --screenshot ${OUT} --frames 60
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "vantorel exited with ${rc}: ${err}")
  endif()
  file(SIZE ${OUT} size)
  if(size LESS 20000)
    message(FATAL_ERROR "battle screenshot ${OUT} is only ${size} bytes: blank frame?")
  endif()
  if(NOT EXISTS ${OUT}.data/data/device_id)
    message(FATAL_ERROR "the game kept no device id under VANTOREL_DATA_DIR")
  endif()
elseif(MODE STREQUAL "screenshot_errors")
  # A screenshot that cannot be saved: a missing folder, a full disk (/dev/full, and a file-size
  # limit for a real file filling up). One line names the path and the reason, the status is
  # not 0 and no partial file is left.
  get_filename_component(dir ${OUT} DIRECTORY)
  file(REMOVE_RECURSE ${dir}/screenshot_errors.data)
  file(REMOVE ${OUT})
  # Set here, not through cmake -E env, which would give the game SIGXFSZ's default back.
  set(ENV{VANTOREL_DATA_DIR} ${dir}/screenshot_errors.data)
  set(size_limit sh -c "trap '' XFSZ && exec prlimit --fsize=20000 \"$@\"" sh)
  foreach(case "${dir}/no/such/dir/shot.png|No such file or directory|-"
               "/dev/full|No space left on device|-"
               "${OUT}|File too large|limit")
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 path)
    list(GET case 1 reason)
    list(GET case 2 wrap)
    if(wrap STREQUAL "limit")
      set(wrap ${size_limit})
    else()
      set(wrap)
    endif()
    execute_process(COMMAND ${wrap} ${APP} --demo --renderer software --no-pace
                            --screenshot ${path} --frames 3
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(REPLACE "\n" ";" err_lines "${err}")
    set(naming "")
    foreach(line IN LISTS err_lines)
      string(FIND "${line}" "${path}" at)
      if(NOT at EQUAL -1)
        list(APPEND naming "${line}")
      endif()
    endforeach()
    list(LENGTH naming n)
    # SEND_ERROR: every case is tried, and the test still fails.
    if(rc EQUAL 0 OR NOT n EQUAL 1 OR NOT naming MATCHES "${reason}")
      message(SEND_ERROR "screenshot to ${path}: status ${rc}, expected non-zero and one line "
                         "naming the path and '${reason}'; lines naming it: '${naming}'")
    endif()
    if(NOT path STREQUAL "/dev/full" AND EXISTS ${path})
      message(SEND_ERROR "screenshot to ${path} failed but left a file behind")
    endif()
  endforeach()
elseif(MODE STREQUAL "frame_times")
  # --frame-times prints the frame time median and 99th percentile on exit, in the battle as in
  # the demo.
  file(REMOVE_RECURSE ${OUT})
  foreach(game "" "--demo")
    set(name "battle")
    if(game)
      set(name "demo")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env VANTOREL_DATA_DIR=${OUT}
                            ${APP} ${game} --renderer software --no-pace --frames 40 --frame-times
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT out MATCHES
       "frames 10 renderer software .*p50 [0-9]+\\.[0-9][0-9] ms p99 [0-9]+\\.[0-9][0-9] ms\n")
      message(SEND_ERROR "${name} --frame-times: status ${rc}, printed:\n${out}")
    endif()
  endforeach()
elseif(MODE STREQUAL "no_display")
  # As a new user starts it without a display: nothing set at all, a DISPLAY with no server
  # behind it, and X11 asked for by name. SDL must not fall back on a driver that shows nothing
  # (offscreen, KMSDRM), or on Wayland, which prints its own complaint.
  set(bare --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=XDG_RUNTIME_DIR
           --unset=SDL_VIDEODRIVER VANTOREL_DATA_DIR=${OUT})
  foreach(case "nothing set|${bare}"
               "no server|${bare};DISPLAY=:61999"
               "x11 by name|${bare};SDL_VIDEODRIVER=x11")
    string(REPLACE "|" ";" case "${case}")
    list(POP_FRONT case name)
    foreach(game "" "--demo")
      execute_process(COMMAND ${CMAKE_COMMAND} -E env ${case} ${APP} ${game} --frames 1
                      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
      string(STRIP "${err}" err)
      string(FIND "${err}" "\n" newline)
      # SEND_ERROR: every case is tried, and the test still fails.
      if(NOT rc EQUAL 1 OR NOT newline EQUAL -1 OR NOT err MATCHES "no display"
         OR NOT err MATCHES "vantorel")
        message(SEND_ERROR "${name} ${game}: status ${rc}, expected 1 and one line naming the "
                           "missing display and what runs without one, got:\n${err}")
      endif()
    endforeach()
  endforeach()
elseif(MODE STREQUAL "headless")
  execute_process(COMMAND ${APP} --headless --seconds 10 RESULT_VARIABLE rc OUTPUT_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "enemies spawned [1-9]")
    message(FATAL_ERROR "headless demo failed (${rc}):\n${out}")
  endif()
endif()
