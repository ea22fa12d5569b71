#!/bin/bash
# A display that cannot switch to 1280x720 (an X server whose only mode is
# 1024x576): the Linux player, with no options, still opens fullscreen, takes
# the picture size from the window it got, and the picture fills that window;
# Escape ends it with code 0.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_linux_player
e2e_start_xvfb 1024x576
e2e_no_audio_server

e2e_start_app "$E2E_EXE"
e2e_wait_for_window 600 e2e_player_window
geometry=$(xwininfo -id "$E2E_WINDOW" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
e2e_log "window $geometry"
[ "$geometry" = 1024x576 ] || e2e_fail "the window is $geometry, not the screen's 1024x576"
e2e_check_playing 1024 576

e2e_send_escape "$E2E_WINDOW"
e2e_app_exit_code 120
rc=$?
[ "$rc" -eq 0 ] || { e2e_app_tail; e2e_fail "exit code $rc after Escape"; }
e2e_log "PASS: the show fills the 1024x576 window the display gave it"
