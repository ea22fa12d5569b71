#!/bin/bash
# demo.exe's sound server stops answering mid-show (SIGSTOP to the PulseAudio
# daemon): the wave-out position stops moving, and after a second the exe's
# clock goes on from the performance counter, so the picture keeps moving
# while the server is stopped. Escape then ends the exe with code 0.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_wine_exe
e2e_wine_setup
e2e_start_xvfb 1280x720
e2e_start_pulse
pulse_pid=${E2E_PIDS[-1]}
continue_pulse() { kill -CONT "$pulse_pid" 2>/dev/null; }

e2e_start_app wine "$E2E_EXE"
e2e_wait_for_window 120 e2e_wine_desktop_window
e2e_wait_for_picture 600 "$E2E_TMP/first.png"
timeout 10 pactl list short sink-inputs | grep -q . || e2e_fail "no stream plays on the sound server"

kill -STOP "$pulse_pid"
e2e_log "sound server stopped (pid $pulse_pid)"
# Frames take seconds on a software renderer: let the frame in flight and
# the one-second rule pass before the reference shot.
sleep 8
e2e_screenshot "$E2E_TMP/stalled.png" || { continue_pulse; e2e_fail "no screenshot"; }
( e2e_wait_for_change "$E2E_TMP/stalled.png" "$E2E_TMP/moving.png" ) || { continue_pulse; e2e_fail "the picture froze with the sound server"; }
e2e_log "the picture moves on while the sound server is stopped"

e2e_send_escape "$E2E_WINDOW"
e2e_app_exit_code 120
rc=$?
continue_pulse
[ "$rc" -eq 0 ] || { e2e_app_tail; e2e_fail "exit code $rc after Escape"; }
e2e_log "PASS: a stopped sound server does not freeze the exe's show"
