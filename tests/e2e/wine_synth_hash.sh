#!/bin/bash
# The song at every kernel level this processor runs, rendered by the Linux
# build (demotool song --level L) and by the Windows build (synth_hash.exe
# --level L under Wine), has the golden digest of tests/goldens/synth.txt: the
# synthesizer gives the same bits at every level and on both builds. A level
# the processor cannot run must be refused by both. Eight whole-song renders
# at most (label long).
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
exe=${E2E_WIN32_BUILD:-}/synth_hash.exe
[ -n "$E2E_WIN32_BUILD" ] && [ -f "$exe" ] || e2e_skip "no Windows build at ${E2E_WIN32_BUILD:-(none)}/synth_hash.exe"
tool=$E2E_LINUX_BUILD/demotool
[ -x "$tool" ] || e2e_fail "no demotool at $tool"
goldens=$(cd "$(dirname "$0")/../goldens" && pwd)/synth.txt
golden=$(sed -n 's/^song: //p' "$goldens")
[ ${#golden} = 64 ] || e2e_fail "no song digest in $goldens"
e2e_log "golden:  sha256: $golden"

# The Linux renders first, so that the Wine lock is held only for Wine's.
declare -A digest
for level in reference sse2 avx2 avx512; do
  if out=$(timeout 900 "$tool" song --level $level 2> "$E2E_TMP/linux.err"); then
    digest[$level]=$(grep '^sha256: ' <<< "$out") || e2e_fail "demotool song --level $level printed no digest"
    e2e_log "$level, Linux:   ${digest[$level]}"
    [ "${digest[$level]}" = "sha256: $golden" ] || e2e_fail "the Linux build's song at level $level is not the golden one"
  else
    grep -q 'cannot run' "$E2E_TMP/linux.err" || e2e_fail "demotool song --level $level: $(cat "$E2E_TMP/linux.err")"
    e2e_log "$level: this processor cannot run it"
  fi
done
[ ${#digest[@]} -ge 2 ] || e2e_fail "fewer than two levels ran (reference and sse2 run on every x86-64 processor)"

e2e_wine_setup
# One persistent server for the four runs (ended by the cleanup): a run that
# starts while the previous run's server is exiting loses its connection
# ("recvmsg: Connection reset by peer").
timeout 20 wineserver -p || e2e_fail "the Wine server did not start"
for level in reference sse2 avx2 avx512; do
  if [ -n "${digest[$level]:-}" ]; then
    windows=$(timeout 900 wine "$exe" --level $level | tr -d '\r' | grep '^sha256: ') ||
      e2e_fail "synth_hash.exe --level $level printed no digest"
    e2e_log "$level, Windows: $windows"
    [ "$windows" = "${digest[$level]}" ] || e2e_fail "the builds render different songs at level $level"
  else
    if timeout 60 wine "$exe" --level $level > /dev/null 2> "$E2E_TMP/windows.err"; then
      e2e_fail "synth_hash.exe ran level $level, which demotool refused"
    fi
    grep -q 'cannot run' "$E2E_TMP/windows.err" || e2e_fail "synth_hash.exe --level $level: no reason given"
  fi
done
e2e_log "PASS: the golden song at ${#digest[@]} levels on both builds"
