#!/bin/bash
# demo.exe under Wine with no sound server at all: waveOutOpen fails, and the
# show still plays, silently, on the fallback clock (the picture moves on),
# and Escape ends it with code 0.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_wine_exe
e2e_wine_setup
e2e_start_xvfb 1280x720
e2e_no_audio_server

e2e_start_app wine "$E2E_EXE"
e2e_check_playing
window=$(e2e_wine_desktop_window)
[ -n "$window" ] || e2e_fail "no Wine desktop window"
e2e_send_escape "$window"
e2e_app_exit_code 60
rc=$?
[ "$rc" -eq 0 ] || { e2e_app_tail; e2e_fail "exit code $rc after Escape"; }
e2e_log "PASS: silent show on the fallback clock, exit code 0 after Escape"
