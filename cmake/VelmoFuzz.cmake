# velmo_add_fuzz_target(NAME SOURCES file... DEPS target... CORPUS folder)
# A fuzz target is a file that defines LLVMFuzzerTestOneInput. In the ordinary test build it is linked to a
# replay main, and one CTest entry (NAME_replay) runs every file of its corpus folder through it. With
# VELMO_FUZZ on (clang only; scripts/fuzz.sh configures such a build) it is linked to libFuzzer instead.
# A replay fails on an input that runs longer than VELMO_FUZZ_INPUT_SECONDS, and the entry as a whole on its
# own timeout, so that an input that loops shows at once, naming itself.
set(VELMO_FUZZ_INPUT_SECONDS 10 CACHE STRING "Longest run of one corpus input in a replay")
set(VELMO_FUZZ_REPLAY_SECONDS 120 CACHE STRING "Longest replay of one fuzz target's corpus")
option(VELMO_FUZZ "Build the fuzz targets with libFuzzer (clang only)" OFF)

function(velmo_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;DEPS" ${ARGN})
  if(VELMO_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  else()
    # The replay main, compiled once for every target.
    if(NOT TARGET velmo_fuzz_replay_main)
      add_library(velmo_fuzz_replay_main OBJECT ${PROJECT_SOURCE_DIR}/tests/fuzz/FuzzReplayMain.cpp)
    endif()
    add_executable(${name} ${ARG_SOURCES} $<TARGET_OBJECTS:velmo_fuzz_replay_main>)
    add_test(NAME ${name}_replay COMMAND ${name} ${ARG_CORPUS} ${VELMO_FUZZ_INPUT_SECONDS})
    set_tests_properties(${name}_replay PROPERTIES LABELS fuzz TIMEOUT ${VELMO_FUZZ_REPLAY_SECONDS} PROCESSORS 2
                         ENVIRONMENT "LANG=C.UTF-8")
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()
