# Compiler launcher, warnings and sanitizers shared by every target.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # The sloppiness lets ccache cache sources compiled with the tests' precompiled headers too.
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros
      ${CCACHE_PROGRAM})
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
if(VELMO_WERROR)
  add_compile_options(-Werror)
endif()

if(VELMO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(VELMO_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# lld (Debian's lld, see scripts/install-deps.sh) links much faster than the GNU linker: on by default when
# installed. It needs each program to link exactly one DSI driver factory (see src/CMakeLists.txt).
find_program(VELMO_LLD_PROGRAM ld.lld)
if(VELMO_LLD_PROGRAM)
  set(_velmoUseLldDefault ON)
else()
  set(_velmoUseLldDefault OFF)
endif()
option(VELMO_USE_LLD "Link with lld" ${_velmoUseLldDefault})
if(VELMO_USE_LLD)
  if(NOT VELMO_LLD_PROGRAM)
    message(FATAL_ERROR "VELMO_USE_LLD is on but ld.lld was not found")
  endif()
  add_link_options(-fuse-ld=lld)
endif()

# Keep stack traces readable in the fatal-error report.
add_link_options(-rdynamic)
