# Warnings are set per target so third-party code keeps its own flags.
function(vantorel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
  if(VANTOREL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
