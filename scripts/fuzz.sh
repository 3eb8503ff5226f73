#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs one of them. Kept apart from the CI path: it
# installs clang and its runtime only here.
#   scripts/fuzz.sh TARGET [SECONDS] [JOBS]   fuzz TARGET (default 300 s) in a scratch corpus seeded from
#                                           tests/fuzz/corpus/TARGET; crashes land in build/fuzz/artifacts
#   scripts/fuzz.sh --all [SECONDS] [JOBS]   fuzz every target in turn, SECONDS each, going on past a target
#                                           that stops on a finding; fails when any did
#   scripts/fuzz.sh --minimize TARGET        merge the scratch corpus into the kept one, keeping only inputs
#                                           that add coverage
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--all" ]; then
  shift
  failed=()
  # Every target named in tests/fuzz/CMakeLists.txt.
  for target in $(sed -n 's/^velmo_add_fuzz_target(\([a-z_0-9]*\)$/\1/p' tests/fuzz/CMakeLists.txt); do
    echo "=== $target"
    bash scripts/fuzz.sh "$target" "$@" || failed+=("$target")
  done
  if ((${#failed[@]})); then
    echo "stopped on a finding: ${failed[*]}" >&2
    exit 1
  fi
  exit 0
fi
minimize=0
if [ "${1:-}" = "--minimize" ]; then
  minimize=1
  shift
fi
target=${1:?usage: scripts/fuzz.sh [--minimize] TARGET [SECONDS] [JOBS] | --all [SECONDS] [JOBS]}
seconds=${2:-300}
jobs=${3:-1}

bash scripts/install-deps.sh clang-14 libclang-rt-14-dev

dir=build/fuzz
# Every UBSan finding stops the run (halt_on_error=1 below) except what the suppression file names; the file
# takes effect only on a recoverable check, which pointer-overflow is made here.
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined \
-fsanitize-recover=pointer-overflow -fno-omit-frame-pointer -g -O1"
CC=clang-14 CXX=clang++-14 cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMO_FUZZ=ON -DVELMO_BUILD_TESTS=ON "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" >/dev/null
cmake --build "$dir" --target "$target" -j "${VELMO_JOBS:-$(nproc)}"

kept=tests/fuzz/corpus/$target
work=$dir/corpus/$target
mkdir -p "$work" "$dir/artifacts"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/tests/fuzz/ubsan-suppressions.txt"
if ((minimize)); then
  merged=$dir/merged/$target
  rm -rf "$merged" && mkdir -p "$merged"
  "$dir/tests/fuzz/$target" -merge=1 "$merged" "$kept" "$work"
  echo "minimised corpus in $merged; copy what is worth keeping into $kept (crashes as named files)"
else
  parallel=()
  # Several jobs write their logs into the working folder: keep them in the build tree.
  ((jobs > 1)) && parallel=(-jobs="$jobs" -workers="$jobs")
  (cd "$dir" && "tests/fuzz/$target" "corpus/$target" "../../$kept" -max_total_time="$seconds" "${parallel[@]}" \
    -artifact_prefix=artifacts/ -max_len=4096)
fi
