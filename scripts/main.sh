#!/usr/bin/env bash
# Installs what is missing, builds the project in Release and runs the main job.
# The driver cannot run a query yet, so the main job runs the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
export LANG=C.UTF-8 LC_ALL=C.UTF-8
bash scripts/install-deps.sh
bash scripts/build.sh release
for b in build/release/benchmarks/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2
done
