#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing need, when they
# are missing.
set -euo pipefail
packages=(build-essential clang cmake pkg-config libsdl2-dev libpng-dev libgtest-dev librsvg2-bin console-setup-linux xvfb xdotool libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
