#!/usr/bin/env bash
# Counts the instructions of one cheap pair on one thread with valgrind's callgrind: SQLGetInfo(SQL_DRIVER_NAME)
# into an ANSI buffer and SQLGetConnectAttr(SQL_ATTR_AUTOCOMMIT), through the Driver Manager and the driver
# (bench_pair_instructions, benchmarks/scaling/pair_instructions.cpp). The client runs once with PAIRS pairs and
# once with none; the difference of the two counts over PAIRS leaves out start-up, the connection and the end.
# Printed: the count per pair on all threads and on the application's thread, the part of it in each library
# (unixODBC, the driver, the C and C++ runtimes), and beside them the target, the figures measured before
# and the peers' (psqlODBC, SQLite's driver) through the same unixODBC 2.3.11, each said where it comes from.
# With PAIR_INSTRUCTIONS_KEEP=DIR the callgrind files stay in DIR (for callgrind_annotate --inclusive=yes).
# Usage: benchmarks/scaling/pair_instructions.sh BENCH-BINARY CONNECTION-STRING [PAIRS]
set -euo pipefail
bench=$1 connection=$2 pairs=${3:-10000}
source "$(dirname "$0")/callgrind_work.sh"
callgrind_work "${PAIR_INSTRUCTIONS_KEEP:-}"

# Runs the client with N pairs under callgrind, one output file per thread ($work/pairs-N-TT).
count() {
  local n=$1
  rm -f "$work/pairs-$n"-[0-9]*
  if ! valgrind --tool=callgrind --separate-threads=yes --callgrind-out-file="$work/pairs-$n" \
    "$bench" "$connection" "$n" >"$work/pairs-$n.out" 2>"$work/pairs-$n.log"; then
    echo "callgrind run of $n pairs failed:" >&2
    cat "$work/pairs-$n.log" >&2
    exit 1
  fi
  grep -qx "pairs=$n" "$work/pairs-$n.out" || { echo "not $n pairs" >&2; exit 1; }
}

# The instructions of one run on the application's thread (valgrind's thread 1) and on all threads.
totals() {
  local n=$1 app=0 all=0 file value
  for file in "$work/pairs-$n"-[0-9]*; do
    value=$(sed -n 's/^totals: *//p' "$file")
    all=$((all + value))
    [ "${file##*-}" = 01 ] && app=$((app + value))
  done
  echo "$app $all"
}

# The application thread's instructions of one run by library: "NAME COUNT" lines, each function's own cost
# summed by the object it lies in. Read from callgrind's file itself: callgrind_annotate merges functions of
# the same name, and unixODBC's entry points have the driver's names.
by_library() {
  awk '
    function object_of(spec,   id, name) {
      if (match(spec, /^\([0-9]+\)/)) {
        id = substr(spec, RSTART, RLENGTH); name = substr(spec, RLENGTH + 2)
        if (name != "") names[id] = name
        return names[id]
      }
      return spec
    }
    /^ob=/ { object = object_of(substr($0, 4)); next }
    /^cob=/ { object_of(substr($0, 5)); next }
    /^calls=/ { skip = 1; next }
    /^[0-9+*-]/ { if (skip) skip = 0; else cost[object] += $NF; next }
    END {
      for (o in cost) {
        n = o; sub(/.*\//, "", n)
        if (n ~ /^libodbc\.so/) name = "unixODBC"
        else if (n ~ /^libquintarisodbc|^libbench_nothing_driver/) name = "driver"
        else if (n ~ /^libc\.so|^ld-linux/) name = "C_library"
        else if (n ~ /^libstdc\+\+|^libgcc/) name = "C++_runtime"
        else name = "other"
        sum[name] += cost[o]
      }
      for (name in sum) print name, sum[name]
    }' "$work/pairs-$1-01"
}

count "$pairs"
count 0
read -r app_n all_n <<<"$(totals "$pairs")"
read -r app_0 all_0 <<<"$(totals 0)"
echo "instructions per cheap pair on one thread through unixODBC (callgrind)"
echo "    SQLGetInfo(SQL_DRIVER_NAME) into an ANSI buffer + SQLGetConnectAttr(SQL_ATTR_AUTOCOMMIT);" \
  "the count over $pairs pairs less the count over none"
printf "%-40s %10s   %s\n" "" "per pair" "target; before (where measured); peers (issue 110 as filed)"
printf "%-40s %10d   %s\n" "all threads" $(((all_n - all_0) / pairs)) \
  "<= 1,100; 1,724 (issue 110's last round), 1,790 (issue 110 as filed); psqlODBC 1,086"
printf "%-40s %10d\n" "  the application's thread" $(((app_n - app_0) / pairs))
declare -A small large
while read -r name value; do small[$name]=$value; done < <(by_library 0)
while read -r name value; do large[$name]=$value; done < <(by_library "$pairs")
declare -A beside=([unixODBC]="363 (issue 110's last round)"
  [driver]="1,333 (issue 110's last round), 1,427 (as filed); psqlODBC's driver 415, SQLite's 513")
for name in unixODBC driver C_library C++_runtime other; do
  printf "%-40s %10d   %s\n" "    in ${name//_/ }" $(((${large[$name]:-0} - ${small[$name]:-0}) / pairs)) \
    "${beside[$name]:-}"
done
