# velmo_add_library(NAME DIRS dir... [EXCLUDE dir...] [DEPS target...])
# One static library per layer, built from every source below the given folders.
#
# With VELMO_LIBRARY_UNITY, the library's sources are compiled in the unity groups that
# cmake/VelmoUnityGroups.cmake lists (see velmo_unity_groups below); a source in no group is compiled alone.
# scripts/build.sh turns it on for the sanitizer builds only: the Release build compiles every source alone,
# which also checks that each includes what it uses.
option(VELMO_LIBRARY_UNITY "Compile the library sources in unity batches" OFF)
function(velmo_add_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE;DEPS" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND sources ${found})
  endforeach()
  foreach(dir IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${dir}/")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    if(VELMO_LIBRARY_UNITY)
      velmo_unity_groups(${name})
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# ---- Tests ----
#
# velmo_add_test_dirs(ROOT dir [EXCLUDE dir...] [SEPARATE dir...] [ONLY file...] [CASES] DEPS target...)
# One GoogleTest executable per folder below ROOT that holds test sources (the EXCLUDE folders and what is
# below them left out; with ONLY, just those sources of ROOT itself), named after the folder:
# tests/Support/Exceptions gives test_Support_Exceptions. A new folder gets its executable by itself.
#
# Every test runs in a process of its own, so death tests and process-wide state (locales, environment,
# installed converters, ICU allocators) stay isolated. Each test suite is one CTest entry, whose program forks
# a process for each of its tests before any test ran (tests/TestUtils/SuiteMain.cpp): the start of a
# sanitized program (loading, the sanitizer runtime, registration of its globals), which took most of a unit
# test's time, is paid once per suite. With CASES every test is a CTest entry of its own, started as a
# program of its own: the Driver Manager tests, long and many waiting on servers, run side by side so.
#
# Why not fewer, larger executables: the start of a sanitized executable grows with its size (relocations,
# registration and leak scan of its globals). One executable for all of tests/Support started in about 0.7 s
# against 0.12 s for one folder's, which cost far more over the test run than the extra links (about 1 s
# each) save.
#
# Compile time is kept down in two ways, neither of which changes what a test does:
#
# A precompiled GoogleTest. Every test source is compiled with <gtest/gtest.h> and a few standard headers
# already included (a test should include what it uses anyway). The header set is small on purpose: with
# debug information a precompiled header is large, and loading a bigger one (GoogleMock, ICU, the project's
# string and exception headers were tried) cost each compilation about as much as it saved.
#
# Unity batches. Up to VELMO_UNITY_BATCH_SIZE sources of one folder (one executable) are compiled as one
# translation unit (one file #including the others, CMake's UNITY_BUILD), so that shared headers and
# templates are compiled once per batch. The batches are plain runs of the folder's sources in name order,
# safe by how a test source is written:
#   - Everything a test source declares after its #includes lives in a namespace of its own, named after the
#     file with "File" appended: KSCredentialsTest.cpp writes its helpers and tests in
#     Velmo::KerberosSupport::KSCredentialsTestFile (or, outside the Velmo namespaces, in
#     KSCredentialsTestFile). Its anonymous namespaces, using-declarations and using-directives sit inside
#     it, so the names of two sources of a batch never meet, and a name never binds to another source's.
#     GoogleTest's suite and test names are those of TEST and TEST_F, whatever namespace holds them.
#   - #includes come first: a header included inside the file's namespace would declare its names there.
#   - What has one name in the whole program anyway stays where that name is declared: a declaration or
#     definition with C linkage, a replacement of the global operator new and delete, a test's own
#     definition of a function a library header declares (the DSI driver factory).
#   - A source that #defines a macro #undefs it at its end; one that must #define one before an #include is
#     taken out of the batches with set_source_files_properties(file PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON
#     SKIP_PRECOMPILE_HEADERS ON) in tests/CMakeLists.txt (a whole folder: velmo_add_test_dirs(... SEPARATE
#     dir...)). Sources with their own COMPILE_DEFINITIONS, COMPILE_OPTIONS or INCLUDE_DIRECTORIES are
#     compiled alone by CMake itself.
#   - -DVELMO_UNITY_BUILD=OFF compiles every source alone, to tell a unity problem from a real one.
option(VELMO_UNITY_BUILD "Compile test sources in unity batches" ON)
set(VELMO_UNITY_BATCH_SIZE 8 CACHE STRING "Most test sources of one folder compiled as one translation unit")

set(VELMO_TEST_PCH_HEADERS <gtest/gtest.h> <functional> <map> <memory> <string> <vector>)

# The object library that builds the precompiled header for every test executable. Test executables and the
# donor leave position independence to the compiler's default (PIE on Debian): a header precompiled with
# -fPIC does not serve a -fPIE compilation.
function(_velmo_test_pch_donor name)
  if(TARGET ${name})
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Builds the precompiled header shared by the test executables.\n")
  endif()
  add_library(${name} OBJECT ${source})
  target_link_libraries(${name} PRIVATE GTest::gtest)
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_precompile_headers(${name} PRIVATE ${VELMO_TEST_PCH_HEADERS})
endfunction()

# velmo_unity_group(target source...): one unity group of the target, its sources named from the top of the
# project (cmake/VelmoUnityGroups.cmake lists them). A library source declares its file-scope helpers in the
# namespace whose classes it defines, where another source's helpers of the same name would meet them, so
# its groups are chosen and listed rather than cut in runs.
function(velmo_unity_group target)
  get_property(count GLOBAL PROPERTY VELMO_UNITY_GROUPS_${target})
  if(NOT count)
    set(count 0)
  endif()
  foreach(source IN LISTS ARGN)
    set_property(GLOBAL PROPERTY VELMO_UNITY_GROUP_OF_${PROJECT_SOURCE_DIR}/${source} group${count})
  endforeach()
  math(EXPR count "${count} + 1")
  set_property(GLOBAL PROPERTY VELMO_UNITY_GROUPS_${target} ${count})
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/VelmoUnityGroups.cmake)

# velmo_unity_groups(target): compiles the target's sources in the unity groups listed for them, every other
# source alone.
function(velmo_unity_groups target)
  get_target_property(sources ${target} SOURCES)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # A class of one source with a member whose type is another's anonymous helper: GCC warns about that only
  # when both are in one unit.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  foreach(source IN LISTS sources)
    get_property(group GLOBAL PROPERTY VELMO_UNITY_GROUP_OF_${source})
    if(group)
      set_source_files_properties(${source} PROPERTIES UNITY_GROUP ${group})
    else()
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

function(velmo_add_test_dirs)
  cmake_parse_arguments(ARG "CASES" "ROOT" "EXCLUDE;SEPARATE;DEPS;ONLY" ${ARGN})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${ARG_ROOT}/*.cpp)
  foreach(dir IN LISTS ARG_EXCLUDE)
    list(FILTER files EXCLUDE REGEX "^${dir}/")
  endforeach()
  if(ARG_ONLY)
    # Only the named sources of ROOT (the ThreadSanitizer build compiles only the suites it runs).
    set(chosen "")
    foreach(name IN LISTS ARG_ONLY)
      if(NOT ${ARG_ROOT}/${name} IN_LIST files)
        message(FATAL_ERROR "velmo_add_test_dirs: ${ARG_ROOT} has no ${name}")
      endif()
      list(APPEND chosen ${ARG_ROOT}/${name})
    endforeach()
    set(files ${chosen})
  endif()
  set(dirs "")
  foreach(f IN LISTS files)
    get_filename_component(d ${f} DIRECTORY)
    list(APPEND dirs ${d})
  endforeach()
  list(REMOVE_DUPLICATES dirs)

  set(pchDonor velmo_test_pch)
  _velmo_test_pch_donor(${pchDonor})
  if(NOT TARGET velmo_test_main)
    add_library(velmo_test_main OBJECT ${PROJECT_SOURCE_DIR}/tests/TestUtils/SuiteMain.cpp)
    target_link_libraries(velmo_test_main PRIVATE GTest::gtest)
    set_target_properties(velmo_test_main PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  endif()

  foreach(d IN LISTS dirs)
    file(GLOB srcs CONFIGURE_DEPENDS ${d}/*.cpp)
    if(ARG_ONLY)
      set(srcs ${files})
    endif()
    list(SORT srcs)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${d})
    string(REPLACE "/" "_" exe "test_${rel}")
    add_executable(${exe} ${srcs})
    target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${exe} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock velmo_test_main)
    set_target_properties(${exe} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    # Linked at a fixed address: a position-independent test executable spends a fifth of the start of each
    # test's process relocating its own data (every page of vtables and sanitizer global descriptors).
    target_link_options(${exe} PRIVATE -no-pie)
    target_precompile_headers(${exe} REUSE_FROM ${pchDonor})
    if(VELMO_UNITY_BUILD AND NOT d IN_LIST ARG_SEPARATE)
      set_target_properties(${exe} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                                              UNITY_BUILD_BATCH_SIZE ${VELMO_UNITY_BATCH_SIZE})
      # A test fixture in an anonymous namespace is the base of each TEST_F class; GCC warns about that only
      # when the source is #included, as in a unity batch.
      target_compile_options(${exe} PRIVATE -Wno-subobject-linkage)
    endif()
    if(ARG_CASES)
      gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "LANG=C.UTF-8;VELMO_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
    else()
      _velmo_discover_suites(${exe})
    endif()
  endforeach()
endfunction()

# One CTest entry per test suite of the executable, found when CTest runs (as gtest_discover_tests's
# PRE_TEST mode does, the list kept until the executable changes); the suite's name is the entry's. The entry
# runs the executable with VELMO_TEST_SUITE set, and tests/TestUtils/SuiteMain.cpp runs each of the suite's
# tests in a process of its own. Sets <target>_TESTS, as gtest_discover_tests does, for the scripts CTest
# includes after it (velmo_test_costs, velmo_require_fixture).
function(_velmo_discover_suites target)
  set(list ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.txt)
  set(environment "LANG=C.UTF-8;VELMO_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/VelmoSuites.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake.in
                 @ONLY)
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake
       INPUT ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake.in)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
endfunction()

# velmo_test_processors(regex...): what each test of this folder weighs against ctest's -j: two processors,
# or one for a test whose name matches one of the regexes, a test that spends most of its time waiting (on an
# answer the test server holds, a timeout, a pause of its client). scripts/test.sh runs ctest with -j twice
# the cores: as many busy tests run at once as there are cores, and a waiting test takes half a core's place,
# so that its waits overlap the others' work. The tests CTest discovers get theirs from a script CTest
# includes after the discovery scripts: call it last in the folder, once every executable is declared.
function(velmo_test_processors)
  list(JOIN ARGN "|" waiting)
  get_property(declared DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS declared)
    set(processors 2)
    if(waiting AND test MATCHES "${waiting}")
      set(processors 1)
    endif()
    set_tests_properties(${test} PROPERTIES PROCESSORS ${processors})
  endforeach()
  string(REPLACE "\\" "\\\\" waiting "${waiting}")
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  list(FILTER targets INCLUDE REGEX "^test_")
  set(text "")
  foreach(target IN LISTS targets)
    string(APPEND text "foreach(test IN LISTS ${target}_TESTS)\n  set(processors 2)\n")
    if(waiting)
      string(APPEND text "  if(test MATCHES \"${waiting}\")\n    set(processors 1)\n  endif()\n")
    endif()
    string(APPEND text "  set_tests_properties(\${test} PROPERTIES PROCESSORS \${processors})\nendforeach()\n")
  endforeach()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/test_processors.cmake)
  file(WRITE ${script} "${text}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# velmo_test_costs(target default [regex cost]...): the CTest COST of every test CTest discovers in the test
# executable: the cost of the first regex that matches the test's name, else the default. A cold run has no
# timings of an earlier run, and ctest starts the tests of highest cost first: the longest then run beside the
# many short ones instead of last, when the others have ended (costs are rough seconds of a 2-core run). Like
# velmo_require_fixture, a script that CTest includes after the discovery scripts (call it after the
# executable is declared).
function(velmo_test_costs target default)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_costs.cmake)
  set(text "foreach(test IN LISTS ${target}_TESTS)\n  set(cost ${default})\n")
  set(pairs ${ARGN})
  set(keyword if)
  while(pairs)
    list(POP_FRONT pairs regex cost)
    string(REPLACE "\\" "\\\\" regex "${regex}")
    string(APPEND text "  ${keyword}(test MATCHES \"${regex}\")\n    set(cost ${cost})\n")
    set(keyword elseif)
  endwhile()
  if(ARGN)
    string(APPEND text "  endif()\n")
  endif()
  string(APPEND text "  set_tests_properties(\${test} PROPERTIES COST \${cost})\nendforeach()\n")
  file(WRITE ${script} "${text}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
