#!/usr/bin/env bash
# Checked code: the host tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer (whole-song renders excluded; the synthesizer
# tests cover it on short spans), the synthesizer's threaded tests and the
# score reload's tests built with ThreadSanitizer at 2 and 4 threads,
# cppcheck over the sources, and the fuzz targets of the text readers.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

# cppcheck: warnings, performance and portability. Suppressed, with reasons:
#  memsetClassFloat     zeroing float records with memset is exact on IEEE machines (all targets)
#  identicalConditionAfterEarlyExit  Options' const getters record parse errors, so ok() can change
#  returnDanglingLifetime  addresses of functions never dangle (false positive on gl.cpp)
#  uninitMemberVar in synth/song_render.h  a render object is always a static object (its
#                       storage is zeroed; load() sets what a render reads); filling its
#                       hundreds of megabytes in a constructor would only slow the start
cppcheck --quiet --std=c++20 --enable=warning,performance,portability --inline-suppr -I . \
  --suppress=missingIncludeSystem --suppress=memsetClassFloat \
  --suppress=identicalConditionAfterEarlyExit --suppress=returnDanglingLifetime \
  --suppress=uninitMemberVar:synth/song_render.h \
  --error-exitcode=1 app player synth content platform/headless platform/sdl platform/web tools

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEMO_SANITIZE=ON > /dev/null
cmake --build build-asan -j"$jobs" --target test_host
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ./build-asan/tests/test_host --gtest_filter='-SongLong*'

# ThreadSanitizer: the threaded song render (voices, notes that follow them
# chunk by chunk, the reverb, the conversion behind its last pass), on the
# synthesizer's own test program (a small made-up song); and the developer
# mode's score reload (its thread leads the render and owns the render's
# workers while the caller polls it): a reload asked for while a render runs,
# two reloads in a row, and the refusals, on made-up songs.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="-fsanitize=thread" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" > /dev/null
cmake --build build-tsan -j"$jobs" --target test_synth test_reload
for threads in 2 4; do
  DEMO_THREADS=$threads TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ./build-tsan/tests/test_synth --gtest_filter='SynthThreaded*'
  DEMO_THREADS=$threads TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ./build-tsan/tests/test_reload
done

# --- Fuzzing: the readers of authored and typed text --------------------------
# Each target (tests/fuzz) is built with clang's libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer and run for a fixed time from a seed corpus:
# the keys and the pages from the show's own sources as they are now, the
# command lines from the committed seeds. A crash, a hang of one input (past
# -timeout), a leak, a sanitizer report or a failed check of the reader's
# answer ends the run with an error, and the input is kept in build-fuzz/.
fuzz_seconds=${DEMO_FUZZ_SECONDS:-25}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEMO_FUZZ=ON \
  -DBUILD_TESTING=OFF > /dev/null
cmake --build build-fuzz -j"$jobs" --target demo_fuzz
fuzz_seeds=build-fuzz/fuzz-seeds
rm -rf "$fuzz_seeds"
mkdir -p "$fuzz_seeds/keys" "$fuzz_seeds/pages"
cp content/keys.cpp "$fuzz_seeds/keys/"
cp content/font_text.cpp "$fuzz_seeds/pages/"
for target in keys pages demotool_options player_options size; do
  seeds=$fuzz_seeds/$target
  [ -d "$seeds" ] || seeds=tests/fuzz/seeds/$target
  corpus=build-fuzz/fuzz-corpus/$target
  mkdir -p "$corpus" "build-fuzz/fuzz-found/$target"
  echo "fuzz_$target: ${fuzz_seconds}s"
  if ! ./build-fuzz/tests/fuzz/fuzz_$target -max_total_time="$fuzz_seconds" -timeout=5 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="build-fuzz/fuzz-found/$target/" "$corpus" "$seeds" \
      > "build-fuzz/fuzz_$target.log" 2>&1; then
    tail -n 40 "build-fuzz/fuzz_$target.log"
    echo "fuzz_$target failed; the input is in build-fuzz/fuzz-found/$target/" >&2
    exit 1
  fi
  grep -E '^#[0-9]+[[:space:]]+DONE' "build-fuzz/fuzz_$target.log" | tail -n 1
done
