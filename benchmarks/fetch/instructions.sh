#!/usr/bin/env bash
# Counts the instructions per row of the fetch benchmark's readers with valgrind's callgrind: the DOM floor,
# the SAX floor and the driver in three modes (a row array of 1,000 bound as natural C types with text as
# SQL_C_CHAR, the same with ODBC's default C types, text as SQL_C_WCHAR, and one row per SQLFetch with the
# default C types), each on all its threads, on the application's thread (the one calling SQLFetch) and on
# the others (the page worker). Each reader runs `bench_fetch_rows --instructions` over ROWS and over twice
# ROWS rows of tpch.gen.rows_N (9 columns): a warm-up fetch, then one counted from its start to its last row
# (instrumentation off the rest of the time); the difference of the two counts over ROWS leaves out start-up,
# warm-up and what every query costs once. The figures a filed measurement gave on its machine, and the
# targets set then, are printed beside.
# Usage: benchmarks/fetch/instructions.sh BENCH-BINARY CONNECTION-STRING SERVER-URL [ROWS]
set -euo pipefail
bench=$1 connection=$2 server=$3 rows=${4:-20000}
if ! command -v valgrind >/dev/null; then
  echo "valgrind is not installed: no instruction counts"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs one reader over N rows under callgrind, one output file per thread ($work/READER-N-TT).
count() {
  local reader=$1 n=$2
  if ! valgrind --tool=callgrind --instr-atstart=no --separate-threads=yes \
    --callgrind-out-file="$work/$reader-$n" \
    "$bench" --instructions "$reader" "$connection" "$server" "SELECT * FROM tpch.gen.rows_$n" \
    >"$work/$reader-$n.out" 2>"$work/$reader-$n.log"; then
    echo "callgrind run of $reader over $n rows failed:" >&2
    cat "$work/$reader-$n.log" >&2
    exit 1
  fi
  grep -qx "rows=$n" "$work/$reader-$n.out" || { echo "$reader: not $n rows" >&2; exit 1; }
}

# The instructions of one run: on the application's thread (valgrind's thread 1) and on all the others.
totals() {
  local reader=$1 n=$2 app=0 others=0 file value
  for file in "$work/$reader-$n"-[0-9]*; do
    value=$(sed -n 's/^totals: *//p' "$file")
    if [ "${file##*-}" = 01 ]; then app=$((app + value)); else others=$((others + value)); fi
  done
  echo "$app $others"
}

drivers=(natural default single-default)
for reader in dom sax "${drivers[@]}"; do
  count "$reader" "$rows"
  count "$reader" $((2 * rows))
done

per_row() { # the counts over 2N rows less those over N, per row: application's thread, others
  local small large
  read -r -a small <<<"$(totals "$1" "$rows")"
  read -r -a large <<<"$(totals "$1" $((2 * rows)))"
  echo "$(((large[0] - small[0]) / rows)) $(((large[1] - small[1]) / rows))"
}
read -r dom_app dom_others <<<"$(per_row dom)"
read -r sax_app sax_others <<<"$(per_row sax)"
dom=$((dom_app + dom_others))
# line NAME COUNT [BESIDE]: the count, its ratio to the DOM floor, and what is printed beside it
line() {
  awk -v name="$1" -v n="$2" -v floor="$dom" -v beside="${3:-}" \
    'BEGIN { printf "%-76s %8d %9.2f   %s\n", name, n, n / floor, beside }'
}
echo "instructions per row (callgrind), SELECT * FROM tpch.gen.rows_N"
echo "    the count over $((2 * rows)) rows less the count over $rows, each over one fetch after a warm-up fetch"
printf "%-76s %8s %9s   %s\n" "reader" "per row" "/ floor's" "/ floor's when the wide-text work was filed (its floor 3,828); target"
line "floor: libcurl + RapidJSON DOM parse, one thread" "$dom"
line "floor: libcurl + RapidJSON SAX reader in situ, one thread" $((sax_app + sax_others))
declare -A name=(
  [natural]="driver, row array 1000, natural C types, text as SQL_C_CHAR"
  [default]="driver, row array 1000, default C types (text as SQL_C_WCHAR)"
  [single-default]="driver, one row per SQLFetch, ODBC's default C types"
)
declare -A filed_all=([natural]="1.33" [default]="1.63; <= 1.40" [single-default]="2.61")
declare -A filed_app=([natural]="0.56" [default]="0.85; <= 0.60" [single-default]="1.84; <= 1.30")
declare -A app
for reader in "${drivers[@]}"; do
  read -r drv_app drv_others <<<"$(per_row "$reader")"
  app[$reader]=$drv_app
  line "${name[$reader]}, all threads" $((drv_app + drv_others)) "${filed_all[$reader]}"
  line "  the application's thread (SQLFetch)" "$drv_app" "${filed_app[$reader]}"
  line "  the other threads (the page worker)" "$drv_others"
done
awk -v wide="${app[default]}" -v narrow="${app[natural]}" 'BEGIN {
  printf "%-76s %18.2f   %s\n", "row array 1000, the application'"'"'s thread: text as SQL_C_WCHAR / SQL_C_CHAR",
    wide / narrow, "1.52; <= 1.25" }'
