# libFuzzer targets, built by clang in a build of their own (scripts/fuzz).
# Each target is tests/fuzz/<name>_fuzz.cpp and becomes one CTest test that
# fuzzes for VELMO_FUZZ_SECONDS from its seed folders; a crash, a leak, a
# sanitizer report or an input slower than VELMO_FUZZ_TIMEOUT seconds fails it.
set(VELMO_FUZZ_SECONDS 20 CACHE STRING "Seconds of fuzzing per target")
set(VELMO_FUZZ_TIMEOUT 10 CACHE STRING "Seconds one input may take")
add_custom_target(velmo_fuzz_targets)

function(velmo_fuzz_target name)
  cmake_parse_arguments(ARG "" "DICT" "DEPS;SEEDS;SOURCES" ${ARGN})
  set(target fuzz_${name})
  # SOURCES: files of a library compiled into the target, for a reader whose
  # library would pull in far more than the reader needs.
  add_executable(${target} "${CMAKE_CURRENT_SOURCE_DIR}/${name}_fuzz.cpp" ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  add_dependencies(velmo_fuzz_targets ${target})

  # New inputs go to a corpus folder in the build tree; the seed folders of
  # the source tree are only read.
  set(corpus "${CMAKE_CURRENT_BINARY_DIR}/corpus/${name}")
  file(MAKE_DIRECTORY "${corpus}")
  set(options -max_total_time=${VELMO_FUZZ_SECONDS} -timeout=${VELMO_FUZZ_TIMEOUT}
              -rss_limit_mb=2048 -print_final_stats=1)
  if(ARG_DICT)
    list(APPEND options "-dict=${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DICT}")
  endif()
  add_test(NAME ${target} COMMAND ${target} ${options} "${corpus}" ${ARG_SEEDS})
  # Crash reproducers are written to the working directory.
  set_tests_properties(${target} PROPERTIES WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
endfunction()
