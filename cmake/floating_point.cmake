# Floating point is pinned for every target and preset, so a replay plays the same on every
# compiler and machine: no fused multiply-add contraction (Android's arm64 has FMA and GCC
# contracts by default there; x86-64's default build has none), and no fast-math, whose
# reassociation would change results between builds.
add_compile_options(-ffp-contract=off -fno-fast-math)
foreach(flags CMAKE_CXX_FLAGS CMAKE_CXX_FLAGS_DEBUG CMAKE_CXX_FLAGS_RELEASE
              CMAKE_CXX_FLAGS_RELWITHDEBINFO CMAKE_CXX_FLAGS_MINSIZEREL)
  if("${${flags}}" MATCHES "-ffast-math|-Ofast|-funsafe-math-optimizations|-ffp-contract=fast")
    message(FATAL_ERROR "${flags} holds '${CMAKE_MATCH_0}': replays need pinned floating point "
                        "(cmake/floating_point.cmake)")
  endif()
endforeach()
