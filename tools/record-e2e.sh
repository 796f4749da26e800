#!/usr/bin/env bash
# Records every whole-voyage script of tests/e2e anew into
# tests/e2e/recordings/NAME.kestrec, for when the game's course changes on
# purpose, or its data files do (the recordings test then fails until they are
# made again).
# Usage: tools/record-e2e.sh [BUILD_DIR]   (default: build; it must be built)
# Each script runs headless as the tests run it: from the build's data files
# with no score table, in a scratch directory that takes its screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(cd "${1:-build}" && pwd)
[ -x "$build/kestrel" ] || { echo "record-e2e: no $build/kestrel; build first" >&2; exit 2; }
out=$root/tests/e2e/recordings
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for script in tests/e2e/*.txt; do
  name=$(basename "$script" .txt)
  rm -rf "$work/run"
  mkdir -p "$work/run/data"
  cp -r "$build/pak" "$work/run/data/pak"
  rm -f "$work/run/data/pak/scores.dat"
  status=0
  (cd "$work/run" && "$build/kestrel" --headless --data "$work/run/data" --script "$root/$script" \
    --record "$out/$name.kestrec" >/dev/null) || status=$?
  echo "$name: exit status $status, $(stat -c %s "$out/$name.kestrec") bytes"
done
