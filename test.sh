#!/usr/bin/env bash
# Builds everything (installing missing Debian packages first) and runs all tests.
# --sanitize builds and tests with AddressSanitizer and UndefinedBehaviorSanitizer;
# --clang with clang, every warning an error. The default variant ends with the
# browser build's test (./web.sh --test).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
dir=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
case "${1:-}" in
  --sanitize)
    dir=build-sanitize
    flags=(-DCMAKE_BUILD_TYPE=Debug -DKESTREL_SANITIZE=ON)
    ;;
  --clang)
    dir=build-clang
    flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKESTREL_WERROR=ON)
    ;;
esac
cmake -S . -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)"
if ! (cd "$dir" && ctest --output-on-failure -j"$(nproc)"); then
  # The real-window tests race a private X server and can lose under load: the
  # failed tests run once more, alone, and must pass then.
  echo "test.sh: running the failed tests again, one at a time"
  (cd "$dir" && ctest --rerun-failed --output-on-failure -j1)
fi
if [ -z "${1:-}" ]; then ./web.sh --test; fi
