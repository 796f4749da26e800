#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and the sanitizers, and runs each
# for a bounded time (default 20 seconds: tools/fuzz.sh SECONDS) from its seed
# inputs. Any crash, hang, leak or sanitizer report fails the run; the input is
# kept in build-fuzz/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
seconds=${1:-20}
dir=build-fuzz
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKESTREL_FUZZ=ON -DKESTREL_DESKTOP=OFF >/dev/null
cmake --build "$dir" -j"$(nproc)" --target fuzz_all
cd "$dir/fuzz"
mkdir -p artifacts
status=0
for target in picture sprite fonts scores recording script; do
  work=$(mktemp -d)
  cp corpus/"$target"/* "$work"/
  echo "fuzz_$target: $seconds s"
  # Recordings up to a megabyte (not the 4,096 bytes libFuzzer keeps to by
  # default), with an allocation limit that a form much larger than the file
  # would break.
  case $target in
    recording) limits=(-max_len=1048576 -malloc_limit_mb=16) ;;
    *) limits=() ;;
  esac
  # The game's own messages about refused files are not reports: stderr of the
  # target is closed, libFuzzer's own reports still show.
  if ! ../fuzz_"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "${limits[@]}" -close_fd_mask=2 \
    -print_final_stats=1 -artifact_prefix=artifacts/"$target"- "$work" 2>&1 | tail -n 30 >"$target".log; then
    status=1
  fi
  grep -E "stat::number_of_executed_units|ERROR|SUMMARY|crash|leak" "$target".log || true
  rm -rf "$work"
done
exit $status
