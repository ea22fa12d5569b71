#!/bin/bash
# The song rendered by the Windows build (synth_hash.exe under Wine) has the
# same SHA-256 as the song rendered by the Linux build (demotool song): the
# synthesizer gives the same bits on both.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
exe=${E2E_WIN32_BUILD:-}/synth_hash.exe
[ -n "$E2E_WIN32_BUILD" ] && [ -f "$exe" ] || e2e_skip "no Windows build at ${E2E_WIN32_BUILD:-(none)}/synth_hash.exe"
tool=$E2E_LINUX_BUILD/demotool
[ -x "$tool" ] || e2e_fail "no demotool at $tool"

linux=$(timeout 600 "$tool" song | grep '^sha256: ') || e2e_fail "demotool song printed no hash"
e2e_log "Linux build:   $linux"
e2e_wine_setup
windows=$(timeout 800 wine "$exe" | tr -d '\r' | grep '^sha256: ') || e2e_fail "synth_hash.exe printed no hash"
e2e_log "Windows build: $windows"
[ "$linux" = "$windows" ] || e2e_fail "the builds render different songs"
e2e_log "PASS: the same song on both builds"
