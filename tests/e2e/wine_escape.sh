#!/bin/bash
# demo.exe under Wine in Xvfb with a PulseAudio null sink: it opens its
# 1280x720 window, draws a lit picture that moves on, plays the song into the
# sound server (so its clock runs from the wave-out device, not the fallback),
# plays on after a WM_QUIT posted to its thread, and ends with code 0 when
# Escape is typed.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_wine_exe
e2e_wine_setup
e2e_start_xvfb 1280x720
e2e_start_pulse

e2e_start_app wine "$E2E_EXE"
e2e_wait_for_window 120 e2e_wine_desktop_window
e2e_check_playing
peak=$(e2e_sink_peak 2)
e2e_log "sound peak on the null sink: $peak"
e2e_ge "${peak:-0}" 0.01 || e2e_fail "nothing plays on the sound server"

# A WM_QUIT posted to the exe's thread is taken off the queue and ignored.
e2e_screenshot "$E2E_TMP/before_quit.png" || e2e_fail "no screenshot"
timeout 120 wine "$E2E_WIN32_BUILD/post_quit.exe" >"$E2E_TMP/post_quit.out" 2>&1 ||
  e2e_fail "post_quit.exe failed: $(cat "$E2E_TMP/post_quit.out")"
e2e_log "$(tr -d '\r' <"$E2E_TMP/post_quit.out")"
e2e_wait_for_change "$E2E_TMP/before_quit.png" "$E2E_TMP/after_quit.png"

e2e_send_escape "$E2E_WINDOW"
e2e_app_exit_code 60
rc=$?
[ "$rc" -eq 0 ] || { e2e_app_tail; e2e_fail "exit code $rc after Escape"; }
e2e_log "PASS: exit code 0 after Escape"
