#!/bin/bash
# The Linux player under Xvfb with a PulseAudio null sink: fullscreen at
# 1280x720, a lit picture that moves on, the song audible on the sound server
# with no fallback notice (the clock runs from the device), and exit code 0
# when Escape is typed.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_linux_player
e2e_start_xvfb 1280x720
e2e_start_pulse

SDL_AUDIODRIVER=pulseaudio e2e_start_app "$E2E_EXE"
e2e_wait_for_window 900 e2e_player_window
geometry=$(xwininfo -id "$E2E_WINDOW" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[ "$geometry" = 1280x720 ] || e2e_fail "the window is $geometry, not 1280x720"
e2e_check_playing
peak=$(e2e_sink_peak 2)
e2e_log "sound peak on the null sink: $peak"
e2e_ge "${peak:-0}" 0.01 || e2e_fail "nothing plays on the sound server"
! grep -q 'playing silently' "$E2E_TMP/app.err" || e2e_fail "the player fell back to the system clock: $(cat "$E2E_TMP/app.err")"

e2e_send_escape "$E2E_WINDOW"
e2e_app_exit_code 60
rc=$?
[ "$rc" -eq 0 ] || { e2e_app_tail; e2e_fail "exit code $rc after Escape"; }
e2e_log "PASS: exit code 0 after Escape"
