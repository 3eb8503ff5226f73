#!/usr/bin/env bash
# Installs what is missing, builds with sanitizers and runs every test, then the ThreadSanitizer build and its
# tests; prints how long each build and test run took.
set -euo pipefail
cd "$(dirname "$0")/.."
export LANG=C.UTF-8 LC_ALL=C.UTF-8
bash scripts/install-deps.sh
start=$SECONDS
bash scripts/build.sh test
built=$SECONDS
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
ctest --test-dir build/test --output-on-failure -j "$(nproc)" --timeout 300 || status=$?
tested=$SECONDS
# ThreadSanitizer: the shipped library under the Driver Manager tests that run threads at once (races on one
# connection's handles, the soak of threads that connect, query and free, cancels from another thread and of
# asynchronous calls, transactions of several connections, the page worker). Any report fails the test that
# raised it; tests/DMClient/tsan.supp leaves out what unixODBC, libodbcinst and glibc do themselves.
bash scripts/build.sh tsan
tsanBuilt=$SECONDS
TSAN_OPTIONS="suppressions=$PWD/tests/DMClient/tsan.supp:halt_on_error=1:exitcode=66:second_deadlock_stack=1" \
  ctest --test-dir build/tsan --output-on-failure -j "$(nproc)" --timeout 300 \
    -R '^(TrinoCClientDMTest|TrinoTransactionsDMTest|TrinoConnectionEndDMTest)\.|^TrinoLifecycleDMTest\.Threads' || status=$?
echo "Build took $((built - start)) s, tests took $((tested - built)) s, the ThreadSanitizer build took" \
  "$((tsanBuilt - tested)) s and its tests $((SECONDS - tsanBuilt)) s ($(nproc) cores)."
exit $status
