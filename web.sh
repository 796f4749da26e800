#!/usr/bin/env bash
# The game as a web page: builds it into build-web/site/ (any static web server
# can serve it), with --serve serves it on the loopback (--port N, default 8080),
# with --test builds it and runs the browser test. The data files come from the
# native build (build/), made first when needed.
set -euo pipefail
cd "$(dirname "$0")"
mode=build
port=8080
while [ $# -gt 0 ]; do
  case "$1" in
    --serve) mode=serve ;;
    --test) mode=test ;;
    --port) port="$2"; shift ;;
    --port=*) port="${1#--port=}" ;;
    *) echo "usage: ./web.sh [--serve [--port N] | --test]" >&2; exit 2 ;;
  esac
  shift
done
tools/install-deps.sh
tools/install-web-deps.sh
# Debian's emscripten finds its own node modules only here.
export NODE_PATH=/usr/share/nodejs
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target kestrel_data kestrel
emcmake cmake -S web -B build-web -DCMAKE_BUILD_TYPE=Release -DKESTREL_PAK_DIR="$PWD/build/pak" >/dev/null
cmake --build build-web -j"$(nproc)"
echo "web.sh: the page is in build-web/site/"
case "$mode" in
  serve) exec node web/serve.mjs build-web/site --port "$port" ;;
  test)
    cd tests/web
    [ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund
    exec node --test web.test.mjs ;;
esac
