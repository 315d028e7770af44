# The game binary's panel options as scripts/screens uses them: the listing, one panel shown
# alone in a screenshot, and an unknown panel refused with the names there are.
set(env ${CMAKE_COMMAND} -E env VANTOREL_DATA_DIR=${OUT}.data)
file(REMOVE_RECURSE ${OUT}.data)
execute_process(COMMAND ${APP} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT help MATCHES "--show PANEL" OR NOT help MATCHES "--list-screens")
  message(SEND_ERROR "--help does not tell of --show and --list-screens:\n${help}")
endif()

execute_process(COMMAND ${env} ${APP} --list-screens OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT listing MATCHES "(^|\n)FirstScene\tlevelUpPanel\tDeathVeil\tpausePanel\tLQPanel\n")
  message(SEND_ERROR "--list-screens: status ${rc}, printed:\n${listing}")
endif()

execute_process(COMMAND ${env} ${APP} --screen FirstScene --show NoSuchPanel --frames 1
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "no panel 'NoSuchPanel'" OR NOT err MATCHES "pausePanel")
  message(SEND_ERROR "an unknown panel: status ${rc}, expected 2 and the panels named:\n${err}")
endif()

# The night opens on its first offer: closed with "none", alone with its own name. The bare
# arena compresses to well under what the cards over it take; were --show ignored, both frames
# would show the cards (drawn at random, so never byte for byte alike).
foreach(panel none levelUpPanel)
  file(REMOVE ${OUT}-${panel}.png)
  execute_process(COMMAND ${env} ${APP} --screen FirstScene --show ${panel} --renderer software
                          --no-pace --screenshot ${OUT}-${panel}.png --frames 3
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT EXISTS ${OUT}-${panel}.png)
    message(FATAL_ERROR "--show ${panel}: status ${rc}: ${err}")
  endif()
  file(SIZE ${OUT}-${panel}.png size_${panel})
endforeach()
math(EXPR limit "${size_levelUpPanel} * 3 / 4")
if(NOT size_none LESS limit)
  message(SEND_ERROR "--show none drew ${size_none} bytes, --show levelUpPanel ${size_levelUpPanel}: "
                     "was the offer closed?")
endif()
