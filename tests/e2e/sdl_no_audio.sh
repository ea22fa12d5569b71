#!/bin/bash
# The Linux player with no sound server, windowed at 960x540 on a 1280x720
# screen: one notice on stderr, the show plays silently on the fallback clock
# (the picture moves on), the window and the picture have the requested size,
# and Escape ends it with code 0. Also: a malformed option is refused with
# code 2 before anything opens.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_linux_player

"$E2E_EXE" --size 960by540 >/dev/null 2>"$E2E_TMP/usage.err"
rc=$?
[ "$rc" -eq 2 ] || e2e_fail "a malformed --size gave exit code $rc, not 2"
grep -q -- '--size' "$E2E_TMP/usage.err" || e2e_fail "no message for the malformed --size: $(cat "$E2E_TMP/usage.err")"

e2e_start_xvfb 1280x720
e2e_no_audio_server
SDL_AUDIODRIVER=pulseaudio e2e_start_app "$E2E_EXE" --windowed --size 960x540
e2e_wait_for_window 900 e2e_player_window
geometry=$(xwininfo -id "$E2E_WINDOW" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[ "$geometry" = 960x540 ] || e2e_fail "the window is $geometry, not 960x540"
e2e_check_playing 960 540
notices=$(grep -c 'playing silently' "$E2E_TMP/app.err")
[ "$notices" -eq 1 ] || e2e_fail "expected one fallback notice on stderr, got: $(cat "$E2E_TMP/app.err")"

e2e_send_escape "$E2E_WINDOW"
e2e_app_exit_code 60
rc=$?
[ "$rc" -eq 0 ] || { e2e_app_tail; e2e_fail "exit code $rc after Escape"; }
e2e_log "PASS: silent show on the fallback clock, exit code 0 after Escape"
