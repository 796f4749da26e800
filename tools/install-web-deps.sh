#!/usr/bin/env bash
# Installs the Debian packages that the browser build and its test need, when
# they are missing: emscripten, Chromium for the test, and node with npm where
# the machine has none of its own.
set -euo pipefail
packages=(emscripten chromium)
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
exec "$(dirname "$0")"/install-missing.sh "${packages[@]}"
