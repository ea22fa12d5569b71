#!/bin/bash
# demo.exe under Wine with no sound server at all: waveOutOpen fails and the
# show still plays, silently, on the fallback clock (the picture moves on).
# Then Alt+F4 reaches the window class's own procedure, which destroys the
# window, and the exe ends with code 0 instead of playing on unseen.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_wine_exe
e2e_wine_setup
e2e_start_xvfb 1280x720
e2e_no_audio_server

e2e_start_app wine "$E2E_EXE"
e2e_wait_for_window 120 e2e_wine_desktop_window
e2e_check_playing

xdotool windowfocus --sync "$E2E_WINDOW" 2>/dev/null || xdotool windowfocus "$E2E_WINDOW"
xdotool key alt+F4
e2e_app_exit_code 60
rc=$?
[ "$rc" -eq 0 ] || { e2e_app_tail; e2e_fail "exit code $rc after Alt+F4"; }
e2e_log "PASS: silent show on the fallback clock; exit code 0 once the window is closed"
