#!/usr/bin/env bash
# Checked code: the host tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer (whole-song renders excluded; the synthesizer
# tests cover it on short spans), the synthesizer's threaded tests built with
# ThreadSanitizer at 2 and 4 threads, and cppcheck over the sources.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

# cppcheck: warnings, performance and portability. Suppressed, with reasons:
#  memsetClassFloat     zeroing float records with memset is exact on IEEE machines (all targets)
#  identicalConditionAfterEarlyExit  Options' const getters record parse errors, so ok() can change
#  returnDanglingLifetime  addresses of functions never dangle (false positive on gl.cpp)
cppcheck --quiet --std=c++20 --enable=warning,performance,portability --inline-suppr -I . \
  --suppress=missingIncludeSystem --suppress=memsetClassFloat \
  --suppress=identicalConditionAfterEarlyExit --suppress=returnDanglingLifetime \
  --error-exitcode=1 app player synth content platform/headless platform/sdl platform/web tools

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEMO_SANITIZE=ON > /dev/null
cmake --build build-asan -j"$jobs" --target test_host
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ./build-asan/tests/test_host --gtest_filter='-SongLong*'

# ThreadSanitizer: the threaded song render (voices, notes that follow them
# chunk by chunk, the reverb, the conversion behind its last pass), on the
# synthesizer's own test program (a small made-up song).
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="-fsanitize=thread" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" > /dev/null
cmake --build build-tsan -j"$jobs" --target test_synth
for threads in 2 4; do
  DEMO_THREADS=$threads TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ./build-tsan/tests/test_synth --gtest_filter='SynthThreaded*'
done
