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
