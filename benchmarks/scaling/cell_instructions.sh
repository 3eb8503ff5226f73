#!/usr/bin/env bash
# Counts what one SQLGetData cell costs on the application's thread with valgrind's callgrind, as pyodbc reads
# cells: every column of each row with pyodbc's C type for it (bench_cell_instructions,
# benchmarks/scaling/cell_instructions.cpp), through the Driver Manager and the driver. The client runs once
# reading the cells of ROWS rows and fetching them, and once only fetching them; the difference of the two
# counts over the cells leaves out the fetch, start-up, the connection and the end. Printed: instructions a
# cell on the application's thread, by library, the lock acquisitions a cell (calls of pthread_mutex_lock,
# pthread_mutex_trylock and the reader/writer locks, by the library that calls them) and the run-time type
# casts (__dynamic_cast) a cell, and the fetch's own instructions and locks a row; beside them the target, the
# figures measured before and psqlODBC's, each said where it comes from.
# With CELL_INSTRUCTIONS_KEEP=DIR the callgrind files stay in DIR (for callgrind_annotate --inclusive=yes).
# Usage: benchmarks/scaling/cell_instructions.sh BENCH-BINARY CONNECTION-STRING [ROWS [SQL]]
set -euo pipefail
bench=$1 connection=$2 rows=${3:-2000} sql=${4:-SELECT * FROM tpch.gen.rows_200000}
source "$(dirname "$0")/callgrind_work.sh"
callgrind_work "${CELL_INSTRUCTIONS_KEEP:-}"

# Runs the client in MODE (cells or rows) under callgrind, one output file per thread ($work/MODE-TT).
count() {
  local mode=$1
  rm -f "$work/$mode"-[0-9]*
  if ! valgrind --tool=callgrind --instr-atstart=no --separate-threads=yes --callgrind-out-file="$work/$mode" \
    "$bench" "$connection" "$sql" "$rows" "$mode" >"$work/$mode.out" 2>"$work/$mode.log"; then
    echo "callgrind run of $rows rows ($mode) failed:" >&2
    cat "$work/$mode.log" >&2
    exit 1
  fi
  grep -q "^rows=$rows " "$work/$mode.out" || { echo "not $rows rows" >&2; exit 1; }
}

# The application thread's figures of one run, "NAME COUNT" lines: its instructions by library (each
# function's own cost summed by the object it lies in), the calls of the lock functions by the library that
# calls them (locks_NAME), and the calls of __dynamic_cast (casts). Read from callgrind's file itself.
figures() {
  awk '
    function name_of(spec, table,   id, name) {
      if (match(spec, /^\([0-9]+\)/)) {
        id = substr(spec, RSTART, RLENGTH); name = substr(spec, RLENGTH + 2)
        if (name != "") table[id] = name
        return table[id]
      }
      return spec
    }
    function library(o,   n) {
      n = o; sub(/.*\//, "", n)
      if (n ~ /^libodbc\.so/) return "unixODBC"
      if (n ~ /^libquintarisodbc/) return "driver"
      if (n ~ /^libc\.so|^ld-linux/) return "C_library"
      if (n ~ /^libstdc\+\+|^libgcc/) return "C++_runtime"
      return "other"
    }
    /^ob=/ { object = name_of(substr($0, 4), objects); next }
    /^cob=/ { name_of(substr($0, 5), objects); next }
    /^fn=/ { name_of(substr($0, 4), functions); next }
    /^cfn=/ { callee = name_of(substr($0, 5), functions); next }
    /^calls=/ {
      skip = 1; split(substr($0, 7), call, " "); plain = callee
      sub(/@.*/, "", plain); sub(/^_+/, "", plain)
      if (plain ~ /^pthread_(mutex_lock|mutex_trylock|rwlock_rdlock|rwlock_wrlock|rwlock_tryrdlock|rwlock_trywrlock)$/)
        locks[library(object)] += call[1]
      if (plain == "dynamic_cast") casts += call[1]
      next
    }
    /^[0-9+*-]/ { if (skip) skip = 0; else cost[library(object)] += $NF; next }
    END {
      for (n in cost) print n, cost[n]
      for (n in locks) print "locks_" n, locks[n]
      print "casts", casts + 0
    }' "$work/$1-01"
}

count cells
count rows
cells=$(sed -n 's/.* cells=//p' "$work/cells.out")
declare -A with without
while read -r name value; do with[$name]=$value; done < <(figures cells)
while read -r name value; do without[$name]=$value; done < <(figures rows)
sum() { # the sum of the named figures of one run (an array's name, then the figures)
  local -n run=$1
  local total=0 name
  shift
  for name in "$@"; do total=$((total + ${run[$name]:-0})); done
  echo "$total"
}
libraries=(unixODBC driver C_library C++_runtime other)
lockers=(locks_unixODBC locks_driver locks_C_library locks_C++_runtime locks_other)
per_cell() { awk -v a="$1" -v b="$2" -v n="$cells" 'BEGIN { printf "%.1f", (a - b) / n }'; }
per_row() { awk -v a="$1" -v n="$rows" 'BEGIN { printf "%.1f", a / n }'; }
echo "a SQLGetData cell as pyodbc reads it, on the application's thread, through unixODBC (callgrind)"
echo "    $sql: $cells cells of $rows rows, each column with pyodbc's C type; the count reading the" \
  "cells and fetching the rows less the count only fetching them"
printf "%-40s %10s   %s\n" "" "a cell" "target; before (where measured); peers (issue 110 as filed)"
printf "%-40s %10.0f   %s\n" "instructions" "$(per_cell "$(sum with "${libraries[@]}")" "$(sum without "${libraries[@]}")")" \
  "<= 1,900; 2,186 (issue 110 as filed), 1,973 (this count before its fix); psqlODBC 2,757"
for name in "${libraries[@]}"; do
  printf "%-40s %10.0f\n" "    in ${name//_/ }" "$(per_cell "${with[$name]:-0}" "${without[$name]:-0}")"
done
printf "%-40s %10s   %s\n" "lock acquisitions" "$(per_cell "$(sum with "${lockers[@]}")" "$(sum without "${lockers[@]}")")" \
  "<= 2; 5.9 (issue 110 as filed), 5.0 (this count before its fix); psqlODBC 1.1"
for name in "${lockers[@]}"; do
  printf "%-40s %10s\n" "    taken by ${name#locks_}" "$(per_cell "${with[$name]:-0}" "${without[$name]:-0}")" | sed 's/_/ /g'
done
printf "%-40s %10s   %s\n" "__dynamic_cast calls" "$(per_cell "${with[casts]}" "${without[casts]}")" \
  "0; 1 (issue 110 as filed)"
printf "%-40s %10s   %s\n" "a row's SQLFetch alone: instructions" "$(per_row "$(sum without "${libraries[@]}")")" \
  "2,154 (this count before issue 110's fix)"
printf "%-40s %10s   %s\n" "    lock acquisitions" "$(per_row "$(sum without "${lockers[@]}")")" \
  "7.0 (this count before issue 110's fix)"
