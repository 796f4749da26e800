#!/usr/bin/env bash
# The soak's watchdog, with a hang limit shorter than the logo's wait: both
# voyages count as hung, the report names each seed and the commands taken,
# the soak fails, and the script file it wrote plays in the real program to
# its end. Usage: soak_watchdog_test.sh BUILD_DIR
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
"$build/bench_soak" --voyages 2 --seed 7 --commands 50 --hang-seconds 2 --out "$out" >"$out/report" 2>&1 || status=$?
cat "$out/report"
fail() { echo "soak_watchdog_test: $*"; exit 1; }
[ "$status" = 1 ] || fail "exit status $status, 1 expected"
grep -q '^hang: voyage 0, seed 7, at game time 2\.0 s, after 3 of 104 inputs' "$out/report" || fail "no report of seed 7"
grep -q '^hang: voyage 1, seed 8,' "$out/report" || fail "no report of seed 8"
grep -q '^    key enter$' "$out/report" || fail "the commands taken are not listed"
grep -q '^hangs: 2$' "$out/report" || fail "the hangs are not counted"
data=$(sed -n 's/^  again: rm -f \(.*\)\/pak\/scores.dat;.*/\1/p' "$out/report" | head -1)
trap 'rm -rf "$out" "$data"' EXIT
[ -d "$data/pak" ] || fail "the data files are gone"
cmp -s <(grep -v '^#' "$out/soak-hang-7.txt" | head -3) <(printf 'key 1\nkey enter\nkey space\n') ||
  fail "the script does not start with the voyage's commands"
"$build/kestrel" --headless --data "$data" --script "$out/soak-hang-7.txt" >/dev/null ||
  fail "the script does not play to its end"
echo "soak_watchdog_test: 1 passed, 0 failed"
