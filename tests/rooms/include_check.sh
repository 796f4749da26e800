#!/usr/bin/env bash
# Compiles one-line files, each including a single header, with the include
# directories a room's own sources compile with, and checks which headers that
# room can reach: every header after --reaches must build, and every header
# after --cannot-reach must be missing from the room's view (the compiler's
# "No such file or directory" for that very name, or clang's "'NAME' file not
# found"; any other error fails too).
#   include_check.sh COMPILER -IDIR... --reaches HEADER... --cannot-reach HEADER...
set -uo pipefail
compiler=$1
shift
flags=()
while [ $# -gt 0 ] && [ "$1" != --reaches ]; do
  flags+=("$1")
  shift
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
mode=""
for arg in "$@"; do
  case "$arg" in
    --reaches | --cannot-reach) mode=$arg; continue ;;
  esac
  probe="$scratch/probe.cpp"
  printf '#include "%s"\n' "$arg" >"$probe"
  output=$("$compiler" -std=c++20 -fsyntax-only "${flags[@]}" "$probe" 2>&1)
  status=$?
  if [ "$mode" = --reaches ]; then
    if [ $status -ne 0 ]; then
      echo "FAIL: $arg does not build here:"
      echo "$output" | head -5
      failures=$((failures + 1))
    fi
  elif [ $status -eq 0 ]; then
    echo "FAIL: $arg builds here, but must be out of reach"
    failures=$((failures + 1))
  elif ! grep -qF -e "$arg: No such file or directory" -e "'$arg' file not found" <<<"$output"; then
    echo "FAIL: $arg fails for another reason than being out of reach:"
    echo "$output" | head -5
    failures=$((failures + 1))
  fi
done
[ $failures -eq 0 ] && echo "every include as expected"
exit $((failures > 0))
