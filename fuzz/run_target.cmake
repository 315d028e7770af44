# Runs one fuzz target (cmake -P): MODE=replay runs every file of CORPUS and of the optional
# SEEDS folder once; MODE=fuzz fuzzes for SECONDS from them, growing a corpus in WORK, never in the repository.
# A crash, a leak, a failed check, a hang (10 s) or 2 GB of memory fails the test, and so
# does a FUZZER that was never built.
if(NOT EXISTS "${FUZZER}")
  message(FATAL_ERROR "${FUZZER} is missing: build the Clang build first "
                      "(cmake --preset clang && cmake --build --preset clang)")
endif()
set(limits -rss_limit_mb=2048 -timeout=10)

if(MODE STREQUAL "replay")
  set(inputs)
  foreach(dir IN ITEMS ${CORPUS} ${SEEDS})
    file(GLOB_RECURSE found LIST_DIRECTORIES false "${dir}/*")
    list(APPEND inputs ${found})
  endforeach()
  if(NOT inputs)
    message(FATAL_ERROR "no corpus files in ${CORPUS}")
  endif()
  execute_process(COMMAND ${FUZZER} ${limits} ${inputs} RESULT_VARIABLE rc)
elseif(MODE STREQUAL "fuzz")
  file(REMOVE_RECURSE "${WORK}")
  file(MAKE_DIRECTORY "${WORK}/corpus" "${WORK}/artifacts")
  execute_process(COMMAND ${FUZZER} ${limits} -max_len=${MAX_LEN} -max_total_time=${SECONDS}
                          -seed=1 -print_final_stats=1 -artifact_prefix=${WORK}/artifacts/
                          ${WORK}/corpus ${CORPUS} ${SEEDS}
                  RESULT_VARIABLE rc)
else()
  message(FATAL_ERROR "MODE must be replay or fuzz")
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${rc}); see its report above")
endif()
