#!/usr/bin/env bash
# Builds everything (installing missing Debian packages first) and starts the game.
# Extra arguments go to the game, e.g. ./play.sh --scale 3
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
cd build && exec ./kestrel "$@"
