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

# lld (Debian's lld, see scripts/install-deps.sh) links faster than the GNU linker. Off until every program
# links exactly one DSI driver: test_Setup and test_Setup_Gtk link the test DSI driver and the Trino driver,
# both of which define CreateDSIDriver.
option(VELMO_USE_LLD "Link with lld when it is installed" OFF)
if(VELMO_USE_LLD)
  find_program(VELMO_LLD_PROGRAM ld.lld)
  if(VELMO_LLD_PROGRAM)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Keep stack traces readable in the fatal-error report.
add_link_options(-rdynamic)
