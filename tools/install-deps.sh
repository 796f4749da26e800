#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing need, when they
# are missing.
set -euo pipefail
exec "$(dirname "$0")"/install-missing.sh build-essential clang cmake pkg-config libsdl2-dev libpng-dev libgtest-dev \
  librsvg2-bin console-setup-linux xvfb xdotool libclang-rt-14-dev cmark-gfm \
  help2man appstream desktop-file-utils lintian libinih-dev clang-format
