# Shared by the whole-process comparisons (sourced, not run): the work folder,
# the peak RSS of a command and the ratio of two hyperfine medians.

# Sets $work to the folder given, made if missing, or to a temporary one
# removed on exit.
peer_workdir() {
  if [ -n "${1:-}" ]; then
    work=$1
    mkdir -p "$work"
  else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
  fi
}

# The peak RSS in KiB of a command, the median of five runs.
peak_rss_kib() {
  for run in 1 2 3 4 5; do
    { /usr/bin/time -f %M "$@" > /dev/null; } 2>&1 | tail -1
  done | sort -n | sed -n 3p
}

# Prints the medians of the two commands of a hyperfine JSON export and the
# first's time over the second's against a goal.
# Usage: peer_ratio FILE.json NAME1 NAME2 GOAL
peer_ratio() {
  python3 - "$@" <<'PY'
import json, sys
path, first, second, goal = sys.argv[1:5]
a, b = (r['median'] for r in json.load(open(path))['results'])
print('medians: %s %.1f ms, %s %.1f ms: %.2fx (goal <= %s)' % (first, a * 1e3, second, b * 1e3, a / b, goal))
PY
}
