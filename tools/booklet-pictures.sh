#!/usr/bin/env bash
# Makes every picture of the instruction booklet (docs/booklet.md) with the game
# itself: each script docs/pictures/NAME.txt is played by the built game
# headless (kestrel --headless --script), and each of its screenshots, which it
# names NAME.png or NAME-SOMETHING.png, becomes docs/pictures/ of that name,
# cut and enlarged by build/tools/screencrop as the script's comment lines ask:
#   # picture scale N                    every pixel N x N (default 2)
#   # picture crop LEFT TOP WIDTH HEIGHT  only that part of the screen (320 x 200)
#   # picture whole                      the whole screen again
# each for the screenshots after it.
# Usage: tools/booklet-pictures.sh [BUILD_DIR [OUT_DIR]]
#   BUILD_DIR: default build/ (it must be built); OUT_DIR: default docs/pictures,
#   whose old pictures are replaced. The tests make them into a scratch folder
#   and compare them with those committed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(cd "${1:-build}" && pwd)
out=${2:-$root/docs/pictures}
[ -x "$build/kestrel" ] && [ -x "$build/tools/screencrop" ] ||
  { echo "booklet-pictures: no $build/kestrel or $build/tools/screencrop; build first" >&2; exit 2; }
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# From a fresh data folder with no score table, as the tests play.
mkdir -p "$work/data"
cp -r "$build/pak" "$work/data/pak"
rm -f "$work/data/pak/scores.dat"
[ "$out" = "$root/docs/pictures" ] && rm -f "$out"/*.png
count=0
for script in "$root"/docs/pictures/*.txt; do
  name=$(basename "$script" .txt)
  rm -rf "$work/run" "$work/data/pak/scores.dat"
  mkdir -p "$work/run"
  status=0
  (cd "$work/run" && "$build/kestrel" --headless --data "$work/data" --script "$script" >/dev/null) || status=$?
  if [ "$status" -ne 0 ]; then
    echo "booklet-pictures: $name.txt ended with exit status $status" >&2
    exit 1
  fi
  # One line per screenshot: its file and the screencrop options in force.
  awk -v name="$name" '
    BEGIN { scale = 2; crop = "" }
    $1 == "#" && $2 == "picture" && $3 == "scale" { scale = $4 }
    $1 == "#" && $2 == "picture" && $3 == "crop" { crop = "--crop " $4 " " $5 " " $6 " " $7 }
    $1 == "#" && $2 == "picture" && $3 == "whole" { crop = "" }
    $1 == "screenshot" {
      if ($2 != name ".png" && index($2, name "-") != 1) {
        print "booklet-pictures: " name ".txt: a screenshot " $2 " not named after the script" > "/dev/stderr"
        exit 1
      }
      print $2, "--scale", scale, crop
    }' "$script" > "$work/shots"
  while read -r file options; do
    # shellcheck disable=SC2086  # the options are words
    "$build/tools/screencrop" "$work/run/$file" "$out/$file" $options
    count=$((count + 1))
  done < "$work/shots"
done
echo "booklet-pictures: $count pictures in $out"
