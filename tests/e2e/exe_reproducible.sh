#!/bin/bash
# Two builds of the shipped exe from this source tree give the same bytes:
# each is configured and built from nothing in its own folder, the two folders
# at paths of different lengths and the builds seconds apart, so a time stamp,
# a build path or anything else that differs between builds shows up as a
# difference. The compiler cache is bypassed, so that both builds compile.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_need cmake i686-w64-mingw32-g++ sha256sum cmp
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
TOOLCHAIN=$SOURCE/cmake/i686-w64-mingw32.cmake
[ -f "$TOOLCHAIN" ] || e2e_fail "no toolchain file at $TOOLCHAIN"
jobs=${DEMO_TEST_JOBS:-2}

build() {
  local dir=$1
  e2e_log "building the exe in $dir"
  CCACHE_DISABLE=1 CMAKE_CXX_COMPILER_LAUNCHER= CMAKE_C_COMPILER_LAUNCHER= \
    cmake -S "$SOURCE" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    >"$dir.log" 2>&1 || e2e_fail "configure failed: $(tail -n 5 "$dir.log")"
  CCACHE_DISABLE=1 nice cmake --build "$dir" -j"$jobs" --target demo >>"$dir.log" 2>&1 ||
    e2e_fail "build failed: $(tail -n 5 "$dir.log")"
  [ -f "$dir/demo.exe" ] || e2e_fail "no demo.exe in $dir"
}

first=$E2E_TMP/one
second=$E2E_TMP/second-build-folder
build "$first"
build "$second"

a=$(sha256sum <"$first/demo.exe" | cut -d' ' -f1)
b=$(sha256sum <"$second/demo.exe" | cut -d' ' -f1)
e2e_log "first:  $(stat -c %s "$first/demo.exe") bytes, sha256 $a"
e2e_log "second: $(stat -c %s "$second/demo.exe") bytes, sha256 $b"
if [ "$a" != "$b" ]; then
  e2e_log "differing bytes (offset, first, second; octal): $(cmp -l "$first/demo.exe" "$second/demo.exe" | head -n 8 | tr '\n' ' ')"
  e2e_fail "two builds of the same sources give different exes"
fi
e2e_log "PASS: two builds, the same $(stat -c %s "$first/demo.exe") bytes"
