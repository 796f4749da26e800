#!/usr/bin/env bash
# The cost of --continue: an hour of play on the chart (a key every second,
# headless, scripted) recorded as the last run, then continued with a script
# that only dumps the state. Prints the recording's size, the time the whole
# continue takes (the program's start included, given apart), and whether the
# continued state is the recorded one.  Usage: bench_continue.sh [BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/state/kestrel"
export XDG_STATE_HOME="$work/state"
{
  head -39 "$source_dir/tests/e2e/voyage.txt" | grep -v '^screenshot'
  for _ in $(seq 1800); do printf 'key kp6\nwait 18\nkey kp4\nwait 18\n'; done
  echo dump
  echo quit
} >"$work/hour.txt"
echo dump >"$work/dump.txt"
"$build/kestrel" --headless --data "$build" --script "$work/hour.txt" \
  --record "$work/state/kestrel/last.kestrec" --dump-state "$work/recorded.json"
seconds() { local start end; start=$(date +%s.%N); "$@" >/dev/null 2>&1; end=$(date +%s.%N); echo "$end - $start" | bc; }
start=$(seconds "$build/kestrel" --headless --data "$build" --script "$work/dump.txt" --no-record-last)
whole=$(seconds "$build/kestrel" --headless --data "$build" --script "$work/dump.txt" --continue --no-record-last \
  --dump-state "$work/continued.json")
same=no
# The first dump of each (the line after the opening bracket).
if [ "$(sed -n 2p "$work/recorded.json")" = "$(sed -n 2p "$work/continued.json")" ]; then same=yes; fi
echo "an hour of play: $(stat -c %s "$work/state/kestrel/last.kestrec") bytes of recording"
echo "continued in ${whole} s (the program's start alone: ${start} s); the same state: $same"
