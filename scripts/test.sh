#!/usr/bin/env bash
# Installs what is missing, builds with sanitizers and runs every test; prints how long the build and the
# test run took.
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
echo "Build took $((built - start)) s, tests took $((SECONDS - built)) s ($(nproc) cores)."
exit $status
