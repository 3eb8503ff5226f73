#!/usr/bin/env bash
# Installs what is missing, builds with sanitizers and runs every test, then the ThreadSanitizer tests; prints
# how long each build and test run took.
#
# The ThreadSanitizer build runs from the start, beside the sanitizer build and then beside its tests, as an
# idle-class process (SCHED_IDLE, nice 19): it gets only the CPU time they leave unused (the sanitizer build's
# links and its serial tail, a test waiting on a held server answer, a timeout or a sleep of its client), so
# the sanitizer build and its tests run as fast as before and the ThreadSanitizer build costs little time of
# its own.
set -euo pipefail
cd "$(dirname "$0")/.."
export LANG=C.UTF-8 LC_ALL=C.UTF-8
bash scripts/install-deps.sh
start=$SECONDS

# The idle-class ThreadSanitizer build, its output kept for the end (or shown if it fails).
mkdir -p build
tsanLog=build/tsan-build.log
tsanTimes=build/tsan-build.times
rm -f "$tsanTimes"
idle=()
command -v chrt >/dev/null && idle=(chrt --idle 0)
# In a process group of its own (job control on while it starts), so that a failed sanitizer build can stop it.
set -m
(
  begin=$SECONDS
  rc=0
  nice -n 19 "${idle[@]}" bash scripts/build.sh tsan >"$tsanLog" 2>&1 || rc=$?
  echo "$begin $SECONDS $rc" >"$tsanTimes"
  exit $rc
) &
tsanBuild=$!
set +m
# Stopped with this script (a failed sanitizer build, an interrupt), which its own process group does not share.
trap 'kill -TERM -- "-$tsanBuild" 2>/dev/null || true' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

bash scripts/build.sh test
built=$SECONDS

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Each test weighs two processors against -j, one when it mostly waits (tests/CMakeLists.txt): twice the cores
# run as many busy tests as there are cores, with the waiting ones beside them.
jobs=$((2 * $(nproc)))
status=0
ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 300 || status=$?
tested=$SECONDS
tsanStatus=0
wait $tsanBuild || tsanStatus=$?
trap - EXIT INT TERM
tsanBuilt=$SECONDS
if ((tsanStatus)); then
  cat "$tsanLog"
  echo "The ThreadSanitizer build failed." >&2
  exit 1
fi
tail -n 3 "$tsanLog"
read -r tsanBegin tsanEnd _ <"$tsanTimes"

# ThreadSanitizer: the shipped library under the Driver Manager tests that run threads at once (races on one
# connection's handles, the soak of threads that connect, query and free, cancels from another thread and of
# asynchronous calls, transactions of several connections, the ends of a connection beside calls, the page
# worker), as tests/CMakeLists.txt chooses them. Any report fails the test that raised it;
# tests/DMClient/tsan.supp leaves out what unixODBC, libodbcinst and glibc do themselves.
# Three times the cores: at twice, a fifth of the CPU stays unused (under ThreadSanitizer these tests wait
# longer against their CPU), and nothing else runs beside them by then.
TSAN_OPTIONS="suppressions=$PWD/tests/DMClient/tsan.supp:halt_on_error=1:exitcode=66:second_deadlock_stack=1" \
  ctest --test-dir build/tsan --output-on-failure -j "$((3 * $(nproc)))" --timeout 300 --no-tests=error \
    -R "$(cat build/tsan/tsan-tests.regex)" || status=$?
echo "Build took $((built - start)) s, tests took $((tested - built)) s, the ThreadSanitizer build took" \
  "$((tsanEnd - tsanBegin)) s beside the build and the tests at idle priority (it ended" \
  "$((tsanBuilt - tested)) s after the tests)" \
  "and its tests $((SECONDS - tsanBuilt)) s; $((SECONDS - start)) s in all ($(nproc) cores)."
exit $status
