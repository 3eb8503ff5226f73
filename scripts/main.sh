#!/usr/bin/env bash
# Installs what is missing, builds the project in Release and runs the main job: the project's test server
# is started locally, the built driver is registered with unixODBC in a temporary ODBCSYSINI/ODBCINI, a real
# query runs through isql and shows its rows, a row of every Trino type the driver maps is shown, then the
# benchmarks run (the fetch and held-wait benchmarks against the same server, the shared-connection benchmark
# against a second test server that answers every statement after 50 ms, then the Google Benchmark programs,
# then the scaling of the per-call work with threads against a third server serving from 4 processes, on
# cores apart from the benchmark's, the instructions of one cheap pair and of one SQLGetData cell under callgrind
# against the first).
set -euo pipefail
cd "$(dirname "$0")/.."
export LANG=C.UTF-8 LC_ALL=C.UTF-8
bash scripts/install-deps.sh
bash scripts/build.sh release

work=$(mktemp -d)
server_pids=()
cleanup() {
  local pid
  for pid in "${server_pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# With 4 cores or more, the scaling benchmark's server runs on a quarter of them and the benchmark on the
# rest, so that the readers' cores are the benchmark's own (bench_scaling counts its cores from its affinity).
cores=$(nproc)
pin_server=() pin_bench=()
if [ "$cores" -ge 4 ]; then
  server_cores=$((cores / 4))
  pin_server=(taskset -c "$((cores - server_cores))-$((cores - 1))")
  pin_bench=(taskset -c "0-$((cores - server_cores - 1))")
fi

# start_server NAME [COMMAND-PREFIX...] -- ARGS...: starts a test server (under the prefix, if any), its port
# in the variable NAME
start_server() {
  local name=$1 out="$work/$1.out" found= prefix=()
  shift
  while [ "$1" != -- ]; do prefix+=("$1"); shift; done
  shift
  "${prefix[@]}" python3 testserver/run.py --port 0 "$@" > "$out" 2>&1 &
  server_pids+=($!)
  for _ in $(seq 1 600); do
    found=$(sed -n 's/^TRINO_TESTSERVER_PORT=//p' "$out")
    [ -n "$found" ] && break
    sleep 0.1
  done
  [ -n "$found" ] || { echo "the test server did not start" >&2; cat "$out" >&2; exit 1; }
  printf -v "$name" '%s' "$found"
}
start_server port -- --preencoded --prewarm 200000
# the scaling benchmark's readers need more than the one CPU a Python process serves: 4 worker processes
start_server scaling_port "${pin_server[@]}" -- --preencoded --prewarm 200000 --workers 4
# a coordinator's latency: every statement answered after 50 ms
start_server latency_port -- --statement-delay 0.05

cat > "$work/odbcinst.ini" <<INI
[Quintaris]
Driver=$PWD/build/release/src/quintarisodbc/libquintarisodbc.so

[Nothing]
Driver=$PWD/build/release/benchmarks/libbench_nothing_driver.so
INI
cat > "$work/odbc.ini" <<INI
[trino]
Driver=Quintaris
Host=127.0.0.1
Port=$port
UID=main

[trino_latency]
Driver=Quintaris
Host=127.0.0.1
Port=$latency_port
UID=main

[trino_scaling]
Driver=Quintaris
Host=127.0.0.1
Port=$scaling_port
UID=main

[nothing]
Driver=Nothing
INI
export ODBCSYSINI="$work" ODBCINI="$work/odbc.ini"

echo "== a query through isql"
echo "SELECT n.name, r.name AS region FROM tpch.tiny.nation n JOIN tpch.tiny.region r ON n.regionkey = r.regionkey ORDER BY n.name" \
  | isql -v -b trino

echo "== a row of every type of memory.default.all_types, through isql (column, value)"
echo "SELECT * FROM memory.default.all_types WHERE id = 1" | isql -b -c -x0x1f trino \
  | awk -F $'\x1f' 'NR == 1 { for (i = 1; i <= NF; i++) name[i] = $i; next }
                     NR == 2 { for (i = 1; i <= NF; i++) printf "%-18s %s\n", name[i], $i }'

echo "== bench_fetch_rows"
build/release/benchmarks/bench_fetch_rows "DSN=trino" "http://127.0.0.1:$port" \
  "SELECT * FROM tpch.gen.rows_200000" benchmarks/fetch/node_fetch.js

echo "== bench_fetch_rows: instructions per row under callgrind"
bash benchmarks/fetch/instructions.sh build/release/benchmarks/bench_fetch_rows "DSN=trino" "http://127.0.0.1:$port"

echo "== bench_held_wait"
build/release/benchmarks/bench_held_wait "DSN=trino" "http://127.0.0.1:$port" 50 2

echo "== bench_shared_connection (every statement answered after 50 ms)"
build/release/benchmarks/bench_shared_connection "DSN=trino_latency" 8 2

for b in build/release/benchmarks/bench_*; do
  [ -x "$b" ] || continue
  case "$(basename "$b")" in bench_fetch_rows | bench_held_wait | bench_shared_connection | bench_scaling | bench_pair_instructions | bench_cell_instructions | bench_handle_lock) continue ;; esac
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2
done

echo "== bench_scaling: 1 and 4 threads, a connection each and one shared, the median of 5 rounds${pin_bench:+ (the benchmark on cores ${pin_bench[2]}, the server on ${pin_server[2]})}"
"${pin_bench[@]}" build/release/benchmarks/bench_scaling "DSN=trino_scaling" --seconds 0.8 --rounds 5 \
  --server-pid "${server_pids[1]}" --driver-library "$PWD/build/release/src/quintarisodbc/libquintarisodbc.so" \
  --nothing "DSN=nothing"

echo "== bench_handle_lock (16 readers beside 8 threads allocating and freeing handles: the worst waits)"
build/release/benchmarks/bench_handle_lock "DSN=trino_scaling" 2 "$PWD/build/release/src/quintarisodbc/libquintarisodbc.so"

echo "== bench_pair_instructions: the instructions of a cheap pair on one thread under callgrind"
bash benchmarks/scaling/pair_instructions.sh build/release/benchmarks/bench_pair_instructions "DSN=trino"

echo "== bench_cell_instructions: a SQLGetData cell as pyodbc reads it, on one thread under callgrind"
bash benchmarks/scaling/cell_instructions.sh build/release/benchmarks/bench_cell_instructions "DSN=trino"
