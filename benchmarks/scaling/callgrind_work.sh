# Sourced by the callgrind counts beside it. callgrind_work KEEP-DIR: leaves the script (status 0) with a line
# when valgrind is not installed; else sets work to the folder for the callgrind files: KEEP-DIR when given
# (the files stay there), a temporary folder removed at exit when empty.
callgrind_work() {
  if ! command -v valgrind >/dev/null; then
    echo "valgrind is not installed: no instruction counts"
    exit 0
  fi
  if [ -n "$1" ]; then
    work=$1
    mkdir -p "$work"
  else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
  fi
}
