#!/bin/bash
# Escape at awkward moments ends the Linux player with code 0 after the swap
# of the frame in which it is seen, never before a frame is shown:
#  - typed during the start-up (the window is open, the programs and
#    precalculated textures are still being built): exactly one frame;
#  - held down from the start-up on: exactly one frame;
#  - typed while the first frame is drawn (the song's stream has just
#    appeared on the sound server): one frame, or two if the key arrived
#    after that frame's Escape test.
# The frames are counted by the player's --stats.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_linux_player
e2e_start_xvfb 1280x720
e2e_start_pulse

# Runs the player, waits for the moment ($1: startup or stream), acts ($2:
# tap or hold) and checks the frame count is between $3 and $4.
escape_case() {
  local moment=$1 action=$2 least=$3 most=$4
  SDL_AUDIODRIVER=pulseaudio e2e_start_app "$E2E_EXE" --stats
  e2e_wait_for_window 600 e2e_player_window
  if [ "$moment" = stream ]; then
    e2e_wait_for 600 eval 'timeout 5 pactl list short sink-inputs | grep -q . || ! e2e_app_running' ||
      e2e_fail "no stream on the sound server within 600s"
  fi
  xdotool windowfocus --sync "$E2E_WINDOW" 2>/dev/null || xdotool windowfocus "$E2E_WINDOW"
  if [ "$action" = hold ]; then xdotool keydown Escape; else xdotool key Escape; fi
  e2e_log "$moment: Escape ${action}"
  e2e_app_exit_code 600
  local rc=$?
  [ "$action" = hold ] && xdotool keyup Escape
  [ "$rc" -eq 0 ] || { e2e_app_tail; e2e_fail "$moment/$action: exit code $rc"; }
  local stats frames
  stats=$(grep '^demo: stats: ended by' "$E2E_TMP/app.err") || { e2e_app_tail; e2e_fail "no statistics"; }
  e2e_log "$stats"
  [[ $stats == *"ended by escape"* ]] || e2e_fail "$moment/$action: not ended by Escape"
  frames=$(sed -n 's/.* after \([0-9]*\) frames.*/\1/p' <<<"$stats")
  [ "${frames:-0}" -ge "$least" ] && [ "${frames:-0}" -le "$most" ] ||
    e2e_fail "$moment/$action: ended after ${frames:-?} frames, not $least to $most"
}

escape_case startup tap 1 1
escape_case startup hold 1 1
escape_case stream tap 1 2
e2e_log "PASS: Escape during the start-up and in the first frame ends the player after that frame"
