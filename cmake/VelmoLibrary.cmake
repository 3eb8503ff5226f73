# velmo_add_library(NAME DIRS dir... [EXCLUDE dir...] [DEPS target...])
# One static library per layer, built from every source below the given folders.
#
# With VELMO_LIBRARY_UNITY, up to VELMO_LIBRARY_UNITY_BATCH_SIZE sources of one library are compiled as one
# translation unit, kept apart by the same reading of their column-0 declarations as the test batches (see
# "Unity batches" below): two sources whose own names (helpers of an anonymous namespace, file-scope statics,
# free functions) meet never share a batch. A library source defines members of classes out of line too;
# those names are qualified and never clash, so they are not read. scripts/build.sh turns it on for the
# sanitizer builds only: the Release build compiles every source alone, which also checks that each includes
# what it uses.
option(VELMO_LIBRARY_UNITY "Compile the library sources in unity batches" OFF)
set(VELMO_LIBRARY_UNITY_BATCH_SIZE 8 CACHE STRING "Most sources of one library compiled as one translation unit")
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
      velmo_unity_batches(${name} ${VELMO_LIBRARY_UNITY_BATCH_SIZE})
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
# translation unit (one file #including the others), so that shared headers and templates are compiled once
# per batch. Sources that would clash in one unit are kept apart automatically: every name a source declares
# at column 0 (its own helper functions, classes, enums, aliases, variables and test cases; clang-format keeps
# everything else indented) is read when CMake configures, and two sources that declare the same name, or
# where one declares a name the other takes in with a different using-declaration, never share a batch. The
# rules for test sources follow from that:
#   - Declare helpers at column 0 (as clang-format does) in an anonymous namespace; same-named helpers in
#     two files are fine.
#   - A source that #defines a macro without #undef-ing it at its end is compiled alone; one that #defines a
#     macro before an #include is compiled alone and without the precompiled header.
#   - A source whose file-scope declarations could still clash in a way the scan cannot see (a declaration
#     whose name is not on its first line, a macro hidden behind an include) can be taken out of the batches
#     with set_source_files_properties(file PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON) in tests/CMakeLists.txt;
#     a whole folder with velmo_add_test_dirs(... SEPARATE dir...). Sources with their own
#     COMPILE_DEFINITIONS, COMPILE_OPTIONS or INCLUDE_DIRECTORIES are compiled alone by CMake itself.
#   - -DVELMO_UNITY_BUILD=OFF compiles every source alone, to tell a unity problem from a real one.
# CMake reads the declarations when it configures; scripts/build.sh always configures, so a new clash
# introduced by an edit is seen at the next build. After editing a test with "cmake --build" alone, run
# cmake again if the compiler reports a redefinition inside a unity_*.cxx file.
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

# Reads what a test source declares at column 0. Sets, in the caller:
#   ${prefix}_NAMES    names it defines
#   ${prefix}_USINGS   name=qualified-name of each using-declaration at file scope
#   ${prefix}_ALONE    TRUE when it must be compiled alone (a macro left defined)
#   ${prefix}_NO_PCH   TRUE when a macro is defined before an #include
#   ${prefix}_LOCALS   those of its names that are local to it (in an anonymous namespace, or static)
# A declaration's names are taken as local at the next line (see _velmo_scan_test_source).
macro(_velmo_take_locals)
  list(LENGTH names _velmoNow)
  if(pendingLocal AND _velmoNow GREATER named)
    list(SUBLIST names ${named} -1 added)
    list(APPEND locals ${added})
  endif()
  set(pendingLocal FALSE)
endmacro()
# Raw string literals over lines. io_close is the closing sequence of the raw string that is open at the start of
# text ("" if none); it is set to that of the one still open at its end.
function(_velmo_raw_string_state text io_close)
  set(close "${${io_close}}")
  while(TRUE)
    if(close STREQUAL "")
      if(NOT text MATCHES "R\"([A-Za-z0-9_]*)\\((.*)$")
        break()
      endif()
      set(close ")${CMAKE_MATCH_1}\"")
      set(text "${CMAKE_MATCH_2}")
    endif()
    string(FIND "${text}" "${close}" at)
    if(at LESS 0)
      break()
    endif()
    string(LENGTH "${close}" closeLength)
    math(EXPR at "${at} + ${closeLength}")
    string(SUBSTRING "${text}" ${at} -1 text)
    set(close "")
  endwhile()
  set(${io_close} "${close}" PARENT_SCOPE)
endfunction()
function(_velmo_scan_test_source file prefix)
  file(READ ${file} text)
  # List separators and brackets of CMake would cut or join lines: replace them before splitting.
  string(REPLACE "\\" " " text "${text}")
  string(REPLACE ";" "@" text "${text}")
  string(REPLACE "[" "`" text "${text}")
  string(REPLACE "]" "`" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(names "")
  set(locals "")
  set(inAnonymous FALSE)
  set(usings "")
  set(defines "")
  set(undefs "")
  set(alone FALSE)
  set(noPch FALSE)
  set(keywords const constexpr static inline void int bool char auto unsigned signed long short double float
      extern thread_local static_assert alignas noexcept override final return typename struct class)
  set(pendingLocal FALSE)
  set(rawClose "")
  foreach(line IN LISTS lines)
    _velmo_take_locals()
    # A line that starts inside a raw string literal (the scripts and programs the tests embed) declares nothing.
    set(startsInRaw "${rawClose}")
    _velmo_raw_string_state("${line}" rawClose)
    if(startsInRaw)
      continue()
    endif()
    if(line MATCHES "^#[ \t]*define[ \t]+([A-Za-z_][A-Za-z0-9_]*)")
      list(APPEND defines ${CMAKE_MATCH_1})
      continue()
    elseif(line MATCHES "^#[ \t]*undef[ \t]+([A-Za-z_][A-Za-z0-9_]*)")
      list(APPEND undefs ${CMAKE_MATCH_1})
      continue()
    elseif(line MATCHES "^#[ \t]*include" AND defines)
      set(noPch TRUE)
      continue()
    elseif(line MATCHES "^namespace *({.*)?$")
      set(inAnonymous TRUE)
      continue()
    elseif(line MATCHES "^} *// *namespace *$")
      set(inAnonymous FALSE)
      continue()
    elseif(NOT line MATCHES "^[A-Za-z_]")
      continue()
    endif()
    set(pendingLocal ${inAnonymous})
    if(line MATCHES "^static ")
      set(pendingLocal TRUE)
    endif()
    list(LENGTH names named)
    if(line MATCHES "^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\( *([A-Za-z0-9_]+) *, *([A-Za-z0-9_]+)")
      list(APPEND names "${CMAKE_MATCH_2}_${CMAKE_MATCH_3}_Test")
      continue()
    elseif(line MATCHES "^[A-Z][A-Z0-9_]*\\(" OR line MATCHES "^(namespace|using namespace|extern \"C\" *{)")
      continue()
    elseif(line MATCHES "^using +([A-Za-z0-9_:]*::)?([A-Za-z0-9_]+) *@")
      list(APPEND usings "${CMAKE_MATCH_2}=${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
      continue()
    elseif(line MATCHES "^using +([A-Za-z0-9_]+) *=")
      list(APPEND names ${CMAKE_MATCH_1})
      continue()
    endif()
    # Attributes, linkage and template heads carry no name of their own.
    string(REGEX REPLACE "``[^`]*``" "" decl "${line}")
    string(REGEX REPLACE "__attribute__ *\\(\\(([^()]|\\([^()]*\\))*\\)\\)" "" decl "${decl}")
    string(REGEX REPLACE "^extern \"C\" *" "" decl "${decl}")
    string(REGEX REPLACE "^template *<[^>]*>+ *" "" decl "${decl}")
    if(decl MATCHES "^(enum class|enum struct|class|struct|union|enum) +([A-Za-z_][A-Za-z0-9_]*)")
      list(APPEND names ${CMAKE_MATCH_2})
      continue()
    endif()
    string(REGEX REPLACE "[(={@`].*" "" head "${decl}")
    if(head MATCHES "::[ \t]*~?[A-Za-z_][A-Za-z0-9_]*[ \t]*$")
      # An out-of-line member (Class::Name): its class holds the name.
      continue()
    elseif(head MATCHES "operator *([^A-Za-z0-9_ ]+) *$")
      list(APPEND names "operator${CMAKE_MATCH_1}")
    elseif(head MATCHES "([A-Za-z_][A-Za-z0-9_]*)[^A-Za-z0-9_]*$")
      if(NOT CMAKE_MATCH_1 IN_LIST keywords)
        list(APPEND names ${CMAKE_MATCH_1})
      endif()
    endif()
  endforeach()
  _velmo_take_locals()
  foreach(macro IN LISTS defines)
    if(NOT macro IN_LIST undefs)
      set(alone TRUE)
    endif()
  endforeach()
  if(noPch)
    set(alone TRUE)
  endif()
  list(REMOVE_DUPLICATES names)
  list(REMOVE_DUPLICATES usings)
  set(${prefix}_NAMES ${names} PARENT_SCOPE)
  set(${prefix}_LOCALS ${locals} PARENT_SCOPE)
  set(${prefix}_USINGS ${usings} PARENT_SCOPE)
  set(${prefix}_ALONE ${alone} PARENT_SCOPE)
  set(${prefix}_NO_PCH ${noPch} PARENT_SCOPE)
endfunction()

# The names the project's headers declare at column 0, read once per configure.
function(_velmo_header_names out)
  get_property(known GLOBAL PROPERTY VELMO_HEADER_NAMES_READ)
  if(NOT known)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/tests/*.h)
    set(all "")
    foreach(header IN LISTS headers)
      _velmo_scan_test_source(${header} header)
      list(APPEND all ${header_NAMES})
    endforeach()
    list(REMOVE_DUPLICATES all)
    set_property(GLOBAL PROPERTY VELMO_HEADER_NAMES ${all})
    set_property(GLOBAL PROPERTY VELMO_HEADER_NAMES_READ TRUE)
  endif()
  get_property(names GLOBAL PROPERTY VELMO_HEADER_NAMES)
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# Puts the sources of one folder (one executable) into unity groups when in_unity is true, and keeps the
# precompiled header from sources that define a macro before an #include (see the rules above). With HEADERS
# after the batch size, a source with a local name that a header of the project also declares is compiled
# alone: in a batch, the header's name could meet the local one in another source of the batch and be taken
# for it without a word. The library's batches are read so; the test batches, where a test's own helper
# names often repeat a test header's, are not.
function(_velmo_batch_folder sources in_unity batch_size)
  set(batches 0)
  set(headerNames "")
  if(in_unity AND ARGN STREQUAL "HEADERS")
    _velmo_header_names(headerNames)
  endif()
  foreach(source IN LISTS sources)
    _velmo_scan_test_source(${source} scan)
    if(scan_NO_PCH)
      set_source_files_properties(${source} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
    if(scan_ALONE OR NOT in_unity)
      continue()
    endif()
    set(shadows FALSE)
    foreach(name IN LISTS scan_LOCALS)
      if(name IN_LIST headerNames)
        set(shadows TRUE)
        break()
      endif()
    endforeach()
    if(shadows)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      continue()
    endif()
    set(usingNames "")
    foreach(pair IN LISTS scan_USINGS)
      string(REGEX REPLACE "=.*" "" usingName "${pair}")
      list(APPEND usingNames ${usingName})
    endforeach()
    # The first batch with room whose names do not clash with this source's.
    set(chosen "")
    set(index 0)
    while(index LESS batches AND chosen STREQUAL "")
      set(clash FALSE)
      if(batch${index}_count GREATER_EQUAL batch_size)
        set(clash TRUE)
      endif()
      foreach(name IN LISTS scan_NAMES)
        if(name IN_LIST batch${index}_names OR name IN_LIST batch${index}_usingNames)
          set(clash TRUE)
        endif()
      endforeach()
      foreach(pair IN LISTS scan_USINGS)
        string(REGEX REPLACE "=.*" "" usingName "${pair}")
        if(usingName IN_LIST batch${index}_names OR
           (usingName IN_LIST batch${index}_usingNames AND NOT pair IN_LIST batch${index}_usings))
          set(clash TRUE)
        endif()
      endforeach()
      if(NOT clash)
        set(chosen ${index})
      endif()
      math(EXPR index "${index} + 1")
    endwhile()
    if(chosen STREQUAL "")
      set(chosen ${batches})
      math(EXPR batches "${batches} + 1")
      set(batch${chosen}_count 0)
      set(batch${chosen}_names "")
      set(batch${chosen}_usings "")
      set(batch${chosen}_usingNames "")
    endif()
    math(EXPR batch${chosen}_count "${batch${chosen}_count} + 1")
    list(APPEND batch${chosen}_names ${scan_NAMES})
    list(APPEND batch${chosen}_usings ${scan_USINGS})
    list(APPEND batch${chosen}_usingNames ${usingNames})
    set_source_files_properties(${source} PROPERTIES UNITY_GROUP batch${chosen})
  endforeach()
endfunction()

# velmo_unity_batches(target batch_size): compiles the target's sources in unity batches of up to batch_size,
# sources that would clash kept apart (see above).
function(velmo_unity_batches target batch_size)
  get_target_property(sources ${target} SOURCES)
  list(SORT sources)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # A class of one source with a member whose type is another's anonymous helper: GCC warns about that only
  # when both are in one unit.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  _velmo_batch_folder("${sources}" TRUE ${batch_size} HEADERS)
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
    set(unity FALSE)
    if(VELMO_UNITY_BUILD AND NOT d IN_LIST ARG_SEPARATE)
      set(unity TRUE)
      set_target_properties(${exe} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
      # A test fixture in an anonymous namespace is the base of each TEST_F class; GCC warns about that only
      # when the source is #included, as in a unity batch.
      target_compile_options(${exe} PRIVATE -Wno-subobject-linkage)
    endif()
    _velmo_batch_folder("${srcs}" ${unity} ${VELMO_UNITY_BATCH_SIZE})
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
