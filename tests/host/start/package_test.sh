#!/usr/bin/env bash
# The Debian package `cpack -G DEB` makes from the build directory $1: the
# files a distribution expects in it, the game stripped and in usr/games/, no
# error from lintian (where it is installed), and the game unpacked from it
# starts and finds its data.
set -euo pipefail
build=$1
out=$(mktemp -d "${TMPDIR:-/tmp}/kestrel_package.XXXXXX")
trap 'rm -rf "$out"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$out"/kestrel_*_*.deb)
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$out/files"
for wanted in /usr/games/kestrel /usr/share/kestrel/pak/LOGO.pak /usr/share/kestrel/pak/fastfont.fnt \
    /usr/share/applications/kestrel.desktop /usr/share/metainfo/org.kestrelgame.Kestrel.metainfo.xml \
    /usr/share/man/man6/kestrel.6.gz /usr/share/doc/kestrel/copyright /usr/share/doc/kestrel/changelog.gz \
    /usr/share/doc/kestrel/booklet.html /usr/share/icons/hicolor/16x16/apps/kestrel.png \
    /usr/share/icons/hicolor/256x256/apps/kestrel.png /usr/share/icons/hicolor/scalable/apps/kestrel.svg; do
  grep -qx "$wanted" "$out/files" || fail "no $wanted in the package"
done
! grep -q '^/usr/bin/' "$out/files" || fail "a file in /usr/bin"
! grep -qi 'scores\.dat' "$out/files" || fail "a score table in the package"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "not in the games section"
dpkg-deb -f "$deb" Depends | grep -q libsdl2 || fail "no dependency on SDL"

dpkg-deb -x "$deb" "$out/root"
readelf -S "$out/root/usr/games/kestrel" | grep -q '\.symtab' && fail "the game is not stripped"
if command -v lintian >/dev/null; then
  lintian "$deb" >"$out/lintian" 2>&1 || true
  ! grep -q '^E:' "$out/lintian" || { cat "$out/lintian" >&2; fail "lintian finds errors"; }
fi
# Unpacked anywhere, the game finds its data from usr/games/ and plays.
printf 'key 1\nkey enter\nsettle\nkey space\nsettle\nquit\n' >"$out/script.txt"
(cd / && HOME="$out/home" timeout -s KILL 30 "$out/root/usr/games/kestrel" --headless --script "$out/script.txt") \
  >/dev/null 2>&1 || fail "the unpacked game did not play"
[ ! -e "$out/root/usr/share/kestrel/pak/scores.dat" ] || fail "the game wrote into its installation"
echo "package test: $(grep -c . "$out/files") entries, $(stat -c %s "$deb") bytes"
