# The layering check must catch each way of breaking the rules: run it on wrong_tree/, where
# every rule is broken once, and expect each fault by file and line (and nothing passing).
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${TREE} -P ${CHECK}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
if(rc EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with broken rules:\n${all}")
endif()
foreach(expected
        "engine/core/a.h:2: the engine includes game/low/x.h"
        "game/low/x.h:4: game/low includes game/high, which is above it"
        "game/low/z.cpp:2: the game includes the SDL header SDL2/SDL.h"
        "game/high/y.h:2: includes game/missing, which is not on the order line"
        "game/stray: a folder not on the order line"
        "layering: 5 broken rule")
  string(FIND "${all}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "not reported: ${expected}\n--- the check said:\n${all}")
  endif()
endforeach()
message("layering check: every broken rule reported")
