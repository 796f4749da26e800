#!/usr/bin/env bash
# What the real window costs: the game plays a recorded voyage in a window of a
# private X server (Xvfb, so OpenGL is Mesa's software one) up to the booklet
# question, and again up to an encounter battle, and goes on live there; the
# game process's processor share (utime + stime of /proc/PID/stat over wall
# time) is printed for three spans of ten seconds waiting at the dialog and
# three in the battle, with the X server's share beside it. The window has the
# size the game picks itself on a 1920 x 1080 screen (1280 x 960), and others
# given with --size. SDL_RENDER_DRIVER=opengl in the environment measures the
# renderer's way of drawing instead of the software one.
#
# With --playback the passages are watched instead, as `kestrel --playback`
# plays them at their recorded pace (each recorded with some fifty seconds more
# of waiting at its end): what is measured is the paced playback at the dialog
# and in the battle. The spans start once the passage itself has been played
# (its length is timed first, by playing it alone).
#
# With --anchor the same is done for DOSBox in the same X server, as a measuring
# stick: two programs of our own (tools/anchor/*.asm, assembled with nasm) run
# in it, one spinning on the BIOS tick (waiting) and one rewriting the whole CGA
# screen every frame (busy), each with two of its outputs: opengl, scaled to the
# game's 1280 x 960, and surface, its default, in a window of 640 x 480 and the
# cheaper; the ratios game / DOSBox are printed against both, the goals
# (battle <= 0.25, waiting <= 0.10) held against surface. dosbox and nasm come
# from Debian and are installed here when missing; they are for this benchmark
# only. Both run without sound (the game --no-sound, DOSBox with its mixer and
# speaker off).
#
# Not a test: it prints figures. The machine's other load moves the wall time
# little, so the shares hold; the spread of the three spans is printed.
# Usage: tests/bench/bench_window.sh [--anchor] [--playback] [--size WxH]... [BUILD_DIR]
set -euo pipefail
anchor=no
mode=continue
sizes=()
build=build
while [ $# -gt 0 ]; do
  case "$1" in
    --anchor) anchor=yes ;;
    --playback) mode=playback ;;
    --size) sizes+=("$2"); shift ;;
    -h | --help) sed -n '2,32p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) build=$1 ;;
  esac
  shift
done
build=$(cd "$build" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
[ -x "$build/kestrel" ] || { echo "bench_window: no $build/kestrel; build first" >&2; exit 2; }
for tool in Xvfb xdotool bc; do
  command -v "$tool" >/dev/null || { echo "bench_window: $tool is not installed" >&2; exit 2; }
done

if [ "$anchor" = yes ]; then
  for tool in dosbox nasm; do
    command -v "$tool" >/dev/null && continue
    sudo=
    [ "$(id -u)" = 0 ] || sudo=sudo
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get install -y "$tool" >/dev/null 2>&1 ||
      { $sudo apt-get update >/dev/null && $sudo apt-get install -y "$tool" >/dev/null; }
  done
fi

work=$(mktemp -d)
server=
child=
cleanup() {
  [ -n "$child" ] && kill "$child" 2>/dev/null || true
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

hz=$(getconf CLK_TCK)
span=10   # seconds a measurement lasts
spans=3   # measurements a phase

# Two passages, the voyage's script (its screenshots left out) up to the
# booklet question and up to its encounter battle, recorded as the last run:
# the game continues each (--continue plays it to its end in the window, then
# goes on live), so what is measured is the live game waiting for the player
# and the live battle, without a playback's pacing of its own.
voyage=$source_dir/tests/e2e/voyage.txt
grep -v '^screenshot' "$voyage" | sed -n '1,/^settle/p' >"$work/dialog.txt"
{
  sed -n '1,/^screenshot battle.png/p' "$voyage" | grep -v '^screenshot'
  echo "wait 20"
} >"$work/battle.txt"
for passage in dialog battle; do
  mkdir -p "$work/$passage/state/kestrel"
  env HOME="$work/$passage" XDG_STATE_HOME="$work/$passage/state" XDG_DATA_HOME="$work/$passage/data" \
    "$build/kestrel" --headless --no-settings --data "$build" --script "$work/$passage.txt" \
    --record "$work/$passage/state/kestrel/last.kestrec" >/dev/null
  if [ "$mode" = playback ]; then
    { cat "$work/$passage.txt"; echo "wait 1000"; } >"$work/$passage-long.txt"
    env HOME="$work/$passage" XDG_STATE_HOME="$work/$passage/state" XDG_DATA_HOME="$work/$passage/data" \
      "$build/kestrel" --headless --no-settings --data "$build" --script "$work/$passage-long.txt" \
      --record "$work/$passage/long.kestrec" >/dev/null
  fi
done

# A private X server: it picks a free display and tells its number.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
server=$!
number=
for _ in $(seq 100); do
  number=$(head -1 "$work/display")
  [ -n "$number" ] && break
  sleep 0.1
done
[ -n "$number" ] || { echo "bench_window: the X server did not start" >&2; exit 1; }
export DISPLAY=":$number"

cpu_ticks() { # utime + stime of a live process, in clock ticks
  local fields
  read -r -a fields 2>/dev/null <"/proc/$1/stat" || { echo -1; return; }
  # Field 2 (the name) has no spaces here: utime and stime are fields 14, 15.
  echo $((fields[13] + fields[14]))
}
now() { date +%s.%N; }

# Waits until $3 seconds after $2 (a time from now()), then measures $pid and
# the X server over $span seconds; prints "game_share xserver_share" in per cent.
measure_from() {
  local pid=$1 start=$2 offset=$3 t0 t1 a0 a1 x0 x1
  while [ "$(echo "$(now) < $start + $offset" | bc)" = 1 ]; do sleep 0.1; done
  t0=$(now); a0=$(cpu_ticks "$pid"); x0=$(cpu_ticks "$server")
  sleep "$span"
  t1=$(now); a1=$(cpu_ticks "$pid"); x1=$(cpu_ticks "$server")
  if [ "$a0" -lt 0 ] || [ "$a1" -lt 0 ]; then echo "gone gone"; return; fi
  echo "scale=3; 100 * ($a1 - $a0) / $hz / ($t1 - $t0)" | bc | tr '\n' ' '
  echo "scale=3; 100 * ($x1 - $x0) / $hz / ($t1 - $t0)" | bc
}

# Prints the spans' figures and their range; leaves the mean in $mean.
summarise() {
  local label=$1 shares=$2 xshares=$3
  # A program that ended before its spans has no figures ("gone").
  read -r min max mean <<<"$(tr ' ' '\n' <<<"$shares" | grep '^[0-9.]' |
    awk 'NR == 1 { lo = hi = $1 } { s += $1; if ($1 < lo) lo = $1; if ($1 > hi) hi = $1 }
         END { if (NR) printf "%.3f %.3f %.3f", lo, hi, s / NR; else print "- - 0" }')"
  printf '  %-34s %s  (%s-%s %%, mean %s %%; X server %s)\n' "$label" "$shares" "$min" "$max" "$mean" "$xshares"
}

ratio() { # game share, anchor share
  if [ "$(echo "$2 > 0" | bc)" = 1 ]; then echo "scale=3; $1 / $2" | bc; else echo "- (DOSBox ended early)"; fi
}

# The shares of $pid (started at $start) over the spans from FROM seconds in,
# into $shares and the X server's into $xshares; then $pid is ended.
measure_spans() { # FROM
  shares= xshares=
  for i in $(seq 0 $((spans - 1))); do
    read -r g x <<<"$(measure_from "$pid" "$start" $(($1 + i * span)))"
    shares+="$g "; xshares+="$x "
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  child=
}

declare -A result
# Continues a passage in a window of the size given (WxH, or "default": the
# game's own choice) and measures it, from 6 s on (the replay and the window's
# start behind); leaves the mean in $mean.
measure_game() {
  local passage=$1 size=$2 start pid g x from=6
  local args=(--no-sound --no-record-last --no-settings --data "$build" --continue)
  [ "$size" = default ] || args+=(--window --scale 1)
  if [ "$mode" = playback ]; then
    # The passage alone, played to its end at its pace: how long it lasts.
    args=(--no-sound --no-settings --data "$build")
    [ "$size" = default ] || args+=(--window --scale 1)
    start=$(now)
    timeout 300 "$build/kestrel" "${args[@]}" --playback "$work/$passage/state/kestrel/last.kestrec" \
      2>"$work/game.errors" || true
    from=$(echo "($(now) - $start) / 1 + 2" | bc)
    args+=(--playback "$work/$passage/long.kestrec")
  fi
  env HOME="$work/$passage" XDG_STATE_HOME="$work/$passage/state" XDG_DATA_HOME="$work/$passage/data" \
    "$build/kestrel" "${args[@]}" 2>"$work/game.errors" &
  child=$!
  pid=$child
  start=$(now)
  local id=
  for _ in $(seq 50); do
    id=$(xdotool search --name '^Kestrel( - playback .*)?$' 2>/dev/null | head -1) && [ -n "$id" ] && break
    sleep 0.1
  done
  if [ "$size" != default ] && [ -n "$id" ]; then xdotool windowsize "$id" "${size%x*}" "${size#*x}"; fi
  sleep 1
  shown=$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/ *Geometry: //p')
  measure_spans "$from"
}

run_game() { # size (WxH, or "default")
  local size=$1
  measure_game dialog "$size"
  echo "the game ($mode) in a window of ${shown:-?} ($size):"
  summarise "at the booklet question (waiting)" "$shares" "$xshares"
  result[$size,waiting]=$mean
  measure_game battle "$size"
  summarise "in the encounter battle" "$shares" "$xshares"
  result[$size,battle]=$mean
}

run_dosbox() { # program (tick or cga), output (surface or opengl), size WxH
  local program=$1 output=$2 size=$3 start pid g x
  mkdir -p "$work/dos"
  nasm -f bin -o "$work/dos/${program^^}.COM" "$source_dir/tools/anchor/$program.asm"
  cat >"$work/dosbox.conf" <<EOF
[sdl]
fullscreen=false
windowresolution=$size
output=$output
[dosbox]
machine=cga
memsize=1
[render]
aspect=true
scaler=normal2x
[cpu]
core=normal
cycles=auto
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none
[autoexec]
mount c $work/dos
c:
${program^^}.COM
exit
EOF
  # Now and then it cannot open the display at its start: started again.
  for _ in 1 2 3; do
    env HOME="$work/home" dosbox -conf "$work/dosbox.conf" -noconsole >"$work/dosbox.out" 2>&1 &
    child=$!
    start=$(now)
    sleep 1
    kill -0 "$child" 2>/dev/null && break
    wait "$child" 2>/dev/null || true
    grep -h "Exit to error" "$work/dosbox.out" >&2 || true
  done
  pid=$child
  measure_spans 5
}

echo "one core = 100 %; ${spans} spans of ${span} s each"
run_game default
for size in "${sizes[@]}"; do run_game "$size"; done

if [ "$anchor" = yes ]; then
  # Two outputs: opengl, scaled to the game's window size (through the same
  # software OpenGL), and surface, DOSBox's own default, which cannot scale
  # (its window is 640 x 480) and is the cheaper of the two: the goals are
  # held against it.
  version=$(dosbox -version 2>/dev/null | grep -o 'version [0-9.-]*' | head -1)
  declare -A anchor_of
  for output in opengl surface; do
    size=1280x960
    [ "$output" = surface ] && size="640x480 (its own)"
    echo "DOSBox $version, output=$output, window $size, no sound:"
    run_dosbox tick $output 1280x960
    summarise "tick.com (spinning on the tick)" "$shares" "$xshares"
    anchor_of[$output,waiting]=$mean
    run_dosbox cga $output 1280x960
    summarise "cga.com (the screen every frame)" "$shares" "$xshares"
    anchor_of[$output,battle]=$mean
  done
  echo "ratios, the game / DOSBox (goal: waiting <= 0.10, battle <= 0.25):"
  for size in default "${sizes[@]}"; do
    for output in surface opengl; do
      printf '  %-10s against output=%-8s waiting %s   battle %s\n' "$size" "$output" \
        "$(ratio "${result[$size,waiting]}" "${anchor_of[$output,waiting]}")" \
        "$(ratio "${result[$size,battle]}" "${anchor_of[$output,battle]}")"
    done
  done
fi
