#!/bin/bash
# demo.exe under Wine: Alt+F4 reaches the window class's own procedure, which
# destroys the window; the exe then ends with code 0 instead of playing on
# unseen.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_wine_exe
e2e_wine_setup
e2e_start_xvfb 1280x720
e2e_start_pulse

e2e_start_app wine "$E2E_EXE"
e2e_wait_for_picture "${E2E_PICTURE_TIMEOUT:-600}" "$E2E_TMP/first.png"
window=$(e2e_wine_desktop_window)
[ -n "$window" ] || e2e_fail "no Wine desktop window"
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
xdotool key alt+F4
e2e_app_exit_code 60
rc=$?
[ "$rc" -eq 0 ] || { e2e_app_tail; e2e_fail "exit code $rc after Alt+F4"; }
e2e_log "PASS: exit code 0 once the window is closed"
