#!/usr/bin/env bash
# Peak memory and time of headless runs on large scripts: a `type` line of
# 10 and 60 MB at the device menu, 100,000 counted keys, a script over the
# bound, and /dev/zero as the script (the last two are refused at once).
# Usage: tests/bench/script_memory.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:-build}" && pwd)
[ -x "$build/kestrel" ] || { echo "script_memory: no $build/kestrel; build first" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "script_memory: needs /usr/bin/time (Debian package time)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data"
cp -r "$build/pak" "$work/data/pak"
rm -f "$work/data/pak/scores.dat"

typeLine() { printf 'type '; head -c "$1" /dev/zero | tr '\0' a; printf '\n'; }
printf 'type a\n' >"$work/tiny.txt"
typeLine 10000000 >"$work/type10.txt"
typeLine 60000000 >"$work/type60.txt"
for _ in $(seq 100); do printf 'key kp6 1000\n'; done >"$work/keys.txt"
typeLine 70000000 >"$work/type70.txt"

printf '%-28s %12s %10s %8s %s\n' script bytes "peak RSS" seconds status
for name in tiny type10 type60 keys type70 /dev/zero; do
  script=$name
  [ "${name#/}" = "$name" ] && script=$work/$name.txt
  size=$(stat -L -c %s "$script")
  status=0
  /usr/bin/time -f '%M %e' -o "$work/time" "$build/kestrel" --headless --data "$work/data" --script "$script" \
    >/dev/null 2>"$work/errors" || status=$?
  read -r rss seconds < <(tail -n 1 "$work/time") || true
  printf '%-28s %12s %7s KiB %8s %s\n' "$name" "$size" "$rss" "$seconds" "$status"
done
