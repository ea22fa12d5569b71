#!/bin/bash
# Escape at awkward moments ends demo.exe under Wine with code 0 after the swap
# of the frame in which it is seen, never before a frame is shown:
#  - typed during the start-up (the exe's window and GL context exist, the
#    programs and precalculated textures are still being built): one frame;
#  - typed while the first frame is drawn (the song's stream has just
#    appeared on the sound server): one frame, or two if the key arrived
#    after that frame's Escape test.
# The exe has no log; its frames are counted from outside, as the buffer swaps
# that Wine's "wgl" trace channel reports one line each.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_wine_exe
e2e_wine_setup
e2e_start_xvfb 1280x720
e2e_start_pulse

escape_case() {
  local moment=$1 least=$2 most=$3
  WINEDEBUG=-all,trace+wgl e2e_start_app wine "$E2E_EXE"
  e2e_wait_for_window 120 e2e_wine_desktop_window
  if [ "$moment" = startup ]; then
    # The first wgl line: the exe is choosing its pixel format.
    e2e_wait_for 600 eval 'grep -q ":trace:wgl:" "$E2E_TMP/app.err" || ! e2e_app_running' ||
      e2e_fail "no GL context set-up within 600s"
  else
    e2e_wait_for 600 eval 'timeout 5 pactl list short sink-inputs | grep -q . || ! e2e_app_running' ||
      e2e_fail "no stream on the sound server within 600s"
  fi
  e2e_app_running || { e2e_app_tail; e2e_fail "$moment: the exe ended before Escape"; }
  local swaps_before
  swaps_before=$(grep -c 'trace:wgl:glxdrv_wglSwapBuffers' "$E2E_TMP/app.err")
  e2e_send_escape "$E2E_WINDOW"
  e2e_log "$moment: Escape typed after $swaps_before frames"
  e2e_app_exit_code 600
  local rc=$?
  [ "$rc" -eq 0 ] || { e2e_app_tail; e2e_fail "$moment: exit code $rc"; }
  local frames
  frames=$(grep -c 'trace:wgl:glxdrv_wglSwapBuffers' "$E2E_TMP/app.err")
  e2e_log "$moment: ended with code 0 after $frames frames"
  [ "$frames" -ge "$least" ] && [ "$frames" -le "$most" ] ||
    e2e_fail "$moment: ended after $frames frames, not $least to $most"
  [ "$moment" != startup ] || [ "$swaps_before" -eq 0 ] || e2e_fail "the start-up was over before Escape was typed"
}

escape_case startup 1 1
escape_case stream 1 2
e2e_log "PASS: Escape during the start-up and in the first frame ends the exe after that frame"
