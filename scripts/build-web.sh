#!/usr/bin/env bash
# Builds the web edition into build-web/site/, a folder any static file
# server can serve (index.html, show.js, demo.js, demo.wasm, programs.json,
# song.flac), and prints the size of each file.
#
#   scripts/build-web.sh [NATIVE_BUILD]   (default build/)
#
# The native build (configured if missing) translates the programs to GLSL ES
# and renders the song to FLAC; Emscripten compiles the core to WebAssembly.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
native=${1:-$root/build}
web=$root/build-web
site=$web/site
jobs=${DEMO_JOBS:-2}
# Debian's Emscripten runs its JavaScript parts on the system Node.js.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

launcher=()
web_launcher=()
if command -v ccache > /dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  web_launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
if [ -f "$native/CMakeCache.txt" ]; then
  cmake "$native" > /dev/null
else
  cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}"
fi
cmake --build "$native" -j"$jobs" --target web_programs web_song

if [ ! -f "$web/em/CMakeCache.txt" ]; then
  emcmake cmake -S "$root/platform/web" -B "$web/em" -DCMAKE_BUILD_TYPE=Release -DDEMO_NATIVE_BUILD="$native" \
    "${web_launcher[@]}"
fi
cmake --build "$web/em" -j"$jobs"

rm -rf "$site"
mkdir -p "$site"
cp "$root/platform/web/page/index.html" "$root/platform/web/page/show.js" "$web/em/demo.js" "$web/em/demo.wasm" \
   "$native/web/programs.json" "$native/web/song.flac" "$site/"
echo "web edition in $site:"
(cd "$site" && for f in *; do printf '  %-14s %10d bytes\n' "$f" "$(stat -c %s "$f")"; done)
printf '  %-14s %10d bytes\n' total "$(cat "$site"/* | wc -c)"
