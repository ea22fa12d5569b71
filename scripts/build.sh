#!/usr/bin/env bash
# Builds the Linux player, the developer tool and the tests into build/, the
# Windows exe into build-win32/ and the web edition into build-web/site/.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
cmake -S . -B build-win32 -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/i686-w64-mingw32.cmake"
cmake --build build-win32 -j"$jobs"
bash scripts/build-web.sh "$PWD/build"
