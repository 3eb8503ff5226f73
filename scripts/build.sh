#!/usr/bin/env bash
# Configures and builds one flavour of the project.
#   scripts/build.sh test     Debug with AddressSanitizer and UndefinedBehaviorSanitizer, the library code
#                             optimized (src/CMakeLists.txt), tests on (build/test)
#   scripts/build.sh release  Release with benchmarks (build/release)
#   scripts/build.sh tsan     ThreadSanitizer, the library code optimized as in the test build (build/tsan):
#                             only the shipped library, DMClient and the Driver Manager tests of the shipped
#                             driver, which scripts/test.sh runs under it
# All treat warnings as errors: some warnings appear only when the optimiser runs. Only the test flavour takes
# the library's precompiled headers: with them GCC 12 inlines differently and warns falsely (-Warray-bounds on
# std::string's operator+) under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
flavour=${1:-test}
jobs=${VELMO_JOBS:-$(nproc)}
targets=()
# The sanitizer flavours keep line tables only (-g1): the sanitizers' and gdb's stack traces keep their
# functions, files and lines, and the test code compiles about a tenth faster than with full debug information.
lineTables=(-DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1)
case "$flavour" in
  test)    dir=build/test
           args=(-DCMAKE_BUILD_TYPE=Debug -DVELMO_SANITIZE=ON -DVELMO_BUILD_TESTS=ON -DVELMO_WERROR=ON
                 -DVELMO_LIBRARY_UNITY=ON "${lineTables[@]}") ;;
  release) dir=build/release
           args=(-DCMAKE_BUILD_TYPE=Release -DVELMO_BUILD_TESTS=OFF -DVELMO_BUILD_BENCHMARKS=ON -DVELMO_WERROR=ON
                 -DVELMO_LIBRARY_PCH=OFF) ;;
  tsan)    dir=build/tsan
           args=(-DCMAKE_BUILD_TYPE=Debug -DVELMO_TSAN=ON -DVELMO_BUILD_TESTS=ON -DVELMO_WERROR=ON -DVELMO_LIBRARY_PCH=OFF
                 -DVELMO_LIBRARY_UNITY=ON "${lineTables[@]}")
           targets=(--target quintarisodbc velmo_dmclient test_DriverManager_Trino) ;;
  *) echo "unknown flavour: $flavour" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" -G Ninja "${args[@]}" >/dev/null
# The compilers' malloc takes transparent huge pages where the kernel offers them on request: fewer page faults,
# about 3 % less CPU per compile.
export GLIBC_TUNABLES=${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1
cmake --build "$dir" -j "$jobs" "${targets[@]}"
